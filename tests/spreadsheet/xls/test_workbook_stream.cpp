// The Workbook stream: record order, sheet offsets, shared strings, the
// records chosen for each cell, sizes and refusals.

#include "spreadsheet/xls/workbook_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

#include "spreadsheet/cells/error.h"
#include "spreadsheet/cells/limits.h"
#include "structure_checks/xls_structure_check.h"
#include "tests/spreadsheet/xls/biff_test_util.h"

namespace spreadsheet::xls {
namespace {

using tabwerk::test::BiffRecord;
using tabwerk::test::Le16;
using tabwerk::test::Le32;
using tabwerk::test::ParseSubstream;
using tabwerk::test::RecordIds;
using tabwerk::test::SetText;
using tabwerk::test::TestBook;
using Bytes = std::vector<std::uint8_t>;

// Builds small books in memory, plans each one as a Workbook stream and checks the bytes that come
// out, or that planning refuses the book. Tests that inspect bytes get them from WriteStream;
// ParseSubstream then splits them into records, and Sheets follows the offsets in the globals to
// reach each worksheet. CellRecords instead hands the whole stream to the structural check and
// keeps the decoded cells. Parsed records are views into the stream's bytes, so the vector must
// stay alive for as long as they are read.
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kSst = 0x00FC;
constexpr std::uint16_t kLabelSst = 0x00FD;
constexpr std::uint16_t kWindow1 = 0x003D;
constexpr std::uint16_t kWindow2 = 0x023E;
constexpr std::uint16_t kDimensions = 0x0200;

// Plans the book first and writes it second, then compares the number of bytes written with the
// planned size. Every test that obtains its stream here therefore also checks the plan, even when
// it is about something else.
Bytes WriteStream(const WorkbookContent& book) {
  const WorkbookStream stream(book);
  Bytes bytes = tabwerk::test::Capture([&](ByteSink& out) { stream.Write(out); });
  EXPECT_EQ(bytes.size(), stream.size());
  return bytes;
}

// Returns the first record with this id as a reference into the given vector, so the vector must
// outlive the result. A missing record throws, which fails the test at once instead of reading
// data that is not there.
const BiffRecord& Find(const std::vector<BiffRecord>& records, std::uint16_t id) {
  for (const BiffRecord& record : records) {
    if (record.id == id) return record;
  }
  throw std::runtime_error("record missing");
}

// The substream of every sheet, found through its BOUNDSHEET record.
std::vector<std::vector<BiffRecord>> Sheets(const Bytes& stream) {
  std::vector<std::vector<BiffRecord>> sheets;
  for (const BiffRecord& record : ParseSubstream(stream)) {
    // The first four bytes of a BOUNDSHEET record hold the position of the sheet's BOF, counted
    // from the start of the stream, and parsing starts there. Sheets come out in the order of
    // their BOUNDSHEET records.
    if (record.id == kBoundSheet) sheets.push_back(ParseSubstream(stream, Le32(record.data, 0)));
  }
  return sheets;
}

// Pins the exact order of record ids. The 17 XF records (00e0) are 15 that come first, one for
// cells without a format and one for the added date format. In the sheet the cells follow row by
// row: the text as LABELSST, the date as NUMBER, the 7 as a single RK.
TEST(XlsWorkbookStream, RecordOrder) {
  TestBook book;
  CellGrid& sheet = book.AddSheet(u"Tabelle1");
  const FormatId date = book.AddFormat("DD.MM.YYYY hh:mm:ss");
  SetText(sheet, 0, 0, u"Zeit");
  sheet.Touch(1, 0).SetDateTime(sheet.AddDateTime(45000.25));
  sheet.Touch(1, 0).SetFormat(date);
  sheet.Touch(1, 1).SetInteger(7);
  const Bytes stream = WriteStream(book.content());
  EXPECT_EQ(RecordIds(ParseSubstream(stream)),
            "0809 0042 003d 0022 0031 0031 0031 0031 041e "
            "00e0 00e0 00e0 00e0 00e0 00e0 00e0 00e0 00e0 00e0 00e0 00e0 00e0 00e0 00e0 "
            "00e0 00e0 0293 0085 00fc 00ff 000a");
  EXPECT_EQ(RecordIds(Sheets(stream).at(0)), "0809 0200 00fd 0203 027e 023e 000a");
}

TEST(XlsWorkbookStream, BoundSheetsPointAtTheirSheetsAndTheActiveOneIsSelected) {
  TestBook book;
  for (const char16_t* name : {u"Tabelle1", u"Daten", u"Tabelle3"}) {
    book.AddSheet(name).Touch(0, 0).SetInteger(1);
  }
  book.content().active_sheet = 1;
  const Bytes stream = WriteStream(book.content());
  const auto globals = ParseSubstream(stream);
  EXPECT_EQ(Le16(Find(globals, kWindow1).data, 10), 1);  // active tab

  // The EOF record is a four-byte header without data, so its offset plus 4 is the first byte
  // after the substream. Each sheet must begin exactly where the previous substream ended, with no
  // gap.
  std::size_t expected_offset = globals.back().offset + 4;  // right after the globals' EOF
  std::vector<std::string> names;
  for (const BiffRecord& record : globals) {
    if (record.id != kBoundSheet) continue;
    const std::uint32_t offset = Le32(record.data, 0);
    EXPECT_EQ(offset, expected_offset);
    const auto sheet = ParseSubstream(stream, offset);
    EXPECT_EQ(Le16(sheet.front().data, 2), 0x0010);  // a worksheet's BOF
    const bool selected = Le16(Find(sheet, kWindow2).data, 0) & 0x0200;
    // The name is appended only after this check, so names.size() is still the index of the
    // current sheet. Only index 1, the active sheet, may carry the selected bit 0x0200.
    EXPECT_EQ(selected, names.size() == 1) << "sheet " << names.size();
    // The name's characters start after eight bytes: offset (4), visibility and type (2), length
    // (1) and a flag byte (1). These names are stored with one byte per character, so the bytes
    // can be copied straight into a std::string.
    names.emplace_back(record.data.begin() + 8, record.data.end());
    expected_offset = sheet.back().offset + 4;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Tabelle1", "Daten", "Tabelle3"}));
}

// The compound document refuses a stream below 4096 bytes, so a nearly empty book has to be filled
// up. The zeros come after the last sheet's EOF, where no BOUNDSHEET offset leads.
TEST(XlsWorkbookStream, SmallStreamsArePaddedWithZerosAfterTheLastSheet) {
  TestBook book;
  book.AddSheet(u"Tabelle1");
  const Bytes stream = WriteStream(book.content());
  ASSERT_EQ(stream.size(), kMinWorkbookStreamSize);
  const std::size_t end = Sheets(stream).at(0).back().offset + 4;
  EXPECT_LT(end, stream.size());
  EXPECT_TRUE(std::all_of(stream.begin() + static_cast<std::ptrdiff_t>(end), stream.end(),
                          [](std::uint8_t b) { return b == 0; }));
}

TEST(XlsWorkbookStream, LargeStreamsAreNotPadded) {
  TestBook book;
  CellGrid& sheet = book.AddSheet(u"Tabelle1");
  // One cell in each of 300 rows leaves no neighbours to merge. Even at the 14 bytes of an RK
  // record this gives 4200 bytes, and at the 18 bytes of a NUMBER record 5400, so the cells alone
  // exceed the minimum.
  for (std::uint32_t r = 0; r < 300; ++r) sheet.Touch(r, 0).SetDateTime(sheet.AddDateTime(r));
  const Bytes stream = WriteStream(book.content());
  EXPECT_GT(stream.size(), kMinWorkbookStreamSize);
  EXPECT_EQ(Sheets(stream).at(0).back().offset + 4, stream.size());
}

// Strings are shared by content, not by TextId, and across sheets. Six text cells use Wert, Zeit,
// Wert, Zeit, µ and Wert, which leaves three table entries numbered 0, 1 and 2 by first use.
TEST(XlsWorkbookStream, OneSharedStringTableForAllSheets) {
  TestBook book;
  CellGrid& first = book.AddSheet(u"Tabelle1");
  CellGrid& second = book.AddSheet(u"Tabelle2");
  SetText(first, 0, 0, u"Wert");
  SetText(first, 0, 1, u"Zeit");
  SetText(first, 1, 0, u"Wert");                        // same text, another TextId
  first.Touch(1, 1).SetText(first.Find(0, 1)->text());  // the same TextId again
  SetText(second, 0, 0, u"µ");
  SetText(second, 0, 1, u"Wert");
  const Bytes stream = WriteStream(book.content());

  const std::vector<BiffRecord> globals = ParseSubstream(stream);
  const BiffRecord& sst = Find(globals, kSst);
  EXPECT_EQ(Le32(sst.data, 0), 6u);  // references
  EXPECT_EQ(Le32(sst.data, 4), 3u);  // distinct strings, in order of first use
  // The two counts take the first eight bytes. Each string is then a 16-bit length, a flag byte
  // and its characters; µ still fits the one-byte form, as b5.
  EXPECT_EQ(tabwerk::test::Hex(sst.data.subspan(8)),
            "04 00 00 57 65 72 74 04 00 00 5a 65 69 74 01 00 00 b5");
  std::vector<std::uint32_t> indices;
  for (const auto& sheet : Sheets(stream)) {
    for (const BiffRecord& record : sheet) {
      // A LABELSST record holds row, column and XF in two bytes each, so the string index starts
      // at byte 6.
      if (record.id == kLabelSst) indices.push_back(Le32(record.data, 6));
    }
  }
  EXPECT_EQ(indices, (std::vector<std::uint32_t>{0, 1, 0, 1, 2, 0}));
}

// A decoded cell record: which record, where, its XF and its value.
struct CellRecord {
  // The row is not kept, so tests comparing these records place their cells in a single row. The
  // defaulted comparison lets EXPECT_EQ compare whole vectors.
  std::uint16_t id;
  std::uint16_t column;
  std::uint16_t xf;
  double value;
  bool operator==(const CellRecord&) const = default;
};

// Lets a failed comparison print readable cells. std::hex stays in force on the stream, so
// std::dec has to follow before the column and the XF.
std::ostream& operator<<(std::ostream& out, const CellRecord& r) {
  return out << std::hex << r.id << std::dec << "@" << r.column << " xf " << r.xf << " = "
             << r.value;
}

// The first sheet's cells as the structural check reads them, with the
// whole stream checked on the way; a LABELSST's value is its string index.
std::vector<CellRecord> CellRecords(const Bytes& stream) {
  const tabwerk::xls_check::XlsReport report = tabwerk::xls_check::CheckWorkbookStream(stream);
  for (const std::string& problem : report.problems) ADD_FAILURE() << problem;
  std::vector<CellRecord> cells;
  for (const tabwerk::xls_check::SheetCell& cell : report.cells) {
    const double value = cell.type == tabwerk::xls_check::CellType::Text
                             ? static_cast<double>(cell.string_index)
                             : cell.number;
    cells.push_back({cell.record, static_cast<std::uint16_t>(cell.column), cell.xf, value});
  }
  return cells;
}

// A row that forces each choice of record. Adjacent small integers share one MULRK (00BD), even
// when their XFs differ, as in columns 5 and 6. A lone one between other kinds becomes an RK
// (027E), as in column 3. The XF is 15 for cells without a format, then 16 and 17 for the two
// added formats in order.
TEST(XlsWorkbookStream, EachCellGetsItsRecord) {
  TestBook book;
  CellGrid& sheet = book.AddSheet(u"Tabelle1");
  const FormatId date = book.AddFormat("DD.MM.YYYY hh:mm:ss");
  const FormatId other = book.AddFormat("hh:mm");
  sheet.Touch(0, 0).SetInteger(1);
  sheet.Touch(0, 1).SetInteger(2);
  SetText(sheet, 0, 2, u"a");
  sheet.Touch(0, 3).SetInteger(3);
  // One more than the largest 30-bit signed integer, 2^29 - 1 = 536870911. It needs a NUMBER
  // record and so separates the integers on either side, which keeps column 3 from joining column
  // 5.
  sheet.Touch(0, 4).SetInteger(536870912);
  sheet.Touch(0, 5).SetInteger(4);
  sheet.Touch(0, 6).SetInteger(5);
  sheet.Touch(0, 6).SetFormat(other);
  sheet.Touch(0, 8).SetDateTime(sheet.AddDateTime(45000.5));  // column 7 stays blank
  sheet.Touch(0, 8).SetFormat(date);
  // A format alone is enough for a record: the cell is written as BLANK (0201), which decodes to
  // the value 0 here. The untouched column 7 gets no record at all.
  sheet.Touch(0, 9).SetFormat(date);  // a format and no value
  sheet.Touch(0, 10).SetInteger(-2147483647 - 1);
  const Bytes stream = WriteStream(book.content());
  EXPECT_EQ(CellRecords(stream), (std::vector<CellRecord>{{0x00BD, 0, 15, 1},
                                                          {0x00BD, 1, 15, 2},
                                                          {0x00FD, 2, 15, 0},
                                                          {0x027E, 3, 15, 3},
                                                          {0x0203, 4, 15, 536870912},
                                                          {0x00BD, 5, 15, 4},
                                                          {0x00BD, 6, 17, 5},
                                                          {0x0203, 8, 16, 45000.5},
                                                          {0x0201, 9, 16, 0},
                                                          {0x0203, 10, 15, -2147483648.0}}));
}

struct IntegerCase {
  const char* name;
  std::int32_t value;
  std::uint16_t record_id;
};
void PrintTo(const IntegerCase& c, std::ostream* out) { *out << c.name; }

class XlsIntegerRecord : public testing::TestWithParam<IntegerCase> {};

// The cell stands alone in its row, so a small integer must appear as a single RK and never as
// part of a MULRK. The structural check also decodes the value, so a wrong encoding shows even
// when the record id is right.
TEST_P(XlsIntegerRecord, RkWhereExactElseNumber) {
  const IntegerCase& c = GetParam();
  TestBook book;
  book.AddSheet(u"Tabelle1").Touch(2, 3).SetInteger(c.value);
  const auto cells = CellRecords(WriteStream(book.content()));
  EXPECT_EQ(cells, (std::vector<CellRecord>{{c.record_id, 3, 15, static_cast<double>(c.value)}}));
}

constexpr std::uint16_t kRk = 0x027E;
constexpr std::uint16_t kNumber = 0x0203;

// The cases sit on both sides of the range -536870912 to 536870911, which is -2^29 to 2^29 - 1.
// The int32 minimum is written as a subtraction because 2147483648 does not fit an int.
INSTANTIATE_TEST_SUITE_P(Values, XlsIntegerRecord,
                         testing::Values(IntegerCase{"Zero", 0, kRk}, IntegerCase{"One", 1, kRk},
                                         IntegerCase{"MinusOne", -1, kRk},
                                         IntegerCase{"Largest30Bit", 536870911, kRk},
                                         IntegerCase{"Smallest30Bit", -536870912, kRk},
                                         IntegerCase{"JustOver30Bit", 536870912, kNumber},
                                         IntegerCase{"JustUnder30Bit", -536870913, kNumber},
                                         IntegerCase{"Int32Min", -2147483647 - 1, kNumber},
                                         IntegerCase{"Int32Max", 2147483647, kNumber}),
                         tabwerk::test::CaseName{});

// DIMENSIONS stores the first used row and one past the last as 32-bit numbers, then the same for
// columns in 16 bits. Used rows 3 to 10 and columns 2 to 5 give 3, 11, 2 and 6. A cell in the last
// row gives an end of 65536, which needs more than 16 bits, and an empty sheet gives all zeros.
TEST(XlsWorkbookStream, DimensionsSpanTheUsedCells) {
  TestBook book;
  CellGrid& sheet = book.AddSheet(u"Tabelle1");
  sheet.Touch(3, 5).SetInteger(1);
  sheet.Touch(10, 2).SetInteger(1);
  sheet.Touch(12, 7);  // touched but blank: not used
  CellGrid& corner = book.AddSheet(u"Tabelle2");
  corner.Touch(kMaxRows - 1, kMaxColumns - 1).SetInteger(1);
  book.AddSheet(u"Tabelle3");
  const Bytes stream = WriteStream(book.content());  // the records point into it
  const auto sheets = Sheets(stream);
  EXPECT_EQ(tabwerk::test::Hex(Find(sheets[0], kDimensions).data),
            "03 00 00 00 0b 00 00 00 02 00 06 00 00 00");
  EXPECT_EQ(tabwerk::test::Hex(Find(sheets[1], kDimensions).data),
            "ff ff 00 00 00 00 01 00 ff 00 00 01 00 00");
  EXPECT_EQ(tabwerk::test::Hex(Find(sheets[2], kDimensions).data),
            "00 00 00 00 00 00 00 00 00 00 00 00 00 00");
}

TEST(XlsWorkbookStream, FormatsAndTheirCellXfs) {
  TestBook book;
  book.AddSheet(u"Tabelle1");
  book.AddFormat("DD.MM.YYYY hh:mm:ss");
  book.AddFormat("dd/mm/yyyy hh:mm:ss");
  const Bytes stream = WriteStream(book.content());  // the records point into it
  const auto globals = ParseSubstream(stream);
  std::vector<std::uint16_t> format_indices;
  std::vector<std::uint16_t> xf_formats;
  for (const BiffRecord& record : globals) {
    // A FORMAT record begins with its index, while an XF record has its font index first and the
    // format index at byte 2. Matching the two shows that each cell XF refers to the format it was
    // made for.
    if (record.id == 0x041E) format_indices.push_back(Le16(record.data, 0));
    if (record.id == 0x00E0) xf_formats.push_back(Le16(record.data, 2));
  }
  EXPECT_EQ(format_indices, (std::vector<std::uint16_t>{164, 165}));
  // An assertion that ends the test, because the iterator arithmetic below needs at least 15
  // elements. The total is 15 leading XFs, the one for format 0 and one for each of the two added
  // formats.
  ASSERT_EQ(xf_formats.size(), 18u);
  EXPECT_EQ(std::vector<std::uint16_t>(xf_formats.begin() + 15, xf_formats.end()),
            (std::vector<std::uint16_t>{0, 164, 165}));
}

// Planning sizes sheets from record sizes; writing must agree.
TEST(XlsWorkbookStream, PlannedSizeIsWrittenSize) {
  TestBook book;
  CellGrid& sheet = book.AddSheet(u"Tabelle1");
  const FormatId date = book.AddFormat("DD.MM.YYYY hh:mm:ss");
  for (std::uint32_t r = 0; r < 300; ++r) {
    for (std::uint32_t c = 0; c < 40; ++c) {
      Cell& cell = sheet.Touch(r, c);
      // Adding 3 per column modulo 6 makes a row alternate between two kinds, and the row picks
      // the pair: row 0 has small integers and texts, row 1 large integers and bare formats, row 2
      // date-times and blanks. Over 300 rows each kind gets 2000 cells.
      switch ((r * 7 + c * 3) % 6) {
        case 0:
          cell.SetInteger(static_cast<std::int32_t>(r * c));
          break;
        case 1:
          // 2^30 lies outside the 30-bit range, so these cells are sized as NUMBER records.
          cell.SetInteger(1 << 30);
          break;
        case 2:
          cell.SetDateTime(sheet.AddDateTime(r + c / 48.0));
          cell.SetFormat(date);
          break;
        case 3:
          cell.SetText(sheet.AddText(std::u16string(c % 5 + 1, u'x')));
          break;
        case 4:
          cell.SetFormat(date);
          break;
        case 5:
          // Touched but left empty, so planning and writing must agree on how such cells are
          // treated.
          break;
      }
    }
  }
  book.AddSheet(u"Leer");
  const WorkbookStream stream(book.content());
  // Only counts what passes through, so the whole stream can be written without keeping its bytes.
  CountingSink counter;
  stream.Write(counter);
  EXPECT_EQ(counter.position(), stream.size());
  EXPECT_GT(stream.size(), 40000u);
}

struct RefusalCase {
  const char* name;
  // Receives a valid book with one sheet and one integer and changes it so that planning has to
  // fail.
  std::function<void(TestBook&)> spoil;
};
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class XlsWorkbookStreamRefuses : public testing::TestWithParam<RefusalCase> {};

TEST_P(XlsWorkbookStreamRefuses, WhatTheFormatCannotHold) {
  TestBook book;
  book.AddSheet(u"Tabelle1").Touch(0, 0).SetInteger(1);
  GetParam().spoil(book);
  // The refusal must come from the constructor, before any byte could reach a sink.
  EXPECT_THROW(WorkbookStream{book.content()}, Error);
}

INSTANTIATE_TEST_SUITE_P(
    Books, XlsWorkbookStreamRefuses,
    testing::Values(
        RefusalCase{"NoSheet", [](TestBook& b) { b.content().sheets.clear(); }},
        RefusalCase{"ActiveSheetMissing", [](TestBook& b) { b.content().active_sheet = 1; }},
        RefusalCase{"EmptySheetName", [](TestBook& b) { b.AddSheet(u""); }},
        RefusalCase{"SheetNameOf32", [](TestBook& b) { b.AddSheet(std::u16string(32, u'x')); }},
        RefusalCase{"UnknownFormat",
                    [](TestBook& b) { b.AddSheet(u"Tabelle2").Touch(0, 0).SetFormat(1); }},
        RefusalCase{"TextOver32767",
                    [](TestBook& b) {
                      CellGrid& grid = b.AddSheet(u"Tabelle2");
                      SetText(grid, 0, 0, std::u16string(kMaxTextLength + 1, u'x'));
                    }},
        RefusalCase{"FormatCodeOver255", [](TestBook& b) { b.AddFormat(std::string(256, '0')); }},
        RefusalCase{"Over4000Formats",
                    [](TestBook& b) {
                      // The same code is added each time and still has to count as a new format,
                      // or the limit would never be reached. Together with the default, 4000 added
                      // formats would need 4001 cell XFs.
                      for (int i = 0; i < 4000; ++i) b.AddFormat("0");
                    }}),
    tabwerk::test::CaseName{});

}  // namespace
}  // namespace spreadsheet::xls
