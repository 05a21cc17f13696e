#include "spreadsheet/object_model.h"

#include <algorithm>
#include <string>

#include "platform/utf8.h"
#include "spreadsheet/cells/error.h"
#include "spreadsheet/cells/limits.h"
#include "spreadsheet/cells/workbook_content.h"
#include "spreadsheet/xls/xls_file.h"
#include "spreadsheet/xlsx/xlsx_file.h"

namespace spreadsheet {
namespace {

// Adds a single digit, so `number` must stay within 0 to 9; the Workbook constructor passes 1 to
// 3, giving "Tabelle1" to "Tabelle3" in German.
std::u16string SheetName(Language language, int number) {
  const std::u16string base = language == Language::German ? u"Tabelle" : u"Sheet";
  return base + static_cast<char16_t>(u'0' + number);
}

}  // namespace

// Also serves as the check for a known format: SetDefaultSaveFormat and SaveAs rely on its
// throwing before they change or write anything.
SheetLimits FileFormatSheetLimits(int file_format) {
  switch (file_format) {
    case kXlWorkbookNormal:
      return kExcel97SheetLimits;
    case kXlOpenXMLWorkbook:
      return kXlsxSheetLimits;
    default:
      throw Error("Das Dateiformat " + std::to_string(file_format) + " wird nicht unterstützt.");
  }
}

// ---- Range ----

void Range::ThrowOutsideSheet(std::int64_t row, std::int64_t column) const {
  // Takes the absolute 1-based position as 64-bit values, so Item can report one that does not fit
  // a cell index. Past either limit wins: row 0 with a column beyond the last still raises
  // SheetFullError, and the plain Error is left for positions below 1.
  const SheetLimits limits = grid().limits();
  if (row > limits.rows || column > limits.columns) {
    throw SheetFullError("Anwendungs- oder objektdefinierter Fehler: Zelle (" +
                         std::to_string(row) + ", " + std::to_string(column) +
                         ") liegt außerhalb des Tabellenblatts");
  }
  throw Error("Anwendungs- oder objektdefinierter Fehler: Zelle (" + std::to_string(row) + ", " +
              std::to_string(column) + ") liegt außerhalb des Tabellenblatts");
}

void Range::ThrowNotSingleCell(const char* operation) {
  throw Error(std::string(operation) + " wird nur für eine einzelne Zelle unterstützt");
}

void Range::SetValue(std::u16string_view text) const {
  TABWERK_CELL_FAIL_POINT("SetValue");
  RequireSingleCell("Value");
  // The length counts UTF-16 code units, so a character outside the basic plane counts twice. The
  // check comes before Touch, so a refused text leaves the grid alone.
  if (text.size() > kMaxTextLength) {
    throw Error("Ein Text mit " + std::to_string(text.size()) +
                " Zeichen passt nicht in eine Zelle (höchstens 32767)");
  }
  Cell& cell = sheet_->grid_.Touch(first_row_ - 1, first_column_ - 1);
  if (text.empty()) {
    cell.ClearValue();  // as in the spreadsheet, an empty text empties the cell
    return;
  }
  // The text itself goes into the sheet's grid; the cell keeps what AddText returns for it.
  cell.SetText(sheet_->grid_.AddText(std::u16string(text)));
}

void Range::SetValue(DateTime date_time) const {
  TABWERK_CELL_FAIL_POINT("SetValue");
  RequireSingleCell("Value");
  CellGrid& grid = sheet_->grid_;
  grid.Touch(first_row_ - 1, first_column_ - 1).SetDateTime(grid.AddDateTime(date_time.days));
}

bool Range::TrySetNumberFormat(std::string_view code) const {
  TABWERK_CELL_FAIL_POINT("NumberFormat");
  RequireSingleCell("NumberFormat");
  // Interning comes before Touch, so a refused code never reaches the cell.
  const std::optional<FormatId> format = sheet_->book_->InternFormat(code);
  if (!format) return false;
  sheet_->grid_.Touch(first_row_ - 1, first_column_ - 1).SetFormat(*format);
  return true;
}

void Range::SetNumberFormat(std::string_view code) const {
  if (!TrySetNumberFormat(code)) throw Error(kNumberFormatRefused);
}

Range Range::EntireRow() const {
  TABWERK_CELL_FAIL_POINT("EntireRow");
  // Keeps the rows and widens the columns to 1 up to the sheet's last, which is exactly the shape
  // Insert demands.
  return Range(*sheet_, first_row_, 1, last_row_, grid().limits().columns);
}

void Range::Select() const { TABWERK_CELL_FAIL_POINT("Select"); }

void Range::Insert(int shift) const {
  TABWERK_CELL_FAIL_POINT("Insert");
  if (shift != kXlShiftDown || first_column_ != 1 || last_column_ != grid().limits().columns) {
    throw Error("Insert wird nur für ganze Zeilen mit Verschiebung nach unten unterstützt");
  }
  // The grid counts rows from 0: a range over rows 5 to 7 becomes InsertRows(4, 3).
  sheet_->grid_.InsertRows(first_row_ - 1, last_row_ - first_row_ + 1);
}

// ---- Worksheet ----

void Worksheet::Delete(Lcid /*lcid*/) { book_->Remove(*this); }

// ---- Workbook ----

Workbook::Workbook(Language language, SheetLimits limits) : language_(language) {
  for (int number = 1; number <= 3; ++number) {
    // Each sheet keeps a pointer to this workbook, and ranges keep pointers to sheets. Holding the
    // sheets by unique_ptr keeps their addresses fixed when the vector grows or an earlier sheet
    // is erased.
    sheets_.push_back(std::make_unique<Worksheet>(*this, SheetName(language, number), limits));
  }
}

Worksheet& Workbook::ActiveSheet(Lcid /*lcid*/) { return *sheets_[active_]; }

// Destroys the sheet, so references and ranges to it are invalid afterwards. `sheet` must belong
// to this workbook, as it does when Delete passes itself.
void Workbook::Remove(Worksheet& sheet) {
  if (sheets_.size() == 1) {
    throw Error("Eine Arbeitsmappe muss mindestens ein sichtbares Blatt enthalten.");
  }
  const auto it = std::find_if(sheets_.begin(), sheets_.end(),
                               [&](const auto& candidate) { return candidate.get() == &sheet; });
  const auto index = static_cast<std::size_t>(it - sheets_.begin());
  sheets_.erase(it);
  // The sheet after the deleted one becomes active, or the one before it
  // when the last sheet went.
  if (index < active_ || active_ >= sheets_.size()) {
    // With three sheets and the third active (2), deleting the third leaves two, and 2 >= 2 moves
    // the mark to 1. Deleting the first while the second is active moves it from 1 to 0, still the
    // same sheet. Deleting an active middle sheet changes nothing, as its successor slides into
    // its place.
    active_ = active_ == 0 ? 0 : active_ - 1;
  }
}

std::optional<FormatId> Workbook::InternFormat(std::string_view code) {
  const std::string key(code);
  // A conversion offers the same codes for every time point: remember the
  // answer for each code as given, refusals too.
  if (const auto found = format_ids_.find(key); found != format_ids_.end()) return found->second;
  std::optional<FormatId> id;
  if (const std::optional<std::string> stored = TryTranslateNumberFormat(code, language_)) {
    // Ids follow the stored English form, so different codes with the same translation share one.
    // "General" holds id 0, and the first new format gets 1.
    auto existing = std::find(number_formats_.begin(), number_formats_.end(), *stored);
    if (existing == number_formats_.end()) {
      // Lets the table grow to 65536 entries, which makes 0xFFFF the highest id.
      if (number_formats_.size() > 0xFFFF) throw Error("Zu viele Zahlenformate");
      number_formats_.push_back(*stored);
      existing = number_formats_.end() - 1;
    }
    id = static_cast<FormatId>(existing - number_formats_.begin());
  }
  format_ids_.emplace(key, id);
  return id;
}

void Workbook::SaveAs(const SaveAsArguments& arguments, Lcid /*lcid*/) {
  const SheetLimits format_limits = FileFormatSheetLimits(arguments.file_format);
  WorkbookContent content;
  // The content points into this workbook's formats and grids, so neither may change until the
  // writer returns.
  content.number_formats = &number_formats_;
  content.active_sheet = active_;
  for (const auto& sheet : sheets_) {
    const SheetLimits limits = sheet->grid().limits();
    // Compares the sheets' capacity, not the cells in use: even an empty sheet is refused if it
    // was made larger than the format allows.
    if (limits.rows > format_limits.rows || limits.columns > format_limits.columns) {
      throw Error("Die Arbeitsmappe passt nicht in das Dateiformat " +
                  std::to_string(arguments.file_format) + ".");
    }
    content.sheets.push_back({sheet->name(), &sheet->grid()});
  }
  if (arguments.file_format == kXlOpenXMLWorkbook) {
    // Raises Error before the writer starts if a chart's sheet has been deleted. The Excel 97
    // branch does not look at the charts.
    content.chart_sheets = ChartSheets();
    SaveXlsxFile(content, arguments.filename);
  } else {
    SaveXlsFile(content, arguments.filename);
  }
  // Reached only when the writer returned normally; a failed save leaves the mark as it was.
  saved_ = true;
}

void Workbook::SetSaved(bool saved, Lcid /*lcid*/) { saved_ = saved; }

namespace {

// Turns 1-based inclusive corners into 0-based inclusive ones: rows 2 to 11 of column 3 become
// rows 1 to 10 of column 2. The sheet position stays 0 until ChartSheets sets it.
CellArea AreaOf(const Range& range) {
  return {0, range.row() - 1, range.column() - 1, range.last_row() - 1, range.last_column() - 1};
}

}  // namespace

void Workbook::AddChartSheet(const ChartSheetDescription& description, Lcid /*lcid*/) {
  const auto in_use = [&](const std::u16string& name) {
    for (const auto& sheet : sheets_) {
      if (sheet->name() == name) return true;
    }
    for (const Chart& chart : charts_) {
      if (chart.content.name == name) return true;
    }
    return false;
  };
  if (in_use(description.name)) {
    throw Error("Der Name \"" + platform::Utf16ToUtf8(description.name) +
                "\" wird bereits verwendet.");
  }
  if (description.series.size() > kMaxChartSeries) {
    throw Error("Ein Diagramm fasst höchstens " + std::to_string(kMaxChartSeries) +
                " Datenreihen.");
  }
  Chart chart;
  chart.content.name = description.name;
  for (const ChartSeriesSource& series : description.series) {
    const Worksheet* sheet = &series.name.sheet();
    const bool mine = std::any_of(sheets_.begin(), sheets_.end(),
                                  [&](const auto& candidate) { return candidate.get() == sheet; });
    if (&series.x_values.sheet() != sheet || &series.y_values.sheet() != sheet || !mine) {
      throw Error("Die Bereiche einer Datenreihe liegen nicht auf einem Blatt dieser Mappe.");
    }
    chart.content.series.push_back(
        {AreaOf(series.name), AreaOf(series.x_values), AreaOf(series.y_values)});
    chart.series_sheets.push_back(sheet);
  }
  if (!description.x_axis_number_format.empty()) {
    const std::optional<std::string> stored =
        TryTranslateNumberFormat(description.x_axis_number_format, language_);
    if (!stored) throw Error(kNumberFormatRefused);
    chart.content.x_axis_number_format = *stored;
  } else if (!description.series.empty()) {
    const Range& first = description.series.front().x_values;
    const Cell* cell = first.sheet().grid().Find(first.row() - 1, first.column() - 1);
    if (cell != nullptr) chart.content.x_axis_number_format = number_formats_[cell->format()];
  }
  charts_.push_back(std::move(chart));
}

std::vector<ChartSheetContent> Workbook::ChartSheets() const {
  std::vector<ChartSheetContent> contents;
  for (const Chart& chart : charts_) {
    // Works on a copy, since positions hold only for this call: a chart on the third sheet has
    // index 2, and index 1 once the first sheet is deleted.
    ChartSheetContent content = chart.content;
    for (std::size_t i = 0; i < content.series.size(); ++i) {
      const auto found = std::find_if(sheets_.begin(), sheets_.end(), [&](const auto& sheet) {
        return sheet.get() == chart.series_sheets[i];
      });
      if (found == sheets_.end()) {
        throw Error("Ein Diagramm verweist auf ein gelöschtes Tabellenblatt.");
      }
      const auto index = static_cast<std::size_t>(found - sheets_.begin());
      ChartSeriesContent& series = content.series[i];
      series.name.sheet = series.x_values.sheet = series.y_values.sheet = index;
    }
    contents.push_back(std::move(content));
  }
  return contents;
}

// ---- Application ----

Application::Application(Lcid user_lcid)
    : language_(platform::PrimaryLanguage(user_lcid) == platform::kLangGerman ? Language::German
                                                                              : Language::English) {
}

void Application::SetDefaultSaveFormat(int file_format) {
  // Must precede the assignment, so that a refused format leaves the previous default in force.
  // Workbooks already added keep their limits.
  FileFormatSheetLimits(file_format);  // refuses an unknown format
  default_save_format_ = file_format;
}

Workbook& Application::AddWorkbook(Lcid /*lcid*/) {
  workbooks_.push_back(
      std::make_unique<Workbook>(language_, FileFormatSheetLimits(default_save_format_)));
  // The reference stays valid when further workbooks are added, because the vector moves only the
  // pointers; Quit ends it.
  return *workbooks_.back();
}

Workbook& Application::ActiveWorkbook() {
  if (workbooks_.empty()) throw Error("Es ist keine Arbeitsmappe geöffnet.");
  return *workbooks_.back();
}

Worksheet& Application::ActiveSheet() {
  Workbook& book = ActiveWorkbook();
  return book.ActiveSheet(0);
}

void Application::Quit() { workbooks_.clear(); }

}  // namespace spreadsheet
