// The cell storage of a worksheet: cell access, row insertion (with its
// limit at the sheet's last row) and reading row by row.

#include "spreadsheet/cells/cell_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "spreadsheet/cells/error.h"
#include "spreadsheet/cells/limits.h"

namespace spreadsheet {
namespace {

constexpr std::uint32_t kLastRow = kMaxRows - 1;  // 0-based

// The integer stored at (row, column), or nothing when the cell holds no
// integer.
std::optional<std::int32_t> IntegerAt(const CellGrid& grid, std::uint32_t row,
                                      std::uint32_t column) {
  const Cell* cell = grid.Find(row, column);
  if (cell == nullptr || cell->kind() != CellKind::Integer) return std::nullopt;
  return cell->integer();
}

bool BlankAt(const CellGrid& grid, std::uint32_t row, std::uint32_t column) {
  const Cell* cell = grid.Find(row, column);
  return cell == nullptr || cell->IsBlank();
}

// Describes a cell for failure messages and comparisons; nullptr reads as
// a blank cell.
std::string Describe(const CellGrid& grid, const Cell* cell) {
  std::ostringstream out;
  if (cell == nullptr || cell->IsBlank()) return "blank";
  switch (cell->kind()) {
    case CellKind::Empty:
      out << "empty";
      break;
    case CellKind::Integer:
      out << "int " << cell->integer();
      break;
    case CellKind::DateTime:
      out << "date " << grid.DateTime(cell->date_time());
      break;
    case CellKind::Number:
      out << "number " << grid.Number(cell->number());
      break;
    case CellKind::Text:
      out << "text of " << grid.Text(cell->text()).size();
      break;
  }
  out << " format " << cell->format();
  return out.str();
}

// ---- Touch and Find ----

TEST(CellGridAccess, FindsNothingInAnEmptyGrid) {
  const CellGrid grid(kExcel97SheetLimits);
  EXPECT_EQ(grid.Find(0, 0), nullptr);
  EXPECT_EQ(grid.Find(kLastRow, kMaxColumns - 1), nullptr);
  EXPECT_EQ(grid.RowExtent(), 0u);
  EXPECT_TRUE(grid.Row(0).empty());
}

TEST(CellGridAccess, FindReturnsTheCellThatTouchCreated) {
  CellGrid grid(kExcel97SheetLimits);
  Cell& cell = grid.Touch(7, 3);
  cell.SetInteger(42);
  ASSERT_NE(grid.Find(7, 3), nullptr);
  EXPECT_EQ(grid.Find(7, 3), &cell);
  EXPECT_EQ(IntegerAt(grid, 7, 3), 42);
  // Touching again gives the same cell and keeps its value.
  EXPECT_EQ(grid.Touch(7, 3).integer(), 42);
  EXPECT_GE(grid.RowExtent(), 8u);
  // Nothing else holds anything.
  EXPECT_TRUE(BlankAt(grid, 7, 2));
  EXPECT_TRUE(BlankAt(grid, 6, 3));
  EXPECT_TRUE(BlankAt(grid, 8, 3));
  EXPECT_EQ(grid.Find(kLastRow, 3), nullptr);
  EXPECT_TRUE(BlankAt(grid, 7, kMaxColumns - 1));
}

TEST(CellGridAccess, KeepsValuesOfEveryKindAndTheirFormat) {
  CellGrid grid(kExcel97SheetLimits);
  grid.Touch(0, 0).SetInteger(-5);
  grid.Touch(0, 1).SetDateTime(grid.AddDateTime(40249.4375));
  grid.Touch(0, 2).SetText(grid.AddText(u"Temperatur °C"));
  grid.Touch(0, 3).SetFormat(4);  // a format alone
  grid.Touch(0, 1).SetFormat(2);
  grid.Touch(0, 4).SetNumber(grid.AddNumber(-21.7));
  ASSERT_NE(grid.Find(0, 2), nullptr);
  EXPECT_EQ(IntegerAt(grid, 0, 0), -5);
  EXPECT_EQ(grid.Find(0, 1)->kind(), CellKind::DateTime);
  EXPECT_EQ(grid.DateTime(grid.Find(0, 1)->date_time()), 40249.4375);
  EXPECT_EQ(grid.Find(0, 1)->format(), 2);
  EXPECT_EQ(grid.Text(grid.Find(0, 2)->text()), u"Temperatur °C");
  EXPECT_EQ(grid.Find(0, 3)->kind(), CellKind::Empty);
  EXPECT_FALSE(grid.Find(0, 3)->IsBlank());
  EXPECT_EQ(grid.Find(0, 4)->kind(), CellKind::Number);
  EXPECT_EQ(grid.Number(grid.Find(0, 4)->number()), -21.7);
  EXPECT_EQ(grid.NumberCount(), 1u);
}

// ---- The sheet's limits ----

// A format's sheet, named for the test's rows.
struct SheetFormat {
  const char* name;
  SheetLimits limits;
};

void PrintTo(const SheetFormat& format, std::ostream* os) {
  *os << format.name << ": " << format.limits.rows << " rows, " << format.limits.columns
      << " columns";
}

class CellGridLimits : public ::testing::TestWithParam<SheetFormat> {};

TEST_P(CellGridLimits, StoresCellsAtTheSheetsCorners) {
  const SheetLimits limits = GetParam().limits;
  const std::uint32_t last_row = limits.rows - 1;
  const std::uint32_t last_column = limits.columns - 1;
  CellGrid grid(limits);
  EXPECT_EQ(grid.limits(), limits);
  grid.Touch(0, 0).SetInteger(1);
  grid.Touch(0, last_column).SetInteger(2);
  grid.Touch(last_row, 0).SetInteger(3);
  grid.Touch(last_row, last_column).SetInteger(4);
  EXPECT_EQ(grid.RowExtent(), limits.rows);
  EXPECT_EQ(IntegerAt(grid, 0, 0), 1);
  EXPECT_EQ(IntegerAt(grid, 0, last_column), 2);
  EXPECT_EQ(IntegerAt(grid, last_row, 0), 3);
  EXPECT_EQ(IntegerAt(grid, last_row, last_column), 4);
  // Columns never written read as blank, everywhere.
  EXPECT_TRUE(BlankAt(grid, 0, 1));
  EXPECT_TRUE(BlankAt(grid, last_row, last_column - 1));
  EXPECT_EQ(grid.Row(0).size(), limits.columns);
  EXPECT_EQ(grid.Row(1).size(), 0u);
  EXPECT_EQ(grid.Row(last_row).size(), limits.columns);
  EXPECT_TRUE(grid.Row(last_row)[last_column - 1].IsBlank());
}

TEST_P(CellGridLimits, RefusesAnInsertOnlyOnceTheLastRowOfItsSheetHoldsAnything) {
  const SheetLimits limits = GetParam().limits;
  const std::uint32_t last_row = limits.rows - 1;
  CellGrid grid(limits);
  grid.Touch(0, 0).SetInteger(1);
  grid.Touch(last_row - 2, 1).SetInteger(2);  // two blank rows below it
  grid.Touch(last_row, 1);
  EXPECT_THROW(grid.InsertRows(0, 3), Error);
  grid.InsertRows(0, 2);
  EXPECT_EQ(grid.RowExtent(), limits.rows);
  EXPECT_EQ(IntegerAt(grid, 2, 0), 1);
  EXPECT_EQ(IntegerAt(grid, last_row, 1), 2);
  EXPECT_THROW(grid.InsertRow(0), Error);
  EXPECT_EQ(IntegerAt(grid, last_row, 1), 2);
}

TEST_P(CellGridLimits, ReadersOnSeveralThreadsSeeTheRowsThatRowSees) {
  const SheetLimits limits = GetParam().limits;
  CellGrid grid(limits);
  constexpr std::uint32_t kRows = 2000;
  for (std::uint32_t r = 0; r < kRows; ++r) {
    grid.Touch(r, r % 5).SetInteger(static_cast<std::int32_t>(r));
    if (r % 7 == 0) grid.Touch(r, limits.columns - 1 - r % 3).SetFormat(1);
  }
  grid.InsertRows(100, 30);
  // A row's cells as bytes: both sides are copies of the same stored cells.
  const auto bytes = [](std::span<const Cell> cells) {
    std::string row(cells.size() * sizeof(Cell), '\0');
    if (!cells.empty()) std::memcpy(row.data(), cells.data(), row.size());
    return row;
  };
  std::vector<std::string> expected;
  for (std::uint32_t r = 0; r < grid.RowExtent(); ++r) expected.push_back(bytes(grid.Row(r)));
  std::vector<int> mismatches(4, 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < mismatches.size(); ++t) {
    threads.emplace_back([&grid, &expected, &mismatches, &bytes, t] {
      RowReader reader(grid);
      // Each thread starts elsewhere and wraps around.
      const std::size_t rows = expected.size();
      for (std::size_t i = 0; i < rows; ++i) {
        const auto r = static_cast<std::uint32_t>((i + t * rows / 4) % rows);
        if (bytes(reader.Row(r)) != expected[r]) ++mismatches[t];
      }
      if (!reader.Row(static_cast<std::uint32_t>(rows)).empty()) ++mismatches[t];
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

INSTANTIATE_TEST_SUITE_P(Formats, CellGridLimits,
                         ::testing::Values(SheetFormat{"Excel97", kExcel97SheetLimits},
                                           SheetFormat{"Xlsx", kXlsxSheetLimits}),
                         [](const ::testing::TestParamInfo<SheetFormat>& param) {
                           return std::string(param.param.name);
                         });

// ---- InsertRow ----

// Rows 0 to rows-1, each holding its row number in columns 0 and 5.
CellGrid NumberedRows(std::uint32_t rows) {
  CellGrid grid(kExcel97SheetLimits);
  for (std::uint32_t r = 0; r < rows; ++r) {
    grid.Touch(r, 0).SetInteger(static_cast<std::int32_t>(r));
    grid.Touch(r, 5).SetInteger(static_cast<std::int32_t>(r) + 1000);
  }
  return grid;
}

TEST(CellGridInsertRow, MovesTheRowAndEveryRowBelowDownWithAllTheirCells) {
  CellGrid grid = NumberedRows(4);
  grid.Touch(2, 9).SetFormat(3);
  grid.InsertRow(1);
  EXPECT_EQ(grid.RowExtent(), 5u);
  EXPECT_EQ(IntegerAt(grid, 0, 0), 0);
  EXPECT_EQ(IntegerAt(grid, 0, 5), 1000);
  for (std::uint32_t c = 0; c < 12; ++c) EXPECT_TRUE(BlankAt(grid, 1, c)) << c;
  EXPECT_EQ(IntegerAt(grid, 2, 0), 1);
  EXPECT_EQ(IntegerAt(grid, 2, 5), 1001);
  EXPECT_EQ(IntegerAt(grid, 3, 0), 2);
  EXPECT_EQ(IntegerAt(grid, 3, 5), 1002);
  ASSERT_NE(grid.Find(3, 9), nullptr);
  EXPECT_EQ(grid.Find(3, 9)->format(), 3);
  EXPECT_TRUE(BlankAt(grid, 2, 9));
  EXPECT_EQ(IntegerAt(grid, 4, 0), 3);
  EXPECT_EQ(IntegerAt(grid, 4, 5), 1003);
}

TEST(CellGridInsertRow, AtRowZeroMovesEverything) {
  CellGrid grid = NumberedRows(3);
  grid.InsertRow(0);
  EXPECT_TRUE(BlankAt(grid, 0, 0));
  for (std::int32_t r = 0; r < 3; ++r) {
    EXPECT_EQ(IntegerAt(grid, static_cast<std::uint32_t>(r) + 1, 0), r);
  }
}

TEST(CellGridInsertRow, BelowTheStoredRowsChangesNothing) {
  CellGrid grid = NumberedRows(3);
  grid.InsertRow(3);
  grid.InsertRow(1000);
  grid.InsertRow(kLastRow);
  for (std::int32_t r = 0; r < 3; ++r) {
    EXPECT_EQ(IntegerAt(grid, static_cast<std::uint32_t>(r), 0), r);
  }
  EXPECT_TRUE(BlankAt(grid, 3, 0));
  // The grid never reports rows beyond what it holds.
  EXPECT_LE(grid.RowExtent(), 4u);
}

TEST(CellGridInsertRow, NewRowTakesWritesAndTheRowsBelowKeepTheirCells) {
  CellGrid grid = NumberedRows(3);
  grid.InsertRow(1);
  grid.Touch(1, 0).SetInteger(-1);
  grid.Touch(1, 7).SetInteger(-7);
  EXPECT_EQ(IntegerAt(grid, 1, 0), -1);
  EXPECT_EQ(IntegerAt(grid, 1, 7), -7);
  EXPECT_EQ(IntegerAt(grid, 2, 0), 1);
  EXPECT_TRUE(BlankAt(grid, 2, 7));
  EXPECT_TRUE(BlankAt(grid, 0, 7));
}

TEST(CellGridInsertRow, RepeatedAtOnePlaceStacksTheNewRowsNewestFirst) {
  // As a conversion does it: insert at one row and write the new row, many
  // times over (enough to outgrow any small buffer of free row slots).
  constexpr std::int32_t kInserts = 300;
  CellGrid grid = NumberedRows(10);
  for (std::int32_t i = 0; i < kInserts; ++i) {
    grid.InsertRow(5);
    grid.Touch(5, 0).SetInteger(-1 - i);
  }
  EXPECT_EQ(grid.RowExtent(), 10u + kInserts);
  for (std::int32_t r = 0; r < 5; ++r) {
    EXPECT_EQ(IntegerAt(grid, static_cast<std::uint32_t>(r), 0), r);
  }
  for (std::int32_t i = 0; i < kInserts; ++i) {
    // Row 5 holds the last insert, row 5 + kInserts - 1 the first.
    EXPECT_EQ(IntegerAt(grid, static_cast<std::uint32_t>(5 + i), 0), -kInserts + i) << i;
    EXPECT_TRUE(BlankAt(grid, static_cast<std::uint32_t>(5 + i), 5)) << i;
  }
  for (std::int32_t r = 5; r < 10; ++r) {
    const auto row = static_cast<std::uint32_t>(r + kInserts);
    EXPECT_EQ(IntegerAt(grid, row, 0), r);
    EXPECT_EQ(IntegerAt(grid, row, 5), r + 1000);
  }
}

TEST(CellGridInsertRow, InsertingWhileMovingDownInterleavesTheRows) {
  // A new row before every original row, working down the sheet.
  constexpr std::int32_t kRows = 500;
  CellGrid grid = NumberedRows(kRows);
  for (std::int32_t r = 0; r < kRows; ++r) {
    const auto at = static_cast<std::uint32_t>(2 * r);
    grid.InsertRow(at);
    grid.Touch(at, 0).SetInteger(-r);
    grid.Touch(at, 1).SetInteger(-r);
  }
  EXPECT_EQ(grid.RowExtent(), 2u * kRows);
  for (std::int32_t r = 0; r < kRows; ++r) {
    const auto at = static_cast<std::uint32_t>(2 * r);
    EXPECT_EQ(IntegerAt(grid, at, 0), -r) << r;
    EXPECT_EQ(IntegerAt(grid, at, 1), -r) << r;
    EXPECT_TRUE(BlankAt(grid, at, 5)) << r;
    EXPECT_EQ(IntegerAt(grid, at + 1, 0), r) << r;
    EXPECT_EQ(IntegerAt(grid, at + 1, 5), r + 1000) << r;
    EXPECT_TRUE(BlankAt(grid, at + 1, 1)) << r;
  }
}

TEST(CellGridInsertRow, InsertingWhileMovingUpShiftsEachBlockOfRows) {
  // Working up the sheet moves the insertion place the other way.
  constexpr std::int32_t kRows = 200;
  CellGrid grid = NumberedRows(kRows);
  for (std::int32_t r = kRows - 1; r >= 0; --r) {
    grid.InsertRow(static_cast<std::uint32_t>(r));
    grid.Touch(static_cast<std::uint32_t>(r), 0).SetInteger(-r);
  }
  for (std::int32_t r = 0; r < kRows; ++r) {
    const auto at = static_cast<std::uint32_t>(2 * r);
    EXPECT_EQ(IntegerAt(grid, at, 0), -r) << r;
    EXPECT_EQ(IntegerAt(grid, at + 1, 0), r) << r;
  }
}

TEST(CellGridInsertRows, MovesTheRowsBelowByTheCount) {
  CellGrid grid = NumberedRows(4);
  grid.InsertRows(1, 3);
  EXPECT_EQ(grid.RowExtent(), 7u);
  EXPECT_EQ(IntegerAt(grid, 0, 0), 0);
  for (std::uint32_t r = 1; r <= 3; ++r) {
    EXPECT_TRUE(BlankAt(grid, r, 0)) << r;
    EXPECT_TRUE(BlankAt(grid, r, 5)) << r;
  }
  for (std::int32_t r = 1; r < 4; ++r) {
    EXPECT_EQ(IntegerAt(grid, static_cast<std::uint32_t>(r) + 3, 0), r);
    EXPECT_EQ(IntegerAt(grid, static_cast<std::uint32_t>(r) + 3, 5), r + 1000);
  }
}

TEST(CellGridInsertRows, NoRowsOrBelowTheStoredRowsChangesNothing) {
  CellGrid grid = NumberedRows(3);
  grid.InsertRows(1, 0);
  grid.InsertRows(3, 5);
  grid.InsertRows(kLastRow, 100);
  EXPECT_EQ(grid.RowExtent(), 3u);
  for (std::int32_t r = 0; r < 3; ++r) {
    EXPECT_EQ(IntegerAt(grid, static_cast<std::uint32_t>(r), 0), r);
  }
}

TEST(CellGridInsertRows, BeforeTheSheetIsFullChecksTheRowsThatWouldGoOff) {
  // The sheet's last row is not stored yet: the first row inserted still
  // fits, the second would push the held row off.
  CellGrid grid(kExcel97SheetLimits);
  grid.Touch(0, 0).SetInteger(-1);
  grid.Touch(kLastRow - 1, 0).SetInteger(7);
  ASSERT_EQ(grid.RowExtent(), kMaxRows - 1);
  EXPECT_THROW(grid.InsertRows(0, 2), Error);
  EXPECT_EQ(grid.RowExtent(), kMaxRows - 1);
  EXPECT_EQ(IntegerAt(grid, 0, 0), -1);
  EXPECT_EQ(IntegerAt(grid, kLastRow - 1, 0), 7);
  EXPECT_TRUE(BlankAt(grid, kLastRow, 0));
  grid.InsertRows(0, 1);
  EXPECT_EQ(IntegerAt(grid, 1, 0), -1);
  EXPECT_EQ(IntegerAt(grid, kLastRow, 0), 7);
}

struct RowsCase {
  const char* name;
  std::uint32_t held_row;  // the lowest row holding a value
  std::uint32_t at;        // where the rows go in
  std::uint32_t count;
  bool fits;
};

void PrintTo(const RowsCase& c, std::ostream* os) {
  *os << "held " << c.held_row << ", " << c.count << " at " << c.at
      << (c.fits ? ", fits" : ", refused");
}

class CellGridInsertRowsAtTheBottom : public ::testing::TestWithParam<RowsCase> {};

TEST_P(CellGridInsertRowsAtTheBottom, InsertsAllRowsOrNoneWhenAHeldRowWouldGoOff) {
  const RowsCase& c = GetParam();
  CellGrid grid(kExcel97SheetLimits);
  grid.Touch(kLastRow, 2);  // every row stored, the last one blank
  grid.Touch(0, 0).SetInteger(-1);
  grid.Touch(c.held_row, 0).SetInteger(7);
  ASSERT_EQ(grid.Row(c.held_row).size(), 1u);
  // Where the two held rows are after a successful insert.
  const std::uint32_t held_after = c.fits && c.held_row >= c.at ? c.held_row + c.count : c.held_row;
  const std::uint32_t top_after = c.fits && c.at == 0 ? c.count : 0;
  if (c.fits) {
    ASSERT_NO_THROW(grid.InsertRows(c.at, c.count));
  } else {
    EXPECT_THROW(grid.InsertRows(c.at, c.count), Error);
  }
  EXPECT_EQ(grid.RowExtent(), kMaxRows);
  EXPECT_EQ(IntegerAt(grid, held_after, 0), 7);
  EXPECT_EQ(IntegerAt(grid, top_after, 0), -1);
  // Nothing else holds a value: the inserted rows are blank, and a refusal
  // moved nothing.
  for (std::uint32_t r = 0; r < kMaxRows; ++r) {
    if (r != held_after && r != top_after) {
      ASSERT_TRUE(BlankAt(grid, r, 0)) << r;
    }
  }
  // Whatever happened, a later Row sees the sheet as it is now.
  EXPECT_EQ(grid.Row(held_after).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, CellGridInsertRowsAtTheBottom,
    ::testing::Values(
        // Three blank rows below the held one: three more fit, four do not.
        RowsCase{"ThreeAtTheTopFit", kLastRow - 3, 0, 3, true},
        RowsCase{"FourAtTheTopPushTheHeldRowOff", kLastRow - 3, 0, 4, false},
        RowsCase{"ThreeAboveTheHeldRowFit", kLastRow - 3, 10, 3, true},
        RowsCase{"AThousandAboveTheHeldRowPushItOff", kLastRow - 3, 10, 1000, false},
        RowsCase{"ThreeAtTheHeldRowFit", kLastRow - 3, kLastRow - 3, 3, true},
        RowsCase{"FourAtTheHeldRowPushItOff", kLastRow - 3, kLastRow - 3, 4, false},
        // Rows inserted below the held row push only blank rows off, even
        // more of them than there are rows below.
        RowsCase{"ThreeBelowTheHeldRowFit", kLastRow - 3, kLastRow - 2, 3, true},
        RowsCase{"AHundredBelowTheHeldRowPushOnlyBlankRowsOff", kLastRow - 3, kLastRow - 2, 100,
                 true},
        RowsCase{"MoreThanTheSheetAtItsLastRowPushOnlyBlankRowsOff", 100, kLastRow, 70000, true},
        // The held row is the last one: nothing fits above it.
        RowsCase{"OneAtTheTopWhenTheLastRowIsHeld", kLastRow, 0, 1, false},
        RowsCase{"OneAtTheLastRowWhenItIsHeld", kLastRow, kLastRow, 1, false}),
    [](const ::testing::TestParamInfo<RowsCase>& param) { return std::string(param.param.name); });

// Cases for the sheet's last row: what it holds before the insert.
enum class LastRow { Integer, Text, FormatOnly, ClearedValueWithFormat };

const char* Name(LastRow last_row) {
  switch (last_row) {
    case LastRow::Integer:
      return "Integer";
    case LastRow::Text:
      return "Text";
    case LastRow::FormatOnly:
      return "FormatOnly";
    case LastRow::ClearedValueWithFormat:
      return "ClearedValueWithFormat";
  }
  return "Unknown";
}

void PrintTo(LastRow last_row, std::ostream* os) { *os << Name(last_row); }

class CellGridFullSheet : public ::testing::TestWithParam<LastRow> {};

TEST_P(CellGridFullSheet, InsertWhenTheLastRowHoldsAnythingThrowsAndChangesNothing) {
  CellGrid grid(kExcel97SheetLimits);
  grid.Touch(0, 0).SetInteger(10);
  grid.Touch(1, 2).SetInteger(11);
  grid.Touch(kLastRow - 1, 0).SetInteger(12);
  Cell& last = grid.Touch(kLastRow, 4);
  switch (GetParam()) {
    case LastRow::Integer:
      last.SetInteger(13);
      break;
    case LastRow::Text:
      last.SetText(grid.AddText(u"Ende"));
      break;
    case LastRow::FormatOnly:
      last.SetFormat(1);
      break;
    case LastRow::ClearedValueWithFormat:
      last.SetInteger(13);
      last.SetFormat(1);
      last.ClearValue();
      break;
  }
  const std::string last_before = Describe(grid, grid.Find(kLastRow, 4));
  const std::uint32_t extent_before = grid.RowExtent();
  // Read a row first, so that a cached copy would show a change too.
  ASSERT_EQ(grid.Row(1).size(), 3u);

  EXPECT_THROW(grid.InsertRow(0), Error);
  EXPECT_THROW(grid.InsertRow(1), Error);
  EXPECT_THROW(grid.InsertRow(kLastRow), Error);

  EXPECT_EQ(grid.RowExtent(), extent_before);
  EXPECT_EQ(IntegerAt(grid, 0, 0), 10);
  EXPECT_EQ(IntegerAt(grid, 1, 2), 11);
  EXPECT_TRUE(BlankAt(grid, 2, 2));
  EXPECT_EQ(IntegerAt(grid, kLastRow - 1, 0), 12);
  EXPECT_EQ(Describe(grid, grid.Find(kLastRow, 4)), last_before);
  EXPECT_EQ(grid.Row(1).size(), 3u);
  EXPECT_EQ(grid.Row(2).size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(LastRowContents, CellGridFullSheet,
                         ::testing::Values(LastRow::Integer, LastRow::Text, LastRow::FormatOnly,
                                           LastRow::ClearedValueWithFormat),
                         [](const ::testing::TestParamInfo<LastRow>& param) {
                           return std::string(Name(param.param));
                         });

TEST(CellGridFullSheet, InsertWhenTheStoredLastRowIsBlankPushesOnlyBlankCellsOff) {
  CellGrid grid(kExcel97SheetLimits);
  grid.Touch(0, 0).SetInteger(10);
  grid.Touch(kLastRow - 1, 3).SetInteger(12);
  grid.Touch(kLastRow, 3);  // stored, but blank
  Cell& cleared = grid.Touch(kLastRow, 6);
  cleared.SetInteger(99);
  cleared.ClearValue();  // blank again: no value, no format
  ASSERT_EQ(grid.RowExtent(), kMaxRows);

  grid.InsertRow(0);
  EXPECT_LE(grid.RowExtent(), kMaxRows);
  EXPECT_TRUE(BlankAt(grid, 0, 0));
  EXPECT_EQ(IntegerAt(grid, 1, 0), 10);
  EXPECT_TRUE(BlankAt(grid, kLastRow - 1, 3));
  EXPECT_EQ(IntegerAt(grid, kLastRow, 3), 12);
  EXPECT_TRUE(BlankAt(grid, kLastRow, 6));

  // Now the last row holds something: the next insert is refused.
  EXPECT_THROW(grid.InsertRow(0), Error);
  EXPECT_EQ(IntegerAt(grid, 1, 0), 10);
  EXPECT_EQ(IntegerAt(grid, kLastRow, 3), 12);
}

TEST(CellGridFullSheet, InsertWithTheLastRowNotStoredFillsTheSheetExactly) {
  CellGrid grid(kExcel97SheetLimits);
  grid.Touch(kLastRow - 1, 0).SetInteger(12);
  grid.Touch(kLastRow - 2, 0).SetInteger(11);
  ASSERT_EQ(grid.RowExtent(), kMaxRows - 1);
  grid.InsertRow(kLastRow - 2);
  EXPECT_EQ(grid.RowExtent(), kMaxRows);
  EXPECT_TRUE(BlankAt(grid, kLastRow - 2, 0));
  EXPECT_EQ(IntegerAt(grid, kLastRow - 1, 0), 11);
  EXPECT_EQ(IntegerAt(grid, kLastRow, 0), 12);
  EXPECT_THROW(grid.InsertRow(kLastRow - 2), Error);
  EXPECT_EQ(grid.RowExtent(), kMaxRows);
}

TEST(CellGridFullSheet, InsertsIntoAFullSheetRecycleBlankRowsUntilAHeldRowIsLast) {
  // Every row is stored; rows 0 to 9 and ten rows 200 above the bottom hold
  // values. Each insert pushes one blank row off the bottom, until the
  // lowest held row has become the last one.
  constexpr std::uint32_t kBlankBelow = 190;
  constexpr std::uint32_t kFirstLow = kLastRow - kBlankBelow - 9;
  CellGrid grid(kExcel97SheetLimits);
  grid.Touch(kLastRow, 1);
  for (std::uint32_t i = 0; i < 10; ++i) {
    grid.Touch(i, 0).SetInteger(static_cast<std::int32_t>(i));
    grid.Touch(kFirstLow + i, 0).SetInteger(static_cast<std::int32_t>(100 + i));
  }
  for (std::uint32_t i = 0; i < kBlankBelow; ++i) {
    ASSERT_NO_THROW(grid.InsertRow(i % 7)) << i;
    grid.Touch(i % 7, 1).SetInteger(-1);
    ASSERT_EQ(grid.RowExtent(), kMaxRows);
  }
  EXPECT_THROW(grid.InsertRow(0), Error);
  EXPECT_THROW(grid.InsertRow(kLastRow), Error);

  // The low rows now end the sheet, in order.
  for (std::uint32_t i = 0; i < 10; ++i) {
    EXPECT_EQ(IntegerAt(grid, kLastRow - 9 + i, 0), static_cast<std::int32_t>(100 + i));
  }
  // At the top: the ten numbered rows in order and every inserted row.
  std::vector<std::int32_t> numbered;
  std::uint32_t inserted = 0;
  for (std::uint32_t r = 0; r < kBlankBelow + 10; ++r) {
    if (const auto value = IntegerAt(grid, r, 0)) numbered.push_back(*value);
    if (IntegerAt(grid, r, 1) == -1) ++inserted;
  }
  EXPECT_EQ(numbered, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(inserted, kBlankBelow);
  EXPECT_TRUE(BlankAt(grid, kBlankBelow + 10, 0));
}

// ---- Row ----

TEST(CellGridRow, EndsAtTheLastNonBlankCell) {
  CellGrid grid(kExcel97SheetLimits);
  grid.Touch(2, 0).SetInteger(1);
  grid.Touch(2, 4).SetInteger(5);
  grid.Touch(2, 9);               // stored but blank: not part of the row
  grid.Touch(3, 6).SetFormat(2);  // a format alone counts
  grid.Touch(4, 8);               // a row of blank cells only

  const std::span<const Cell> row2 = grid.Row(2);
  ASSERT_EQ(row2.size(), 5u);
  EXPECT_EQ(row2[0].integer(), 1);
  EXPECT_TRUE(row2[1].IsBlank());
  EXPECT_TRUE(row2[3].IsBlank());
  EXPECT_EQ(row2[4].integer(), 5);

  const std::span<const Cell> row3 = grid.Row(3);
  ASSERT_EQ(row3.size(), 7u);
  EXPECT_EQ(row3[6].format(), 2);

  EXPECT_TRUE(grid.Row(0).empty());
  EXPECT_TRUE(grid.Row(4).empty());
  EXPECT_TRUE(grid.Row(5).empty());
  EXPECT_TRUE(grid.Row(kLastRow).empty());
}

TEST(CellGridRow, TouchAfterRowIsSeenByTheNextRow) {
  CellGrid grid = NumberedRows(100);
  ASSERT_EQ(grid.Row(3).size(), 6u);
  // The same row, wider and with a new value.
  grid.Touch(3, 20).SetInteger(77);
  grid.Touch(3, 0).SetInteger(-3);
  std::span<const Cell> row = grid.Row(3);
  ASSERT_EQ(row.size(), 21u);
  EXPECT_EQ(row[0].integer(), -3);
  EXPECT_EQ(row[20].integer(), 77);
  // Another row near the one read last.
  grid.Touch(4, 2).SetInteger(44);
  row = grid.Row(4);
  ASSERT_EQ(row.size(), 6u);
  EXPECT_EQ(row[2].integer(), 44);
  // Blanking the last cell of a row narrows it.
  grid.Touch(3, 20).ClearValue();
  EXPECT_EQ(grid.Row(3).size(), 6u);
  // A row beyond the former extent.
  ASSERT_TRUE(grid.Row(150).empty());
  grid.Touch(150, 1).SetInteger(150);
  ASSERT_EQ(grid.Row(150).size(), 2u);
  EXPECT_EQ(grid.Row(150)[1].integer(), 150);
}

TEST(CellGridRow, InsertRowAfterRowIsSeenByTheNextRow) {
  CellGrid grid = NumberedRows(100);
  ASSERT_EQ(grid.Row(10)[0].integer(), 10);
  ASSERT_EQ(grid.Row(11)[0].integer(), 11);
  grid.InsertRow(10);
  EXPECT_TRUE(grid.Row(10).empty());
  ASSERT_EQ(grid.Row(11).size(), 6u);
  EXPECT_EQ(grid.Row(11)[0].integer(), 10);
  EXPECT_EQ(grid.Row(11)[5].integer(), 1010);
  ASSERT_FALSE(grid.Row(100).empty());
  EXPECT_EQ(grid.Row(100)[0].integer(), 99);
  // An insert above the row read last.
  grid.InsertRow(0);
  EXPECT_EQ(grid.Row(12)[0].integer(), 10);
  EXPECT_TRUE(grid.Row(0).empty());
}

TEST(CellGridRow, ReadsEveryRowRightInSequenceAndOutOfOrder) {
  // Rows of differing widths across several blocks of reading.
  CellGrid grid(kExcel97SheetLimits);
  constexpr std::uint32_t kRows = 300;
  for (std::uint32_t r = 0; r < kRows; ++r) {
    const std::uint32_t width = r % 13;
    for (std::uint32_t c = 0; c < width; c += 2) {
      grid.Touch(r, c).SetInteger(static_cast<std::int32_t>(r * 1000 + c));
    }
  }
  const auto check = [&grid](std::uint32_t r) {
    const std::uint32_t width = r % 13;
    const std::uint32_t expected = width == 0 ? 0 : (width - 1) / 2 * 2 + 1;
    const std::span<const Cell> row = grid.Row(r);
    ASSERT_EQ(row.size(), expected) << "row " << r;
    for (std::uint32_t c = 0; c < expected; ++c) {
      if (c % 2 == 0) {
        EXPECT_EQ(row[c].integer(), static_cast<std::int32_t>(r * 1000 + c)) << r << "," << c;
      } else {
        EXPECT_TRUE(row[c].IsBlank()) << r << "," << c;
      }
    }
  };
  for (std::uint32_t r = 0; r < kRows; ++r) check(r);
  for (std::uint32_t r = kRows; r-- > 0;) check(r);
  for (std::uint32_t r = 0; r < kRows; r += 37) check((r * 7919) % kRows);
  EXPECT_TRUE(grid.Row(kRows).empty());
}

// ---- Against a naive model ----

// The plain picture of a sheet: rows of cells by column. A cell absent from
// a row reads as blank.
class NaiveSheet {
 public:
  explicit NaiveSheet(std::uint32_t rows_of_sheet) : max_rows(rows_of_sheet) {}

  std::uint32_t max_rows;
  std::vector<std::map<std::uint32_t, Cell>> rows;

  Cell& Touch(std::uint32_t row, std::uint32_t column) {
    if (row >= rows.size()) rows.resize(row + 1);
    return rows[row][column];
  }
  bool LastRowHoldsAnything() const {
    if (rows.size() < max_rows) return false;
    for (const auto& [column, cell] : rows.back()) {
      if (!cell.IsBlank()) return true;
    }
    return false;
  }
  // Returns false when the insert must be refused.
  bool InsertRow(std::uint32_t row) {
    if (row >= rows.size()) return true;
    if (LastRowHoldsAnything()) return false;
    if (rows.size() == max_rows) rows.pop_back();
    rows.insert(rows.begin() + row, std::map<std::uint32_t, Cell>());
    return true;
  }
  // All `count` rows or none: refused when a row that would go off the
  // sheet holds anything.
  bool InsertRows(std::uint32_t row, std::uint32_t count) {
    if (row >= rows.size()) return true;
    for (std::size_t r = row; r < rows.size(); ++r) {
      if (r + count < max_rows) continue;
      for (const auto& [column, cell] : rows[r]) {
        if (!cell.IsBlank()) return false;
      }
    }
    rows.insert(rows.begin() + row, count, std::map<std::uint32_t, Cell>());
    if (rows.size() > max_rows) rows.resize(max_rows);
    return true;
  }
  const Cell* Find(std::uint32_t row, std::uint32_t column) const {
    if (row >= rows.size()) return nullptr;
    const auto found = rows[row].find(column);
    return found == rows[row].end() ? nullptr : &found->second;
  }
  std::uint32_t Width(std::uint32_t row) const {
    if (row >= rows.size()) return 0;
    std::uint32_t width = 0;
    for (const auto& [column, cell] : rows[row]) {
      if (!cell.IsBlank()) width = column + 1;
    }
    return width;
  }
};

// Equal as the sheet shows them; the model's texts and date-times live in
// the grid's pools too, so equal ids mean equal values.
bool SameCell(const Cell* actual, const Cell* expected) {
  const Cell blank;
  const Cell& a = actual == nullptr ? blank : *actual;
  const Cell& e = expected == nullptr ? blank : *expected;
  if (a.kind() != e.kind() || a.format() != e.format()) return false;
  switch (a.kind()) {
    case CellKind::Empty:
      return true;
    case CellKind::Integer:
      return a.integer() == e.integer();
    case CellKind::DateTime:
      return a.date_time() == e.date_time();
    case CellKind::Number:
      return a.number() == e.number();
    case CellKind::Text:
      return a.text() == e.text();
  }
  return false;
}

void ExpectRowMatches(const CellGrid& grid, const NaiveSheet& model, std::uint32_t row,
                      const std::string& when) {
  const std::span<const Cell> cells = grid.Row(row);
  ASSERT_EQ(cells.size(), model.Width(row)) << "row " << row << " " << when;
  for (std::uint32_t c = 0; c < cells.size(); ++c) {
    ASSERT_TRUE(SameCell(&cells[c], model.Find(row, c)))
        << "Row(" << row << ")[" << c << "] " << when << ": " << Describe(grid, &cells[c])
        << " instead of " << Describe(grid, model.Find(row, c));
  }
}

void ExpectSameSheet(const CellGrid& grid, const NaiveSheet& model, std::uint32_t first_row,
                     const std::vector<std::uint32_t>& columns, const std::string& when) {
  ASSERT_LE(grid.RowExtent(), model.max_rows);
  for (std::uint32_t r = first_row; r < model.rows.size(); ++r) {
    if (model.Width(r) > 0) {
      ASSERT_LT(r, grid.RowExtent()) << when;
    }
  }
  const std::uint32_t end = std::min<std::uint32_t>(
      model.max_rows,
      std::max<std::uint32_t>(static_cast<std::uint32_t>(model.rows.size()), grid.RowExtent()) + 3);
  for (std::uint32_t r = first_row; r < end; ++r) {
    for (const std::uint32_t c : columns) {
      ASSERT_TRUE(SameCell(grid.Find(r, c), model.Find(r, c)))
          << "Find(" << r << ", " << c << ") " << when << ": " << Describe(grid, grid.Find(r, c))
          << " instead of " << Describe(grid, model.Find(r, c));
    }
    ExpectRowMatches(grid, model, r, when);
  }
}

struct ModelRun {
  SheetLimits limits;
  std::uint32_t seed;
  // Rows are drawn from [low_row, low_row + row_span).
  std::uint32_t low_row;
  std::uint32_t row_span;
  // Column 0 and the eleven columns after this one.
  std::uint32_t first_column;
  // Values go into the sheet's last row now and then and are removed again.
  bool fill_last_row;
  int operations;
};

// Runs random operations on a grid and the model alike, checking reads
// after each operation and the whole picture now and then.
void RunAgainstModel(const ModelRun& run) {
  constexpr std::uint32_t kColumns = 12;
  const std::uint32_t max_rows = run.limits.rows;
  const std::uint32_t low_row = run.low_row;
  const bool fill_last_row = run.fill_last_row;
  const int operations = run.operations;
  const std::uint32_t seed = run.seed;
  std::mt19937 random(seed);
  const auto below = [&random](std::uint32_t n) {
    return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(random);
  };
  const auto any_row = [&]() { return std::min(max_rows - 1, low_row + below(run.row_span)); };
  // Column 0 and eleven more from first_column on: the bursts below write
  // into column 0.
  std::vector<std::uint32_t> columns = {0};
  for (std::uint32_t i = 1; i < kColumns; ++i) columns.push_back(run.first_column + i);
  const auto any_column = [&]() { return columns[below(kColumns)]; };
  // Checked: the columns used, the one after column 0 and the two after the
  // last, where the sheet has them.
  std::vector<std::uint32_t> checked = columns;
  for (std::uint32_t c : {1u, run.first_column + kColumns, run.first_column + kColumns + 1}) {
    if (c < run.limits.columns && std::find(checked.begin(), checked.end(), c) == checked.end()) {
      checked.push_back(c);
    }
  }
  CellGrid grid(run.limits);
  NaiveSheet model(max_rows);
  int refused = 0;
  int inserted = 0;
  for (int step = 0; step < operations; ++step) {
    const std::string when =
        "after step " + std::to_string(step) + " (seed " + std::to_string(seed) + ")";
    const std::uint32_t choice = below(100);
    const std::uint32_t row = any_row();
    const std::uint32_t column = any_column();
    if (choice < 40) {
      const auto value = static_cast<std::int32_t>(below(1000000));
      grid.Touch(row, column).SetInteger(value);
      model.Touch(row, column).SetInteger(value);
    } else if (choice < 48) {
      const auto format = static_cast<FormatId>(below(4));
      grid.Touch(row, column).SetFormat(format);
      model.Touch(row, column).SetFormat(format);
    } else if (choice < 58) {
      // Empties the cell completely (both value and format).
      grid.Touch(row, column).ClearValue();
      grid.Touch(row, column).SetFormat(0);
      model.Touch(row, column).ClearValue();
      model.Touch(row, column).SetFormat(0);
    } else if (choice < 62) {
      grid.Touch(row, column);
      model.Touch(row, column);
    } else if (choice < 64) {
      // Something into the sheet's last row, which refuses inserts from
      // then on.
      if (fill_last_row) {
        grid.Touch(max_rows - 1, column).SetInteger(-1);
        model.Touch(max_rows - 1, column).SetInteger(-1);
      }
    } else if (choice < 67) {
      // Empties the last rows again, if the sheet reaches them, so that
      // inserts are possible once more.
      const std::uint32_t rows = fill_last_row ? 1 + below(40) : 0;
      for (std::uint32_t r = max_rows - rows; r < max_rows; ++r) {
        for (const std::uint32_t c : columns) {
          if (model.Find(r, c) == nullptr) continue;
          grid.Touch(r, c) = Cell();
          model.Touch(r, c) = Cell();
        }
      }
    } else if (choice < 88) {
      if (model.InsertRow(row)) {
        ASSERT_NO_THROW(grid.InsertRow(row)) << when;
        ++inserted;
      } else {
        ASSERT_THROW(grid.InsertRow(row), Error) << when;
        ++refused;
      }
    } else if (choice < 96) {
      // Several rows in one go.
      const std::uint32_t count = below(60);
      if (model.InsertRows(row, count)) {
        ASSERT_NO_THROW(grid.InsertRows(row, count)) << when << " count " << count;
        ++inserted;
      } else {
        ASSERT_THROW(grid.InsertRows(row, count), Error) << when << " count " << count;
        ++refused;
      }
    } else {
      // A burst of inserts at one place with writes into the new rows.
      const std::uint32_t count = 1 + below(40);
      for (std::uint32_t i = 0; i < count && model.InsertRow(row); ++i) {
        ASSERT_NO_THROW(grid.InsertRow(row)) << when;
        grid.Touch(row, 0).SetInteger(static_cast<std::int32_t>(i));
        model.Touch(row, 0).SetInteger(static_cast<std::int32_t>(i));
        ++inserted;
      }
    }
    // The row just changed (read right after a change) and any other one.
    ExpectRowMatches(grid, model, row, when);
    ExpectRowMatches(grid, model, any_row(), when);
    const std::uint32_t probe_row = any_row();
    const std::uint32_t probe_column = any_column();
    ASSERT_TRUE(SameCell(grid.Find(probe_row, probe_column), model.Find(probe_row, probe_column)))
        << "Find(" << probe_row << ", " << probe_column << ") " << when;
    if (step % 250 == 249) ExpectSameSheet(grid, model, low_row, checked, when);
  }
  ExpectSameSheet(grid, model, low_row, checked, "at the end");
  // The mix must really have exercised inserts, and refusals where the last
  // row is filled.
  EXPECT_GT(inserted, operations / 10);
  if (fill_last_row) {
    EXPECT_GT(refused, operations / 100);
  } else {
    EXPECT_EQ(refused, 0);
  }
}

TEST(CellGridAgainstModel, MixedOperationsAtTheTopOfTheSheet) {
  RunAgainstModel({kExcel97SheetLimits, 20240312u, 0, 400, 0, false, 4000});
}

TEST(CellGridAgainstModel, MixedOperationsAtTheBottomOfTheSheet) {
  RunAgainstModel({kExcel97SheetLimits, 7u, kMaxRows - 400, 400, 0, true, 3000});
}

TEST(CellGridAgainstModel, MixedOperationsAtTheBottomRightOfAnXlsxSheet) {
  const SheetLimits limits = kXlsxSheetLimits;
  RunAgainstModel({limits, 11u, limits.rows - 400, 400, limits.columns - 12, true, 3000});
}

}  // namespace
}  // namespace spreadsheet
