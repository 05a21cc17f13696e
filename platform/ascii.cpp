#include "platform/ascii.h"

#include <algorithm>

namespace platform {
namespace {

template <class Char>
bool EqualIgnoringCase(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](Char x, Char y) { return AsciiLower(x) == AsciiLower(y); });
}

}  // namespace

std::string AsciiLowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = AsciiLower(c);
  return lower;
}

bool AsciiEqualIgnoringCase(std::string_view a, std::string_view b) {
  return EqualIgnoringCase(a, b);
}

bool AsciiEqualIgnoringCase(std::u16string_view a, std::u16string_view b) {
  return EqualIgnoringCase(a, b);
}

}  // namespace platform
