/*
 * Turns the text of a worksheet part and a styles part into a list of cells, by searching for
 * fixed markup strings instead of parsing XML. The styles are read first, because they yield a
 * table, indexed by cell format, of which formats are dates; the scan of the sheet then looks up
 * the format of a numeric cell in it. Both scans add what they cannot read to the same list of
 * problems and go on where they can, so a report with problems may still hold cells.
 */
#include "structure_checks/xlsx_sheet_cells.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <set>

namespace tabwerk::xlsx_check {
namespace {

using xls_check::CellType;
using xls_check::SheetCell;

// The value of attribute `name` in the start tag `tag`, if present.
std::optional<std::string_view> Attribute(std::string_view tag, std::string_view name) {
  // The leading space keeps the name from matching the tail of a longer one. If r="B12" follows a
  // space at position 2 of the tag, the key is 4 characters long and the value runs from 6 up to
  // the quote at 9.
  const std::string key = " " + std::string(name) + "=\"";
  const std::size_t at = tag.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t begin = at + key.size();
  const std::size_t end = tag.find('"', begin);
  if (end == std::string_view::npos) return std::nullopt;
  return tag.substr(begin, end - begin);
}

// Accepts the text only if all of it is one decimal number: empty text, a sign, trailing
// characters or a value above 32 bits give nothing.
std::optional<std::uint32_t> Unsigned(std::string_view text) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A cell reference such as "B12" as 0-based row and column.
bool ParseReference(std::string_view ref, std::uint32_t& row, std::uint32_t& column) {
  std::size_t letters = 0;
  std::uint32_t number = 0;
  // Letters count in base 26 with A as 1: "AB7" gives 1 * 26 + 2 = 28, so column 27 and row 6. A
  // fourth letter stays in the rest and makes Unsigned fail, which also keeps the sum from
  // overflowing.
  while (letters < ref.size() && ref[letters] >= 'A' && ref[letters] <= 'Z' && letters < 3) {
    number = number * 26 + static_cast<std::uint32_t>(ref[letters] - 'A' + 1);
    ++letters;
  }
  const std::optional<std::uint32_t> row_number = Unsigned(ref.substr(letters));
  // Row 0 has to be refused here, as the subtraction below would wrap around. On failure the
  // outputs are left untouched.
  if (letters == 0 || !row_number || *row_number == 0) return false;
  row = *row_number - 1;
  column = number - 1;
  return true;
}

// Whether a number format shows a date or a time: a built-in date format
// or a code with day, month, year, hour or second letters outside quotes.
bool IsDateFormat(std::uint32_t id, std::string_view code) {
  if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47)) return true;
  bool quoted = false;
  for (const char c : code) {
    // Letters between quotes are literal text, so the d in 0 "days" does not count.
    if (c == '"') quoted = !quoted;
    if (!quoted && std::string_view("dDmMyYhHsS").find(c) != std::string_view::npos) return true;
  }
  return false;
}

// Whether cell format (xf) i of the styles is a date format.
std::vector<bool> DateStyles(std::string_view styles, std::vector<std::string>& problems) {
  // Gathered before the cell formats are read, since those refer to these codes by id. The space
  // in the search string keeps the enclosing numFmts element out.
  std::vector<std::pair<std::uint32_t, std::string>> custom;
  for (std::size_t at = styles.find("<numFmt "); at != std::string_view::npos;
       at = styles.find("<numFmt ", at + 1)) {
    const std::string_view tag = styles.substr(at, styles.find('>', at) - at);
    const auto id = Attribute(tag, "numFmtId");
    const auto code = Attribute(tag, "formatCode");
    if (!id || !code || !Unsigned(*id)) {
      problems.push_back("styles: a numFmt without numFmtId or formatCode");
      continue;
    }
    custom.emplace_back(*Unsigned(*id), std::string(*code));
  }
  std::vector<bool> dates;
  const std::size_t xfs = styles.find("<cellXfs");
  const std::size_t xfs_end = styles.find("</cellXfs>");
  if (xfs == std::string_view::npos || xfs_end == std::string_view::npos) {
    problems.push_back("styles: no cellXfs");
    return dates;
  }
  // Starting at cellXfs skips the xf elements of any list before it, which cells do not index. The
  // end position is a real one here, so a failed search (npos) ends the loop too.
  for (std::size_t at = styles.find("<xf ", xfs); at < xfs_end; at = styles.find("<xf ", at + 1)) {
    const std::string_view tag = styles.substr(at, styles.find('>', at) - at);
    const std::optional<std::uint32_t> id = Unsigned(Attribute(tag, "numFmtId").value_or("0"));
    std::string code;
    for (const auto& [custom_id, custom_code] : custom) {
      if (id && custom_id == *id) code = custom_code;
    }
    // Custom number formats are numbered from 164, so such an id needs a code from the list above;
    // lower ids are built in and may have none.
    if (id && *id >= 164 && code.empty()) {
      problems.push_back("styles: cell format " + std::to_string(dates.size()) +
                         " names the unknown number format " + std::to_string(*id));
    }
    // Pushed even for an unreadable id, because a cell's s attribute is an index into this list
    // and a skipped element would shift the ones after it.
    dates.push_back(id && IsDateFormat(*id, code));
  }
  return dates;
}

}  // namespace

XlsxSheetReport ReadSheetCells(std::string_view sheet, std::string_view styles) {
  XlsxSheetReport report;
  const std::vector<bool> dates = DateStyles(styles, report.problems);
  std::set<std::pair<std::uint32_t, std::uint32_t>> seen;
  for (std::size_t at = sheet.find("<c "); at != std::string_view::npos;
       at = sheet.find("<c ", at + 1)) {
    const std::size_t tag_end = sheet.find('>', at);
    if (tag_end == std::string_view::npos) {
      report.problems.push_back("sheet: a cell element is cut short");
      break;
    }
    const std::string_view tag = sheet.substr(at, tag_end - at);
    SheetCell cell;
    const std::optional<std::string_view> ref = Attribute(tag, "r");
    if (!ref || !ParseReference(*ref, cell.row, cell.column)) {
      report.problems.push_back("sheet: a cell without a valid reference");
      // Only this cell is lost; an element cut short or without an end tag ends the scan instead,
      // as the place to go on from is unknown.
      continue;
    }
    const std::string where = "sheet: cell " + std::string(*ref);
    // A repeated position is reported, but the cell is still added below.
    if (!seen.emplace(cell.row, cell.column).second) report.problems.push_back(where + " twice");
    const std::optional<std::uint32_t> style = Unsigned(Attribute(tag, "s").value_or("0"));
    // Format 0 is what a cell without an s attribute gets, so it passes even when the styles gave
    // no formats.
    if (!style || (*style > 0 && *style >= dates.size())) {
      report.problems.push_back(where + ": unknown cell format");
    } else {
      cell.xf = static_cast<std::uint16_t>(*style);
    }
    const std::string_view type = Attribute(tag, "t").value_or("n");
    // The tag was cut before its closing bracket, so a final slash marks an empty element. It has
    // no end tag, and searching for one would find that of a later cell.
    if (tag.ends_with("/")) {
      cell.type = CellType::Blank;
      report.cells.push_back(cell);
      continue;
    }
    const std::size_t close = sheet.find("</c>", tag_end);
    if (close == std::string_view::npos) {
      report.problems.push_back(where + ": no end tag");
      break;
    }
    const std::string_view body = sheet.substr(tag_end + 1, close - tag_end - 1);
    const std::size_t v = body.find("<v>");
    const std::size_t v_end = body.find("</v>");
    const std::string_view value =
        v != std::string_view::npos && v_end > v ? body.substr(v + 3, v_end - v - 3) : "";
    if (type == "s") {
      const std::optional<std::uint32_t> index = Unsigned(value);
      if (!index) report.problems.push_back(where + ": no shared string index");
      cell.type = CellType::Text;
      // A missing index becomes 0 so that the cell stays in the list; the problem added above
      // tells it from a real 0. The index is not compared with the shared strings, which are not
      // read here.
      cell.string_index = index.value_or(0);
    } else if (type == "inlineStr") {
      cell.type = CellType::Text;
    } else if (type == "n") {
      const auto [end, error] =
          std::from_chars(value.data(), value.data() + value.size(), cell.number);
      // Text left over after the number is a problem as well: "1.5x" stops from_chars before the
      // x.
      if (value.empty() || error != std::errc() || end != value.data() + value.size()) {
        report.problems.push_back(where + ": no number in its value");
      }
      cell.type = CellType::Number;
      cell.date = style && *style < dates.size() && dates[*style];
    } else {
      cell.type = CellType::Other;
    }
    report.cells.push_back(cell);
    // Moves the scan past this cell's content, so the next search starts at its end tag.
    at = close;
  }
  return report;
}

// Needs an archive whose entries kept their data; without it both texts are empty and the result
// is the problem that cellXfs is missing.
XlsxSheetReport ReadFirstSheet(const zip_check::ZipReport& archive) {
  const zip_check::ZipEntry* sheet = archive.Find("xl/worksheets/sheet1.xml");
  const zip_check::ZipEntry* styles = archive.Find("xl/styles.xml");
  if (sheet == nullptr || styles == nullptr) {
    XlsxSheetReport report;
    report.problems.push_back("the workbook lacks xl/worksheets/sheet1.xml or xl/styles.xml");
    return report;
  }
  return ReadSheetCells(sheet->data, styles->data);
}

}  // namespace tabwerk::xlsx_check
