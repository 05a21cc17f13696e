/*
 * Converts text between UTF-8 and UTF-16 one code point at a time, replacing malformed input
 * instead of stopping. Decoding takes the length and first range from SequenceOf, gathers the bits
 * and writes through AppendUtf16; encoding joins surrogate pairs and writes through AppendUtf8.
 */
#include "platform/utf8.h"

namespace platform {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Expects a code point that is no surrogate, which the caller ensures. U+20AC, for example,
// becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Splits a code point above U+FFFF into two surrogates of ten bits each: U+1F600 leaves 0xF600,
// which gives D83D DE00.
void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
    return;
  }
  cp -= 0x10000;
  out += static_cast<char16_t>(0xD800 + (cp >> 10));
  out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
}

// A lead byte's sequence: how many continuation bytes follow, and the range
// the first of them must lie in. The narrower ranges after E0, ED, F0 and
// F4 keep out overlong forms, surrogates and code points beyond U+10FFFF.
struct Sequence {
  int continuation_bytes;
  unsigned char first_low = 0x80;
  unsigned char first_high = 0xBF;
};

Sequence SequenceOf(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {1};
  if (lead == 0xE0) return {2, 0xA0, 0xBF};
  // Must come before the E1 to EF test, which includes ED and would let encoded surrogates
  // through.
  if (lead == 0xED) return {2, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {2};
  if (lead == 0xF0) return {3, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {3};
  if (lead == 0xF4) return {3, 0x80, 0x8F};
  return {0};  // ASCII, a continuation byte, or a byte UTF-8 never uses
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view bytes, bool* well_formed) {
  std::u16string text;
  // Enough for any input, since no sequence yields more units than it has bytes.
  text.reserve(bytes.size());
  bool clean = true;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i++]);
    if (lead < 0x80) {
      text += static_cast<char16_t>(lead);
      continue;
    }
    const Sequence sequence = SequenceOf(lead);
    // Drops the length marker from the lead byte: the mask is 0x1F, 0x0F or 0x07 for one, two or
    // three continuation bytes.
    char32_t cp = lead & (0x3Fu >> sequence.continuation_bytes);
    unsigned char low = sequence.first_low;
    unsigned char high = sequence.first_high;
    int decoded = 0;
    while (decoded < sequence.continuation_bytes && i < bytes.size()) {
      const auto next = static_cast<unsigned char>(bytes[i]);
      // The offending byte is not consumed, so the outer loop reads it as a new lead: E2 82 41
      // gives U+FFFD, then "A".
      if (next < low || next > high) break;
      cp = (cp << 6) | (next & 0x3Fu);
      ++i;
      ++decoded;
      // Only the first continuation byte has a narrowed range.
      low = 0x80;
      high = 0xBF;
    }
    // The zero test is needed because a byte that starts no sequence also has nothing left to
    // decode.
    if (sequence.continuation_bytes == 0 || decoded < sequence.continuation_bytes) {
      text += kReplacement;
      clean = false;
    } else {
      AppendUtf16(text, cp);
    }
  }
  if (well_formed != nullptr) *well_formed = clean;
  return text;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // Reverses AppendUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (char32_t{text[i + 1]} - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

}  // namespace platform
