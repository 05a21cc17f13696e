#pragma once
// What the file writers (.xls and .xlsx) are given: a read-only view of a
// workbook's sheets, their cells and the workbook's number formats. The
// writers know nothing else of the object model. The .xlsx writer is given
// the chart sheets as well.

#include <string>
#include <vector>

#include "spreadsheet/cells/cell_grid.h"
#include "spreadsheet/cells/chart_content.h"

namespace spreadsheet {

struct SheetContent {
  std::u16string name;
  const CellGrid* cells = nullptr;
};

struct WorkbookContent {
  std::vector<SheetContent> sheets;  // in tab order
  std::size_t active_sheet = 0;      // index into sheets
  // Number format codes in their stored (English) form, indexed by FormatId;
  // entry 0 is "General".
  const std::vector<std::string>* number_formats = nullptr;
  // Chart sheets, in tab order after the worksheets. The Excel 97 file
  // holds the worksheets only.
  std::vector<ChartSheetContent> chart_sheets = {};
};

}  // namespace spreadsheet
