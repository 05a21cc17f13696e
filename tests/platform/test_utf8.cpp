// UTF-8 to UTF-16 and back: every code point, the bounds of each sequence
// length, and what becomes of text that is no well-formed UTF-8.

#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/platform/case_name.h"

namespace platform {
namespace {

// Drives both converters with fixed tables and then with a sweep over the code points. A row holds
// a label, the input and the exact result expected. The encoding rows are not decoded again,
// because a lone surrogate turns into U+FFFD and cannot come back. Well-formed and ill-formed
// input share one decoding test, which also checks the flag that tells them apart. The sweep
// chains both converters and so shows only that they agree; the tables pin the bytes themselves.
struct Utf8Case {
  const char* what;
  std::u16string utf16;
  std::string utf8;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// Utf8Case. A failing row is then shown by its label.
void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.what; }

class Utf16ToUtf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf16ToUtf8Test, Encodes) { EXPECT_EQ(Utf16ToUtf8(GetParam().utf16), GetParam().utf8); }

// The row with a NUL builds both strings from a count, since a string made from a plain literal
// would end at the NUL and be empty. A literal is split after an escape where the next letter is a
// hex digit, because "\x80b" would be read as one escape.
INSTANTIATE_TEST_SUITE_P(
    Encodings, Utf16ToUtf8Test,
    ::testing::Values(
        Utf8Case{"empty", u"", ""}, Utf8Case{"ascii", u"Kanal 1", "Kanal 1"},
        Utf8Case{"nul", std::u16string(1, u'\0'), std::string(1, '\0')},
        // Each length of sequence at its bounds.
        Utf8Case{"highest one byte", u"\u007F", "\x7F"},
        Utf8Case{"lowest two bytes", u"\u0080", "\xC2\x80"}, Utf8Case{"umlaut", u"ä", "\xC3\xA4"},
        Utf8Case{"highest two bytes", u"\u07FF", "\xDF\xBF"},
        Utf8Case{"lowest three bytes", u"\u0800", "\xE0\xA0\x80"},
        Utf8Case{"euro sign", u"€", "\xE2\x82\xAC"},
        Utf8Case{"below the surrogates", u"\uD7FF", "\xED\x9F\xBF"},
        Utf8Case{"above the surrogates", u"\uE000", "\xEE\x80\x80"},
        Utf8Case{"highest three bytes", u"\uFFFF", "\xEF\xBF\xBF"},
        // Surrogate pairs give one four-byte sequence.
        Utf8Case{"lowest four bytes", u"\U00010000", "\xF0\x90\x80\x80"},
        Utf8Case{"emoji", u"\U0001F600", "\xF0\x9F\x98\x80"},
        Utf8Case{"highest four bytes", u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        Utf8Case{"emoji between letters", u"a\U0001F600b",
                 "a\xF0\x9F\x98\x80"
                 "b"},
        // Unpaired surrogates become U+FFFD, each on its own.
        Utf8Case{"lone high surrogate D800", std::u16string{char16_t{0xD800}}, "\xEF\xBF\xBD"},
        Utf8Case{"lone high surrogate DBFF", std::u16string{char16_t{0xDBFF}}, "\xEF\xBF\xBD"},
        Utf8Case{"lone low surrogate DC00", std::u16string{char16_t{0xDC00}}, "\xEF\xBF\xBD"},
        Utf8Case{"lone low surrogate DFFF", std::u16string{char16_t{0xDFFF}}, "\xEF\xBF\xBD"},
        Utf8Case{"high surrogate before a letter", std::u16string{char16_t{0xD83D}, u'a'},
                 "\xEF\xBF\xBD"
                 "a"},
        Utf8Case{"low surrogate after a letter", std::u16string{u'a', char16_t{0xDE00}},
                 "a\xEF\xBF\xBD"},
        // A low surrogate before a high one is no pair.
        Utf8Case{"low surrogate before a high one",
                 std::u16string{char16_t{0xDE00}, char16_t{0xD83D}}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        // Two high surrogates: the first is lone, the second pairs.
        Utf8Case{"two high surrogates before a low one",
                 std::u16string{char16_t{0xD83D}, char16_t{0xD83D}, char16_t{0xDE00}},
                 "\xEF\xBF\xBD\xF0\x9F\x98\x80"}),
    tabwerk::test::NameFromWhat{});

struct DecodeCase {
  const char* what;
  std::string utf8;
  std::u16string utf16;
  // Expected on its own because U+FFFD is also a valid code point: finding it in the result does
  // not prove that the input was bad.
  bool well_formed;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.what; }

class Utf8ToUtf16Test : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8ToUtf16Test, DecodesAndTellsWhetherTheTextWasWellFormed) {
  // Starts as the opposite of the expected value, so a decoder that leaves the flag untouched
  // fails the row.
  bool well_formed = !GetParam().well_formed;
  EXPECT_EQ(Utf8ToUtf16(GetParam().utf8, &well_formed), GetParam().utf16);
  EXPECT_EQ(well_formed, GetParam().well_formed);
  // The flag is an optional argument; leaving it out must not change the text.
  EXPECT_EQ(Utf8ToUtf16(GetParam().utf8), GetParam().utf16);
}

constexpr char16_t kBad = 0xFFFD;

// The bounds lie on both sides of each step in length: U+07FF still fits in two bytes and U+0800
// needs three, U+FFFF fits in three and U+10000 needs four. The rows around the surrogates catch a
// decoder that rejects too wide a range.
INSTANTIATE_TEST_SUITE_P(
    WellFormed, Utf8ToUtf16Test,
    ::testing::Values(DecodeCase{"empty", "", u"", true},
                      DecodeCase{"ascii", "Kanal 1", u"Kanal 1", true},
                      DecodeCase{"nul", std::string(1, '\0'), std::u16string(1, u'\0'), true},
                      DecodeCase{"two bytes lowest", "\xC2\x80", u"\u0080", true},
                      DecodeCase{"two bytes highest", "\xDF\xBF", u"\u07FF", true},
                      DecodeCase{"three bytes lowest", "\xE0\xA0\x80", u"\u0800", true},
                      DecodeCase{"below the surrogates", "\xED\x9F\xBF", u"\uD7FF", true},
                      DecodeCase{"above the surrogates", "\xEE\x80\x80", u"\uE000", true},
                      DecodeCase{"three bytes highest", "\xEF\xBF\xBF", u"\uFFFF", true},
                      DecodeCase{"four bytes lowest", "\xF0\x90\x80\x80", u"\U00010000", true},
                      DecodeCase{"four bytes highest", "\xF4\x8F\xBF\xBF", u"\U0010FFFF", true},
                      DecodeCase{"measurement text",
                                 "Gr\xC3\xB6\xC3\x9F"
                                 "e in \xC2\xB0"
                                 "C, 5 \xE2\x82\xAC",
                                 u"Größe in °C, 5 €", true}),
    tabwerk::test::NameFromWhat{});

// Each piece that is no UTF-8 becomes one U+FFFD: a lead byte with the
// continuation bytes that could still have completed it, or a byte alone.
INSTANTIATE_TEST_SUITE_P(
    IllFormed, Utf8ToUtf16Test,
    ::testing::Values(
        DecodeCase{"lone continuation byte",
                   "a\x80"
                   "b",
                   {u'a', kBad, u'b'},
                   false},
        DecodeCase{"overlong two bytes", "\xC0\xAF", {kBad, kBad}, false},
        DecodeCase{"overlong three bytes", "\xE0\x80\xAF", {kBad, kBad, kBad}, false},
        DecodeCase{"overlong four bytes", "\xF0\x8F\xBF\xBF", {kBad, kBad, kBad, kBad}, false},
        DecodeCase{"surrogate", "\xED\xA0\x80", {kBad, kBad, kBad}, false},
        DecodeCase{
            "beyond_the_last_code_point", "\xF4\x90\x80\x80", {kBad, kBad, kBad, kBad}, false},
        DecodeCase{"byte never used", "\xF5\x80\xFE\xFF", {kBad, kBad, kBad, kBad}, false},
        DecodeCase{"cut short at the end", "a\xF0\x9F\x98", {u'a', kBad}, false},
        DecodeCase{"cut short by ascii",
                   "\xE2\x82"
                   "a",
                   {kBad, u'a'},
                   false},
        DecodeCase{"cut short by a lead byte", "\xE2\xC3\xA4", {kBad, u'ä'}, false}),
    tabwerk::test::NameFromWhat{});

TEST(Utf8ToUtf16, IsTheInverseOfUtf16ToUtf8ForEveryCodePoint) {
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    // Surrogates are no characters of their own. A lone one is encoded as U+FFFD, so the round
    // trip could not give it back.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::u16string utf16;
    if (cp < 0x10000) {
      utf16 += static_cast<char16_t>(cp);
    } else {
      // Splits the twenty bits left after taking off 0x10000 into two halves of ten. For U+1F600
      // that leaves 0xF600: the upper bits 0x3D give D83D, the lower bits 0x200 give DE00.
      utf16 += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      utf16 += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
    bool well_formed = false;
    const std::u16string back = Utf8ToUtf16(Utf16ToUtf8(utf16), &well_formed);
    if (back != utf16 || !well_formed) {
      // Ends at the first mismatch, since a fault common to many code points could otherwise print
      // over a million lines.
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(cp);
      return;
    }
  }
}

}  // namespace
}  // namespace platform
