#pragma once
// What a chart sheet holds, as the object model hands it to the .xlsx
// writer: one scatter chart whose series refer to cells of the workbook's
// worksheets. The chart keeps no copy of the values: a reader takes them
// from the cells when it opens the workbook.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "spreadsheet/cells/limits.h"

namespace spreadsheet {

// A rectangle of cells on one worksheet of the workbook, 0-based, both ends
// inclusive.
struct CellArea {
  std::size_t sheet = 0;  // index into WorkbookContent::sheets
  std::uint32_t first_row = 0;
  std::uint32_t first_column = 0;
  std::uint32_t last_row = 0;
  std::uint32_t last_column = 0;

  friend bool operator==(const CellArea&, const CellArea&) = default;
};

// One line of the chart: its name from one cell, its points from two
// columns over the same rows. A blank y cell is a gap in the line.
struct ChartSeriesContent {
  CellArea name;      // one cell
  CellArea x_values;  // one column
  CellArea y_values;  // one column, the rows of x_values
};

// A chart sheet: a scatter chart with straight lines and a legend, the x
// axis labelled with a number format of its own.
struct ChartSheetContent {
  std::u16string name;
  std::vector<ChartSeriesContent> series;  // at most kMaxChartSeries
  // The x axis' number format code in its stored (English) form.
  std::string x_axis_number_format = "General";
};

}  // namespace spreadsheet
