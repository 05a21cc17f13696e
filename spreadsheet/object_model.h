#pragma once
// The stand-in spreadsheet application's object model: application,
// workbooks, worksheets and ranges with the operations the conversion uses.
// It lives in-process; SaveAs hands a workbook to the Excel 97 or the .xlsx
// writer. Every failing operation raises spreadsheet::Error, a sheet without
// room left its kind spreadsheet::SheetFullError.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/fail_points.h"
#include "platform/locale.h"
#include "spreadsheet/cells/cell_grid.h"
#include "spreadsheet/cells/chart_content.h"
#include "spreadsheet/cells/error.h"
#include "spreadsheet/cells/limits.h"
#include "spreadsheet/number_format.h"

// Where a test build makes a cell operation fail.
#define TABWERK_CELL_FAIL_POINT(what)      \
  TABWERK_FAIL_POINT(kCellOperation, what, \
                     throw ::spreadsheet::Error(::platform::fail_points::kFaultText))

namespace spreadsheet {

// The operations that take an Lcid get the user default locale id from the
// program, as the application's automation interface asks for one. The
// stand-in ignores it: its language is fixed when it starts.
using platform::Lcid;

class Application;
class Workbook;
class Worksheet;

// A date-time in days since 30 December 1899, the fraction being the time
// of day. A type of its own so that it never passes for a plain number.
struct DateTime {
  double days = 0.0;
};

// What a cell read returns: empty, or exactly what was written. A text is
// a view of the sheet's copy, valid while the worksheet exists.
struct CellValue {
  CellKind kind = CellKind::Empty;
  std::int32_t integer = 0;
  double date_time = 0.0;
  double number = 0.0;
  std::u16string_view text;

  bool IsEmpty() const { return kind == CellKind::Empty; }
  bool IsNumber() const {
    return kind == CellKind::Integer || kind == CellKind::DateTime || kind == CellKind::Number;
  }
  // The numeric value of an integer, date-time or number; 0 for anything
  // else.
  double Number() const {
    switch (kind) {
      case CellKind::Integer:
        return integer;
      case CellKind::DateTime:
        return date_time;
      case CellKind::Number:
        return number;
      default:
        return 0.0;
    }
  }
};

// Shift directions of Range::Insert.
inline constexpr int kXlShiftDown = -4121;
// File formats of Workbook::SaveAs and of Application::SetDefaultSaveFormat:
// the Excel 97 workbook and the Office Open XML workbook.
inline constexpr int kXlWorkbookNormal = -4143;
inline constexpr int kXlOpenXMLWorkbook = 51;

// The limits of the sheets of a workbook in `file_format`; raises Error for
// a format the stand-in does not know.
SheetLimits FileFormatSheetLimits(int file_format);

// A rectangle of cells on one worksheet, 1-based and inclusive. Cheap to
// copy; it refers to its sheet, which outlives it.
class Range {
 public:
  Range(Worksheet& sheet, std::uint32_t first_row, std::uint32_t first_column,
        std::uint32_t last_row, std::uint32_t last_column)
      : sheet_(&sheet),
        first_row_(first_row),
        first_column_(first_column),
        last_row_(last_row),
        last_column_(last_column),
        single_cell_(first_row == last_row && first_column == last_column) {}

  // Returns the cell at (row, column) counted from this range's top-left
  // cell; raises Error for a row or column below 1, SheetFullError for one
  // past the sheet's last.
  [[gnu::always_inline]] Range Item(std::int32_t row, std::int32_t column) const;

  // Returns the cell's value. Single cells only. Always inlined: a caller
  // that looks at one part of the value then reads only that part.
  [[gnu::always_inline]] CellValue Value() const;
  // Stores a value. Single cells only; a text may hold at most 32767
  // characters, and the empty text empties the cell.
  void SetValue(std::u16string_view text) const;
  void SetValue(std::int32_t integer) const;
  // A number, kept as given (a reading with its decimals).
  void SetValue(double number) const;
  void SetValue(DateTime date_time) const;

  // Sets the number format from a format code in the application's
  // language; raises Error when the code is refused.
  void SetNumberFormat(std::string_view code) const;
  // The same, answering a refusal with false instead: a refused code costs
  // no exception.
  bool TrySetNumberFormat(std::string_view code) const;

  // Returns the whole rows of this range.
  Range EntireRow() const;
  // Makes this range the sheet's selection. The program selects a row
  // before it inserts there; the stand-in keeps no selection, since no
  // operation reads one.
  void Select() const;
  // Inserts blank rows in place of this range's entire rows; they and every
  // row below move down. Only shift down on entire rows is supported.
  void Insert(int shift) const;

  std::uint32_t row() const { return first_row_; }
  std::uint32_t column() const { return first_column_; }
  std::uint32_t last_row() const { return last_row_; }
  std::uint32_t last_column() const { return last_column_; }
  const Worksheet& sheet() const { return *sheet_; }

 private:
  void RequireSingleCell(const char* operation) const {
    if (!single_cell_) ThrowNotSingleCell(operation);
  }
  CellGrid& grid() const;
  [[noreturn, gnu::cold]] void ThrowOutsideSheet(std::int64_t row, std::int64_t column) const;
  [[noreturn, gnu::cold]] static void ThrowNotSingleCell(const char* operation);

  Worksheet* sheet_;
  std::uint32_t first_row_, first_column_, last_row_, last_column_;
  // Kept, not compared on every use: comparing the corners as one 64-bit
  // word after storing them singly stalls each cell operation.
  bool single_cell_;
};

class Worksheet {
 public:
  // A sheet of `limits`' rows and columns.
  Worksheet(Workbook& book, std::u16string name, SheetLimits limits)
      : book_(&book), name_(std::move(name)), grid_(limits) {}

  // The whole sheet as a range; Item then addresses single cells.
  Range Cells() { return Range(*this, 1, 1, grid_.limits().rows, grid_.limits().columns); }
  // Removes this sheet from its workbook; the next sheet (or the previous,
  // for the last) becomes active. The last sheet of a workbook cannot go.
  void Delete(Lcid lcid);

  const std::u16string& name() const { return name_; }
  const CellGrid& grid() const { return grid_; }

 private:
  friend class Range;
  Workbook* book_;
  std::u16string name_;
  CellGrid grid_;
};

// The arguments of Workbook::SaveAs that the stand-in reads. The program
// leaves the application's further ones at their defaults (no passwords, no
// read-only advice, no backup, no change of access, conflicts left to the
// user, no entry in the recent files), so they have no field here.
struct SaveAsArguments {
  std::string filename;
  int file_format = kXlWorkbookNormal;
};

// One series of a chart: three ranges of one worksheet of the workbook.
struct ChartSeriesSource {
  Range name;      // one cell
  Range x_values;  // one column
  Range y_values;  // one column, the rows of x_values
};

// A chart sheet to add: a scatter chart with straight lines and a legend.
struct ChartSheetDescription {
  std::u16string name;
  std::vector<ChartSeriesSource> series;  // at most kMaxChartSeries
  // The x axis' number format, a code in the application's language; when
  // empty, the number format of the first series' first x value.
  std::string x_axis_number_format;
};

class Workbook {
 public:
  // A workbook of three sheets of `limits`' rows and columns.
  Workbook(Language language, SheetLimits limits);

  int SheetsCount() const { return static_cast<int>(sheets_.size()); }
  Worksheet& ActiveSheet(Lcid lcid);
  // Writes the workbook as a file in the Excel 97 format
  // (kXlWorkbookNormal) or the .xlsx format (kXlOpenXMLWorkbook); a
  // workbook whose sheets are larger than the format's cannot be saved in
  // it.
  void SaveAs(const SaveAsArguments& arguments, Lcid lcid);
  // Marks the workbook saved or not. The program marks a failed run's
  // workbook saved so that ending the application drops it without asking;
  // the stand-in never asks, so the mark changes nothing else.
  void SetSaved(bool saved, Lcid lcid);
  bool saved() const { return saved_; }

  // Adds a chart sheet after the last sheet; it refers to the cells and
  // holds no copy of them. Only the .xlsx format saves chart sheets. Raises
  // Error for a name already in use, more than kMaxChartSeries series, a
  // series whose ranges are not of one of this workbook's sheets, or a
  // number format that is refused.
  void AddChartSheet(const ChartSheetDescription& description, Lcid lcid);
  int ChartsCount() const { return static_cast<int>(charts_.size()); }
  // The chart sheets as the writer gets them, their areas on the sheets'
  // present positions.
  std::vector<ChartSheetContent> ChartSheets() const;

 private:
  friend class Worksheet;
  friend class Range;
  void Remove(Worksheet& sheet);
  std::optional<FormatId> InternFormat(std::string_view code);

  Language language_;
  std::vector<std::unique_ptr<Worksheet>> sheets_;
  std::size_t active_ = 0;
  bool saved_ = false;
  std::vector<std::string> number_formats_{"General"};
  // Each chart with the worksheet of each of its series.
  struct Chart {
    ChartSheetContent content;
    std::vector<const Worksheet*> series_sheets;
  };
  std::vector<Chart> charts_;
  // By the code as given; nothing for a refused code.
  std::unordered_map<std::string, std::optional<FormatId>> format_ids_;
};

class Application {
 public:
  // Starts an application whose language follows `user_lcid`.
  explicit Application(Lcid user_lcid);

  // The program hands the application to the user at the start of every
  // run and relies on nothing from it; an in-process application has no
  // user to hand it to, so the call changes nothing.
  void SetUserControl(bool /*user_control*/) {}
  // The program switches alerts off around each sheet deletion, so that the
  // deletion does not stop to ask; the stand-in never asks, so the call
  // changes nothing.
  void SetDisplayAlerts(bool /*display_alerts*/, Lcid /*lcid*/) {}

  // The format new workbooks are made for, as the application's default
  // save format: their sheets have that format's rows and columns. The
  // Excel 97 format until set; raises Error for an unknown format.
  void SetDefaultSaveFormat(int file_format);
  int default_save_format() const { return default_save_format_; }

  // Adds a workbook with three sheets, which becomes the active one.
  Workbook& AddWorkbook(Lcid lcid);
  int WorkbooksCount() const { return static_cast<int>(workbooks_.size()); }
  Workbook& ActiveWorkbook();
  Worksheet& ActiveSheet();
  // Drops every workbook without writing it.
  void Quit();

  Language language() const { return language_; }

 private:
  Language language_;
  int default_save_format_ = kXlWorkbookNormal;
  std::vector<std::unique_ptr<Workbook>> workbooks_;  // the newest is active
};

// The cell operations run several times for every reading of a
// conversion, so they are defined here, where every caller can inline them.

inline CellGrid& Range::grid() const { return sheet_->grid_; }

inline Range Range::Item(std::int32_t row, std::int32_t column) const {
  TABWERK_CELL_FAIL_POINT("Item");
  const std::int64_t absolute_row = std::int64_t{first_row_} + row - 1;
  const std::int64_t absolute_column = std::int64_t{first_column_} + column - 1;
  const SheetLimits limits = grid().limits();
  if (absolute_row < 1 || absolute_row > limits.rows || absolute_column < 1 ||
      absolute_column > limits.columns) {
    ThrowOutsideSheet(absolute_row, absolute_column);
  }
  const auto r = static_cast<std::uint32_t>(absolute_row);
  const auto c = static_cast<std::uint32_t>(absolute_column);
  return Range(*sheet_, r, c, r, c);
}

inline CellValue Range::Value() const {
  TABWERK_CELL_FAIL_POINT("Value");
  RequireSingleCell("Value");
  CellValue value;
  const Cell* cell = grid().Find(first_row_ - 1, first_column_ - 1);
  if (cell == nullptr) return value;
  value.kind = cell->kind();
  switch (cell->kind()) {
    case CellKind::Empty:
      break;
    case CellKind::Integer:
      value.integer = cell->integer();
      break;
    case CellKind::DateTime:
      value.date_time = grid().DateTime(cell->date_time());
      break;
    case CellKind::Number:
      value.number = grid().Number(cell->number());
      break;
    case CellKind::Text:
      value.text = grid().Text(cell->text());
      break;
  }
  return value;
}

inline void Range::SetValue(std::int32_t integer) const {
  TABWERK_CELL_FAIL_POINT("SetValue");
  RequireSingleCell("Value");
  grid().Touch(first_row_ - 1, first_column_ - 1).SetInteger(integer);
}

inline void Range::SetValue(double number) const {
  TABWERK_CELL_FAIL_POINT("SetValue");
  RequireSingleCell("Value");
  CellGrid& cells = grid();
  cells.Touch(first_row_ - 1, first_column_ - 1).SetNumber(cells.AddNumber(number));
}

}  // namespace spreadsheet
