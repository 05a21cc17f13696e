#pragma once
// The parts of a chart sheet in an .xlsx package, for chart sheet N
// (counted from 1 among the chart sheets):
//
//   xl/chartsheets/sheetN.xml              the sheet: its view and its drawing
//   xl/chartsheets/_rels/sheetN.xml.rels   -> ../drawings/drawingN.xml
//   xl/drawings/drawingN.xml               the chart's frame over the whole sheet
//   xl/drawings/_rels/drawingN.xml.rels    -> ../charts/chartN.xml
//   xl/charts/chartN.xml                   the chart itself (chart_xml.h)
//
// The workbook lists a chart sheet after its worksheets, with the
// relationship type "chartsheet".

#include <cstddef>
#include <string>
#include <string_view>

#include "spreadsheet/cells/chart_content.h"
#include "spreadsheet/cells/workbook_content.h"

namespace spreadsheet::xlsx {

class ZipArchive;

// The content types of the three parts that are not relationships, after
// the prefix "application/vnd.openxmlformats-".
inline constexpr std::string_view kChartSheetContentType =
    "officedocument.spreadsheetml.chartsheet+xml";
inline constexpr std::string_view kDrawingContentType = "officedocument.drawing+xml";
inline constexpr std::string_view kChartContentType = "officedocument.drawingml.chart+xml";

// The part names of chart sheet `index` (0-based among the chart sheets).
std::string ChartSheetPartName(std::size_t index);
std::string ChartDrawingPartName(std::size_t index);
std::string ChartPartName(std::size_t index);

// Raises Error when `chart` cannot be stored with the worksheets of `book`:
// more than kMaxChartSeries series, an area on no sheet of the book or
// beyond its sheet, a name that is not one cell, x or y values that are not
// one column over the same rows, or an x axis format code longer than
// kMaxFormatCodeLength.
void CheckChartSheet(const ChartSheetContent& chart, const WorkbookContent& book);

// Adds the five parts of chart sheet `index`, `chart`, to `archive`.
void WriteChartSheetParts(ZipArchive& archive, std::size_t index, const ChartSheetContent& chart,
                          const WorkbookContent& book);

}  // namespace spreadsheet::xlsx
