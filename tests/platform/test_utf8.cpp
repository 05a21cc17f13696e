// UTF-8 to UTF-16 and back: every code point, the bounds of each sequence
// length, and what becomes of text that is no well-formed UTF-8.

#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace platform {
namespace {

struct Utf8Case {
  std::u16string utf16;
  std::string utf8;
};

void PrintTo(const Utf8Case& c, std::ostream* os) {
  *os << "UTF-16";
  for (const char16_t unit : c.utf16) *os << ' ' << std::hex << static_cast<unsigned>(unit);
}

class Utf16ToUtf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf16ToUtf8Test, Encodes) { EXPECT_EQ(Utf16ToUtf8(GetParam().utf16), GetParam().utf8); }

INSTANTIATE_TEST_SUITE_P(
    Encodings, Utf16ToUtf8Test,
    ::testing::Values(
        Utf8Case{u"", ""}, Utf8Case{u"Kanal 1", "Kanal 1"},
        Utf8Case{std::u16string(1, u'\0'), std::string(1, '\0')},
        // Each length of sequence at its bounds.
        Utf8Case{u"\u007F", "\x7F"}, Utf8Case{u"\u0080", "\xC2\x80"}, Utf8Case{u"ä", "\xC3\xA4"},
        Utf8Case{u"\u07FF", "\xDF\xBF"}, Utf8Case{u"\u0800", "\xE0\xA0\x80"},
        Utf8Case{u"€", "\xE2\x82\xAC"}, Utf8Case{u"\uD7FF", "\xED\x9F\xBF"},
        Utf8Case{u"\uE000", "\xEE\x80\x80"}, Utf8Case{u"\uFFFF", "\xEF\xBF\xBF"},
        // Surrogate pairs give one four-byte sequence.
        Utf8Case{u"\U00010000", "\xF0\x90\x80\x80"}, Utf8Case{u"\U0001F600", "\xF0\x9F\x98\x80"},
        Utf8Case{u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        Utf8Case{u"a\U0001F600b",
                 "a\xF0\x9F\x98\x80"
                 "b"},
        // Unpaired surrogates become U+FFFD, each on its own.
        Utf8Case{std::u16string{char16_t{0xD800}}, "\xEF\xBF\xBD"},
        Utf8Case{std::u16string{char16_t{0xDBFF}}, "\xEF\xBF\xBD"},
        Utf8Case{std::u16string{char16_t{0xDC00}}, "\xEF\xBF\xBD"},
        Utf8Case{std::u16string{char16_t{0xDFFF}}, "\xEF\xBF\xBD"},
        Utf8Case{std::u16string{char16_t{0xD83D}, u'a'},
                 "\xEF\xBF\xBD"
                 "a"},
        Utf8Case{std::u16string{u'a', char16_t{0xDE00}}, "a\xEF\xBF\xBD"},
        // A low surrogate before a high one is no pair.
        Utf8Case{std::u16string{char16_t{0xDE00}, char16_t{0xD83D}}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        // Two high surrogates: the first is lone, the second pairs.
        Utf8Case{std::u16string{char16_t{0xD83D}, char16_t{0xD83D}, char16_t{0xDE00}},
                 "\xEF\xBF\xBD\xF0\x9F\x98\x80"}),
    [](const ::testing::TestParamInfo<Utf8Case>& param) {
      return "Case" + std::to_string(param.index);
    });

struct DecodeCase {
  const char* name;
  std::string utf8;
  std::u16string utf16;
  bool well_formed;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class Utf8ToUtf16Test : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8ToUtf16Test, DecodesAndTellsWhetherTheTextWasWellFormed) {
  bool well_formed = !GetParam().well_formed;
  EXPECT_EQ(Utf8ToUtf16(GetParam().utf8, &well_formed), GetParam().utf16);
  EXPECT_EQ(well_formed, GetParam().well_formed);
  EXPECT_EQ(Utf8ToUtf16(GetParam().utf8), GetParam().utf16);
}

constexpr char16_t kBad = 0xFFFD;

INSTANTIATE_TEST_SUITE_P(
    WellFormed, Utf8ToUtf16Test,
    ::testing::Values(DecodeCase{"empty", "", u"", true},
                      DecodeCase{"ascii", "Kanal 1", u"Kanal 1", true},
                      DecodeCase{"nul", std::string(1, '\0'), std::u16string(1, u'\0'), true},
                      DecodeCase{"two_bytes_lowest", "\xC2\x80", u"\u0080", true},
                      DecodeCase{"two_bytes_highest", "\xDF\xBF", u"\u07FF", true},
                      DecodeCase{"three_bytes_lowest", "\xE0\xA0\x80", u"\u0800", true},
                      DecodeCase{"below_the_surrogates", "\xED\x9F\xBF", u"\uD7FF", true},
                      DecodeCase{"above_the_surrogates", "\xEE\x80\x80", u"\uE000", true},
                      DecodeCase{"three_bytes_highest", "\xEF\xBF\xBF", u"\uFFFF", true},
                      DecodeCase{"four_bytes_lowest", "\xF0\x90\x80\x80", u"\U00010000", true},
                      DecodeCase{"four_bytes_highest", "\xF4\x8F\xBF\xBF", u"\U0010FFFF", true},
                      DecodeCase{"measurement_text",
                                 "Gr\xC3\xB6\xC3\x9F"
                                 "e in \xC2\xB0"
                                 "C, 5 \xE2\x82\xAC",
                                 u"Größe in °C, 5 €", true}),
    [](const ::testing::TestParamInfo<DecodeCase>& param) { return param.param.name; });

// Each piece that is no UTF-8 becomes one U+FFFD: a lead byte with the
// continuation bytes that could still have completed it, or a byte alone.
INSTANTIATE_TEST_SUITE_P(
    IllFormed, Utf8ToUtf16Test,
    ::testing::Values(
        DecodeCase{"lone_continuation_byte",
                   "a\x80"
                   "b",
                   {u'a', kBad, u'b'},
                   false},
        DecodeCase{"overlong_two_bytes", "\xC0\xAF", {kBad, kBad}, false},
        DecodeCase{"overlong_three_bytes", "\xE0\x80\xAF", {kBad, kBad, kBad}, false},
        DecodeCase{"overlong_four_bytes", "\xF0\x8F\xBF\xBF", {kBad, kBad, kBad, kBad}, false},
        DecodeCase{"surrogate", "\xED\xA0\x80", {kBad, kBad, kBad}, false},
        DecodeCase{
            "beyond_the_last_code_point", "\xF4\x90\x80\x80", {kBad, kBad, kBad, kBad}, false},
        DecodeCase{"byte_never_used", "\xF5\x80\xFE\xFF", {kBad, kBad, kBad, kBad}, false},
        DecodeCase{"cut_short_at_the_end", "a\xF0\x9F\x98", {u'a', kBad}, false},
        DecodeCase{"cut_short_by_ascii",
                   "\xE2\x82"
                   "a",
                   {kBad, u'a'},
                   false},
        DecodeCase{"cut_short_by_a_lead_byte", "\xE2\xC3\xA4", {kBad, u'ä'}, false}),
    [](const ::testing::TestParamInfo<DecodeCase>& param) { return param.param.name; });

TEST(Utf8ToUtf16, IsTheInverseOfUtf16ToUtf8ForEveryCodePoint) {
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::u16string utf16;
    if (cp < 0x10000) {
      utf16 += static_cast<char16_t>(cp);
    } else {
      utf16 += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      utf16 += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
    bool well_formed = false;
    const std::u16string back = Utf8ToUtf16(Utf16ToUtf8(utf16), &well_formed);
    if (back != utf16 || !well_formed) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(cp);
      return;
    }
  }
}

}  // namespace
}  // namespace platform
