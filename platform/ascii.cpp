/*
 * Lower-cases a copy of the text byte by byte through AsciiLower.
 */
#include "platform/ascii.h"

namespace platform {

std::string AsciiLowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = AsciiLower(c);
  return lower;
}

}  // namespace platform
