// Letter case as the Windows functions fold it: A to Z only, in 8-bit text
// and UTF-16 alike; every other character stays as it is.

#include "platform/ascii.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Ascii, LowerCaseTurnsOnlyAToZ) {
  EXPECT_EQ(AsciiLowerCase("Zeitpunkt XLSX @[`{"), "zeitpunkt xlsx @[`{");
  EXPECT_EQ(AsciiLowerCase("\xC3\x84rger"), "\xC3\x84rger");  // "Ärger": Ä is no ASCII letter
  EXPECT_EQ(AsciiLower(u'\u00C4'), u'\u00C4');
  EXPECT_EQ(AsciiLower(u'Q'), u'q');
}

TEST(Ascii, EqualIgnoringCaseFoldsAToZOnly) {
  EXPECT_TRUE(AsciiEqualIgnoringCase("Allgemein", "aLLGEMEIN"));
  EXPECT_TRUE(AsciiEqualIgnoringCase(u"Tabelle1", u"TABELLE1"));
  EXPECT_TRUE(AsciiEqualIgnoringCase(u"", u""));
  EXPECT_FALSE(AsciiEqualIgnoringCase(u"Tabelle", u"Tabelle1"));       // a prefix is not the same
  EXPECT_FALSE(AsciiEqualIgnoringCase(u"\u00C4rger", u"\u00E4rger"));  // Ä and ä
  EXPECT_FALSE(AsciiEqualIgnoringCase("\xC3\x84", "\xC3\xA4"));        // the same in UTF-8
  EXPECT_FALSE(AsciiEqualIgnoringCase(u"[", u"{"));  // '[' + 32 is '{', but neither has a case
  EXPECT_FALSE(AsciiEqualIgnoringCase(u"@", u"`"));
}

}  // namespace
}  // namespace platform
