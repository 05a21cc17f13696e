// Writes the conformance workbooks: for each case NAME, NAME.xls through
// CellGrid and SaveXlsFile, and beside it NAME.json with every sheet and
// every cell as an independent reader must see them. The Python checks in
// this folder compare the two.
//
// Usage: xls_fixtures OUTPUT_FOLDER

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/utf8.h"
#include "spreadsheet/cells/cell_grid.h"
#include "spreadsheet/cells/error.h"
#include "spreadsheet/cells/limits.h"
#include "spreadsheet/xls/xls_file.h"
#include "tests/conformance/fixture_program.h"

namespace {

using spreadsheet::CellGrid;
using spreadsheet::FormatId;

// Bytes from 0x20 up pass through unchanged, so "ß" stays its two UTF-8 bytes. The cast to
// unsigned char is needed because char may be signed: those bytes would then be negative and be
// taken for control characters.
std::string JsonString(const std::string& utf8) {
  std::string json = "\"";
  for (const char c : utf8) {
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      json += escape;
    } else {
      json += c;
    }
  }
  return json + "\"";
}

// 17 significant digits are enough for a reader to get back exactly the same double; fewer could
// turn a time into its neighbour.
std::string JsonNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// One workbook and what it is expected to hold.
class Fixture {
 public:
  explicit Fixture(std::string name) : name_(std::move(name)) {}

  // Returns the index that the other methods take. Unlike a reference, it stays valid when a later
  // AddSheet makes the vector grow.
  std::size_t AddSheet(std::u16string sheet_name) {
    sheets_.push_back(
        {std::move(sheet_name), std::make_unique<CellGrid>(spreadsheet::kExcel97SheetLimits), {}});
    return sheets_.size() - 1;
  }
  void SetActive(std::size_t sheet) { active_ = sheet; }

  void Text(std::size_t sheet, std::uint32_t row, std::uint32_t column, std::u16string text) {
    CellGrid& grid = *sheets_[sheet].grid;
    // Must be done before the move below, which leaves the text unspecified.
    const std::string utf8 = platform::Utf16ToUtf8(text);
    grid.Touch(row, column).SetText(grid.AddText(std::move(text)));
    Expect(sheet, row, column, "\"text\", " + JsonString(utf8));
  }
  void Integer(std::size_t sheet, std::uint32_t row, std::uint32_t column, std::int32_t value) {
    sheets_[sheet].grid->Touch(row, column).SetInteger(value);
    Expect(sheet, row, column, "\"number\", " + std::to_string(value));
  }
  // Serial(45000, 12, 0, 0) in A1 is expected as [0, 0, "date", 45000.5, "DD.MM.YYYY hh:mm:ss"].
  void DateTime(std::size_t sheet, std::uint32_t row, std::uint32_t column, double days,
                const std::string& format) {
    spreadsheet::CellGrid& grid = *sheets_[sheet].grid;
    // This reference is used again after AddDateTime, so the code relies on cells staying in place
    // while values are added.
    spreadsheet::Cell& cell = grid.Touch(row, column);
    cell.SetDateTime(grid.AddDateTime(days));
    cell.SetFormat(Format(format));
    Expect(sheet, row, column, "\"date\", " + JsonNumber(days) + ", " + JsonString(format));
  }
  // A cell with a number format and no value.
  void FormattedBlank(std::size_t sheet, std::uint32_t row, std::uint32_t column,
                      const std::string& format) {
    sheets_[sheet].grid->Touch(row, column).SetFormat(Format(format));
    Expect(sheet, row, column, "\"blank\", null, " + JsonString(format));
  }

  // The workbook content only borrows the grids and the format list, so both must live until
  // SaveXlsFile returns. If that throws, no JSON is written and RunFixtureProgram reports the
  // error.
  void Save(const std::filesystem::path& folder) const {
    spreadsheet::WorkbookContent book;
    for (const Sheet& sheet : sheets_) book.sheets.push_back({sheet.name, sheet.grid.get()});
    book.active_sheet = active_;
    book.number_formats = &formats_;
    spreadsheet::SaveXlsFile(book, (folder / (name_ + ".xls")).string());

    std::ofstream json(folder / (name_ + ".json"));
    json << "{\"active\": " << active_ << ", \"sheets\": [";
    for (std::size_t s = 0; s < sheets_.size(); ++s) {
      // The comma goes before each entry but the first, so a sheet with no cells gives the valid
      // empty array [].
      json << (s ? ",\n" : "\n")
           << "{\"name\": " << JsonString(platform::Utf16ToUtf8(sheets_[s].name))
           << ", \"cells\": [";
      const std::vector<std::string>& cells = sheets_[s].expected;
      for (std::size_t c = 0; c < cells.size(); ++c) json << (c ? ",\n" : "\n") << cells[c];
      json << "]}";
    }
    json << "]}\n";
    // An ofstream does not throw by default; a file that could not be opened shows up only in this
    // state.
    if (!json) throw std::runtime_error("cannot write the expectations of " + name_);
  }

 private:
  // Expectations stand in the order of the calls, not sorted by cell. Filling a cell twice would
  // leave two entries, so each case fills a cell once.
  struct Sheet {
    std::u16string name;
    std::unique_ptr<CellGrid> grid;
    std::vector<std::string> expected;  // JSON arrays [row, column, kind, value...]
  };

  // The id is the position in formats_. It is computed before the push: with only "General" in the
  // list the first new code gets 1, the next 2. A code seen before keeps its entry and its id.
  FormatId Format(const std::string& code) {
    const auto [entry, added] =
        format_ids_.try_emplace(code, static_cast<FormatId>(formats_.size()));
    if (added) formats_.push_back(code);
    return entry->second;
  }
  // The rest is spliced in as it is, so callers must pass finished JSON with the kind first.
  void Expect(std::size_t sheet, std::uint32_t row, std::uint32_t column, const std::string& rest) {
    sheets_[sheet].expected.push_back("[" + std::to_string(row) + ", " + std::to_string(column) +
                                      ", " + rest + "]");
  }

  std::string name_;
  std::vector<Sheet> sheets_;
  std::size_t active_ = 0;
  std::vector<std::string> formats_ = {"General"};
  std::map<std::string, FormatId> format_ids_;
};

const std::string kGermanDateTime = "DD.MM.YYYY hh:mm:ss";
const std::string kDayFirstDateTime = "dd/mm/yyyy hh:mm:ss";

// 6:30:15 is 23415 seconds, or about 0.271 of a day. The divisor has to be a double; integer
// division would drop the time.
double Serial(int days, int hours, int minutes, int seconds) {
  return days + (hours * 3600 + minutes * 60 + seconds) / 86400.0;
}

// Mixes texts whose characters all lie below 0x100 with one that needs 16-bit units. The quotes in
// the last text also exercise the escapes of JsonString.
void Umlauts(Fixture& f) {
  const std::size_t s = f.AddSheet(u"Tabelle1");
  f.Text(s, 0, 0, u"Größe");
  f.Text(s, 0, 1, u"Maß in µm");
  f.Text(s, 0, 2, u"Temperatur in °C");
  f.Text(s, 1, 0, u"ä ö ü Ä Ö Ü ß");
  f.Text(s, 1, 1, u"Preis in €");  // beyond 0xFF: stored as UTF-16
  f.Text(s, 1, 2, u"Größe");       // shared with A1
  f.Text(s, 2, 0, u"\"Zitat\", mit Komma");
}

void LongTexts(Fixture& f) {
  const std::size_t s = f.AddSheet(u"Tabelle1");
  std::u16string compressed;
  std::u16string wide;
  // Both texts grow by one unit per pass, so both end at exactly kMaxTextLength. Every hundredth
  // character of the second is a euro sign, which keeps it from fitting 8-bit characters.
  for (std::size_t i = 0; compressed.size() < spreadsheet::kMaxTextLength; ++i) {
    compressed += static_cast<char16_t>(u'a' + i % 26);
    wide += i % 100 == 99 ? u'€' : static_cast<char16_t>(u'ä' + i % 3);
  }
  f.Text(s, 0, 0, u"davor");
  f.Text(s, 1, 0, compressed);
  f.Text(s, 2, 0, wide);
  // A short text after the long ones shows whether a reader finds its place again behind them.
  f.Text(s, 3, 0, u"danach");
}

void Integers(Fixture& f) {
  const std::size_t s = f.AddSheet(u"Tabelle1");
  // 536870911 and -536870912 are the ends of the 30-bit integers an RK value can hold; their
  // neighbours lie just outside. The last value is written as a subtraction because 2147483648
  // does not fit an int.
  const std::int32_t values[] = {0,          1,          -1,         536870911,      536870912,
                                 -536870912, -536870913, 2147483647, -2147483647 - 1};
  std::uint32_t column = 0;
  for (const std::int32_t value : values) {
    // The increment here moves the next line one row down: the first value goes to A1 and A2, the
    // second to B1 and A3. Without it A1 would be filled twice.
    f.Integer(s, 0, column++, value);  // one row: MULRK runs broken by NUMBERs
    f.Integer(s, column, 0, value);    // one column: single RK and NUMBER records
  }
}

void Dates(Fixture& f) {
  const std::size_t s = f.AddSheet(u"Tabelle1");
  f.DateTime(s, 0, 0, Serial(45000, 12, 0, 0), kGermanDateTime);
  // Serial 60 is 29 February 1900 in Excel's calendar, a day that never existed; 61 is the first
  // serial after it.
  f.DateTime(s, 1, 0, Serial(61, 0, 0, 0), kGermanDateTime);  // 1 March 1900
  f.DateTime(s, 2, 0, Serial(36526, 0, 0, 1), kGermanDateTime);
  f.DateTime(s, 3, 0, Serial(2958465, 23, 59, 59), kGermanDateTime);  // 31 December 9999
  f.DateTime(s, 0, 1, Serial(44927, 6, 30, 15), kDayFirstDateTime);
  // A plain number beside the dates, which must not come back as one.
  f.Integer(s, 0, 2, 17);
  f.FormattedBlank(s, 1, 1, kGermanDateTime);
}

void Corners(Fixture& f) {
  const std::size_t s = f.AddSheet(u"Tabelle1");
  // The limits are counts and the indices start at 0, hence the minus one.
  const std::uint32_t last_row = spreadsheet::kMaxRows - 1;
  const std::uint32_t last_column = spreadsheet::kMaxColumns - 1;
  f.Text(s, 0, last_column, u"Spalte 256");
  f.Integer(s, last_row, 0, 65536);
  f.Integer(s, last_row, last_column, -7);
}

// Over 8 MB of stream: past 109 FAT sectors, so DIFAT sectors are needed.
void Large(Fixture& f) {
  const std::size_t s = f.AddSheet(u"Messwerte");
  for (std::uint32_t r = 0; r < 23000; ++r) {
    for (std::uint32_t c = 0; c < 20; ++c) {
      // Values this large lie outside the 30-bit integers. As NUMBER records of 18 bytes, the
      // 460,000 cells take 8,280,000 bytes; 109 FAT sectors of 128 entries cover only 7,143,424.
      // Smaller numbers or fewer rows could drop below that.
      f.Integer(s, r, c, 1000000000 + static_cast<std::int32_t>(r * 20 + c));
    }
    // The text repeats every 910 rows, so the 23,000 rows share 910 texts; row index 27 gives
    // "Zeile B7" and seven ü. The letter is wrapped in a string because adding a bare character to
    // the literal would be pointer arithmetic.
    f.Text(s, r, 20,
           u"Zeile " + std::u16string(1, static_cast<char16_t>(u'A' + r % 26)) +
               static_cast<char16_t>(u'0' + r % 10) + u" " + std::u16string(r % 7 + 1, u'ü'));
  }
}

void ThreeSheets(Fixture& f) {
  const std::size_t first = f.AddSheet(u"Tabelle1");
  const std::size_t second = f.AddSheet(u"Zusammenfassung");
  const std::size_t third = f.AddSheet(u"Tabelle3");
  f.Text(first, 0, 0, u"Wert");
  f.Integer(first, 1, 0, 1);
  f.Text(second, 0, 0, u"Summe");
  f.Text(second, 0, 1, u"Wert");  // shared with the first sheet
  f.Integer(second, 1, 1, 42);
  f.Text(third, 2, 3, u"Tabelle3");
  f.DateTime(third, 3, 3, Serial(45292, 8, 15, 0), kGermanDateTime);
  // The last sheet, since the first is active by default and would not show whether the setting is
  // kept.
  f.SetActive(third);
}

// Sheet names at the edges of the rule: 31 characters with a quote and
// blanks, 31 umlauts, and the characters that the rule leaves alone.
void SheetNames(Fixture& f) {
  const std::u16string names[] = {u"Karl's Messwerte vom 12.03.2010", std::u16string(31, u'ä'),
                                  u"Summe (€) & <Test> #1 = \"50%\"!"};
  for (const std::u16string& name : names) f.Text(f.AddSheet(name), 0, 0, name);
}

}  // namespace

int main(int argc, char** argv) {
  return tabwerk::fixtures::RunFixtureProgram(
      argc, argv, "xls_fixtures", ".xls", [](const std::filesystem::path& folder) {
        const std::pair<const char*, void (*)(Fixture&)> cases[] = {{"umlaute", Umlauts},
                                                                    {"lange_texte", LongTexts},
                                                                    {"ganzzahlen", Integers},
                                                                    {"datum", Dates},
                                                                    {"ecken", Corners},
                                                                    {"gross", Large},
                                                                    {"drei_blaetter", ThreeSheets},
                                                                    {"blattnamen", SheetNames}};
        for (const auto& [name, build] : cases) {
          Fixture fixture(name);
          build(fixture);
          fixture.Save(folder);
        }
      });
}
