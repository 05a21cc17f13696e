// Number format codes: date and time codes in English always, in German
// when the application speaks German, stored in their English form.

#include "spreadsheet/number_format.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace spreadsheet {
namespace {

struct Accepted {
  const char* code;
  const char* stored;
};

void PrintTo(const Accepted& c, std::ostream* os) { *os << '"' << c.code << '"'; }

std::string CaseName(const ::testing::TestParamInfo<Accepted>& param) {
  return "Case" + std::to_string(param.index);
}

// Codes in English: accepted whatever the application's language.
class EnglishCode : public ::testing::TestWithParam<Accepted> {};

TEST_P(EnglishCode, IsStoredAlikeInEnglishAndGerman) {
  for (const Language language : {Language::English, Language::German}) {
    EXPECT_EQ(TryTranslateNumberFormat(GetParam().code, language), GetParam().stored);
  }
}

INSTANTIATE_TEST_SUITE_P(
    DatesAndTimes, EnglishCode,
    ::testing::Values(Accepted{"dd/mm/yyyy hh:mm:ss", "DD/MM/YYYY hh:mm:ss"},
                      Accepted{"DD.MM.YYYY hh:mm:ss", "DD.MM.YYYY hh:mm:ss"},
                      Accepted{"dd.mm.yyyy", "DD.MM.YYYY"}, Accepted{"yyyy-mm-dd", "YYYY-MM-DD"},
                      Accepted{"d/m/yy", "D/M/YY"}, Accepted{"hh:mm:ss", "hh:mm:ss"},
                      Accepted{"HH:MM:SS", "hh:mm:ss"}, Accepted{"h:m:s", "h:m:s"},
                      Accepted{"ddd dd.mmm yyyy", "DDD DD.MMM YYYY"},
                      Accepted{"dddd mmmm yyyy", "DDDD MMMM YYYY"}),
    CaseName);

// "m" is the minute right after an hour or right before a second, and the
// month everywhere else; separators between them do not matter.
INSTANTIATE_TEST_SUITE_P(
    MinuteOrMonth, EnglishCode,
    ::testing::Values(Accepted{"hh:mm", "hh:mm"}, Accepted{"mm:ss", "mm:ss"},
                      Accepted{"h mm", "h mm"}, Accepted{"m:ss", "m:ss"},
                      Accepted{"hh.mm.ss", "hh.mm.ss"}, Accepted{"mm", "MM"}, Accepted{"m", "M"},
                      Accepted{"mm.yyyy", "MM.YYYY"}, Accepted{"dd.mm hh", "DD.MM hh"},
                      Accepted{"ss mm", "ss MM"}, Accepted{"mm hh", "MM hh"},
                      Accepted{"yyyy mm ss", "YYYY mm ss"}, Accepted{"hh yyyy mm", "hh YYYY MM"},
                      // Three or more m are always the month.
                      Accepted{"hh:mmm", "hh:MMM"}, Accepted{"mmmm:ss", "MMMM:ss"}),
    CaseName);

// Codes in German: accepted only when the application speaks German.
class GermanCode : public ::testing::TestWithParam<Accepted> {};

TEST_P(GermanCode, IsTranslatedInGermanAndRefusedInEnglish) {
  EXPECT_EQ(TryTranslateNumberFormat(GetParam().code, Language::German), GetParam().stored);
  EXPECT_EQ(TryTranslateNumberFormat(GetParam().code, Language::English), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    DatesAndTimes, GermanCode,
    ::testing::Values(Accepted{"TT.MM.JJJJ HH:MM:SS", "DD.MM.YYYY hh:mm:ss"},
                      Accepted{"tt.mm.jjjj hh:mm:ss", "DD.MM.YYYY hh:mm:ss"},
                      Accepted{"TT.MM.JJJJ", "DD.MM.YYYY"}, Accepted{"TT.MM.JJ", "DD.MM.YY"},
                      Accepted{"JJJJ-MM-TT", "YYYY-MM-DD"}, Accepted{"T.M.JJ", "D.M.YY"},
                      Accepted{"MM.JJJJ", "MM.YYYY"}, Accepted{"TTTT MMMM JJJJ", "DDDD MMMM YYYY"},
                      Accepted{"TT.MM.JJJJ hh:mm", "DD.MM.YYYY hh:mm"}),
    CaseName);

struct Refused {
  const char* code;
  bool in_english;
  bool in_german;
};

void PrintTo(const Refused& c, std::ostream* os) { *os << '"' << c.code << '"'; }

class RefusedCode : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedCode, GivesNothing) {
  if (GetParam().in_english) {
    EXPECT_EQ(TryTranslateNumberFormat(GetParam().code, Language::English), std::nullopt);
  }
  if (GetParam().in_german) {
    EXPECT_EQ(TryTranslateNumberFormat(GetParam().code, Language::German), std::nullopt);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Codes, RefusedCode,
    ::testing::Values(
        // No date or time at all.
        Refused{"", true, true}, Refused{"General", true, true}, Refused{"Standard", true, true},
        Refused{"0.00", true, true}, Refused{"0", true, true}, Refused{"#,##0", true, true},
        Refused{"@", true, true}, Refused{"..", true, true}, Refused{" ", true, true},
        Refused{":/-", true, true},
        // German codes in English.
        Refused{"TT.MM.JJJJ", true, false}, Refused{"JJJJ", true, false},
        // Letters no code knows.
        Refused{"dd.mm.yyyy x", true, true}, Refused{"qq", true, true},
        Refused{"dd.mm.yyyy AM/PM", true, true}, Refused{"ee.mm.yyyy", true, true},
        // The two languages mixed in one code.
        Refused{"TT.MM.yyyy", true, true}, Refused{"dd.mm.JJJJ", true, true},
        // Runs longer than any code of their unit.
        Refused{"hhh", true, true}, Refused{"sss", true, true}, Refused{"ddddd", true, true},
        Refused{"mmmmmm", true, true}, Refused{"yyyyy", true, true},
        Refused{"hh:mm:sss", true, true}, Refused{"TTTTT", false, true},
        Refused{"JJJJJ", false, true}, Refused{"HHH", true, true}),
    [](const ::testing::TestParamInfo<Refused>& param) {
      return "Case" + std::to_string(param.index);
    });

}  // namespace
}  // namespace spreadsheet
