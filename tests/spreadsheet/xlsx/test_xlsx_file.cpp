// The .xlsx package: its parts as the structural check hands them back, the
// sheet's XML (the same bytes however it is cut into chunks and threads),
// numbers free of the C library's locale, and the save: a complete new file
// or nothing at all.

#include "spreadsheet/xlsx/xlsx_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstring>
#include <locale>
#include <memory>
#include <string>
#include <vector>

#include "platform/utf8.h"
#include "spreadsheet/cells/error.h"
#include "spreadsheet/xlsx/package.h"
#include "spreadsheet/xlsx/sheet_xml.h"
#include "spreadsheet/xlsx/zip_archive.h"
#include "spreadsheet/xlsx/zip_output.h"
#include "structure_checks/zip_structure_check.h"
#include "tests/support/expect_throw_message.h"
#include "tests/support/full_disk.h"
#include "tests/support/path_errors.h"
#include "tests/support/temp_dir.h"

namespace spreadsheet {
namespace {

using tabwerk::test::ReadFileBytes;
using tabwerk::test::TempDir;
using tabwerk::zip_check::CheckZipArchive;
using tabwerk::zip_check::ZipReport;

// Tests the .xlsx writer at three depths: SheetPart() writes the XML of one sheet, Package() a
// whole archive in memory, and SaveXlsxFile() a file in a temporary directory. Book owns the grids
// and lends them out as a WorkbookContent, so it has to live until the writing is done. The save
// tests put this text where the target or its parent should be, and its bytes or the directory
// listing then show whether a save replaced the file, left it alone or left something behind.
constexpr char kOldContent[] = "alter Inhalt";

// A workbook of .xlsx sheets, owned here.
class Book {
 public:
  // The reference stays valid when more sheets are added: the vector may move its pointers, but
  // the grids themselves stay where they are on the heap.
  CellGrid& Add(std::u16string name) {
    grids_.push_back(std::make_unique<CellGrid>(kXlsxSheetLimits));
    names_.push_back(std::move(name));
    return *grids_.back();
  }
  // Passes the active index on unchecked, so a test can name a sheet that does not exist. The
  // grids and formats are lent as pointers into this book.
  WorkbookContent content(std::size_t active = 0) const {
    WorkbookContent book;
    for (std::size_t i = 0; i < grids_.size(); ++i)
      book.sheets.push_back({names_[i], grids_[i].get()});
    book.active_sheet = active;
    book.number_formats = &formats_;
    return book;
  }

 private:
  // Entry i here and entry i of the names make up sheet i; Add() keeps the two in step.
  std::vector<std::unique_ptr<CellGrid>> grids_;
  std::vector<std::u16string> names_;
  // SetFormat() takes an index into this list, so 0 and 1 are valid and 2 is unknown.
  std::vector<std::string> formats_ = {"General", "DD.MM.YYYY hh:mm:ss"};
};

// Every kind of cell once; sheet 2 of 2 is active.
Book SmallBook() {
  Book book;
  book.Add(u"Leer");
  CellGrid& grid = book.Add(u"Messwerte");
  grid.Touch(1, 1).SetText(grid.AddText(u"Zeitpunkt & Wert"));
  grid.Touch(2, 1).SetDateTime(grid.AddDateTime(45000.5));
  grid.Touch(2, 1).SetFormat(1);
  // The smallest 32-bit integer, written as a difference because 2147483648 does not fit an int
  // before the minus sign is applied.
  grid.Touch(2, 2).SetInteger(-2147483647 - 1);
  grid.Touch(3, 3).SetFormat(1);  // a format alone
  grid.Touch(4, 0);               // stored, but blank
  return book;
}

ZipReport Package(const WorkbookContent& content, xlsx::PackageOptions options = {}) {
  xlsx::StringZipOutput out;
  xlsx::ZipArchive archive(out);
  xlsx::XlsxPackage(content, options).Write(archive);
  archive.Finish();
  return CheckZipArchive(out.bytes());
}

// Drops the XML declaration and the opening root tag, so that the tests compare only what depends
// on the cells. Without a dimension element the whole part comes back, and a failed comparison
// then shows all of it.
std::string SheetBody(const std::string& part) {
  const std::size_t start = part.find("<dimension");
  return start == std::string::npos ? part : part.substr(start);
}

TEST(XlsxPackage, HoldsThePartsOfASpreadsheetAndNoMore) {
  const Book book = SmallBook();
  const ZipReport report = Package(book.content(1), {.time = 1767225600});  // 2026-01-01
  ASSERT_TRUE(report.ok()) << report.Summary();
  std::vector<std::string> names;
  for (const auto& entry : report.entries) names.push_back(entry.name);
  EXPECT_EQ(names, (std::vector<std::string>{
                       "[Content_Types].xml", "_rels/.rels", "docProps/core.xml", "xl/workbook.xml",
                       "xl/_rels/workbook.xml.rels", "xl/styles.xml", "xl/sharedStrings.xml",
                       "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"}));
  const std::string& workbook = report.Find("xl/workbook.xml")->data;
  EXPECT_NE(workbook.find("<workbookView activeTab=\"1\"/>"), std::string::npos) << workbook;
  EXPECT_NE(workbook.find("<sheet name=\"Messwerte\" sheetId=\"2\" r:id=\"rId2\"/>"),
            std::string::npos);
  // Ids below 164 are kept for built-in formats, so the first format of the workbook's own gets
  // 164. The cells do not use this number: their s="1" is an index into the cell styles.
  EXPECT_NE(report.Find("xl/styles.xml")
                ->data.find("<numFmt numFmtId=\"164\" formatCode=\"DD.MM.YYYY hh:mm:ss\"/>"),
            std::string::npos);
  EXPECT_NE(report.Find("xl/sharedStrings.xml")
                ->data.find("uniqueCount=\"1\"><si><t>Zeitpunkt &amp; Wert</t></si></sst>"),
            std::string::npos);
  EXPECT_NE(report.Find("docProps/core.xml")->data.find("2026-01-01T00:00:00Z</dcterms:created>"),
            std::string::npos);
  // A sheet without cells still needs a valid range and a sheetData element, hence A1 and an empty
  // one.
  EXPECT_EQ(SheetBody(report.Find("xl/worksheets/sheet1.xml")->data),
            "<dimension ref=\"A1\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
            "<sheetData/></worksheet>");
  // The blank A5 leaves no trace: there is no row 5, and the range starts at column B. D4 has only
  // a format, yet it is written and extends the range to D4. The text cell holds its index in the
  // shared strings, here 0, and not the text.
  EXPECT_EQ(SheetBody(report.Find("xl/worksheets/sheet2.xml")->data),
            "<dimension ref=\"B2:D4\"/>"
            "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
            "<sheetData><row r=\"2\"><c r=\"B2\" t=\"s\"><v>0</v></c></row>"
            "<row r=\"3\"><c r=\"B3\" s=\"1\"><v>45000.5</v></c>"
            "<c r=\"C3\"><v>-2147483648</v></c></row>"
            "<row r=\"4\"><c r=\"D4\" s=\"1\"/></row></sheetData></worksheet>");
}

TEST(XlsxPackage, WithoutTextsHasNoSharedStrings) {
  Book book;
  book.Add(u"Tabelle1").Touch(0, 0).SetInteger(1);
  const ZipReport report = Package(book.content());
  ASSERT_TRUE(report.ok()) << report.Summary();
  // The part, its content type and its relationship must go together, since an entry left behind
  // would point to a part that is not there.
  EXPECT_EQ(report.Find("xl/sharedStrings.xml"), nullptr);
  EXPECT_EQ(report.Find("[Content_Types].xml")->data.find("sharedStrings"), std::string::npos);
  EXPECT_EQ(report.Find("xl/_rels/workbook.xml.rels")->data.find("sharedStrings"),
            std::string::npos);
}

// "zwei" is the second text of the first sheet and the first of the second, but has one entry in
// the table. Indices follow first use, eins 0, zwei 1, drei 2, so A1 of the second sheet must be
// written as 1 and not as its own grid's 0. The spaces around "drei" survive only with
// xml:space="preserve".
TEST(XlsxPackage, SheetsShareOneStringTable) {
  Book book;
  CellGrid& first = book.Add(u"Tabelle1");
  CellGrid& second = book.Add(u"Tabelle2");
  first.Touch(0, 0).SetText(first.AddText(u"eins"));
  first.Touch(1, 0).SetText(first.AddText(u"zwei"));
  second.Touch(0, 0).SetText(second.AddText(u"zwei"));
  second.Touch(0, 1).SetText(second.AddText(u" drei "));
  const ZipReport report = Package(book.content());
  ASSERT_TRUE(report.ok()) << report.Summary();
  EXPECT_NE(report.Find("xl/sharedStrings.xml")
                ->data.find("uniqueCount=\"3\"><si><t>eins</t></si><si><t>zwei</t></si>"
                            "<si><t xml:space=\"preserve\"> drei </t></si></sst>"),
            std::string::npos);
  EXPECT_NE(report.Find("xl/worksheets/sheet2.xml")
                ->data.find("<c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"B1\" t=\"s\"><v>2</v></c>"),
            std::string::npos);
}

// A sheet of rows of every width, with gaps, texts, dates and formats.
CellGrid VariedSheet() {
  CellGrid grid(kXlsxSheetLimits);
  for (std::uint32_t r = 3; r < 700; ++r) {
    if (r % 11 == 0) continue;  // a row left out
    // The start goes through 0, 1, 2 and the end through 0 to 16, so the width changes from row to
    // row: row 5 gets columns 2 and 4, row 17 none at all. Row 3 starts at column 0, which puts
    // the first cell at A4.
    for (std::uint32_t c = r % 3; c < r % 17; c += 2) {
      Cell& cell = grid.Touch(r, c);
      switch ((r + c) % 4) {
        case 0:
          // Odd rows get positive numbers, even rows negative ones: row 4, column 4 holds -4004.
          cell.SetInteger(static_cast<std::int32_t>(r * 1000 + c) * (r % 2 ? 1 : -1));
          break;
        case 1:
          cell.SetDateTime(grid.AddDateTime(40000 + r + c / 1440.0));
          cell.SetFormat(1);
          break;
        case 2:
          cell.SetText(grid.AddText(u"t"));
          break;
        default:
          cell.SetFormat(1);
      }
    }
  }
  // The last column a sheet can have, in the last row filled. Row 700 also has a cell in column A,
  // so this one follows a gap of thousands of columns.
  grid.Touch(699, 16383).SetInteger(7);
  return grid;
}

std::string SheetPart(const CellGrid& grid, xlsx::SheetXmlOptions options) {
  std::vector<std::uint32_t> strings(grid.TextCount());
  // With a single grid there is nothing to merge, so text i of the grid is simply shared string i.
  for (std::size_t i = 0; i < strings.size(); ++i) strings[i] = static_cast<std::uint32_t>(i);
  const xlsx::SheetXml sheet(grid, 2, std::move(strings), false, options);
  std::string part;
  // The sheet arrives in pieces, in order; joined, they are the part.
  sheet.Write([&part](std::string_view piece) { part += piece; });
  return part;
}

TEST(XlsxSheet, SameBytesHoweverTheRowsAreCutAndShared) {
  const CellGrid grid = VariedSheet();
  const std::string whole = SheetPart(grid, {.chunk_cells = std::size_t{1} << 40});
  EXPECT_NE(whole.find("<dimension ref=\"A4:XFD700\"/>"), std::string::npos);
  EXPECT_NE(whole.find("<c r=\"XFD700\"><v>7</v></c></row></sheetData>"), std::string::npos);
  for (const xlsx::SheetXmlOptions options :
       {xlsx::SheetXmlOptions{.plan_workers = 7, .xml_workers = 7, .chunk_cells = 1},
        xlsx::SheetXmlOptions{.plan_workers = 2, .xml_workers = 3, .chunk_cells = 5000},
        xlsx::SheetXmlOptions{.plan_workers = 0, .xml_workers = 0, .chunk_cells = 20000},
        xlsx::SheetXmlOptions{.plan_workers = 15, .xml_workers = 1, .chunk_cells = 20000}}) {
    EXPECT_EQ(SheetPart(grid, options), whole)
        << options.plan_workers << " planning and " << options.xml_workers << " writing workers, "
        << options.chunk_cells << " cells a chunk";
  }
}

// The whole archive, however many threads the save may use: each budget
// splits them otherwise between the sheet's XML and its deflating.
TEST(XlsxPackage, SameBytesWhateverTheThreads) {
  Book book;
  book.Add(u"Klein").Touch(0, 0).SetInteger(1);
  CellGrid& large = book.Add(u"Gross");
  large = VariedSheet();
  for (std::uint32_t r = 700; r < 20000; ++r) {
    for (std::uint32_t c = 1; c < 40; ++c) large.Touch(r, c).SetInteger(static_cast<int>(r * c));
  }
  const auto bytes = [&](unsigned threads) {
    xlsx::StringZipOutput out;
    xlsx::ZipArchive archive(out, {.deflate = {.chunk_size = 1 << 16}});
    xlsx::XlsxPackage(book.content(1), {.threads = threads, .time = 1767225600}).Write(archive);
    archive.Finish();
    return out.bytes();
  };
  const std::string one = bytes(1);
  ASSERT_TRUE(CheckZipArchive(one).ok());
  for (const unsigned threads : {2u, 3u, 16u, 0u}) EXPECT_EQ(bytes(threads), one) << threads;
}

// German number punctuation for the C++ locale: decimal comma, thousands
// dot.
struct GermanPunctuation : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // The character with value 3, not the digit: groups of three, which would turn 1234567 into
  // 1.234.567.
  std::string do_grouping() const override { return "\3"; }
};

TEST(XlsxSheet, NumbersIgnoreTheLocale) {
  // A German locale's decimal comma must not reach the file: the C++ global
  // locale always, the C library's where the system has de_DE.UTF-8.
  const std::string c_locale = std::setlocale(LC_ALL, nullptr);
  const std::locale cpp_locale =
      std::locale::global(std::locale(std::locale::classic(), new GermanPunctuation));
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  CellGrid grid(kXlsxSheetLimits);
  grid.Touch(0, 0).SetDateTime(grid.AddDateTime(40249.4375));
  grid.Touch(0, 1).SetInteger(1234567);
  grid.Touch(0, 2).SetNumber(grid.AddNumber(-21.7));
  grid.Touch(0, 3).SetNumber(grid.AddNumber(0.1 + 0.2));  // shortest form that reads back
  const std::string part = SheetPart(grid, {});
  std::setlocale(LC_ALL, c_locale.c_str());
  std::locale::global(cpp_locale);
  EXPECT_NE(part.find("<v>40249.4375</v></c><c r=\"B1\"><v>1234567</v></c>"
                      "<c r=\"C1\"><v>-21.7</v></c><c r=\"D1\"><v>0.30000000000000004</v>"),
            std::string::npos)
      << part;
}

TEST(XlsxSave, WritesAWholeArchiveAndReplacesAnExistingFile) {
  TempDir dir;
  const std::string target = dir.Write("messung.xlsx", kOldContent);
  const Book book = SmallBook();
  SaveXlsxFile(book.content(1), target);
  // The target is the only entry, so no temporary file has been left beside it.
  EXPECT_EQ(dir.Listing(), "messung.xlsx\n");
  const ZipReport report = CheckZipArchive(ReadFileBytes(target));
  EXPECT_TRUE(report.ok()) << report.Summary();
  EXPECT_EQ(report.entries.size(), 9u);
}

TEST(XlsxSave, ARefusedPlaceRaisesTheSystemMessageAndLeavesNothing) {
  TempDir dir;
  const std::string file = dir.Write("datei", kOldContent);
  const std::string target = file + "/messung.xlsx";  // through a regular file
  const Book book = SmallBook();
  EXPECT_THROW_MESSAGE(SaveXlsxFile(book.content(), target), Error,
                       "Datei \"" + target + "\" kann nicht gespeichert werden: " +
                           std::strerror(tabwerk::test::kPathThroughAFileError));
  EXPECT_EQ(dir.Listing(), "datei\n");
}

TEST(XlsxSave, ABookThatCannotBeStoredTouchesNoDisk) {
  TempDir dir;
  const std::string target = dir.File("messung.xlsx");
  Book book = SmallBook();
  EXPECT_THROW_MESSAGE(SaveXlsxFile(book.content(2), target), Error,
                       "Das aktive Tabellenblatt fehlt");
  book.Add(u"Ein Name mit mehr als einunddreißig Zeichen");
  EXPECT_THROW_MESSAGE(SaveXlsxFile(book.content(), target), Error,
                       "Ungültiger Name des Tabellenblatts: \"Ein Name mit mehr als "
                       "einunddreißig Zeichen\"");
  for (const std::u16string name : {u"Ein/Name", u"[Name]", u"MESSWERTE"}) {
    Book named = SmallBook();  // holds "Messwerte" already
    named.Add(name);
    EXPECT_THROW(SaveXlsxFile(named.content(), target), Error) << platform::Utf16ToUtf8(name);
  }
  Book formats;
  formats.Add(u"Tabelle1").Touch(3, 3).SetFormat(2);  // only 0 and 1 exist
  EXPECT_THROW_MESSAGE(SaveXlsxFile(formats.content(), target), Error, "Unbekanntes Zahlenformat");
  Book texts;
  CellGrid& grid = texts.Add(u"Tabelle1");
  grid.Touch(0, 0).SetText(grid.AddText(std::u16string(32768, u'x')));
  EXPECT_THROW_MESSAGE(SaveXlsxFile(texts.content(), target), Error,
                       "Zellentext ist länger als 32767 Zeichen");
  Book numbers;
  CellGrid& not_a_number = numbers.Add(u"Tabelle1");
  not_a_number.Touch(0, 0).SetNumber(not_a_number.AddNumber(std::nan("")));
  EXPECT_THROW_MESSAGE(SaveXlsxFile(numbers.content(), target), Error,
                       "Ungültige Zahl in einer Zelle");
  EXPECT_EQ(dir.Listing(), "");
}

TEST(XlsxSave, AFullDiskLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  const std::string target = dir.Write("messung.xlsx", kOldContent);
  Book book;
  CellGrid& grid = book.Add(u"Tabelle1");
  for (std::uint32_t r = 0; r < 20000; ++r) {
    for (std::uint32_t c = 0; c < 20; ++c) {
      grid.Touch(r, c).SetInteger(static_cast<std::int32_t>(r * 7919 + c * 104729));
    }
  }
  // 200 kB: the limit strikes in the middle of the sheet's part.
  EXPECT_EQ(tabwerk::test::SaveErrorOnFullDisk({200000, 2},
                                               [&] { SaveXlsxFile(book.content(), target); }),
            "Datei \"" + target + "\" kann nicht gespeichert werden: " +
                std::strerror(tabwerk::test::kFullDiskError));
  EXPECT_EQ(dir.Listing(), "messung.xlsx\n");
  EXPECT_EQ(ReadFileBytes(target), kOldContent);
}

}  // namespace
}  // namespace spreadsheet
