/*
 * Converts between Windows-1252 and UTF-16 with one table for both directions, indexed by byte
 * when decoding and searched by character when encoding. Values outside 0x80 to 0x9F are copied
 * unchanged up to 0xFF.
 */
#include "platform/windows1252.h"

#include <algorithm>
#include <array>

namespace platform {
namespace {

// Code points of the bytes 0x80 to 0x9F; the rest of the code page equals
// Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

std::u16string Windows1252ToUtf16(std::string_view bytes) {
  std::u16string text(bytes.size(), u'\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    text[i] = (byte >= 0x80 && byte <= 0x9F) ? kHighControls[byte - 0x80] : char16_t{byte};
  }
  return text;
}

std::string Utf16ToWindows1252(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // U+0080 to U+009F are left to the table search, as most of them are not in the code page:
    // U+0080 becomes "?".
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      bytes += static_cast<char>(c);
      continue;
    }
    const auto high = std::find(kHighControls.begin(), kHighControls.end(), c);
    if (high != kHighControls.end()) {
      // The position gives the byte: U+2122 stands at index 25 and becomes 0x99.
      bytes += static_cast<char>(0x80 + (high - kHighControls.begin()));
      continue;
    }
    bytes += '?';
    // Skips the low half of a pair; after an unpaired surrogate the next character is still
    // converted.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF)
      ++i;
  }
  return bytes;
}

}  // namespace platform
