#pragma once
// The error box: whatever escapes one of the window's handlers is shown
// there, and the program goes on.

#include <exception>
#include <string>
#include <string_view>

namespace window_rules {

// The caption of the error box and of the window's plain message boxes:
// the application title of `program_file`.
std::string BoxCaption(std::string_view program_file);

// The error box's text for `error`, which escaped a handler: the message of
// a std::exception, else "Unbekannter Fehler", with a full stop appended
// after a last character that comes after ".".
std::string EscapedErrorText(const std::exception_ptr& error);

}  // namespace window_rules
