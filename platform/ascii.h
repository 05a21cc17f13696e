#pragma once
// Letter case as the Windows functions the program stands in for change it:
// only the ASCII letters A to Z and a to z have a case, every other byte
// (UTF-8 sequences among them) stays as it is.

#include <string>
#include <string_view>

namespace platform {

constexpr char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Returns `text` with A to Z turned into a to z.
std::string AsciiLowerCase(std::string_view text);

}  // namespace platform
