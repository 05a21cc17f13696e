#pragma once
// The first worksheet's cells of an .xlsx workbook, read from its parts
// apart from the writer: the cells of xl/worksheets/sheet1.xml with their
// values, and from xl/styles.xml whether a number's cell format is a date
// format. It reads the plain markup a spreadsheet writes (one element per
// cell, attributes in double quotes) and reports what it cannot read.

#include <string>
#include <string_view>
#include <vector>

#include "structure_checks/xls_structure_check.h"
#include "structure_checks/zip_structure_check.h"

namespace tabwerk::xlsx_check {

struct XlsxSheetReport {
  std::vector<std::string> problems;
  // The cells in document order, 0-based as xls_check's; a text's
  // string_index is its shared string's (0 for an inline string).
  std::vector<xls_check::SheetCell> cells;

  bool ok() const { return problems.empty(); }
};

// Reads the parts of `archive` (checked, with its data kept).
XlsxSheetReport ReadFirstSheet(const zip_check::ZipReport& archive);

// The same from the two parts' text.
XlsxSheetReport ReadSheetCells(std::string_view sheet_xml, std::string_view styles_xml);

}  // namespace tabwerk::xlsx_check
