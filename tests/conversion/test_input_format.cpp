/*
 * Checks the rules that take one line of text apart: integers in decimal or hexadecimal form,
 * blank lines, quotes, header lines, single fields, dates with times, and whole data lines. Tables
 * of named cases feed the parameterised tests, and a rejected input is expected as an empty
 * optional. The parts build on each other: a field cut by TakeInteger is held to the forms that
 * ReadInteger accepts, and a data line is put through three readers that must agree. Where a
 * function has a quicker twin, the plain one serves as the reference, so a change to either has to
 * keep both answers equal.
 */
#include "conversion/input_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>

namespace conversion {

// Stands directly in namespace conversion, not in the unnamed one below, because gtest finds it by
// argument-dependent lookup in the namespace of DataFields. Moved into the unnamed namespace, it
// would no longer be found for failure messages.
void PrintTo(const DataFields& f, std::ostream* os) {
  *os << "{index " << f.index << ", " << f.day << "/" << f.month << "/" << f.year << ", " << f.hour
      << ":" << f.minute << ":" << f.second << ", reading " << f.reading << "}";
}

namespace {

// Names each row of a table for its case.
const auto kCaseName = [](const auto& row) { return std::string(row.param.name); };

// One text for ReadInteger together with the value it must give.
struct IntegerCase {
  // Becomes part of the gtest test name through kCaseName, so it must be unique within its table
  // and made of letters and digits.
  const char* name;
  const char* text;
  // Empty when ReadInteger must return false for the text.
  std::optional<std::int32_t> expected;
};

// The text goes through std::string so that gtest prints it quoted and with its tabs escaped. For
// a bare char pointer it would print the address as well.
void PrintTo(const IntegerCase& c, std::ostream* os) {
  *os << c.name << ": " << ::testing::PrintToString(std::string(c.text));
}

class IntegerReadingRule : public ::testing::TestWithParam<IntegerCase> {};

// Success flag and value are folded into one optional, so a single comparison covers both. What
// ReadInteger leaves in value after a failure is not looked at.
TEST_P(IntegerReadingRule, ReadsExactlyTheAcceptedForms) {
  std::int32_t value = 0;
  const bool ok = ReadInteger(GetParam().text, value);
  EXPECT_EQ(ok ? std::optional<std::int32_t>(value) : std::nullopt, GetParam().expected);
}

// The limits come in pairs, one text at the edge and one just beyond it: 2147483647 is read and
// 2147483648 is not. Hexadecimal texts may use all 32 bits as a pattern, so $FFFFFFFF gives -1,
// while $100000000 needs a 33rd bit and fails. Blanks are accepted in front only, and a tab
// nowhere. A sign belongs to the decimal form alone, so -$1 is refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, IntegerReadingRule,
    ::testing::Values(
        // decimal form
        IntegerCase{"Zero", "0", 0}, IntegerCase{"Digits", "215", 215},
        IntegerCase{"PlusSign", "+7", 7}, IntegerCase{"MinusSign", "-3", -3},
        IntegerCase{"LeadingBlanks", "   42", 42}, IntegerCase{"LeadingZeros", "007", 7},
        IntegerCase{"Largest", "2147483647", 2147483647},
        IntegerCase{"Smallest", "-2147483648", INT32_MIN},
        IntegerCase{"AboveLargest", "2147483648", std::nullopt},
        IntegerCase{"BelowSmallest", "-2147483649", std::nullopt},
        IntegerCase{"TwentyDigits", "99999999999999999999", std::nullopt},
        // hexadecimal form, taken as two's complement
        IntegerCase{"DollarPrefix", "$1F", 31}, IntegerCase{"SmallXPrefixSmallDigits", "x1f", 31},
        IntegerCase{"CapitalXPrefix", "X1F", 31}, IntegerCase{"ZeroXPrefix", "0x10", 16},
        IntegerCase{"ZeroCapitalXPrefixMixedDigits", "0XfF", 255},
        IntegerCase{"BlanksBeforeHex", "  $FF", 255},
        IntegerCase{"HexAllBitsIsMinusOne", "$FFFFFFFF", -1},
        IntegerCase{"HexTopBitIsSmallest", "0x80000000", INT32_MIN},
        IntegerCase{"HexAbove32Bits", "$100000000", std::nullopt},
        IntegerCase{"ZeroXWithoutDigits", "0x", std::nullopt},
        IntegerCase{"DollarWithoutDigits", "$", std::nullopt},
        IntegerCase{"SignBeforeDollar", "-$1", std::nullopt},
        IntegerCase{"SignBeforeZeroX", "+0x1", std::nullopt},
        IntegerCase{"NoHexDigit", "$1G", std::nullopt},
        // not integers
        IntegerCase{"Empty", "", std::nullopt}, IntegerCase{"BlankOnly", " ", std::nullopt},
        IntegerCase{"TrailingBlank", "12 ", std::nullopt},
        IntegerCase{"TrailingTab", "12\t", std::nullopt},
        IntegerCase{"LeadingTab", "\t12", std::nullopt},
        IntegerCase{"DecimalPoint", "1.5", std::nullopt},
        IntegerCase{"DecimalComma", "1,5", std::nullopt},
        IntegerCase{"MinusAlone", "-", std::nullopt}, IntegerCase{"PlusAlone", "+", std::nullopt},
        IntegerCase{"Exponent", "1e3", std::nullopt},
        IntegerCase{"BlankAfterSign", "- 1", std::nullopt},
        IntegerCase{"TrailingSign", "1-", std::nullopt}),
    kCaseName);

TEST(BlankLine, OnlyControlCharactersAndBlanksAreBlank) {
  EXPECT_TRUE(IsBlankLine(""));
  EXPECT_TRUE(IsBlankLine(" \t\n"));
  // The explicit length of 4 is needed because the text begins with a NUL byte; built from the
  // bare literal, the string would be empty and the line would repeat the first check.
  EXPECT_TRUE(IsBlankLine(std::string("\0\x01\x1f ", 4)));
  EXPECT_FALSE(IsBlankLine("\"\""));  // quotes count: they are removed only later
  EXPECT_FALSE(IsBlankLine(" x "));
  // The delete character 0x7f lies above the blank in the character table, so it counts as content
  // although it is a control character.
  EXPECT_FALSE(IsBlankLine("\x7f"));
}

// Quotes vanish wherever they stand, without regard to pairs or fields, while separators stay:
// "1","12/03/10" becomes 1,12/03/10.
TEST(Quotes, EveryDoubleQuoteIsRemoved) {
  EXPECT_EQ(RemoveQuotes("\"1\",\"12/03/10\""), "1,12/03/10");
  EXPECT_EQ(RemoveQuotes("\"\""), "");
  EXPECT_EQ(RemoveQuotes("ohne"), "ohne");
}

struct HeaderCase {
  const char* name;
  const char* line;
  const char* series_name;
  const char* description;
  // Tells a header that ends in its split character from one that has none: "Kanal;" and "Kanal 3"
  // both give an empty description, but only the first has a split.
  bool has_split;
};

void PrintTo(const HeaderCase& c, std::ostream* os) {
  *os << c.name << ": " << ::testing::PrintToString(std::string(c.line));
}

class HeaderLine : public ::testing::TestWithParam<HeaderCase> {};

// The last character is dropped from the description only. "Kanal 1:Temperatur" gives the
// description "Temperatu", while "Kanal 3", having no split, keeps its whole name. With nothing
// after the split, as in "Kanal;", there is nothing to drop and the description stays empty.
TEST_P(HeaderLine, SplitsAtFirstSemicolonElseColonAndDropsFinalCharacter) {
  const HeaderFields fields = SplitHeaderLine(GetParam().line);
  EXPECT_EQ(fields.name, GetParam().series_name);
  EXPECT_EQ(fields.description, GetParam().description);
  EXPECT_EQ(fields.has_split, GetParam().has_split);
}

// A semicolon is looked for first in the whole line, and a colon counts only without one. So
// "a:b;c:d" is split into "a:b" and "c:d", and the latter loses its last character and becomes
// "c:".
INSTANTIATE_TEST_SUITE_P(
    Lines, HeaderLine,
    ::testing::Values(HeaderCase{"ColonSplits", "Kanal 1:Temperatur", "Kanal 1", "Temperatu", true},
                      HeaderCase{"SemicolonSplits", "T1;Temperatur in C;", "T1", "Temperatur in C",
                                 true},
                      HeaderCase{"SemicolonWinsOverEarlierColon", "a:b;c:d", "a:b", "c:", true},
                      HeaderCase{"NoSplitCharacter", "Kanal 3", "Kanal 3", "", false},
                      HeaderCase{"SplitCharacterLast", "Kanal;", "Kanal", "", true},
                      HeaderCase{"SplitCharacterLastButOne", "Kanal;x", "Kanal", "", true},
                      HeaderCase{"BlanksKept", " Kanal 4 : x y ", " Kanal 4 ", " x y", true},
                      HeaderCase{"SplitCharacterOnly", ";", "", "", true}),
    kCaseName);

// Day 0 is 30 December 1899, which makes 1 January 1900 day 2; earlier dates are negative. The
// time is added as a fraction of a day: 10:30:00 is 37800 of 86400 seconds, or 0.4375. EXPECT_EQ
// compares exactly, so a calculation that rounds differently fails here even when it is off by the
// last bit only.
TEST(TimePoint, CountsDaysSinceTheEndOf1899) {
  EXPECT_EQ(MakeTimePoint(1899, 12, 30, 0, 0, 0), 0.0);
  EXPECT_EQ(MakeTimePoint(1900, 1, 1, 0, 0, 0), 2.0);
  EXPECT_EQ(MakeTimePoint(2010, 3, 12, 0, 0, 0), 40249.0);
  EXPECT_EQ(MakeTimePoint(2010, 3, 12, 10, 30, 0), 40249.0 + 37800.0 / 86400.0);
  EXPECT_EQ(MakeTimePoint(4010, 1, 1, 0, 0, 0), 770664.0);
  EXPECT_EQ(MakeTimePoint(1, 1, 1, 0, 0, 0), -693593.0);
  EXPECT_EQ(MakeTimePoint(9999, 12, 31, 23, 59, 59), 2958465.0 + 86399.0 / 86400.0);
}

// Years run from 1 to 9999, and hour 24 and second 60 are refused, not carried into the next day
// or minute. 2100 and 2000 are a pair: a year divisible by 100 is a leap year only if 400 divides
// it too.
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
  const char* name;
  const char* line;
  char delimiter;
  std::optional<std::int32_t> expected;
  // What must remain in the view after the call, with the delimiter itself consumed. It is checked
  // for rejected fields too.
  const char* rest;
};

void PrintTo(const FieldCase& c, std::ostream* os) {
  *os << c.name << ": " << ::testing::PrintToString(std::string(c.line)) << " cut at '"
      << c.delimiter << "'";
}

class FieldCutting : public ::testing::TestWithParam<FieldCase> {};

// Every field is cut at its delimiter and read by the integer reading rule,
// whichever way the reader takes.
TEST_P(FieldCutting, CutsAtTheDelimiterAndReadsByTheRule) {
  // TakeInteger shortens this view in place, so the same variable is both its input and the
  // remainder compared below.
  std::string_view rest = GetParam().line;
  std::int32_t value = 0;
  const bool ok = TakeInteger(rest, GetParam().delimiter, value);
  EXPECT_EQ(ok ? std::optional<std::int32_t>(value) : std::nullopt, GetParam().expected);
  EXPECT_EQ(rest, GetParam().rest);
}

// The cut comes before the reading and does not depend on it: "5 /1" is rejected for its trailing
// blank, yet the rest is "1". Without a delimiter the field takes the whole text and leaves
// nothing. The number of digits does not decide about overflow: a long run of leading zeros still
// gives 12, while eleven nines are too large.
INSTANTIATE_TEST_SUITE_P(
    Fields, FieldCutting,
    ::testing::Values(FieldCase{"TwoDigits", "12/03/10", '/', 12, "03/10"},
                      FieldCase{"NoDelimiterTakesAll", "215", '.', 215, ""},
                      FieldCase{"RestAfterDelimiter", "215.7,x", '.', 215, "7,x"},
                      FieldCase{"EmptyField", "/1", '/', std::nullopt, "1"},
                      FieldCase{"LeadingBlank", " 5/1", '/', 5, "1"},
                      FieldCase{"BlankBeforeDelimiter", "5 /1", '/', std::nullopt, "1"},
                      FieldCase{"HexField", "0x1F/2", '/', 31, "2"},
                      FieldCase{"HexToTheEnd", "$ff", ',', 255, ""},
                      FieldCase{"NegativeReading", "-3.7", '.', -3, "7"},
                      FieldCase{"PlusSign", "+4,", ',', 4, ""},
                      FieldCase{"Largest", "2147483647,", ',', 2147483647, ""},
                      FieldCase{"AboveLargest", "2147483648,", ',', std::nullopt, ""},
                      FieldCase{"ManyLeadingZeros", "00000000000000012,", ',', 12, ""},
                      FieldCase{"ElevenDigits", "99999999999,", ',', std::nullopt, ""},
                      FieldCase{"OtherSeparatorInField", "1,5", ';', std::nullopt, ""},
                      FieldCase{"EmptyRest", "", ',', std::nullopt, ""}),
    kCaseName);

}  // namespace
}  // namespace conversion

namespace conversion {
namespace {

// The maker remembers the last date; its answers never differ from the
// plain function's, also after an invalid date or time.
TEST(TimePointMaker, AnswersAsMakeTimePoint) {
  // One maker serves all rows, since its memory of the previous date is what is being tested. A
  // new one for each row would start without that memory.
  TimePointMaker maker;
  // The order of the rows matters. The date is first repeated with another time and then with the
  // invalid hour 24; after that 30 February comes between valid dates, so that neither a failure
  // nor the date before it may colour the next answer. The last row returns to a date seen
  // earlier, after a different one.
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
  const char* name;
  const char* line;
  char separator;
  // Says whether the quick way must take the line. False does not mean that the line is invalid,
  // since the full rule may still accept it.
  bool plain;
};

void PrintTo(const PlainLineCase& c, std::ostream* os) {
  *os << c.name << ": " << ::testing::PrintToString(std::string(c.line)) << " with '" << c.separator
      << "'";
}

class PlainDataLine : public ::testing::TestWithParam<PlainLineCase> {};

// The quick way takes only lines of plain fields, and gives exactly the
// fields of the full rule; every other line is left to the full rule, and
// the data line reader answers as the full rule does.
TEST_P(PlainDataLine, TakesOnlyPlainLinesAndAgreesWithTheFullRule) {
  const PlainLineCase& c = GetParam();
  std::string unquoted;
  DataFields plain_fields{};
  // The quick way gets no buffer for an unquoted copy, unlike the two readers below.
  const bool plain = ReadPlainDataLine(c.line, c.separator, plain_fields);
  EXPECT_EQ(plain, c.plain);
  DataFields full_fields{};
  const bool valid = ReadDataLineByFullRule(c.line, c.separator, full_fields, unquoted);
  // A line taken by the quick way must also be valid by the full rule; otherwise it would let
  // through lines that the full rule refuses.
  if (plain) {
    EXPECT_TRUE(valid);
    EXPECT_EQ(plain_fields, full_fields);
  }
  DataFields fields{};
  // The expected result is the full rule's own answer, so the table need not state validity.
  // Fields are compared only for valid lines, because after a failure their content is not part of
  // the check.
  EXPECT_EQ(ReadDataLine(c.line, c.separator, fields, unquoted), valid);
  if (valid) {
    EXPECT_EQ(fields, full_fields);
  }
}

// Several rows aim at the digit test: in ASCII '/' comes just before '0' and ':' just after '9',
// and 0xb9 is '9' with its high bit set, so a range that is off by one or a dropped high bit would
// let them pass. The reading counts up to its point, and what follows is not examined:
// 2147483647.9 is plain, and so is a reading with quotes after the point. 2147483648.0 is not.
INSTANTIATE_TEST_SUITE_P(
    Lines, PlainDataLine,
    ::testing::Values(
        PlainLineCase{"Plain", "1,12/03/10,10:30:59,215.7", ',', true},
        PlainLineCase{"SemicolonsAndTextAfterTheReading", "65000;28/12/99;23:59:00;0.5;x", ';',
                      true},
        PlainLineCase{"ReadingWithoutPoint", "7,12/03/10,10:30:00,215", ',', true},
        PlainLineCase{"NinesInEveryField", "9,29/09/99,19:59:59,9.9", ',', true},
        PlainLineCase{"ColonInTheYear", "7,12/03/1:,10:30:00,215.7", ',', false},
        PlainLineCase{"HighByteInTheMonth", "7,12/0\xb9/10,10:30:00,215.7", ',', false},
        PlainLineCase{"SlashInTheSeconds", "7,12/03/10,10:30:0/,215.7", ',', false},
        PlainLineCase{"SlashInTheTime", "7,12/03/10,10/30:00,215.7", ',', false},
        PlainLineCase{"OtherSeparatorBeforeTheReading", "7,12/03/10,10:30:00;215.7", ',', false},
        PlainLineCase{"OtherSeparatorBeforeTheTime", "7,12/03/10;10:30:00,215.7", ',', false},
        PlainLineCase{"LargestReading", "7,12/03/10,10:30:00,2147483647.9", ',', true},
        PlainLineCase{"QuotesAfterTheReadingsPoint", "7,12/03/10,10:30:00,215.7\"x\"", ',', true},
        PlainLineCase{"QuotedFields", "\"7\",\"12/03/10\",\"10:30:00\",\"215.7\"", ',', false},
        PlainLineCase{"QuoteInsideTheTime", "7,12/03/10,10:3\"0:00,215.7", ',', false},
        PlainLineCase{"NegativeReading", "7,12/03/10,10:30:00,-3.7", ',', false},
        PlainLineCase{"LeadingBlank", " 7,12/03/10,10:30:00,215.7", ',', false},
        PlainLineCase{"OneDigitDayAndMonth", "7,1/3/10,10:30:00,215.7", ',', false},
        PlainLineCase{"FourDigitYear", "7,12/03/2010,10:30:00,215.7", ',', false},
        PlainLineCase{"DateWithDots", "7,12.03.10,10:30:00,215.7", ',', false},
        PlainLineCase{"TimeWithoutSeconds", "7,12/03/10,10:30,215.7", ',', false},
        PlainLineCase{"DecimalComma", "7,12/03/10,10:30:00,215,3", ',', false},
        PlainLineCase{"ReadingStartsWithPoint", "7,12/03/10,10:30:00,.5", ',', false},
        PlainLineCase{"EmptyReading", "7,12/03/10,10:30:00,", ',', false},
        PlainLineCase{"ReadingAboveLargest", "7,12/03/10,10:30:00,2147483648.0", ',', false},
        PlainLineCase{"HexReading", "7,12/03/10,10:30:00,0x1F", ',', false},
        PlainLineCase{"OtherSeparator", "7,12/03/10,10:30:00,215.7", ';', false},
        PlainLineCase{"NoReading", "7,12/03/10,10:30:00", ',', false},
        PlainLineCase{"EmptyLine", "", ',', false}),
    kCaseName);

}  // namespace
}  // namespace conversion
