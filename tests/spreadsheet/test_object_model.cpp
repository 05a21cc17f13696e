// The application's objects: language, workbooks and their sheets, cell
// addressing and values, number formats, row insertion and saving.

#include "spreadsheet/object_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iomanip>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>

#include "platform/utf8.h"
#include "spreadsheet/cells/error.h"
#include "spreadsheet/cells/limits.h"
#include "tests/support/expect_throw_message.h"
#include "tests/support/temp_dir.h"

namespace spreadsheet {
namespace {

using tabwerk::test::ReadFileBytes;
using tabwerk::test::TempDir;

// Tests the object model from the application down to the saved file. A locale id picks the
// language, AddWorkbook makes a workbook with its sheets, and Cells().Item gives a Range that
// reads and writes one cell by 1-based row and column. Where a refused call must leave no trace,
// the tests look past the Range into the sheet's grid, which counts from 0. Faults arrive as
// Error, and a position past the last row or column as its subclass SheetFullError. The sheet size
// is fixed when a workbook is made, so SetDefaultSaveFormat has to come before AddWorkbook.
constexpr Lcid kGerman = 0x0407;
constexpr Lcid kEnglish = 0x0409;
// Signed, because Item takes signed positions and the tests also pass 0 and negative ones. The
// value has to be the last row of a sheet in the default save format, since kLastRow + 1 is
// expected to be refused there.
constexpr std::int32_t kLastRow = static_cast<std::int32_t>(kMaxRows);
constexpr std::int32_t kLastColumn = static_cast<std::int32_t>(kMaxColumns);

// ---- Application ----

struct LanguageCase {
  Lcid lcid;
  Language language;
};

// "Lcid0C07" for 0x0C07: a row named after its locale id.
std::string LcidName(Lcid lcid) {
  std::ostringstream name;
  // The fill keeps the leading zeros, so 0x0407 gives "Lcid0407" and 0 gives "Lcid0000". setw
  // holds for the next output only and has to stay directly before lcid.
  name << "Lcid" << std::hex << std::uppercase << std::setw(4) << std::setfill('0') << lcid;
  return name.str();
}

// GoogleTest finds PrintTo through the namespace of its argument, so it must stay beside the type.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const LanguageCase& c, std::ostream* os) { *os << LcidName(c.lcid); }

class ApplicationLanguage : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(ApplicationLanguage, FollowsThePrimaryLanguageOfTheLocaleId) {
  const Application app(GetParam().lcid);
  EXPECT_EQ(app.language(), GetParam().language);
}

// The primary language is the low ten bits of a locale id: 0x0C07 & 0x3FF is 0x07, the same as for
// 0x0407, so the first four rows are all German. 0x040C gives 0x0C, which is neither German nor
// English, and like 0x0000 it falls back to English.
INSTANTIATE_TEST_SUITE_P(LocaleIds, ApplicationLanguage,
                         ::testing::Values(LanguageCase{0x0407, Language::German},
                                           LanguageCase{0x0C07, Language::German},
                                           LanguageCase{0x0807, Language::German},
                                           LanguageCase{0x1007, Language::German},
                                           LanguageCase{0x0409, Language::English},
                                           LanguageCase{0x0809, Language::English},
                                           LanguageCase{0x040C, Language::English},
                                           LanguageCase{0x0000, Language::English}),
                         [](const ::testing::TestParamInfo<LanguageCase>& param) {
                           return LcidName(param.param.lcid);
                         });

TEST(Application, StartsWithoutWorkbooks) {
  Application app(kGerman);
  EXPECT_EQ(app.WorkbooksCount(), 0);
  EXPECT_THROW(app.ActiveWorkbook(), Error);
  EXPECT_THROW(app.ActiveSheet(), Error);
}

TEST(Application, NewestWorkbookIsActive) {
  Application app(kGerman);
  Workbook& first = app.AddWorkbook(kGerman);
  EXPECT_EQ(&app.ActiveWorkbook(), &first);
  Workbook& second = app.AddWorkbook(kGerman);
  EXPECT_EQ(app.WorkbooksCount(), 2);
  EXPECT_NE(&first, &second);
  EXPECT_EQ(&app.ActiveWorkbook(), &second);
  // The application's active sheet is that of its active workbook, so it moves along when a
  // workbook is added.
  EXPECT_EQ(&app.ActiveSheet(), &second.ActiveSheet(kGerman));
}

TEST(Application, QuitDropsEveryWorkbook) {
  Application app(kGerman);
  app.AddWorkbook(kGerman);
  // The value in the first cell is a marker: if a sheet outlived Quit and were handed out again,
  // the last check of this test would find the 7.
  app.AddWorkbook(kGerman).ActiveSheet(kGerman).Cells().Item(1, 1).SetValue(7);
  app.Quit();
  EXPECT_EQ(app.WorkbooksCount(), 0);
  EXPECT_THROW(app.ActiveWorkbook(), Error);
  EXPECT_THROW(app.ActiveSheet(), Error);
  // The application itself goes on.
  Workbook& book = app.AddWorkbook(kGerman);
  EXPECT_EQ(&app.ActiveWorkbook(), &book);
  EXPECT_TRUE(book.ActiveSheet(kGerman).Cells().Item(1, 1).Value().IsEmpty());
}

// ---- Workbook sheets ----

struct SheetNames {
  Lcid lcid;
  // Expected names in sheet order. The test deletes from the front, so it meets them at index 0, 1
  // and 2.
  const char* names[3];
};

void PrintTo(const SheetNames& c, std::ostream* os) { *os << LcidName(c.lcid); }

class WorkbookSheets : public ::testing::TestWithParam<SheetNames> {};

TEST_P(WorkbookSheets, DeletingTheActiveSheetActivatesTheNextAndTheLastCannotGo) {
  Application app(GetParam().lcid);
  Workbook& book = app.AddWorkbook(GetParam().lcid);
  EXPECT_EQ(book.SheetsCount(), 3);
  EXPECT_FALSE(book.saved());

  Worksheet& first = book.ActiveSheet(GetParam().lcid);
  EXPECT_EQ(platform::Utf16ToUtf8(first.name()), GetParam().names[0]);
  first.Delete(GetParam().lcid);
  EXPECT_EQ(book.SheetsCount(), 2);
  // Fetched anew after the deletion. The reference first names a sheet that has left the workbook
  // and is not used again.
  Worksheet& second = book.ActiveSheet(GetParam().lcid);
  EXPECT_EQ(platform::Utf16ToUtf8(second.name()), GetParam().names[1]);
  second.Delete(GetParam().lcid);
  EXPECT_EQ(book.SheetsCount(), 1);
  Worksheet& third = book.ActiveSheet(GetParam().lcid);
  EXPECT_EQ(platform::Utf16ToUtf8(third.name()), GetParam().names[2]);

  // Gives the last sheet some content, so that the checks below show the refused Delete left both
  // the sheet object and its cells alone.
  third.Cells().Item(1, 1).SetValue(3);
  EXPECT_THROW(third.Delete(GetParam().lcid), Error);
  EXPECT_EQ(book.SheetsCount(), 1);
  EXPECT_EQ(&book.ActiveSheet(GetParam().lcid), &third);
  EXPECT_EQ(third.Cells().Item(1, 1).Value().integer, 3);
}

INSTANTIATE_TEST_SUITE_P(Languages, WorkbookSheets,
                         ::testing::Values(SheetNames{0x0407, {"Tabelle1", "Tabelle2", "Tabelle3"}},
                                           SheetNames{0x0C07, {"Tabelle1", "Tabelle2", "Tabelle3"}},
                                           SheetNames{0x0409, {"Sheet1", "Sheet2", "Sheet3"}}),
                         [](const ::testing::TestParamInfo<SheetNames>& param) {
                           return LcidName(param.param.lcid);
                         });

TEST(WorkbookSheets, SheetsOfTwoWorkbooksAreSeparate) {
  Application app(kGerman);
  // Taken before the second AddWorkbook and used after it, so adding a workbook must not move the
  // sheets of the earlier ones.
  Worksheet& a = app.AddWorkbook(kGerman).ActiveSheet(kGerman);
  Worksheet& b = app.AddWorkbook(kGerman).ActiveSheet(kGerman);
  a.Cells().Item(1, 1).SetValue(1);
  EXPECT_TRUE(b.Cells().Item(1, 1).Value().IsEmpty());
  // The numbering of the names starts again in each workbook; it does not go on to "Tabelle4".
  EXPECT_EQ(platform::Utf16ToUtf8(b.name()), "Tabelle1");
}

// A German application with one workbook; most tests work on its active
// sheet.
class SheetTest : public ::testing::Test {
 protected:
  // Positions are 1-based, as in Item, and one outside the sheet throws here, before a value can
  // be written.
  Range At(std::int32_t row, std::int32_t column) { return sheet.Cells().Item(row, column); }

  // Members are initialized in the order of their declaration: book needs app, and sheet needs
  // book. Changing the order would use an object that does not exist yet.
  Application app{kGerman};
  Workbook& book = app.AddWorkbook(kGerman);
  Worksheet& sheet = book.ActiveSheet(kGerman);
};

// ---- Addressing ----

struct Address {
  const char* name;
  // Signed, so that the tables can also hold 0, negative positions and the smallest int.
  std::int32_t row;
  std::int32_t column;
};

void PrintTo(const Address& a, std::ostream* os) { *os << a.name; }

std::string AddressName(const ::testing::TestParamInfo<Address>& param) { return param.param.name; }

// Uses WithParamInterface because SheetTest already derives from ::testing::Test; TestWithParam
// would bring in a second Test base.
class ItemInside : public SheetTest, public ::testing::WithParamInterface<Address> {};

TEST_P(ItemInside, AddressesTheCellAndStoresThere) {
  const Range cell = At(GetParam().row, GetParam().column);
  EXPECT_EQ(cell.row(), static_cast<std::uint32_t>(GetParam().row));
  EXPECT_EQ(cell.column(), static_cast<std::uint32_t>(GetParam().column));
  // Writing through a const Range is allowed: the const covers which cell is addressed, not what
  // the cell holds.
  cell.SetValue(99);
  EXPECT_EQ(At(GetParam().row, GetParam().column).Value().integer, 99);
  // The grid counts from 0, so cell (2, 3) has to be stored at (1, 2). Looking there catches a
  // wrong offset that writing and reading through Range would share and so hide.
  const Cell* stored = sheet.grid().Find(static_cast<std::uint32_t>(GetParam().row - 1),
                                         static_cast<std::uint32_t>(GetParam().column - 1));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->integer(), 99);
}

// In all rows but the first, row and column differ, so swapping the two would be noticed.
INSTANTIATE_TEST_SUITE_P(SheetCorners, ItemInside,
                         ::testing::Values(Address{"TopLeft", 1, 1},
                                           Address{"BottomLeft", kLastRow, 1},
                                           Address{"TopRight", 1, kLastColumn},
                                           Address{"BottomRight", kLastRow, kLastColumn},
                                           Address{"Inside", 2, 3}),
                         AddressName);

class ItemOutside : public SheetTest, public ::testing::WithParamInterface<Address> {};

TEST_P(ItemOutside, RaisesErrorAndStoresNothing) {
  EXPECT_THROW(At(GetParam().row, GetParam().column), Error);
  // The row extent of a grid that holds no cells: the failed call must not have created one on its
  // way to the error.
  EXPECT_EQ(sheet.grid().RowExtent(), 0u);
}

// The ends of the 32-bit range. Going from a 1-based to a 0-based position would take kIntMin - 1,
// which does not fit, so the bounds check has to hold for these values too.
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();

INSTANTIATE_TEST_SUITE_P(
    BeyondTheSheet, ItemOutside,
    ::testing::Values(Address{"RowZero", 0, 1}, Address{"RowNegative", -1, 1},
                      Address{"RowBelowTheSheet", kLastRow + 1, 1}, Address{"ColumnZero", 1, 0},
                      Address{"ColumnNegative", 1, -1},
                      Address{"ColumnRightOfTheSheet", 1, kLastColumn + 1},
                      Address{"BothZero", 0, 0},
                      Address{"BothBeyond", kLastRow + 1, kLastColumn + 1},
                      Address{"LargestRow", kIntMax, 1}, Address{"SmallestRow", kIntMin, 1},
                      Address{"LargestColumn", 1, kIntMax}, Address{"SmallestColumn", 1, kIntMin}),
    AddressName);

TEST_F(SheetTest, ItemCountsFromTheRangesTopLeftCell) {
  const Range origin = At(3, 4);
  // Item is relative and 1-based, so the target is 3 + 2 - 1 = 4 for the row and 4 + 3 - 1 = 6 for
  // the column. Item(1, 1) is the range's own first cell.
  const Range cell = origin.Item(2, 3);
  EXPECT_EQ(cell.row(), 4u);
  EXPECT_EQ(cell.column(), 6u);
  EXPECT_EQ(origin.Item(1, 1).row(), 3u);
  EXPECT_EQ(origin.Item(1, 1).column(), 4u);
  // The sheet's edge counts, not the range's.
  EXPECT_EQ(At(kLastRow, kLastColumn).Item(1, 1).row(), kMaxRows);
  // One row past the end: kLastRow + 2 - 1 is kLastRow + 1. The next check does the same for the
  // column.
  EXPECT_THROW(At(kLastRow, 1).Item(2, 1), Error);
  EXPECT_THROW(At(1, kLastColumn).Item(1, 2), Error);
  // The sum 10 + kIntMax - 1 does not fit in 32 bits. It must come out as an error and not wrap
  // round to a valid row.
  EXPECT_THROW(At(10, 10).Item(kIntMax, 1), Error);
}

// ---- Values ----

TEST_F(SheetTest, EmptyCellReadsAsEmpty) {
  const CellValue value = At(5, 5).Value();
  EXPECT_TRUE(value.IsEmpty());
  EXPECT_FALSE(value.IsNumber());
  // An empty cell gives 0.0 although it is no number, so a caller who has to tell it from a stored
  // zero must ask IsEmpty or IsNumber first.
  EXPECT_EQ(value.Number(), 0.0);
}

TEST_F(SheetTest, ValuesReadBackAsWritten) {
  At(1, 1).SetValue(u"Temperatur °C");
  At(1, 2).SetValue(kIntMax);
  At(1, 3).SetValue(kIntMin);
  // Zero is a value like any other: it has to read back as an integer and not as an empty cell.
  At(1, 4).SetValue(0);
  // The whole part counts days and the fraction is the time: 0.4375 * 24 is 10.5 hours, that is
  // 10:30. The fraction is 7/16, exact in binary, so the checks can compare for equality.
  At(1, 5).SetValue(DateTime{40249.4375});  // 12.03.2010 10:30
  // The lowest serial, 0.0, must keep its kind and not read back as empty or as a plain number.
  At(1, 6).SetValue(DateTime{0.0});
  At(1, 7).SetValue(-21.7);

  const CellValue text = At(1, 1).Value();
  EXPECT_EQ(text.kind, CellKind::Text);
  EXPECT_EQ(text.text, u"Temperatur °C");
  EXPECT_FALSE(text.IsNumber());

  for (const auto& [column, expected] :
       {std::pair{2, kIntMax}, std::pair{3, kIntMin}, std::pair{4, 0}}) {
    const CellValue value = At(1, column).Value();
    EXPECT_EQ(value.kind, CellKind::Integer) << column;
    EXPECT_EQ(value.integer, expected) << column;
    EXPECT_TRUE(value.IsNumber());
    // A double holds any 32-bit integer exactly, so equality is the right test even at both ends
    // of the range.
    EXPECT_EQ(value.Number(), static_cast<double>(expected));
  }

  const CellValue date = At(1, 5).Value();
  EXPECT_EQ(date.kind, CellKind::DateTime);
  EXPECT_EQ(date.date_time, 40249.4375);
  EXPECT_TRUE(date.IsNumber());
  EXPECT_EQ(date.Number(), 40249.4375);
  EXPECT_EQ(At(1, 6).Value().kind, CellKind::DateTime);

  const CellValue number = At(1, 7).Value();
  EXPECT_EQ(number.kind, CellKind::Number);
  EXPECT_EQ(number.number, -21.7);
  EXPECT_TRUE(number.IsNumber());
  EXPECT_EQ(number.Number(), -21.7);
}

TEST_F(SheetTest, LaterValueReplacesTheFormerOfAnyKind) {
  const Range cell = At(2, 2);
  cell.SetValue(u"alt");
  cell.SetValue(5);
  EXPECT_EQ(cell.Value().kind, CellKind::Integer);
  EXPECT_EQ(cell.Value().integer, 5);
  // The DateTime wrapper picks the kind. A bare 1.5 would be taken as a double and stored as
  // CellKind::Number, as the 2.25 below is.
  cell.SetValue(DateTime{1.5});
  EXPECT_EQ(cell.Value().kind, CellKind::DateTime);
  cell.SetValue(2.25);
  EXPECT_EQ(cell.Value().kind, CellKind::Number);
  EXPECT_EQ(cell.Value().number, 2.25);
  cell.SetValue(u"neu");
  EXPECT_EQ(cell.Value().text, u"neu");
}

TEST_F(SheetTest, EmptyTextEmptiesTheCell) {
  // The unary plus turns each captureless lambda into a plain function pointer. Lambdas have
  // distinct types and could not otherwise stand in one braced list.
  for (const auto& fill :
       {+[](const Range& r) { r.SetValue(5); }, +[](const Range& r) { r.SetValue(u"Text"); },
        +[](const Range& r) { r.SetValue(DateTime{2.0}); }}) {
    const Range cell = At(3, 3);
    fill(cell);
    // Makes sure there is something to empty; without it a fill that did nothing would let the
    // next check pass.
    ASSERT_FALSE(cell.Value().IsEmpty());
    cell.SetValue(u"");
    EXPECT_TRUE(cell.Value().IsEmpty());
  }
  At(4, 4).SetValue(u"");
  EXPECT_TRUE(At(4, 4).Value().IsEmpty());
}

TEST_F(SheetTest, TextOfMostCharactersFitsAndOneMoreIsRefused) {
  const std::u16string longest(kMaxTextLength, u'x');
  At(1, 1).SetValue(longest);
  // The limit is written as a number here, so a changed kMaxTextLength is noticed instead of
  // moving the test along with it.
  EXPECT_EQ(At(1, 1).Value().text.size(), 32767u);
  EXPECT_EQ(At(1, 1).Value().text, longest);

  At(2, 1).SetValue(u"vorher");
  // The length has to be checked before the old content is touched, as the cell must still hold
  // "vorher" afterwards.
  EXPECT_THROW(At(2, 1).SetValue(std::u16string(kMaxTextLength + 1, u'y')), Error);
  EXPECT_EQ(At(2, 1).Value().text, u"vorher");
  // A refused text creates no cell either.
  EXPECT_THROW(At(9, 9).SetValue(std::u16string(40000, u'y')), Error);
  // Cell (9, 9) in the grid's 0-based count.
  EXPECT_EQ(sheet.grid().Find(8, 8), nullptr);
}

// A view handed out by Value() must survive later texts, short ones too
// (which a string keeps inside itself). The view is compared by address
// first, so that a fault never makes the test read freed memory.
TEST_F(SheetTest, TextViewStaysValidWhileTheSheetExists) {
  At(1, 1).SetValue(u"kurz");
  At(1, 2).SetValue(std::u16string(100, u'l'));
  const CellValue short_text = At(1, 1).Value();
  const CellValue long_text = At(1, 2).Value();
  // i % 20 runs from 0 to 19, so the writes go round columns 1 to 20 of row 2, fifty times each.
  // This both creates new cells and replaces texts, while the two viewed cells in row 1 are left
  // alone.
  for (std::int32_t i = 0; i < 1000; ++i) At(2, 1 + i % 20).SetValue(u"weitere");
  ASSERT_EQ(short_text.text.data(), At(1, 1).Value().text.data());
  ASSERT_EQ(long_text.text.data(), At(1, 2).Value().text.data());
  EXPECT_EQ(short_text.text, u"kurz");
  EXPECT_EQ(long_text.text, std::u16string(100, u'l'));
}

TEST_F(SheetTest, ValuesOfWholeRowsAreRefused) {
  const Range row = At(2, 1).EntireRow();
  EXPECT_THROW(row.SetValue(1), Error);
  EXPECT_THROW(row.SetValue(u"x"), Error);
  EXPECT_THROW(row.SetValue(DateTime{1.0}), Error);
  EXPECT_THROW(row.Value(), Error);
  // The code is one a German application accepts, so the error can only come from the range being
  // more than one cell.
  EXPECT_THROW(row.SetNumberFormat("TT.MM.JJJJ"), Error);
  EXPECT_THROW(sheet.Cells().Value(), Error);
  EXPECT_EQ(sheet.grid().RowExtent(), 0u);
}

// ---- Number formats ----

FormatId FormatAt(const Worksheet& sheet, std::uint32_t row, std::uint32_t column) {
  // Takes 1-based positions, as Item does. Both are unsigned, so 0 would wrap to the largest value
  // instead of becoming negative.
  const Cell* cell = sheet.grid().Find(row - 1, column - 1);
  // A cell that was never created reports 0, so a result of 0 alone does not tell whether the cell
  // exists. The tests that need to know ask Find themselves.
  return cell == nullptr ? FormatId{0} : cell->format();
}

TEST_F(SheetTest, NumberFormatIsSetAndKeepsTheValue) {
  At(1, 1).SetValue(DateTime{40249.4375});
  At(1, 1).SetNumberFormat("TT.MM.JJJJ hh:mm:ss");
  EXPECT_NE(FormatAt(sheet, 1, 1), 0);
  EXPECT_EQ(At(1, 1).Value().date_time, 40249.4375);
  // A format alone, on an empty cell, leaves the cell empty.
  At(2, 1).SetNumberFormat("hh:mm");
  // A nonzero format proves that the cell now exists in the grid, yet its value is still empty:
  // being stored and holding a value are separate things.
  EXPECT_NE(FormatAt(sheet, 2, 1), 0);
  EXPECT_TRUE(At(2, 1).Value().IsEmpty());
  // Writing a value keeps the format.
  At(2, 1).SetValue(DateTime{0.5});
  EXPECT_NE(FormatAt(sheet, 2, 1), 0);
}

TEST_F(SheetTest, TrySetNumberFormatSetsAnAcceptedCode) {
  At(1, 1).SetValue(DateTime{1.25});
  EXPECT_TRUE(At(1, 1).TrySetNumberFormat("TT.MM.JJJJ hh:mm"));
  EXPECT_NE(FormatAt(sheet, 1, 1), 0);
  At(1, 2).SetNumberFormat("DD.MM.YYYY hh:mm");
  // The German and the English code have the same stored form, "DD.MM.YYYY hh:mm", and so end up
  // with the same format id.
  EXPECT_EQ(FormatAt(sheet, 1, 2), FormatAt(sheet, 1, 1));
  EXPECT_EQ(At(1, 1).Value().date_time, 1.25);
  // False is the answer for a refused code only. A range that is not a single cell still raises,
  // even with a code that would be accepted.
  EXPECT_THROW(At(1, 1).EntireRow().TrySetNumberFormat("hh:mm"), Error);
}

TEST_F(SheetTest, CodesOfTheSameStoredFormShareOneFormat) {
  At(1, 1).SetNumberFormat("TT.MM.JJJJ");
  At(1, 2).SetNumberFormat("DD.MM.YYYY");
  At(1, 3).SetNumberFormat("tt.mm.jjjj");
  At(1, 4).SetNumberFormat("TT.MM.JJJJ");
  At(1, 5).SetNumberFormat("hh:mm:ss");
  // The four spellings all become "DD.MM.YYYY". Ids belong to the stored form and not to the text
  // passed in, so upper or lower case and language make no difference.
  const FormatId date = FormatAt(sheet, 1, 1);
  EXPECT_NE(date, 0);
  EXPECT_EQ(FormatAt(sheet, 1, 2), date);
  EXPECT_EQ(FormatAt(sheet, 1, 3), date);
  EXPECT_EQ(FormatAt(sheet, 1, 4), date);
  EXPECT_NE(FormatAt(sheet, 1, 5), 0);
  EXPECT_NE(FormatAt(sheet, 1, 5), date);
}

struct RefusedFormat {
  const char* name;
  const char* code;
};

void PrintTo(const RefusedFormat& c, std::ostream* os) { *os << '"' << c.code << '"'; }

class RefusedNumberFormat : public SheetTest,
                            public ::testing::WithParamInterface<RefusedFormat> {};

TEST_P(RefusedNumberFormat, RaisesErrorAndLeavesTheCellAsItWas) {
  At(1, 1).SetValue(DateTime{40249.4375});
  // An accepted format first, so that before is a real id; with none set, a refusal that reset the
  // format to 0 would go unnoticed.
  At(1, 1).SetNumberFormat("TT.MM.JJJJ");
  const FormatId before = FormatAt(sheet, 1, 1);
  // Refused every time: a refusal is not remembered as an acceptance.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_THROW_MESSAGE(At(1, 1).SetNumberFormat(GetParam().code), Error, kNumberFormatRefused);
    EXPECT_EQ(FormatAt(sheet, 1, 1), before);
    EXPECT_EQ(At(1, 1).Value().kind, CellKind::DateTime);
    EXPECT_EQ(At(1, 1).Value().date_time, 40249.4375);
  }
  // On a cell never written, nothing is created.
  EXPECT_THROW(At(5, 5).SetNumberFormat(GetParam().code), Error);
  // Cell (5, 5) in the grid's count. The code has to be judged before the cell is created, or the
  // refusal would leave an empty cell behind.
  EXPECT_EQ(sheet.grid().Find(4, 4), nullptr);
}

TEST_P(RefusedNumberFormat, TrySetAnswersFalseAndLeavesTheCellAsItWas) {
  At(1, 1).SetValue(7);
  At(1, 1).SetNumberFormat("hh:mm");
  const FormatId before = FormatAt(sheet, 1, 1);
  EXPECT_FALSE(At(1, 1).TrySetNumberFormat(GetParam().code));
  // The second call catches a refusal that was stored under its code and then taken for a known
  // format.
  EXPECT_FALSE(At(1, 1).TrySetNumberFormat(GetParam().code));
  EXPECT_EQ(FormatAt(sheet, 1, 1), before);
  EXPECT_EQ(At(1, 1).Value().integer, 7);
  EXPECT_FALSE(At(5, 5).TrySetNumberFormat(GetParam().code));
  EXPECT_EQ(sheet.grid().Find(4, 4), nullptr);
  // After the refusals, SetNumberFormat still raises.
  EXPECT_THROW(At(1, 1).SetNumberFormat(GetParam().code), Error);
}

// Refused for different reasons: the first four contain no date or time, "hhh" is longer than any
// hour code, and "TT.MM.yyyy" mixes German and English letters.
INSTANTIATE_TEST_SUITE_P(Codes, RefusedNumberFormat,
                         ::testing::Values(RefusedFormat{"Empty", ""},
                                           RefusedFormat{"General", "General"},
                                           RefusedFormat{"Standard", "Standard"},
                                           RefusedFormat{"Decimals", "0.00"},
                                           RefusedFormat{"ThreeHourLetters", "hhh"},
                                           RefusedFormat{"LanguagesMixed", "TT.MM.yyyy"}),
                         [](const ::testing::TestParamInfo<RefusedFormat>& param) {
                           return std::string(param.param.name);
                         });

TEST(EnglishNumberFormat, GermanCodeIsRefusedAndEnglishAccepted) {
  Application app(kEnglish);
  Worksheet& sheet = app.AddWorkbook(kEnglish).ActiveSheet(kEnglish);
  const Range cell = sheet.Cells().Item(1, 1);
  // The same code is accepted in the German tests above, so here it is the application's language
  // that decides.
  EXPECT_THROW(cell.SetNumberFormat("TT.MM.JJJJ"), Error);
  EXPECT_THROW(cell.SetNumberFormat("TT.MM.JJJJ HH:MM:SS"), Error);
  EXPECT_FALSE(cell.TrySetNumberFormat("TT.MM.JJJJ"));
  EXPECT_EQ(FormatAt(sheet, 1, 1), 0);
  cell.SetNumberFormat("dd/mm/yyyy hh:mm:ss");
  EXPECT_NE(FormatAt(sheet, 1, 1), 0);
}

// ---- Inserting rows ----

// Writes row r's number into columns 1 and 256 of rows 1 to `rows`.
void NumberRows(Worksheet& sheet, std::int32_t rows) {
  for (std::int32_t r = 1; r <= rows; ++r) {
    sheet.Cells().Item(r, 1).SetValue(r);
    // The last column holds the negated number, so a shift that moved just part of the row would
    // leave the two columns out of step.
    sheet.Cells().Item(r, kLastColumn).SetValue(-r);
  }
}

// The integer in column `column` of each of rows 1 to `rows`, 0 for empty.
std::vector<std::int32_t> Column(Worksheet& sheet, std::int32_t rows, std::int32_t column = 1) {
  std::vector<std::int32_t> values;
  for (std::int32_t r = 1; r <= rows; ++r) {
    // An empty cell reads as integer 0. NumberRows counts from 1, which leaves 0 free to mean an
    // empty row in the expected lists.
    values.push_back(sheet.Cells().Item(r, column).Value().integer);
  }
  return values;
}

TEST_F(SheetTest, InsertOnAnEntireRowShiftsItAndTheRowsBelowDown) {
  NumberRows(sheet, 3);
  // The column given to At does not matter, since EntireRow widens the range to all columns. Row 2
  // becomes empty and the old rows 2 and 3 move to 3 and 4.
  At(2, 5).EntireRow().Insert(kXlShiftDown);
  EXPECT_EQ(Column(sheet, 5), (std::vector<std::int32_t>{1, 0, 2, 3, 0}));
  EXPECT_EQ(Column(sheet, 5, kLastColumn), (std::vector<std::int32_t>{-1, 0, -2, -3, 0}));
  EXPECT_TRUE(At(2, 1).Value().IsEmpty());
}

TEST_F(SheetTest, InsertOnSeveralEntireRowsInsertsAsManyRows) {
  NumberRows(sheet, 4);
  // The bounds are first row, first column, last row, last column, 1-based and inclusive. Rows 2
  // to 3 are two rows, so the old row 2 moves to row 4.
  Range(sheet, 2, 1, 3, kMaxColumns).Insert(kXlShiftDown);
  EXPECT_EQ(Column(sheet, 7), (std::vector<std::int32_t>{1, 0, 0, 2, 3, 4, 0}));
}

TEST_F(SheetTest, EntireRowSpansEveryColumnOfTheRows) {
  const Range row = At(7, 9).EntireRow();
  EXPECT_EQ(row.row(), 7u);
  EXPECT_EQ(row.column(), 1u);
  // Its last cell is the sheet's last column of the same row.
  EXPECT_EQ(row.Item(1, kLastColumn).column(), kMaxColumns);
  EXPECT_THROW(row.Item(1, kLastColumn + 1), Error);
}

TEST_F(SheetTest, InsertOtherThanShiftDownOnEntireRowsIsRefused) {
  NumberRows(sheet, 3);
  constexpr int kXlShiftToRight = -4161;
  EXPECT_THROW(At(2, 1).Insert(kXlShiftDown), Error);
  // One column short on the right, and in the next check one short on the left. A range counts as
  // entire rows only if it reaches both edges.
  EXPECT_THROW(Range(sheet, 2, 1, 2, kMaxColumns - 1).Insert(kXlShiftDown), Error);
  EXPECT_THROW(Range(sheet, 2, 2, 2, kMaxColumns).Insert(kXlShiftDown), Error);
  EXPECT_THROW(At(2, 1).EntireRow().Insert(kXlShiftToRight), Error);
  EXPECT_THROW(At(2, 1).EntireRow().Insert(0), Error);
  // Checked once after all five refusals, as none of them may have moved a row.
  EXPECT_EQ(Column(sheet, 4), (std::vector<std::int32_t>{1, 2, 3, 0}));
}

TEST_F(SheetTest, InsertWhenTheLastRowHoldsAValueIsRefusedAndChangesNothing) {
  NumberRows(sheet, 3);
  // Stands in column 2, which NumberRows leaves alone, to show that a value anywhere in the last
  // row blocks the insertion.
  At(kLastRow, 2).SetValue(u"Ende");
  EXPECT_THROW(At(2, 1).EntireRow().Insert(kXlShiftDown), Error);
  EXPECT_EQ(Column(sheet, 4), (std::vector<std::int32_t>{1, 2, 3, 0}));
  EXPECT_EQ(At(kLastRow, 2).Value().text, u"Ende");
  // Once the last row is emptied, inserting works again.
  At(kLastRow, 2).SetValue(u"");
  At(2, 1).EntireRow().Insert(kXlShiftDown);
  EXPECT_EQ(Column(sheet, 4), (std::vector<std::int32_t>{1, 0, 2, 3}));
}

// Several rows are inserted all together or not at all.
TEST_F(SheetTest, InsertOfMoreRowsThanFitIsRefusedAndChangesNothing) {
  At(1, 1).SetValue(1);
  At(2, 1).SetValue(2);
  At(kLastRow - 1, 1).SetValue(u"vorletzte");  // room for one more row only
  // Two new rows would push the text from kLastRow - 1 to kLastRow + 1. The room has to be checked
  // for both rows before the first one moves.
  EXPECT_THROW(Range(sheet, 2, 1, 3, kMaxColumns).Insert(kXlShiftDown), Error);
  EXPECT_EQ(Column(sheet, 3), (std::vector<std::int32_t>{1, 2, 0}));
  EXPECT_EQ(At(kLastRow - 1, 1).Value().text, u"vorletzte");
  EXPECT_TRUE(At(kLastRow, 1).Value().IsEmpty());
  // A single row still fits.
  At(2, 1).EntireRow().Insert(kXlShiftDown);
  EXPECT_EQ(Column(sheet, 3), (std::vector<std::int32_t>{1, 0, 2}));
  // One inserted row moves the text from kLastRow - 1 onto the last row, which is still inside the
  // sheet.
  EXPECT_EQ(At(kLastRow, 1).Value().text, u"vorletzte");
}

// ---- Saving ----

constexpr char kCompoundDocumentSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// Sets the two fields the tests vary and leaves the rest of SaveAsArguments at their defaults. The
// default format is Excel 97, so a caller that passes just a name gets that one.
SaveAsArguments SaveArguments(const std::string& filename, int file_format = kXlWorkbookNormal) {
  SaveAsArguments arguments;
  arguments.filename = filename;
  arguments.file_format = file_format;
  return arguments;
}

TEST_F(SheetTest, SaveAsWritesAnExcel97FileAndMarksTheBookSaved) {
  const TempDir dir;
  At(1, 1).SetValue(u"Kanal 1");
  At(2, 1).SetValue(DateTime{40249.4375});
  At(2, 1).SetNumberFormat("TT.MM.JJJJ hh:mm:ss");
  ASSERT_FALSE(book.saved());
  const std::string file = dir.File("messung.xls");
  book.SaveAs(SaveArguments(file), kGerman);
  EXPECT_TRUE(book.saved());
  // The listing holds the saved file and nothing else, so the save may not leave a temporary file
  // beside it.
  EXPECT_EQ(dir.Listing(), "messung.xls\n");
  const std::string bytes = ReadFileBytes(file);
  // A compound document begins with a header of 512 bytes, so a shorter file cannot be one. ASSERT
  // ends the test here, as comparing the signature would then tell nothing more.
  ASSERT_GE(bytes.size(), 512u);
  EXPECT_EQ(bytes.substr(0, 8), std::string(kCompoundDocumentSignature, 8));
}

struct FileFormat {
  const char* name;
  int number;
};

void PrintTo(const FileFormat& f, std::ostream* os) { *os << f.name << " (" << f.number << ')'; }

class OtherFileFormat : public SheetTest, public ::testing::WithParamInterface<FileFormat> {};

TEST_P(OtherFileFormat, IsRefusedAndWritesNothing) {
  const TempDir dir;
  At(1, 1).SetValue(1);
  // The path is one that can be written, so the format number alone has to cause the error.
  EXPECT_THROW(book.SaveAs(SaveArguments(dir.File("messung.xls"), GetParam().number), kGerman),
               Error);
  // The directory stays empty: the format must be refused without leaving even an empty file.
  EXPECT_EQ(dir.Listing(), "");
  EXPECT_FALSE(book.saved());
}

// 56 is the later binary workbook format, 6 is CSV.
INSTANTIATE_TEST_SUITE_P(FileFormats, OtherFileFormat,
                         ::testing::Values(FileFormat{"Zero", 0}, FileFormat{"Csv", 6},
                                           FileFormat{"BinaryWorkbook", 56},
                                           FileFormat{"OneAboveExcel97", -4142},
                                           FileFormat{"Excel97WithoutItsMinus", 4143}),
                         [](const ::testing::TestParamInfo<FileFormat>& param) {
                           return std::string(param.param.name);
                         });

TEST_F(SheetTest, FailedSaveLeavesTheBookUnsaved) {
  const TempDir dir;
  // The directory "fehlt" was never created, so opening the file fails. The saved mark may be set
  // only after the writing has succeeded.
  EXPECT_THROW(book.SaveAs(SaveArguments(dir.File("fehlt/messung.xls")), kGerman), Error);
  EXPECT_FALSE(book.saved());
  EXPECT_EQ(dir.Listing(), "");
}

TEST_F(SheetTest, SetSavedSetsAndClearsTheMark) {
  // Sets the mark although no file was ever written: it is a plain flag that the caller may
  // change, and not proof of a save.
  book.SetSaved(true, kGerman);
  EXPECT_TRUE(book.saved());
  book.SetSaved(false, kGerman);
  EXPECT_FALSE(book.saved());
  const TempDir dir;
  book.SaveAs(SaveArguments(dir.File("m.xls")), kGerman);
  EXPECT_TRUE(book.saved());
  book.SetSaved(false, kGerman);
  EXPECT_FALSE(book.saved());
}

// ---- The sheets of each file format ----

struct FormatSheet {
  const char* name;
  int file_format;
  std::int32_t rows;
  std::int32_t columns;
};

void PrintTo(const FormatSheet& f, std::ostream* os) { *os << f.name; }

// A workbook made after SetDefaultSaveFormat has sheets of that format's
// rows and columns; past them the sheet is full.
class FormatSheetTest : public ::testing::TestWithParam<FormatSheet> {
 protected:
  FormatSheetTest() {
    // Has to come before AddWorkbook, which fixes the sheet size. Swapped, both parameter rows
    // would run on Excel 97 sheets.
    app.SetDefaultSaveFormat(GetParam().file_format);
    book = &app.AddWorkbook(kGerman);
    sheet = &book->ActiveSheet(kGerman);
  }
  Range At(std::int32_t row, std::int32_t column) { return sheet->Cells().Item(row, column); }

  Application app{kGerman};
  // Pointers and not references as in SheetTest, because the workbook can be made only in the
  // constructor's body, after the save format is set.
  Workbook* book = nullptr;
  Worksheet* sheet = nullptr;
};

// Builds the expected message from the position as the caller gave it, 1-based and signed: row -1
// has to appear as "-1".
std::string OutsideText(std::int64_t row, std::int64_t column) {
  return "Anwendungs- oder objektdefinierter Fehler: Zelle (" + std::to_string(row) + ", " +
         std::to_string(column) + ") liegt außerhalb des Tabellenblatts";
}

TEST_P(FormatSheetTest, LastRowAndColumnAreTheFormatsAndPastThemTheSheetIsFull) {
  // The names bind to the members of FormatSheet in the order of their declaration, so the two
  // orders must be kept alike.
  const auto [name, format, rows, columns] = GetParam();
  EXPECT_EQ(app.default_save_format(), format);
  At(rows, columns).SetValue(7);
  EXPECT_EQ(At(rows, columns).Value().integer, 7);
  // Shows that EntireRow goes by the sheet's own width: on the larger format it has to reach
  // column 16384 and not stop at 256.
  EXPECT_EQ(At(rows, 1).EntireRow().Item(1, columns).column(), static_cast<std::uint32_t>(columns));
  EXPECT_THROW_MESSAGE(At(rows + 1, 1), SheetFullError, OutsideText(rows + 1, 1));
  EXPECT_THROW_MESSAGE(At(1, columns + 1), SheetFullError, OutsideText(1, columns + 1));
  // Below the first row or column is a wrong address, not a full sheet.
  for (const auto& [row, column] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{-1, -1}}) {
    // EXPECT_THROW with Error would also accept a SheetFullError, which derives from it. Catching
    // the base by reference keeps the real type, so the dynamic_cast below can tell the two apart.
    try {
      At(row, column);
      // Reached only if At returns, since a throw jumps straight to the handler.
      ADD_FAILURE() << "no error for (" << row << ", " << column << ")";
    } catch (const Error& error) {
      EXPECT_EQ(dynamic_cast<const SheetFullError*>(&error), nullptr) << error.what();
      EXPECT_EQ(error.what(), OutsideText(row, column));
    }
  }
}

TEST_P(FormatSheetTest, InsertWhenTheLastRowHoldsAValueRaisesSheetFull) {
  const auto [name, format, rows, columns] = GetParam();
  At(1, 1).SetValue(1);
  // The bottom right cell: a value in the last column of the last row has to block the insertion
  // just as one in the first column does.
  At(rows, columns).SetValue(2);
  EXPECT_THROW_MESSAGE(
      At(1, 1).EntireRow().Insert(kXlShiftDown), SheetFullError,
      "Zeile kann nicht eingefügt werden: die letzte Zeile des Tabellenblatts ist belegt");
  EXPECT_EQ(At(1, 1).Value().integer, 1);
  At(rows, columns).SetValue(u"");
  // A range narrower than the format's sheet is no entire row.
  EXPECT_THROW(Range(*sheet, 1, 1, 1, static_cast<std::uint32_t>(columns - 1)).Insert(kXlShiftDown),
               Error);
  At(1, 1).EntireRow().Insert(kXlShiftDown);
  // The value from row 1 now stands in row 2, so the insertion works once the last row is empty.
  EXPECT_EQ(At(2, 1).Value().integer, 1);
}

INSTANTIATE_TEST_SUITE_P(FileFormats, FormatSheetTest,
                         ::testing::Values(FormatSheet{"Excel97", kXlWorkbookNormal, 65536, 256},
                                           FormatSheet{"OpenXmlWorkbook", kXlOpenXMLWorkbook,
                                                       1048576, 16384}),
                         [](const ::testing::TestParamInfo<FormatSheet>& param) {
                           return std::string(param.param.name);
                         });

TEST(DefaultSaveFormat, IsExcel97UntilSetAndRefusesUnknownFormats) {
  Application app(kGerman);
  EXPECT_EQ(app.default_save_format(), kXlWorkbookNormal);
  EXPECT_EQ(app.AddWorkbook(kGerman).ActiveSheet(kGerman).grid().limits(), kExcel97SheetLimits);
  EXPECT_THROW_MESSAGE(app.SetDefaultSaveFormat(56), Error,
                       "Das Dateiformat 56 wird nicht unterstützt.");
  // The refused number must not have replaced the earlier setting.
  EXPECT_EQ(app.default_save_format(), kXlWorkbookNormal);
  // A workbook keeps the format it was made for.
  Workbook& old_book = app.ActiveWorkbook();
  app.SetDefaultSaveFormat(kXlOpenXMLWorkbook);
  EXPECT_EQ(old_book.ActiveSheet(kGerman).grid().limits(), kExcel97SheetLimits);
  EXPECT_EQ(app.AddWorkbook(kGerman).ActiveSheet(kGerman).grid().limits(), kXlsxSheetLimits);
}

TEST(SaveAsOpenXml, WritesAZipPackageForEitherSheetSize) {
  // Both sheet sizes are tried because a workbook with the smaller Excel 97 sheets also fits into
  // the larger format. The reverse does not hold, as the next test shows.
  for (const int made_for : {kXlWorkbookNormal, kXlOpenXMLWorkbook}) {
    Application app(kGerman);
    app.SetDefaultSaveFormat(made_for);
    Workbook& book = app.AddWorkbook(kGerman);
    book.ActiveSheet(kGerman).Cells().Item(1, 1).SetValue(u"Kanal 1");
    const TempDir dir;
    const std::string file = dir.File("messung.xlsx");
    book.SaveAs(SaveArguments(file, kXlOpenXMLWorkbook), kGerman);
    EXPECT_TRUE(book.saved());
    EXPECT_EQ(dir.Listing(), "messung.xlsx\n");
    // The four bytes that open the first entry of a ZIP file, which is the container of the .xlsx
    // format.
    EXPECT_EQ(ReadFileBytes(file).substr(0, 4), std::string("PK\x03\x04", 4)) << made_for;
  }
}

TEST(SaveAsExcel97, RefusesAWorkbookMadeForLargerSheets) {
  Application app(kGerman);
  app.SetDefaultSaveFormat(kXlOpenXMLWorkbook);
  Workbook& book = app.AddWorkbook(kGerman);
  // A single value in the first cell would fit into an Excel 97 sheet. The refusal goes by the
  // size the sheets were made with and not by the cells in use.
  book.ActiveSheet(kGerman).Cells().Item(1, 1).SetValue(1);
  const TempDir dir;
  EXPECT_THROW_MESSAGE(book.SaveAs(SaveArguments(dir.File("messung.xls")), kGerman), Error,
                       "Die Arbeitsmappe passt nicht in das Dateiformat -4143.");
  EXPECT_EQ(dir.Listing(), "");
  EXPECT_FALSE(book.saved());
}

// ---- Chart sheets ----

// Series s of a measurement sheet: its name in row 3, its readings in rows 4
// to 9 of column s + 2, the time axis in column 2.
ChartSeriesSource SheetSeries(Worksheet& sheet, std::uint32_t s) {
  // For s = 1 the name is in row 3, column 3, the x values are rows 4 to 9 of column 2, and the y
  // values are the same rows of column 3. For any s the x values share column 2.
  return {Range(sheet, 3, s + 2, 3, s + 2), Range(sheet, 4, 2, 9, 2),
          Range(sheet, 4, s + 2, 9, s + 2)};
}

// The areas are 0-based and name the sheet by its place at the time of the
// save: Tabelle2 is the first sheet once Tabelle1 is gone.
TEST_F(SheetTest, ChartSheetRefersToItsSheetWhereverItStands) {
  book.ActiveSheet(kGerman).Delete(kGerman);
  Worksheet& second = book.ActiveSheet(kGerman);
  ASSERT_EQ(platform::Utf16ToUtf8(second.name()), "Tabelle2");
  ChartSheetDescription chart{u"Diagramm", {SheetSeries(second, 1), SheetSeries(second, 2)}, ""};
  book.AddChartSheet(chart, kGerman);
  EXPECT_EQ(book.ChartsCount(), 1);
  // Tabelle2 and Tabelle3: SheetsCount leaves out the chart sheet, which is counted by ChartsCount
  // alone.
  EXPECT_EQ(book.SheetsCount(), 2);
  std::vector<ChartSheetContent> charts = book.ChartSheets();
  ASSERT_EQ(charts.size(), 1u);
  ASSERT_EQ(charts[0].series.size(), 2u);
  // The second series has s = 2, so its name is in row 3, column 4. Counted from 0 that is row 2,
  // column 3, given as both first and last cell, on sheet 0.
  EXPECT_EQ(charts[0].series[1].name, (CellArea{0, 2, 3, 2, 3}));
  // Rows 4 to 9 of column 2 become 3 to 8 and column 1.
  EXPECT_EQ(charts[0].series[1].x_values, (CellArea{0, 3, 1, 8, 1}));
  EXPECT_EQ(charts[0].series[1].y_values, (CellArea{0, 3, 3, 8, 3}));

  book.ActiveSheet(kGerman).Delete(kGerman);  // the chart's own sheet goes
  // Deleting the sheet is allowed; the error comes when the chart's areas are worked out, because
  // there is no longer a place to name.
  EXPECT_THROW_MESSAGE(book.ChartSheets(), Error,
                       "Ein Diagramm verweist auf ein gelöschtes Tabellenblatt.");
}

// The x axis takes a code in the application's language, or without one the
// number format of the first x value.
TEST_F(SheetTest, ChartAxisFormatIsGivenOrTakenFromTheFirstTimePoint) {
  // Row 4, column 2 is the first x value of SheetSeries, so its format is the one a chart without
  // a code of its own picks up.
  At(4, 2).SetValue(DateTime{45000.5});
  At(4, 2).SetNumberFormat("TT.MM.JJJJ hh:mm:ss");
  book.AddChartSheet({u"Diagramm", {SheetSeries(sheet, 1)}, ""}, kGerman);
  book.AddChartSheet({u"Zweites", {SheetSeries(sheet, 1)}, "TT.MM.JJ"}, kGerman);
  book.AddChartSheet({u"Drittes", {}, ""}, kGerman);
  const std::vector<ChartSheetContent> charts = book.ChartSheets();
  ASSERT_EQ(charts.size(), 3u);
  // Taken from the cell in the stored English form, although the code was set in German. A code
  // passed in is translated the same way, as the next check shows.
  EXPECT_EQ(charts[0].x_axis_number_format, "DD.MM.YYYY hh:mm:ss");
  EXPECT_EQ(charts[1].x_axis_number_format, "DD.MM.YY");
  // With neither a code nor a series there is no cell to ask, and the axis falls back to
  // "General".
  EXPECT_EQ(charts[2].x_axis_number_format, "General");
}

TEST_F(SheetTest, ChartSheetsTheWorkbookRefuses) {
  Workbook& other = app.AddWorkbook(kGerman);
  // Lies in the other workbook and is itself a valid sheet, so the refusal below depends on which
  // workbook it belongs to.
  Worksheet& foreign = other.ActiveSheet(kGerman);
  book.ActiveSheet(kGerman).Delete(kGerman);
  Worksheet& neighbour = book.ActiveSheet(kGerman);
  // Takes the name "Diagramm" for the duplicate case below and brings the count of charts to 1.
  book.AddChartSheet({u"Diagramm", {}, ""}, kGerman);
  struct Case {
    const char* what;
    ChartSheetDescription chart;
    const char* message;
  };
  // Each row breaks a single rule. The 256 series are identical and valid one by one, so their
  // number, one above the limit of 255, is what gets refused.
  const Case cases[] = {
      {"name of a worksheet",
       {u"Tabelle2", {}, ""},
       "Der Name \"Tabelle2\" wird bereits verwendet."},
      {"name of a chart sheet",
       {u"Diagramm", {}, ""},
       "Der Name \"Diagramm\" wird bereits verwendet."},
      {"256 series",
       {u"Viele", std::vector<ChartSeriesSource>(256, SheetSeries(neighbour, 1)), ""},
       "Ein Diagramm fasst höchstens 255 Datenreihen."},
      {"another workbook's sheet",
       {u"Fremd", {SheetSeries(foreign, 1)}, ""},
       "Die Bereiche einer Datenreihe liegen nicht auf einem Blatt dieser Mappe."},
      {"refused format", {u"Format", {}, "Q"}, kNumberFormatRefused},
  };
  for (const Case& c : cases) {
    // Adds the case's description to any failure reported in this pass, as the loop otherwise
    // shows the same line for all cases.
    SCOPED_TRACE(c.what);
    EXPECT_THROW_MESSAGE(book.AddChartSheet(c.chart, kGerman), Error, c.message);
  }
  // Still just the chart added before the loop: none of the refused descriptions may have been
  // stored.
  EXPECT_EQ(book.ChartsCount(), 1);
}

// Only the .xlsx file holds the chart sheet; the Excel 97 file keeps to the
// worksheets.
TEST(ChartSheetSave, OnlyTheXlsxFileHoldsIt) {
  const TempDir dir;
  for (const int format : {kXlOpenXMLWorkbook, kXlWorkbookNormal}) {
    Application app(kGerman);
    app.SetDefaultSaveFormat(format);
    Workbook& book = app.AddWorkbook(kGerman);
    Worksheet& sheet = book.ActiveSheet(kGerman);
    // Row 3, column 3 is the name cell of series 1 in SheetSeries.
    sheet.Cells().Item(3, 3).SetValue(u"Kanal 1");
    book.AddChartSheet({u"Diagramm", {SheetSeries(sheet, 1)}, ""}, kGerman);
    const std::string file = dir.File(format == kXlWorkbookNormal ? "m.xls" : "m.xlsx");
    book.SaveAs(SaveArguments(file, format), kGerman);
    // A ZIP file stores the names of its entries uncompressed, so the chart's part can be found by
    // searching the raw bytes without unpacking.
    const bool has_chart = ReadFileBytes(file).find("xl/charts/chart1.xml") != std::string::npos;
    // The Excel 97 save has to succeed although the workbook holds a chart; the chart is left out
    // and raises no error.
    EXPECT_EQ(has_chart, format == kXlOpenXMLWorkbook) << format;
  }
}

}  // namespace
}  // namespace spreadsheet
