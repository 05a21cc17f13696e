// The rules of cells/limits.h as both file writers keep them: tables of
// sheet names and of number format codes saved through the Excel 97 writer
// and through the .xlsx writer, so that neither can take what the other
// refuses.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/utf8.h"
#include "spreadsheet/cells/cell_grid.h"
#include "spreadsheet/cells/error.h"
#include "spreadsheet/cells/limits.h"
#include "spreadsheet/xls/xls_file.h"
#include "spreadsheet/xlsx/xlsx_file.h"
#include "tests/platform/case_name.h"
#include "tests/support/expect_throw_message.h"
#include "tests/support/temp_dir.h"

namespace spreadsheet {
namespace {

using tabwerk::test::CaseName;
using tabwerk::test::TempDir;

struct Writer {
  const char* name;
  SheetLimits limits;
  const char* file;
  void (*save)(const WorkbookContent&, const std::string&);
};

void PrintTo(const Writer& writer, std::ostream* os) { *os << writer.name; }

const Writer kXlsWriter{"Xls", kExcel97SheetLimits, "mappe.xls", SaveXlsFile};
const Writer kXlsxWriter{"Xlsx", kXlsxSheetLimits, "mappe.xlsx", SaveXlsxFile};

struct NameCase {
  const char* what;
  std::vector<std::u16string> earlier;  // the sheets before it
  std::u16string name;
  bool accepted;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.what; }

const NameCase kNameCases[] = {
    {"empty", {}, u"", false},
    {"32 characters", {}, std::u16string(32, u'x'), false},
    {"a colon", {}, u"Messung:1", false},
    {"a backslash", {}, u"Messung\\1", false},
    {"a slash", {}, u"Messung/1", false},
    {"a question mark", {}, u"Messung?", false},
    {"an asterisk", {}, u"Messung*", false},
    {"an opening bracket", {}, u"[Messung", false},
    {"a closing bracket", {}, u"Messung]", false},
    {"an earlier name", {u"Messwerte"}, u"Messwerte", false},
    {"an earlier name in upper case", {u"Messwerte"}, u"MESSWERTE", false},
    {"the first of two earlier names in mixed case",
     {u"Tabelle1", u"Tabelle2"},
     u"tABELLE1",
     false},
    {"an earlier name with umlauts in another case", {u"Größe"}, u"GRößE", false},
    {"one character", {}, u"A", true},
    {"31 characters with a quote and blanks", {}, u"Karl's Messwerte vom 12.03.2010", true},
    {"31 umlauts", {}, std::u16string(31, u'ä'), true},
    {"characters beside the refused ones", {}, u"Summe (€) & <Test> #1 = 50% \"!\"", true},
    {"an earlier name and more", {u"Tabelle"}, u"Tabelle1", true},
    {"an earlier name but for one umlaut's case", {u"Ärger"}, u"ärger", true},
};

class SheetNameRule : public testing::TestWithParam<std::tuple<NameCase, Writer>> {};

TEST_P(SheetNameRule, IsTheSameInBothWriters) {
  const auto& [c, writer] = GetParam();
  std::vector<std::unique_ptr<CellGrid>> grids;
  WorkbookContent book;
  std::vector<std::string> formats = {"General"};
  book.number_formats = &formats;
  std::vector<std::u16string> names = c.earlier;
  names.push_back(c.name);
  for (const std::u16string& name : names) {
    grids.push_back(std::make_unique<CellGrid>(writer.limits));
    grids.back()->Touch(0, 0).SetInteger(1);
    book.sheets.push_back({name, grids.back().get()});
  }
  TempDir dir;
  if (c.accepted) {
    EXPECT_NO_THROW(writer.save(book, dir.File(writer.file)));
    EXPECT_EQ(dir.Listing(), std::string(writer.file) + "\n");
  } else {
    EXPECT_THROW_MESSAGE(
        writer.save(book, dir.File(writer.file)), Error,
        "Ungültiger Name des Tabellenblatts: \"" + platform::Utf16ToUtf8(c.name) + "\"");
    EXPECT_EQ(dir.Listing(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Names, SheetNameRule,
                         testing::Combine(testing::ValuesIn(kNameCases),
                                          testing::Values(kXlsWriter, kXlsxWriter)),
                         [](const testing::TestParamInfo<std::tuple<NameCase, Writer>>& param) {
                           return CaseName(std::get<0>(param.param).what) +
                                  std::get<1>(param.param).name;
                         });

struct FormatCodeCase {
  const char* what;
  std::string code;  // UTF-8
  bool accepted;
};

void PrintTo(const FormatCodeCase& c, std::ostream* os) { *os << c.what; }

const std::string kUmlaut = "\xC3\xA4";        // U+00E4, two bytes, one character
const std::string kClef = "\xF0\x9D\x84\x9E";  // U+1D11E, two UTF-16 code units

std::string Repeated(const std::string& piece, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += piece;
  return text;
}

const FormatCodeCase kFormatCodeCases[] = {
    {"255 characters", std::string(255, '0'), true},
    {"256 characters", std::string(256, '0'), false},
    {"255 umlauts in 510 bytes", Repeated(kUmlaut, 255), true},
    {"256 umlauts", Repeated(kUmlaut, 256), false},
    {"253 characters and one beyond U+FFFF", std::string(253, '0') + kClef, true},
    {"254 characters and one beyond U+FFFF", std::string(254, '0') + kClef, false},
};

class FormatCodeLength : public testing::TestWithParam<std::tuple<FormatCodeCase, Writer>> {};

TEST_P(FormatCodeLength, IsTheSameInBothWriters) {
  const auto& [c, writer] = GetParam();
  CellGrid grid(writer.limits);
  grid.Touch(0, 0).SetFormat(1);
  std::vector<std::string> formats = {"General", c.code};
  WorkbookContent book;
  book.number_formats = &formats;
  book.sheets.push_back({u"Tabelle1", &grid});
  TempDir dir;
  if (c.accepted) {
    EXPECT_NO_THROW(writer.save(book, dir.File(writer.file)));
    EXPECT_EQ(dir.Listing(), std::string(writer.file) + "\n");
  } else {
    EXPECT_THROW_MESSAGE(writer.save(book, dir.File(writer.file)), Error,
                         "Zahlenformat ist zu lang");
    EXPECT_EQ(dir.Listing(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Codes, FormatCodeLength,
    testing::Combine(testing::ValuesIn(kFormatCodeCases), testing::Values(kXlsWriter, kXlsxWriter)),
    [](const testing::TestParamInfo<std::tuple<FormatCodeCase, Writer>>& param) {
      return CaseName(std::get<0>(param.param).what) + std::get<1>(param.param).name;
    });

}  // namespace
}  // namespace spreadsheet
