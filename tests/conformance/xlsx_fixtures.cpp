// Writes the conformance workbooks of the .xlsx writer: for each case NAME,
// NAME.xlsx through CellGrid and SaveXlsxFile on .xlsx sheets, and beside it
// NAME.json with every sheet and every cell as an independent reader must
// see them (the layout that expectations.py reads). check_openpyxl.py and
// check_libreoffice_xlsx.py compare the two.
//
// Usage: xlsx_fixtures OUTPUT_FOLDER

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/utf8.h"
#include "spreadsheet/cells/cell_grid.h"
#include "spreadsheet/cells/limits.h"
#include "spreadsheet/xlsx/xlsx_file.h"
#include "tests/conformance/fixture_program.h"

namespace {

using spreadsheet::CellGrid;
using spreadsheet::kXlsxSheetLimits;

// A JSON string of UTF-8 text; control characters as \u escapes.
std::string Quoted(std::string_view utf8) {
  std::ostringstream out;
  out << '"';
  for (const char c : utf8) {
    // Compared as unsigned, since the lead byte 0xC3 of "ö" is negative where char is signed and
    // would be escaped as a control character.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out << '\\' << c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out << escape;
    } else {
      out << c;
    }
  }
  out << '"';
  return out.str();
}

// The sheets of one workbook, each with the cells a reader must see.
class Book {
 public:
  // The format is present for dates and blanks only. Cells are listed in the order they were put,
  // so a case must not fill one twice.
  struct Sheet {
    std::u16string name;
    std::unique_ptr<CellGrid> grid;
    std::vector<std::string> cells;  // JSON arrays [row, column, kind, value, format?]
  };

  // The reference stays valid while more sheets are added; ThreeSheets fills its first sheet after
  // adding two others. It ends with the Book.
  Sheet& Add(std::u16string name) {
    sheets_.push_back({std::move(name), std::make_unique<CellGrid>(kXlsxSheetLimits), {}});
    return sheets_.back();
  }
  // Takes the zero-based position in the order of the Add calls, not a Sheet as the Put methods
  // do.
  void Activate(std::size_t index) { active_ = index; }

  // Static because it touches nothing but the sheet. PutDate and PutFormatOnly are members because
  // they also need the format list of the Book.
  static void PutText(Sheet& sheet, std::uint32_t row, std::uint32_t column, std::u16string text) {
    // Converted first, since the next line moves the text away.
    const std::string utf8 = platform::Utf16ToUtf8(text);
    sheet.grid->Touch(row, column).SetText(sheet.grid->AddText(std::move(text)));
    Note(sheet, row, column, "\"text\", " + Quoted(utf8));
  }
  static void PutInteger(Sheet& sheet, std::uint32_t row, std::uint32_t column,
                         std::int32_t value) {
    sheet.grid->Touch(row, column).SetInteger(value);
    Note(sheet, row, column, "\"number\", " + std::to_string(value));
  }
  // The kind is "decimal" even for a whole value: 1.0 is printed as 1, so only the kind sets it
  // apart from a PutInteger cell.
  static void PutNumber(Sheet& sheet, std::uint32_t row, std::uint32_t column, double value) {
    sheet.grid->Touch(row, column).SetNumber(sheet.grid->AddNumber(value));
    char number[40];
    std::snprintf(number, sizeof number, "%.17g", value);
    Note(sheet, row, column, "\"decimal\", " + std::string(number));
  }
  // The sheet must belong to this Book, because the cell stores an id that counts in this Book's
  // format list.
  void PutDate(Sheet& sheet, std::uint32_t row, std::uint32_t column, double days,
               const std::string& code) {
    spreadsheet::Cell& cell = sheet.grid->Touch(row, column);
    cell.SetDateTime(sheet.grid->AddDateTime(days));
    cell.SetFormat(FormatOf(code));
    char number[40];
    std::snprintf(number, sizeof number, "%.17g", days);
    Note(sheet, row, column, "\"date\", " + std::string(number) + ", " + Quoted(code));
  }
  void PutFormatOnly(Sheet& sheet, std::uint32_t row, std::uint32_t column,
                     const std::string& code) {
    sheet.grid->Touch(row, column).SetFormat(FormatOf(code));
    Note(sheet, row, column, "\"blank\", null, " + Quoted(code));
  }

  // The content holds pointers to the grids and to formats_, which this Book keeps alive during
  // the call. The workbook is written first, so a failed save leaves no expectations behind.
  void Save(const std::filesystem::path& folder, const std::string& name) const {
    spreadsheet::WorkbookContent content;
    for (const Sheet& sheet : sheets_) content.sheets.push_back({sheet.name, sheet.grid.get()});
    content.active_sheet = active_;
    content.number_formats = &formats_;
    spreadsheet::SaveXlsxFile(content, (folder / (name + ".xlsx")).string());

    std::ofstream json(folder / (name + ".json"));
    json << "{\"active\": " << active_ << ", \"sheets\": [";
    const char* sheet_separator = "\n";
    for (const Sheet& sheet : sheets_) {
      json << sheet_separator << "{\"name\": " << Quoted(platform::Utf16ToUtf8(sheet.name))
           << ", \"cells\": [";
      // Starts anew for each sheet, so the first cell never follows a comma.
      const char* cell_separator = "\n";
      for (const std::string& cell : sheet.cells) {
        json << cell_separator << cell;
        cell_separator = ",\n";
      }
      json << "]}";
      sheet_separator = ",\n";
    }
    json << "]}\n";
    // Also catches a file that could not be opened, as the stream itself does not throw by
    // default.
    if (!json) throw std::runtime_error("cannot write the expectations of " + name);
  }

 private:
  static void Note(Sheet& sheet, std::uint32_t row, std::uint32_t column, const std::string& what) {
    sheet.cells.push_back("[" + std::to_string(row) + ", " + std::to_string(column) + ", " + what +
                          "]");
  }
  // Ids are positions in formats_. The code is added first and the id is then the size minus one:
  // with "General" at 0, the first new code gets 1. A known code returns its old id and adds
  // nothing.
  spreadsheet::FormatId FormatOf(const std::string& code) {
    const auto found = ids_.find(code);
    if (found != ids_.end()) return found->second;
    formats_.push_back(code);
    const auto id = static_cast<spreadsheet::FormatId>(formats_.size() - 1);
    ids_.emplace(code, id);
    return id;
  }

  std::deque<Sheet> sheets_;  // a deque: Add hands out references
  std::size_t active_ = 0;
  std::vector<std::string> formats_ = {"General"};
  std::map<std::string, spreadsheet::FormatId> ids_;
};

constexpr std::uint32_t kLastRow = kXlsxSheetLimits.rows - 1;        // row 1,048,576
constexpr std::uint32_t kLastColumn = kXlsxSheetLimits.columns - 1;  // column XFD
const std::string kGermanDateTime = "DD.MM.YYYY hh:mm:ss";
const std::string kDayFirstDateTime = "dd/mm/yyyy hh:mm:ss";

// 23:59:59 is 86399 / 86400 of a day. Near serial 2958465 neighbouring doubles lie about 40
// microseconds apart, so the seconds survive even there.
double Days(int days, int hours, int minutes, int seconds) {
  return days + (hours * 3600 + minutes * 60 + seconds) / 86400.0;
}

// The characters XML escapes, umlauts and the euro sign.
void Characters(Book& book) {
  // The ampersand in the sheet name tests escaping outside the cells as well.
  Book::Sheet& sheet = book.Add(u"Zeichen & Co");
  Book::PutText(sheet, 0, 0, u"Größe in µm, Temperatur in °C");
  Book::PutText(sheet, 0, 1, u"ä ö ü Ä Ö Ü ß €");
  Book::PutText(sheet, 1, 0, u"A & B < C > D");
  Book::PutText(sheet, 1, 1, u"\"Zitat\" und 'Apostroph'");
  // The entity in this text must come back as typed, so its own ampersand has to be escaped once
  // more.
  Book::PutText(sheet, 2, 0, u"<t>kein Element</t> &amp; keine Entität");
  Book::PutText(sheet, 2, 1, u"Größe in µm, Temperatur in °C");  // shared with A1
  // Spaces at the ends get lost in many readers unless the text is marked with xml:space.
  Book::PutText(sheet, 3, 0, u"  Leerzeichen vorn und hinten  ");
  // This clef is one character but two UTF-16 units, D834 and DD1E. Converting unit by unit would
  // break it; in UTF-8 it takes four bytes.
  Book::PutText(sheet, 3, 1, u"Notenschlüssel \U0001D11E außerhalb der BMP");
}

// Characters XML cannot carry, line ends, and texts that look like the
// format's own escapes.
void Escapes(Book& book) {
  Book::Sheet& sheet = book.Add(u"Tabelle1");
  // The blanks after the hex escapes matter: a C++ hex escape runs on as long as hex digits
  // follow.
  Book::PutText(sheet, 0, 0, u"Steuerzeichen \x01 und \x1F und \x08");
  // An XML parser turns a raw carriage return, alone or before a line feed, into one line feed.
  // These texts come back intact only if the writer encodes it.
  Book::PutText(sheet, 1, 0, u"Tab\tZeilenvorschub\nWagenrücklauf\rEnde");
  Book::PutText(sheet, 2, 0, u"\r\n");
  // Left as it is, a reader would decode this as "A", the character 0x41. The next two texts vary
  // the case of the x and of the hex digits.
  Book::PutText(sheet, 3, 0, u"_x0041_");
  Book::PutText(sheet, 4, 0, u"_X0041_");
  Book::PutText(sheet, 5, 0, u"vorn _x00e4_ mitten _X00C4_ hinten");
  // With \x01 written as _x0001_, the text becomes _x0041_x0001_, and its first seven characters
  // form a complete escape for "A".
  Book::PutText(sheet, 6, 0, u"_x0041\x01");  // the escape of \x01 ends the look-alike
  // Near misses: three digits, letters that are not hex, a missing underscore at the end or the
  // start. The last one does hold a complete escape between its outer underscores.
  Book::PutText(sheet, 7, 0, u"_x004_ _xZZZZ_ _x0041 x0041_ __x0041__");
  // XML 1.0 allows both characters, unlike most of those below 0x20.
  Book::PutText(sheet, 8, 0, u"\x7F löschen, \x85 Folgezeile");
  Book::PutText(sheet, 9, 0, u"Wagenrücklauf\rallein");
  Book::PutText(sheet, 10, 0, u"_x41_ _X4_ _x4\x02");  // LibreOffice reads fewer digits too
}

void LongTexts(Book& book) {
  Book::Sheet& sheet = book.Add(u"Tabelle1");
  std::u16string plain;
  std::u16string wide;
  std::u16string escaped;
  for (std::size_t i = 0; plain.size() < spreadsheet::kMaxTextLength; ++i) {
    plain += static_cast<char16_t>(u'a' + i % 26);
    wide += i % 100 == 99 ? u'€' : static_cast<char16_t>(u'ä' + i % 3);
    // In every ten characters one is an ampersand and one is \x02. Escaped they take five and
    // seven characters, so ten become twenty: the written form is about twice the limit although
    // the text itself just meets it.
    escaped += i % 10 == 0 ? u'&' : i % 10 == 5 ? u'\x02' : u'x';
  }
  Book::PutText(sheet, 0, 0, u"davor");
  Book::PutText(sheet, 1, 0, plain);
  Book::PutText(sheet, 2, 0, wide);
  Book::PutText(sheet, 3, 0, escaped);
  Book::PutText(sheet, 4, 0, u"danach");
}

void Integers(Book& book) {
  Book::Sheet& sheet = book.Add(u"Tabelle1");
  // The values step over both ends of the signed 30-bit range and reach both ends of the 32-bit
  // one.
  const std::int32_t values[] = {0,          1,          -1,         536870911,      536870912,
                                 -536870912, -536870913, 2147483647, -2147483647 - 1};
  std::uint32_t column = 0;
  for (const std::int32_t value : values) {
    // The column is already incremented when the next line uses it as a row, so the second copy
    // starts in A2 and A1 is filled once.
    Book::PutInteger(sheet, 0, column++, value);
    Book::PutInteger(sheet, column, 0, value);
  }
}

// Readings with decimals: each comes back as exactly the double written,
// from the shortest text that reads back as it.
void Decimals(Book& book) {
  Book::Sheet& sheet = book.Add(u"Tabelle1");
  // 0.1 + 0.2 is 0.30000000000000004, not the double nearest 0.3, so rounding to 15 digits would
  // show. 2147483647.5 lies just past the largest 32-bit integer, and 1.0 is a whole value stored
  // as a double.
  const double values[] = {21.7,         -0.5,
                           -0.05,        1013.25,
                           0.1 + 0.2,    0.123456789012345678,
                           2147483647.5, -12.345678901234567,
                           1.0,          100.125};
  std::uint32_t row = 0;
  for (const double value : values) Book::PutNumber(sheet, row++, 0, value);
}

void Dates(Book& book) {
  Book::Sheet& sheet = book.Add(u"Tabelle1");
  book.PutDate(sheet, 0, 0, Days(45000, 12, 0, 0), kGermanDateTime);
  book.PutDate(sheet, 1, 0, Days(61, 0, 0, 0), kGermanDateTime);  // 1 March 1900
  book.PutDate(sheet, 2, 0, Days(36526, 0, 0, 1), kGermanDateTime);
  book.PutDate(sheet, 3, 0, Days(2958465, 23, 59, 59), kGermanDateTime);  // 31 December 9999
  book.PutDate(sheet, 0, 1, Days(44927, 6, 30, 15), kDayFirstDateTime);
  Book::PutInteger(sheet, 0, 2, 17);
  // A format without a value must survive as a blank cell, not vanish or turn into a zero date.
  book.PutFormatOnly(sheet, 1, 1, kGermanDateTime);
}

// The last row and the last column, on sheets of their own: LibreOffice's
// CSV of a sheet reaching both would hold 1,048,576 lines of 16,383 commas.
void Edges(Book& book) {
  Book::Sheet& rows = book.Add(u"Zeilen");
  Book::PutText(rows, 0, 0, u"erste Zeile");
  // The numbers near the edge equal the one-based row: index 1048574 holds 1048575. A reader that
  // is off by one shows up at once.
  Book::PutInteger(rows, kLastRow - 1, 0, 1048575);
  Book::PutInteger(rows, kLastRow, 0, 1048576);
  Book::PutText(rows, kLastRow, 3, u"D1048576");
  Book::Sheet& columns = book.Add(u"Spalten");
  Book::PutText(columns, 0, 0, u"A1");
  Book::PutText(columns, 0, kLastColumn, u"XFD1");
  Book::PutInteger(columns, 1, kLastColumn - 1, -16383);
  // One letter names 26 columns and two letters 676 more, so index 701 is the last two-letter name
  // and 702 the first with three.
  Book::PutInteger(columns, 2, 701, 702);  // ZZ
  Book::PutInteger(columns, 2, 702, 703);  // AAA
}

// The very last cell, which only openpyxl reads (see Edges).
void LastCell(Book& book) {
  Book::Sheet& sheet = book.Add(u"Tabelle1");
  // The only cell of the sheet, so no row before it holds anything.
  Book::PutInteger(sheet, kLastRow, kLastColumn, 17179869);
}

// Past Excel 97's last row: rows 65,536 and 65,537 used.
void BeyondExcel97(Book& book) {
  Book::Sheet& sheet = book.Add(u"Messwerte");
  Book::PutText(sheet, 0, 0, u"Zeitpunkt");
  // Indices 65530 to 65539 straddle 65535, the last row index of Excel 97.
  for (std::uint32_t r = 65530; r < 65540; ++r) {
    // One minute per row: index 65530 adds 45 days, 12 hours and 10 minutes to serial 40000. The
    // second column holds the one-based row number.
    book.PutDate(sheet, r, 0, Days(40000, 0, 0, 0) + r / 1440.0, kGermanDateTime);
    Book::PutInteger(sheet, r, 1, static_cast<std::int32_t>(r) + 1);
  }
}

void ThreeSheets(Book& book) {
  Book::Sheet& first = book.Add(u"Tabelle1");
  Book::Sheet& second = book.Add(u"Zusammenfassung");
  Book::Sheet& third = book.Add(u"Tabelle3");
  Book::PutText(first, 0, 0, u"Wert");
  Book::PutInteger(first, 1, 0, 1);
  Book::PutText(second, 0, 0, u"Summe");
  Book::PutText(second, 0, 1, u"Wert");  // shared with the first sheet
  Book::PutInteger(second, 1, 1, 42);
  Book::PutText(third, 2, 3, u"Tabelle3");
  book.PutDate(third, 3, 3, Days(45292, 8, 15, 0), kGermanDateTime);
  // Index 2 is the sheet added third; the Put calls above used references, Activate counts.
  book.Activate(2);
}

// Many chunks of rows, written on several threads and joined in order.
void Large(Book& book) {
  Book::Sheet& sheet = book.Add(u"Messwerte");
  for (std::uint32_t r = 0; r < 30000; ++r) {
    for (std::uint32_t c = 0; c < 12; ++c) {
      // Each of the 360,000 numbers encodes its own place, up to 1000359999 in the last row. Rows
      // joined in the wrong order would therefore not match.
      Book::PutInteger(sheet, r, c, 1000000000 + static_cast<std::int32_t>(r * 12 + c));
    }
    // Only seven different texts, of one to seven ü, so rows from all over the sheet share them.
    Book::PutText(sheet, r, 12, u"Zeile " + std::u16string(r % 7 + 1, u'ü'));
  }
}

// Sheet names at the edges of the rule: 31 characters with a quote and
// blanks, 31 umlauts, and the characters that the rule leaves alone.
void SheetNames(Book& book) {
  const std::u16string names[] = {u"Karl's Messwerte vom 12.03.2010", std::u16string(31, u'ä'),
                                  u"Summe (€) & <Test> #1 = \"50%\"!"};
  for (const std::u16string& name : names) Book::PutText(book.Add(name), 0, 0, name);
}

// Number format codes with characters that an attribute carries only as
// escapes: control characters, tab, line feed and carriage return. The
// styles stay well-formed XML, and a reader gives the codes back.
void FormatCodeEscapes(Book& book) {
  Book::Sheet& sheet = book.Add(u"Tabelle1");
  const std::string codes[] = {"0\x01\"m\"", "0\x1F\x08", "0\t0", "0\n0\r0"};
  std::uint32_t row = 0;
  for (const std::string& code : codes) book.PutFormatOnly(sheet, row++, 0, code);
}

// Number format codes of the greatest length, counted in UTF-16 code units:
// 253 umlauts in quotes (255 characters in 508 bytes of UTF-8), and 253
// characters with one beyond U+FFFF.
void LongFormatCodes(Book& book) {
  Book::Sheet& sheet = book.Add(u"Tabelle1");
  std::string umlauts;
  for (int i = 0; i < 253; ++i) umlauts += "\xC3\xA4";
  book.PutFormatOnly(sheet, 0, 0, "\"" + umlauts + "\"");
  book.PutFormatOnly(sheet, 1, 0, std::string(253, '0') + "\xF0\x9D\x84\x9E");
}

}  // namespace

int main(int argc, char** argv) {
  return tabwerk::fixtures::RunFixtureProgram(
      argc, argv, "xlsx_fixtures", ".xlsx", [](const std::filesystem::path& folder) {
        const std::pair<const char*, void (*)(Book&)> cases[] = {
            {"zeichen", Characters},
            {"maskierung", Escapes},
            {"lange_texte", LongTexts},
            {"ganzzahlen", Integers},
            {"dezimalzahlen", Decimals},
            {"datum", Dates},
            {"raender", Edges},
            {"letzte_zelle", LastCell},
            {"ueber_excel97", BeyondExcel97},
            {"drei_blaetter", ThreeSheets},
            {"gross", Large},
            {"blattnamen", SheetNames},
            {"formatmaskierung", FormatCodeEscapes},
            {"lange_formate", LongFormatCodes}};
        for (const auto& [name, build] : cases) {
          Book book;
          build(book);
          book.Save(folder, name);
        }
      });
}
