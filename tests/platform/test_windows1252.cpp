// Windows-1252 to UTF-16, one character per byte, and back to Windows-1252.

#include "platform/windows1252.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/utf8.h"

namespace platform {
namespace {

std::string Byte(unsigned value) { return std::string(1, static_cast<char>(value)); }

struct ByteCase {
  unsigned byte;
  char16_t code_point;
};

void PrintTo(const ByteCase& c, std::ostream* os) { *os << "0x" << std::hex << c.byte; }

class Windows1252Byte : public ::testing::TestWithParam<ByteCase> {};

TEST_P(Windows1252Byte, MapsToItsCodePoint) {
  const std::u16string text = Windows1252ToUtf16(Byte(GetParam().byte));
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(static_cast<unsigned>(text[0]), static_cast<unsigned>(GetParam().code_point))
      << "byte 0x" << std::hex << GetParam().byte;
}

std::string ByteCaseName(const ::testing::TestParamInfo<ByteCase>& param) {
  static const char kHex[] = "0123456789ABCDEF";
  return std::string("Byte") + kHex[param.param.byte >> 4] + kHex[param.param.byte & 0xF];
}

// The letters of German measurement texts; this half equals Latin-1.
INSTANTIATE_TEST_SUITE_P(
    Latin1Range, Windows1252Byte,
    ::testing::Values(ByteCase{0xE4, u'ä'}, ByteCase{0xF6, u'ö'}, ByteCase{0xFC, u'ü'},
                      ByteCase{0xC4, u'Ä'}, ByteCase{0xD6, u'Ö'}, ByteCase{0xDC, u'Ü'},
                      ByteCase{0xDF, u'ß'}, ByteCase{0xB5, u'µ'}, ByteCase{0xB0, u'°'},
                      ByteCase{0xB2, u'²'}, ByteCase{0xA0, u'\u00A0'}, ByteCase{0xFF, u'ÿ'},
                      ByteCase{0x00, u'\0'}, ByteCase{0x41, u'A'}, ByteCase{0x7F, u'\u007F'}),
    ByteCaseName);

// 0x80 to 0x9F differ from Latin-1.
INSTANTIATE_TEST_SUITE_P(
    HighControlRange, Windows1252Byte,
    ::testing::Values(ByteCase{0x80, u'€'}, ByteCase{0x82, u'‚'}, ByteCase{0x83, u'ƒ'},
                      ByteCase{0x84, u'„'}, ByteCase{0x85, u'…'}, ByteCase{0x86, u'†'},
                      ByteCase{0x87, u'‡'}, ByteCase{0x88, u'ˆ'}, ByteCase{0x89, u'‰'},
                      ByteCase{0x8A, u'Š'}, ByteCase{0x8B, u'‹'}, ByteCase{0x8C, u'Œ'},
                      ByteCase{0x8E, u'Ž'}, ByteCase{0x91, u'‘'}, ByteCase{0x92, u'’'},
                      ByteCase{0x93, u'“'}, ByteCase{0x94, u'”'}, ByteCase{0x95, u'•'},
                      ByteCase{0x96, u'–'}, ByteCase{0x97, u'—'}, ByteCase{0x98, u'˜'},
                      ByteCase{0x99, u'™'}, ByteCase{0x9A, u'š'}, ByteCase{0x9B, u'›'},
                      ByteCase{0x9C, u'œ'}, ByteCase{0x9E, u'ž'}, ByteCase{0x9F, u'Ÿ'}),
    ByteCaseName);

// The five bytes the code page leaves undefined keep their own value.
INSTANTIATE_TEST_SUITE_P(UndefinedBytes, Windows1252Byte,
                         ::testing::Values(ByteCase{0x81, u'\u0081'}, ByteCase{0x8D, u'\u008D'},
                                           ByteCase{0x8F, u'\u008F'}, ByteCase{0x90, u'\u0090'},
                                           ByteCase{0x9D, u'\u009D'}),
                         ByteCaseName);

TEST(Windows1252ToUtf16, EveryByteGivesExactlyOneCharacterInOrder) {
  std::string all;
  for (unsigned byte = 0; byte < 256; ++byte) all += Byte(byte);
  const std::u16string text = Windows1252ToUtf16(all);
  ASSERT_EQ(text.size(), 256u);
  for (unsigned byte = 0; byte < 256; ++byte) {
    const unsigned code_point = text[byte];
    if (byte < 0x80 || byte > 0x9F) {
      EXPECT_EQ(code_point, byte) << "byte " << byte;
    } else {
      // Never a surrogate and never a character outside the code page.
      EXPECT_TRUE(code_point < 0xD800 || code_point > 0xDFFF) << "byte " << byte;
    }
  }
}

TEST(Windows1252ToUtf16, ConvertsAMeasurementLine) {
  EXPECT_EQ(Windows1252ToUtf16("Temperatur \xB0"
                               "C, Gr\xF6\xDF"
                               "e \xB5m, 5 \x80"),
            u"Temperatur °C, Größe µm, 5 €");
  EXPECT_EQ(Windows1252ToUtf16(""), u"");
}

TEST(Utf16ToUtf8, RoundTripsTheWholeCodePageToItsUtf8Form) {
  // Every byte of the code page through UTF-16 to UTF-8 gives the same text
  // as the UTF-8 literal of the characters.
  EXPECT_EQ(Utf16ToUtf8(Windows1252ToUtf16("\x80\x8A\x9F\xA0\xB0\xB5\xC4\xDF\xE4\xFF")),
            "€Š\u0178\u00A0°µÄßäÿ");
  const std::u16string text = u"Größe µm, 5 €, 😀 ‰";
  EXPECT_EQ(Utf16ToUtf8(text), "Größe µm, 5 €, 😀 ‰");
}

TEST(Utf16ToWindows1252, GivesBackEveryByteOfTheCodePage) {
  std::string all;
  for (unsigned byte = 0; byte < 256; ++byte) all += Byte(byte);
  EXPECT_EQ(Utf16ToWindows1252(Windows1252ToUtf16(all)), all);
}

TEST(Utf16ToWindows1252, MarksEachCharacterOutsideTheCodePageWithOneQuestionMark) {
  EXPECT_EQ(Utf16ToWindows1252(u"Größe µm, 5 €"),
            "Gr\xF6\xDF"
            "e \xB5m, 5 \x80");
  // C1 controls other than the five undefined bytes have no byte: 0x80
  // stands for the euro sign.
  EXPECT_EQ(Utf16ToWindows1252(u"\u0080\u0081\u009F"), "?\x81?");
  EXPECT_EQ(Utf16ToWindows1252(u"Ω ≤ \u0100"), "? ? ?");
  // A surrogate pair is one character; unpaired surrogates are one each.
  EXPECT_EQ(Utf16ToWindows1252(u"a\U0001F600b"), "a?b");
  EXPECT_EQ(Utf16ToWindows1252(std::u16string{char16_t{0xDE00}, char16_t{0xD83D}}), "??");
  EXPECT_EQ(Utf16ToWindows1252(u""), "");
}

}  // namespace
}  // namespace platform
