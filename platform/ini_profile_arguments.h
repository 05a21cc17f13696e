#pragma once
// What the profile functions of both systems (ini_profile.cpp,
// ini_profile_windows.cpp) make of their arguments before the file is
// touched: names without the blanks around them, a default without its
// trailing blanks, and the refusal of a line that would not read back as
// written.

#include <string_view>

namespace platform {

// Space, tab, CR, VT and FF.
inline constexpr std::string_view kProfileBlanks = " \t\r\v\f";

// `text` without the blanks around it.
std::string_view TrimProfileBlanks(std::string_view text);
// `text` without its trailing blanks.
std::string_view TrimTrailingProfileBlanks(std::string_view text);

// True when the line written for `key` would read back as that key with
// that value in that section: no line break anywhere, no "]" in the
// section, no "=" in the key, nor a key that starts with ";" or "[".
bool ProfileLineReadsBack(std::string_view section, std::string_view key, std::string_view value);

}  // namespace platform
