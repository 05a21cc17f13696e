#pragma once
// The language of the system's own error texts (std::strerror), which the
// log quotes as the reason a file could not be read or saved.

namespace platform {

// Takes LC_MESSAGES, and only it, from the environment (LC_ALL,
// LC_MESSAGES, LANG), so that the system's texts speak the user's language
// while number reading and every other category stay in the C locale; the
// texts come as UTF-8, as the log is, whatever the character set of
// LC_CTYPE.
void TakeMessageLanguageFromEnvironment();

}  // namespace platform
