#pragma once
// Letter case as the Windows functions the program stands in for change it:
// only the ASCII letters A to Z and a to z have a case, every other byte
// (UTF-8 sequences among them) stays as it is.

#include <string>
#include <string_view>

namespace platform {

// Returns `c` with A to Z turned into a to z; for 8-bit text and UTF-16
// alike.
template <class Char>
constexpr Char AsciiLower(Char c) {
  return (c >= Char{'A'} && c <= Char{'Z'}) ? static_cast<Char>(c - Char{'A'} + Char{'a'}) : c;
}

// Returns `text` with A to Z turned into a to z.
std::string AsciiLowerCase(std::string_view text);

// Whether `a` and `b` are the same text when A to Z count as a to z.
bool AsciiEqualIgnoringCase(std::string_view a, std::string_view b);
bool AsciiEqualIgnoringCase(std::u16string_view a, std::u16string_view b);

}  // namespace platform
