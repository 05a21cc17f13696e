#pragma once
// The system's own error texts (std::strerror), which the log quotes as
// the reason a file could not be read or saved, and their language. Taking
// the language differs by system (system_messages_posix.cpp,
// system_messages_windows.cpp).

#include <string>

namespace platform {

// The system's message for `error_number` (an errno value); for
// kErrorHeldOpen (file_io.h) the program's own.
std::string SystemMessage(int error_number);

// Takes LC_MESSAGES, and only it, from the environment (LC_ALL,
// LC_MESSAGES, LANG), so that the system's texts speak the user's language
// while number reading and every other category stay in the C locale; the
// texts come as UTF-8, as the log is, whatever the character set of
// LC_CTYPE. On Windows the C runtime's texts have one language only.
void TakeMessageLanguageFromEnvironment();

}  // namespace platform
