// Number format codes: date and time codes in English always, in German
// when the application speaks German, stored in their English form.

#include "spreadsheet/number_format.h"

#include <gtest/gtest.h>

#include <cctype>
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

// Names a row after its code, each run of separators an underscore:
// "dd/mm/yyyy hh:mm" gives "dd_mm_yyyy_hh_mm".
std::string CodeName(const ::testing::TestParamInfo<Accepted>& param) {
  std::string name;
  for (const char* c = param.param.code; *c != '\0'; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c))) {
      name += *c;
    } else if (name.empty() || name.back() != '_') {
      name += '_';
    }
  }
  return name;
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
    CodeName);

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
    CodeName);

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
    CodeName);

struct Refused {
  const char* name;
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
        Refused{"Empty", "", true, true}, Refused{"General", "General", true, true},
        Refused{"Standard", "Standard", true, true}, Refused{"Decimals", "0.00", true, true},
        Refused{"Zero", "0", true, true}, Refused{"Thousands", "#,##0", true, true},
        Refused{"TextFormat", "@", true, true}, Refused{"SeparatorsOnly", "..", true, true},
        Refused{"BlankOnly", " ", true, true}, Refused{"OtherSeparatorsOnly", ":/-", true, true},
        // German codes in English.
        Refused{"GermanDate", "TT.MM.JJJJ", true, false},
        Refused{"GermanYear", "JJJJ", true, false},
        // Letters no code knows.
        Refused{"UnknownLetterAfterADate", "dd.mm.yyyy x", true, true},
        Refused{"UnknownLetters", "qq", true, true},
        Refused{"AmPm", "dd.mm.yyyy AM/PM", true, true},
        Refused{"UnknownDayLetter", "ee.mm.yyyy", true, true},
        // The two languages mixed in one code.
        Refused{"GermanDayEnglishYear", "TT.MM.yyyy", true, true},
        Refused{"EnglishDayGermanYear", "dd.mm.JJJJ", true, true},
        // Runs longer than any code of their unit.
        Refused{"ThreeHourLetters", "hhh", true, true},
        Refused{"ThreeSecondLetters", "sss", true, true},
        Refused{"FiveDayLetters", "ddddd", true, true},
        Refused{"SixMonthLetters", "mmmmmm", true, true},
        Refused{"FiveYearLetters", "yyyyy", true, true},
        Refused{"ThreeSecondLettersInATime", "hh:mm:sss", true, true},
        Refused{"FiveGermanDayLetters", "TTTTT", false, true},
        Refused{"FiveGermanYearLetters", "JJJJJ", false, true},
        Refused{"ThreeUpperHourLetters", "HHH", true, true}),
    [](const ::testing::TestParamInfo<Refused>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace spreadsheet
