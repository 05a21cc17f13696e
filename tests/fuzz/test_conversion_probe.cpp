// The conversion probe: its time axis check on cell lists, and whole runs
// of the engine on good and bad exports.

#include "structure_checks/conversion_probe.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "structure_checks/xlsx_sheet_cells.h"
#include "tests/spreadsheet/xls/biff_test_util.h"
#include "tests/support/temp_dir.h"

namespace tabwerk::probe {
namespace {

using xls_check::CellType;
using xls_check::SheetCell;

// Cells by 1-based row and column, as the engine addresses them.
SheetCell Time(std::uint32_t row, double days) {
  // Rows come in 1-based and are stored 0-based, so column 1 here is the second column, the time
  // axis. A row of 0 would wrap around, as the type is unsigned.
  return {.row = row - 1, .column = 1, .type = CellType::Number, .number = days, .date = true};
}
// Leaves the date flag unset, so placed in column 2 it stands for a number on the axis without a
// date format. The default of 7 is a whole number, because CheckTimeAxis reports fractional
// readings.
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

// Data starts at row 9 in all cases. A faulty case must give exactly one problem, so a check that
// reports the same fault twice, or a consequence of it, fails too.
TEST_P(TimeAxisCheck, FindsExactlyWhatIsWrong) {
  const std::vector<std::string> problems = CheckTimeAxis(GetParam().cells, 9);
  if (GetParam().reported.empty()) {
    // gtest evaluates the streamed message only when the check fails, so problems[0] is not
    // touched while the list is empty.
    EXPECT_TRUE(problems.empty()) << problems[0];
    return;
  }
  // Has to be an ASSERT: it leaves the test before the index below could reach into an empty list.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find(GetParam().reported), std::string::npos) << problems[0];
}

// The header rows above row 9 hold texts, as after a conversion.
const std::vector<SheetCell> kHeader = {Text(1, 1), Text(5, 1), Text(5, 2), Text(8, 2), Text(8, 3)};

// Puts the header in front of the case's own cells. Its texts in columns 1 and 2 show that those
// columns are judged from the first data row on only: a text at row 5, column 1 passes, while one
// at row 9, column 1 is reported.
std::vector<SheetCell> WithHeader(std::vector<SheetCell> cells) {
  cells.insert(cells.begin(), kHeader.begin(), kHeader.end());
  return cells;
}

// Time points must fall strictly from row to row without a gap, so 3.5 followed by 3.5 is already
// a problem, and so is row 11 directly after row 9. Readings may be missing: in the valid case row
// 9 has columns 3 and 4, row 10 only column 4. Negative time points are allowed, as in 3.5, 3.25,
// -700.5.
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

// With no cells at all, the row number alone must cause the report.
TEST(TimeAxisCheckRows, FirstDataRowBelowFourIsReported) {
  EXPECT_EQ(CheckTimeAxis({}, 3), std::vector<std::string>{"first data row 3 is below 4"});
}

class ConversionProbeTest : public testing::Test {
 protected:
  // Passes no format; the tests below expect an .xls workbook from it.
  ProbeResult Run(const std::string& text) const {
    return probe.Run({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, "probe");
  }
  // Must stay declared before the probe: members are initialised in this order, and the probe
  // takes its paths from the folder.
  test::TempDir dir;
  // Input and output share one folder, so a single listing shows both the copied export and the
  // workbook.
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
  // Leaves a probe.xls behind, without which the listing below could not show that a failing run
  // removes the earlier workbook.
  Run(test::ReadFileBytes(TABWERK_SOURCE_DIR "/fuzz/corpus/beispiel.csv"));
  // 30 February makes the only data line invalid. The refused conversion is not a problem in the
  // probe's sense: the problem list stays empty, and the log still ends with its usual last line.
  const ProbeResult result = Run("Quelle: x.trep\r\nKanal:Wert\r\n1,30/02/10,10:00:00,1\r\n");
  EXPECT_TRUE(result.problems.empty()) << result.problems[0];
  EXPECT_FALSE(result.saved);
  EXPECT_EQ(dir.Listing(), "probe.csv\n");
  EXPECT_EQ(result.log.back(), "fertig.");
}

// ---- Both formats ----

TEST_F(ConversionProbeTest, WorkedExampleAsXlsxHasTheCellsOfTheXlsWorkbook) {
  const std::string text = test::ReadFileBytes(TABWERK_SOURCE_DIR "/fuzz/corpus/beispiel.csv");
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  const ProbeResult xls = probe.Run(bytes, "probe", conversion::WorkbookFormat::Xls);
  // Uses the same input name as the .xls run, so the listing also shows that saving one format
  // leaves the other's workbook in place.
  const ProbeResult xlsx = probe.Run(bytes, "probe", conversion::WorkbookFormat::Xlsx);
  EXPECT_TRUE(xlsx.problems.empty()) << xlsx.problems[0];
  EXPECT_TRUE(xlsx.saved);
  EXPECT_EQ(xlsx.workbook, dir.File("probe.xlsx"));
  EXPECT_EQ(dir.Listing(), "probe.csv\nprobe.xls\nprobe.xlsx\n");
  // 3 preamble lines, 2 info rows of 2, 3 titles, 3 time points, 4 readings.
  EXPECT_EQ(xlsx.cells.size(), 17u);
  // Comparing with an empty list, not asking for empty(), makes gtest print the differences when
  // there are some.
  EXPECT_EQ(CompareFormats(xls, xlsx), std::vector<std::string>{});
}

// Works on results filled in by hand and changes them step by step, so each check depends on the
// changes before it.
TEST(CompareFormats, FindsAMissingSaveAndADifferentCell) {
  ProbeResult xls;
  xls.saved = true;
  xls.cells = {Time(9, 3.5), Reading(9, 3), Text(8, 2)};
  ProbeResult xlsx;
  xlsx.saved = true;
  // The same three cells in another order count as equal, so the comparison may not go by position
  // in the lists.
  xlsx.cells = {Text(8, 2), Time(9, 3.5), Reading(9, 3)};  // in another order
  EXPECT_EQ(CompareFormats(xls, xlsx), std::vector<std::string>{});
  xlsx.cells[2].number = 8;
  EXPECT_EQ(
      CompareFormats(xls, xlsx),
      std::vector<std::string>{
          "row 9, column 3 of the .xls workbook differs from row 9, column 3 of the .xlsx one"});
  // Removes the reading that was changed above. Only the first message is checked, since others
  // may follow the one about the counts.
  xlsx.cells.pop_back();
  EXPECT_EQ(CompareFormats(xls, xlsx).front(), "3 cells in the .xls workbook, 2 in the .xlsx one");
  // The counts still differ at this point, 3 against 2, but a missing save must be the only thing
  // reported.
  xlsx.saved = false;
  EXPECT_EQ(CompareFormats(xls, xlsx), std::vector<std::string>{"saved as .xls, but not as .xlsx"});
  xls.saved = false;  // an unsaved .xls asks nothing of the .xlsx
  EXPECT_EQ(CompareFormats(xls, xlsx), std::vector<std::string>{});
}

// The sheet reader on hand-written parts: a date style, each kind of cell,
// and what it cannot read.
TEST(XlsxSheetCells, ReadsTheCellsAndTheirDateStyles) {
  // A cell's s attribute is an index into cellXfs, not a format number: 1 leads to format 164,
  // defined here as a date, and 2 to format 14, a built-in date format that needs no numFmt entry.
  const std::string styles =
      R"(<styleSheet><numFmts count="1"><numFmt numFmtId="164" formatCode="DD.MM.YYYY hh:mm:ss"/>)"
      R"(</numFmts><cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="14"/>)"
      R"(</cellXfs></styleSheet>)";
  // C9 has no s attribute and falls back to format 0, which is no date. AA9 is the 27th column, so
  // index 26, and its value 4 is an index into the shared strings, not a number. F9 has a style
  // but no value and must still appear, as a blank.
  const std::string sheet =
      R"(<worksheet><sheetData><row r="9"><c r="B9" s="1"><v>3.5</v></c><c r="C9"><v>-7</v></c>)"
      R"(<c r="AA9" t="s"><v>4</v></c><c r="D9" t="inlineStr"><is><t>x</t></is></c>)"
      R"(<c r="E9" s="2"><v>1</v></c><c r="F9" s="1"/></row></sheetData></worksheet>)";
  const xlsx_check::XlsxSheetReport report = xlsx_check::ReadSheetCells(sheet, styles);
  EXPECT_TRUE(report.ok()) << report.problems[0];
  ASSERT_EQ(report.cells.size(), 6u);
  EXPECT_EQ(report.cells[0].column, 1u);
  EXPECT_EQ(report.cells[0].row, 8u);
  EXPECT_TRUE(report.cells[0].date);
  EXPECT_EQ(report.cells[0].number, 3.5);
  EXPECT_FALSE(report.cells[1].date);
  EXPECT_EQ(report.cells[1].number, -7);
  EXPECT_EQ(report.cells[2].type, CellType::Text);
  EXPECT_EQ(report.cells[2].column, 26u);
  EXPECT_EQ(report.cells[2].string_index, 4u);
  EXPECT_EQ(report.cells[3].type, CellType::Text);
  EXPECT_TRUE(report.cells[4].date);
  EXPECT_EQ(report.cells[5].type, CellType::Blank);

  // Row numbers start at 1, which makes B0 invalid, and style 9 is beyond the three formats
  // defined. B3 first fails for its decimal comma, yet its reference is remembered, so the second
  // B3 is reported as a repeat although its own value is fine.
  const xlsx_check::XlsxSheetReport bad = xlsx_check::ReadSheetCells(
      R"(<c r="B0"><v>1</v></c><c r="B2" s="9"><v>1</v></c><c r="B3"><v>1,5</v></c>)"
      R"(<c r="B3"><v>2</v></c>)",
      styles);
  EXPECT_EQ(bad.problems,
            (std::vector<std::string>{
                "sheet: a cell without a valid reference", "sheet: cell B2: unknown cell format",
                "sheet: cell B3: no number in its value", "sheet: cell B3 twice"}));
}

}  // namespace
}  // namespace tabwerk::probe
