// The conversion probe: its time axis check on cell lists, and whole runs
// of the engine on good and bad exports.

#include "structure_checks/conversion_probe.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/spreadsheet/xls/biff_test_util.h"
#include "tests/support/temp_dir.h"

namespace tabwerk::probe {
namespace {

using xls_check::CellType;
using xls_check::SheetCell;

// Cells by 1-based row and column, as the engine addresses them.
SheetCell Time(std::uint32_t row, double days) {
  return {.row = row - 1, .column = 1, .type = CellType::Number, .number = days, .date = true};
}
SheetCell Reading(std::uint32_t row, std::uint32_t column, double value = 7) {
  return {.row = row - 1, .column = column - 1, .type = CellType::Number, .number = value};
}
SheetCell Text(std::uint32_t row, std::uint32_t column) {
  return {.row = row - 1, .column = column - 1, .type = CellType::Text};
}

struct AxisCase {
  std::string name;
  std::vector<SheetCell> cells;
  std::string reported;  // a piece of the one expected problem; empty: none
};
void PrintTo(const AxisCase& c, std::ostream* out) { *out << c.name; }

class TimeAxisCheck : public testing::TestWithParam<AxisCase> {};

TEST_P(TimeAxisCheck, FindsExactlyWhatIsWrong) {
  const std::vector<std::string> problems = CheckTimeAxis(GetParam().cells, 9);
  if (GetParam().reported.empty()) {
    EXPECT_TRUE(problems.empty()) << problems[0];
    return;
  }
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find(GetParam().reported), std::string::npos) << problems[0];
}

// The header rows above row 9 hold texts, as after a conversion.
const std::vector<SheetCell> kHeader = {Text(1, 1), Text(5, 1), Text(5, 2), Text(8, 2), Text(8, 3)};

std::vector<SheetCell> WithHeader(std::vector<SheetCell> cells) {
  cells.insert(cells.begin(), kHeader.begin(), kHeader.end());
  return cells;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimeAxisCheck,
    testing::Values(
        AxisCase{"EmptyAxis", WithHeader({}), ""},
        AxisCase{"DescendingWithReadings",
                 WithHeader({Time(9, 3.5), Reading(9, 3), Reading(9, 4), Time(10, 3.25),
                             Reading(10, 4), Time(11, -700.5), Reading(11, 3, -3)}),
                 ""},
        AxisCase{"EqualTimePoints", WithHeader({Time(9, 3.5), Time(10, 3.5)}),
                 "row 10: time point 3.5"},
        AxisCase{"AscendingTimePoints", WithHeader({Time(9, 3.5), Time(10, 4)}),
                 "is not earlier than"},
        AxisCase{"TimePointAfterAGap", WithHeader({Time(9, 3.5), Time(11, 3)}),
                 "row 11: a time point below the end"},
        AxisCase{"TimePointAfterAnEmptyFirstRow", WithHeader({Time(10, 3)}),
                 "row 10: a time point below the end"},
        AxisCase{"ReadingWithoutTimePoint", WithHeader({Time(9, 3.5), Reading(10, 3)}),
                 "row 10, column 3: a reading in a row without a time point"},
        AxisCase{"ReadingBelowTheAxis", WithHeader({Reading(9, 3)}), "a reading in a row without"},
        AxisCase{"NumberWithoutDateFormat", WithHeader({Reading(9, 2)}),
                 "row 9: column 2 holds no date-time"},
        AxisCase{"TextOnTheAxis", WithHeader({Text(9, 2)}), "column 2 holds no date-time"},
        AxisCase{"TextReading", WithHeader({Time(9, 3.5), Text(9, 3)}),
                 "the reading is no integer"},
        AxisCase{"FractionalReading", WithHeader({Time(9, 3.5), Reading(9, 3, 0.5)}),
                 "the reading is no integer"},
        AxisCase{"ColumnOneInTheDataRows", WithHeader({Time(9, 3.5), Text(9, 1)}),
                 "column 1 is written below"}),
    test::CaseName{});

TEST(TimeAxisCheckRows, FirstDataRowBelowFourIsReported) {
  EXPECT_EQ(CheckTimeAxis({}, 3), std::vector<std::string>{"first data row 3 is below 4"});
}

class ConversionProbeTest : public testing::Test {
 protected:
  ProbeResult Run(const std::string& text) const {
    return probe.Run({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, "probe");
  }
  test::TempDir dir;
  ConversionProbe probe{dir.path().string(), dir.path().string()};
};

TEST_F(ConversionProbeTest, WorkedExampleIsSavedAndPassesEveryCheck) {
  const ProbeResult result =
      Run(test::ReadFileBytes(TABWERK_SOURCE_DIR "/fuzz/corpus/beispiel.csv"));
  EXPECT_TRUE(result.problems.empty()) << result.problems[0];
  EXPECT_TRUE(result.saved);
  EXPECT_EQ(result.first_data_row, 9);
  EXPECT_EQ(result.workbook, dir.File("probe.xls"));
  EXPECT_EQ(dir.Listing(), "probe.csv\nprobe.xls\n");
}

TEST_F(ConversionProbeTest, FailedRunSavesNothingAndRemovesTheLastWorkbook) {
  Run(test::ReadFileBytes(TABWERK_SOURCE_DIR "/fuzz/corpus/beispiel.csv"));
  const ProbeResult result = Run("Quelle: x.trep\r\nKanal:Wert\r\n1,30/02/10,10:00:00,1\r\n");
  EXPECT_TRUE(result.problems.empty()) << result.problems[0];
  EXPECT_FALSE(result.saved);
  EXPECT_EQ(dir.Listing(), "probe.csv\n");
  EXPECT_EQ(result.log.back(), "fertig.");
}

}  // namespace
}  // namespace tabwerk::probe
