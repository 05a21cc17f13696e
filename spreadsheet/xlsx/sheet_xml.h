#pragma once
// A worksheet part (xl/worksheets/sheetN.xml): planned first (every cell's
// number format checked, the used range found, by worker threads), then
// written as its head, the rows in chunks turned into XML by worker threads
// and handed on in order, and its tail (both through an OrderedWorkQueue).
//
//   <worksheet>  <dimension ref="A1:C9"/>
//                <sheetViews><sheetView tabSelected="1" workbookViewId="0"/></sheetViews>
//                <sheetData> <row r="1"><c r="A1" t="s"><v>0</v></c> ... </row> ... </sheetData>
//   </worksheet>
//
// A cell: a text as its index in the shared string table (t="s"), an
// integer, a number or a date-time as its number (std::to_chars, the
// shortest text that reads back as the double, never the C library's
// locale), a number format as its cell format (s, which is the
// FormatId: cell format n uses number format n), a format alone as an
// empty element.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "spreadsheet/cells/cell_grid.h"
#include "spreadsheet/xlsx/xml_buffer.h"

namespace spreadsheet::xlsx {

// The rectangle of a sheet's non-blank cells, 0-based, the ends exclusive;
// empty (end_row 0) when the sheet holds nothing.
struct UsedRange {
  std::uint32_t first_row = 0;
  std::uint32_t end_row = 0;
  std::uint32_t first_column = 0;
  std::uint32_t end_column = 0;

  bool empty() const { return end_row == 0; }
};

// The package gives the sheet its share of the save's threads (see
// thread_budget.h); with no workers the calling thread does the work.
struct SheetXmlOptions {
  // Workers that plan the sheet, the calling thread gathering their
  // findings.
  unsigned plan_workers = 0;
  // Workers that turn rows into XML while the calling thread hands it to
  // the sink.
  unsigned xml_workers = 0;
  // Cells (rows times the used width) in one chunk of rows, some 800 kB of
  // XML in a conversion's sheet.
  std::size_t chunk_cells = std::size_t{1} << 15;
};

class SheetXml {
 public:
  // Plans the part of `grid`, which must stay unchanged while this object
  // lives. `shared_strings` gives each of the grid's TextIds its index in
  // the shared string table. Raises Error when a cell names a number format
  // at or beyond `format_count`.
  SheetXml(const CellGrid& grid, std::size_t format_count,
           std::vector<std::uint32_t> shared_strings, bool selected, SheetXmlOptions options = {});

  const UsedRange& used() const { return used_; }

  // Writes the whole part to `sink`, piece by piece in order, on this
  // thread. Raises what the sink raises.
  void Write(const std::function<void(std::string_view)>& sink) const;

  // Appends the XML of the rows [first_row, end_row) (the <row> elements).
  void AppendRows(RowReader& reader, std::uint32_t first_row, std::uint32_t end_row,
                  XmlBuffer& out) const;

 private:
  struct ColumnLetters {
    char letters[3];
    std::uint8_t length;
  };

  std::uint32_t RowsPerChunk() const;

  const CellGrid& grid_;
  std::vector<std::uint32_t> shared_strings_;
  bool selected_;
  SheetXmlOptions options_;
  UsedRange used_;
  std::vector<ColumnLetters> column_names_;  // for the columns below used_.end_column
};

}  // namespace spreadsheet::xlsx
