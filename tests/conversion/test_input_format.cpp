#include "conversion/input_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace conversion {
namespace {

struct IntegerCase {
  const char* text;
  std::optional<std::int32_t> expected;
};

class IntegerReadingRule : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerReadingRule, ReadsExactlyTheAcceptedForms) {
  std::int32_t value = 0;
  const bool ok = ReadInteger(GetParam().text, value);
  EXPECT_EQ(ok ? std::optional<std::int32_t>(value) : std::nullopt, GetParam().expected)
      << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerReadingRule,
    ::testing::Values(
        // decimal form
        IntegerCase{"0", 0}, IntegerCase{"215", 215}, IntegerCase{"+7", 7}, IntegerCase{"-3", -3},
        IntegerCase{"   42", 42}, IntegerCase{"007", 7}, IntegerCase{"2147483647", 2147483647},
        IntegerCase{"-2147483648", INT32_MIN}, IntegerCase{"2147483648", std::nullopt},
        IntegerCase{"-2147483649", std::nullopt}, IntegerCase{"99999999999999999999", std::nullopt},
        // hexadecimal form, taken as two's complement
        IntegerCase{"$1F", 31}, IntegerCase{"x1f", 31}, IntegerCase{"X1F", 31},
        IntegerCase{"0x10", 16}, IntegerCase{"0XfF", 255}, IntegerCase{"  $FF", 255},
        IntegerCase{"$FFFFFFFF", -1}, IntegerCase{"0x80000000", INT32_MIN},
        IntegerCase{"$100000000", std::nullopt}, IntegerCase{"0x", std::nullopt},
        IntegerCase{"$", std::nullopt}, IntegerCase{"-$1", std::nullopt},
        IntegerCase{"+0x1", std::nullopt}, IntegerCase{"$1G", std::nullopt},
        // not integers
        IntegerCase{"", std::nullopt}, IntegerCase{" ", std::nullopt},
        IntegerCase{"12 ", std::nullopt}, IntegerCase{"12\t", std::nullopt},
        IntegerCase{"\t12", std::nullopt}, IntegerCase{"1.5", std::nullopt},
        IntegerCase{"1,5", std::nullopt}, IntegerCase{"-", std::nullopt},
        IntegerCase{"+", std::nullopt}, IntegerCase{"1e3", std::nullopt},
        IntegerCase{"- 1", std::nullopt}, IntegerCase{"1-", std::nullopt}));

TEST(BlankLine, OnlyControlCharactersAndBlanksAreBlank) {
  EXPECT_TRUE(IsBlankLine(""));
  EXPECT_TRUE(IsBlankLine(" \t\n"));
  EXPECT_TRUE(IsBlankLine(std::string("\0\x01\x1f ", 4)));
  EXPECT_FALSE(IsBlankLine("\"\""));  // quotes count: they are removed only later
  EXPECT_FALSE(IsBlankLine(" x "));
  EXPECT_FALSE(IsBlankLine("\x7f"));
}

TEST(Quotes, EveryDoubleQuoteIsRemoved) {
  EXPECT_EQ(RemoveQuotes("\"1\",\"12/03/10\""), "1,12/03/10");
  EXPECT_EQ(RemoveQuotes("\"\""), "");
  EXPECT_EQ(RemoveQuotes("ohne"), "ohne");
}

struct HeaderCase {
  const char* line;
  const char* name;
  const char* description;
  bool has_split;
};

class HeaderLine : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderLine, SplitsAtFirstSemicolonElseColonAndDropsFinalCharacter) {
  const HeaderFields fields = SplitHeaderLine(GetParam().line);
  EXPECT_EQ(fields.name, GetParam().name);
  EXPECT_EQ(fields.description, GetParam().description);
  EXPECT_EQ(fields.has_split, GetParam().has_split);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderLine,
    ::testing::Values(HeaderCase{"Kanal 1:Temperatur", "Kanal 1", "Temperatu", true},
                      HeaderCase{"T1;Temperatur in C;", "T1", "Temperatur in C", true},
                      HeaderCase{"a:b;c:d", "a:b", "c:", true},  // ";" wins over an earlier ":"
                      HeaderCase{"Kanal 3", "Kanal 3", "", false},
                      HeaderCase{"Kanal;", "Kanal", "", true},   // split character last
                      HeaderCase{"Kanal;x", "Kanal", "", true},  // split character last but one
                      HeaderCase{" Kanal 4 : x y ", " Kanal 4 ", " x y", true},
                      HeaderCase{";", "", "", true}));

TEST(TimePoint, CountsDaysSinceTheEndOf1899) {
  EXPECT_EQ(MakeTimePoint(1899, 12, 30, 0, 0, 0), 0.0);
  EXPECT_EQ(MakeTimePoint(1900, 1, 1, 0, 0, 0), 2.0);
  EXPECT_EQ(MakeTimePoint(2010, 3, 12, 0, 0, 0), 40249.0);
  EXPECT_EQ(MakeTimePoint(2010, 3, 12, 10, 30, 0), 40249.0 + 37800.0 / 86400.0);
  EXPECT_EQ(MakeTimePoint(4010, 1, 1, 0, 0, 0), 770664.0);
  EXPECT_EQ(MakeTimePoint(1, 1, 1, 0, 0, 0), -693593.0);
  EXPECT_EQ(MakeTimePoint(9999, 12, 31, 23, 59, 59), 2958465.0 + 86399.0 / 86400.0);
}

TEST(TimePoint, RejectsInvalidDatesAndTimes) {
  EXPECT_FALSE(MakeTimePoint(2010, 2, 30, 0, 0, 0));
  EXPECT_FALSE(MakeTimePoint(2100, 2, 29, 0, 0, 0));  // no leap year
  EXPECT_TRUE(MakeTimePoint(2000, 2, 29, 0, 0, 0));
  EXPECT_FALSE(MakeTimePoint(2010, 13, 1, 0, 0, 0));
  EXPECT_FALSE(MakeTimePoint(2010, 0, 1, 0, 0, 0));
  EXPECT_FALSE(MakeTimePoint(2010, 1, 0, 0, 0, 0));
  EXPECT_FALSE(MakeTimePoint(0, 1, 1, 0, 0, 0));
  EXPECT_FALSE(MakeTimePoint(10000, 1, 1, 0, 0, 0));
  EXPECT_FALSE(MakeTimePoint(2010, 1, 1, 24, 0, 0));
  EXPECT_FALSE(MakeTimePoint(2010, 1, 1, 0, 60, 0));
  EXPECT_FALSE(MakeTimePoint(2010, 1, 1, 0, 0, 60));
  EXPECT_FALSE(MakeTimePoint(2010, 1, 1, -1, 0, 0));
}

}  // namespace
}  // namespace conversion

namespace conversion {
namespace {

struct FieldCase {
  const char* line;
  char delimiter;
  std::optional<std::int32_t> expected;
  const char* rest;
};

class FieldCutting : public ::testing::TestWithParam<FieldCase> {};

// Every field is cut at its delimiter and read by the integer reading rule,
// whichever way the reader takes.
TEST_P(FieldCutting, CutsAtTheDelimiterAndReadsByTheRule) {
  std::string_view rest = GetParam().line;
  std::int32_t value = 0;
  const bool ok = TakeInteger(rest, GetParam().delimiter, value);
  EXPECT_EQ(ok ? std::optional<std::int32_t>(value) : std::nullopt, GetParam().expected);
  EXPECT_EQ(rest, GetParam().rest);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FieldCutting,
    ::testing::Values(FieldCase{"12/03/10", '/', 12, "03/10"}, FieldCase{"215", '.', 215, ""},
                      FieldCase{"215.7,x", '.', 215, "7,x"},
                      FieldCase{"/1", '/', std::nullopt, "1"}, FieldCase{" 5/1", '/', 5, "1"},
                      FieldCase{"5 /1", '/', std::nullopt, "1"}, FieldCase{"0x1F/2", '/', 31, "2"},
                      FieldCase{"$ff", ',', 255, ""}, FieldCase{"-3.7", '.', -3, "7"},
                      FieldCase{"+4,", ',', 4, ""}, FieldCase{"2147483647,", ',', 2147483647, ""},
                      FieldCase{"2147483648,", ',', std::nullopt, ""},
                      FieldCase{"00000000000000012,", ',', 12, ""},
                      FieldCase{"99999999999,", ',', std::nullopt, ""},
                      FieldCase{"1,5", ';', std::nullopt, ""},
                      FieldCase{"", ',', std::nullopt, ""}));

}  // namespace
}  // namespace conversion

namespace conversion {
namespace {

// The maker remembers the last date; its answers never differ from the
// plain function's, also after an invalid date or time.
TEST(TimePointMaker, AnswersAsMakeTimePoint) {
  TimePointMaker maker;
  const std::int64_t dates[][6] = {{2010, 3, 12, 10, 30, 0}, {2010, 3, 12, 10, 15, 0},
                                   {2010, 3, 12, 24, 0, 0},  {2010, 2, 30, 1, 0, 0},
                                   {2010, 3, 12, 9, 0, 0},   {2010, 2, 30, 1, 0, 0},
                                   {2010, 3, 13, 0, 0, 59},  {2010, 3, 12, 0, 0, 0}};
  for (const auto& d : dates) {
    EXPECT_EQ(maker.Make(d[0], d[1], d[2], d[3], d[4], d[5]),
              MakeTimePoint(d[0], d[1], d[2], d[3], d[4], d[5]))
        << d[0] << "-" << d[1] << "-" << d[2] << " " << d[3] << ":" << d[4] << ":" << d[5];
  }
}

}  // namespace
}  // namespace conversion

namespace conversion {
namespace {

struct PlainLineCase {
  const char* line;
  char separator;
  bool plain;
};

class PlainDataLine : public ::testing::TestWithParam<PlainLineCase> {};

// The quick way takes only lines of plain fields, and gives exactly the
// fields of the full rule; every other line is left to the full rule, and
// the data line reader answers as the full rule does.
TEST_P(PlainDataLine, TakesOnlyPlainLinesAndAgreesWithTheFullRule) {
  const PlainLineCase& c = GetParam();
  std::string unquoted;
  DataFields plain_fields{};
  const bool plain = ReadPlainDataLine(c.line, c.separator, plain_fields);
  EXPECT_EQ(plain, c.plain);
  DataFields full_fields{};
  const bool valid = ReadDataLineByFullRule(c.line, c.separator, full_fields, unquoted);
  if (plain) {
    EXPECT_TRUE(valid);
    EXPECT_EQ(plain_fields, full_fields);
  }
  DataFields fields{};
  EXPECT_EQ(ReadDataLine(c.line, c.separator, fields, unquoted), valid);
  if (valid) {
    EXPECT_EQ(fields, full_fields);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlainDataLine,
    ::testing::Values(PlainLineCase{"1,12/03/10,10:30:59,215.7", ',', true},
                      PlainLineCase{"65000;28/12/99;23:59:00;0.5;x", ';', true},
                      PlainLineCase{"7,12/03/10,10:30:00,215", ',', true},
                      PlainLineCase{"9,29/09/99,19:59:59,9.9", ',', true},
                      PlainLineCase{"7,12/03/1:,10:30:00,215.7", ',', false},
                      PlainLineCase{"7,12/0\xb9/10,10:30:00,215.7", ',', false},
                      PlainLineCase{"7,12/03/10,10:30:0/,215.7", ',', false},
                      PlainLineCase{"7,12/03/10,10/30:00,215.7", ',', false},
                      PlainLineCase{"7,12/03/10,10:30:00;215.7", ',', false},
                      PlainLineCase{"7,12/03/10;10:30:00,215.7", ',', false},
                      PlainLineCase{"7,12/03/10,10:30:00,2147483647.9", ',', true},
                      PlainLineCase{"7,12/03/10,10:30:00,215.7\"x\"", ',', true},
                      PlainLineCase{"\"7\",\"12/03/10\",\"10:30:00\",\"215.7\"", ',', false},
                      PlainLineCase{"7,12/03/10,10:3\"0:00,215.7", ',', false},
                      PlainLineCase{"7,12/03/10,10:30:00,-3.7", ',', false},
                      PlainLineCase{" 7,12/03/10,10:30:00,215.7", ',', false},
                      PlainLineCase{"7,1/3/10,10:30:00,215.7", ',', false},
                      PlainLineCase{"7,12/03/2010,10:30:00,215.7", ',', false},
                      PlainLineCase{"7,12.03.10,10:30:00,215.7", ',', false},
                      PlainLineCase{"7,12/03/10,10:30,215.7", ',', false},
                      PlainLineCase{"7,12/03/10,10:30:00,215,3", ',', false},
                      PlainLineCase{"7,12/03/10,10:30:00,.5", ',', false},
                      PlainLineCase{"7,12/03/10,10:30:00,", ',', false},
                      PlainLineCase{"7,12/03/10,10:30:00,2147483648.0", ',', false},
                      PlainLineCase{"7,12/03/10,10:30:00,0x1F", ',', false},
                      PlainLineCase{"7,12/03/10,10:30:00,215.7", ';', false},
                      PlainLineCase{"7,12/03/10,10:30:00", ',', false},
                      PlainLineCase{"", ',', false}));

}  // namespace
}  // namespace conversion
