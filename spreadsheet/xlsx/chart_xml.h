#pragma once
// The chart part of a chart sheet (xl/charts/chartN.xml): our own DrawingML,
// one scatter chart with straight lines, one series per ChartSeriesContent.
//
//   <c:chartSpace> <c:roundedCorners/>
//     <c:chart> <c:autoTitleDeleted/>
//       <c:plotArea> <c:layout/>
//         <c:scatterChart> <c:scatterStyle val="lineMarker"/> <c:varyColors/>
//           <c:ser> <c:idx/> <c:order/>
//           <c:tx><c:strRef><c:f>'Tabelle3'!$C$7</c:f></c:strRef></c:tx>
//                   <c:marker/>
//                   <c:xVal><c:numRef><c:f>'Tabelle3'!$B$8:$B$90</c:f></c:numRef></c:xVal>
//                   <c:yVal><c:numRef><c:f>'Tabelle3'!$C$8:$C$90</c:f></c:numRef></c:yVal>
//                   <c:smooth val="0"/> </c:ser> ...
//           <c:axId/> <c:axId/> </c:scatterChart>
//         <c:valAx> the x axis, below, with its own number format </c:valAx>
//         <c:valAx> the y axis, left, with major grid lines </c:valAx>
//       </c:plotArea>
//       <c:legend/> <c:plotVisOnly/> <c:dispBlanksAs val="gap"/>
//     </c:chart>
//   </c:chartSpace>
//
// The series carry references only, no cached values (c:numCache,
// c:strCache): a reader computes them from the cells when it opens the
// workbook. Blank cells are gaps in a line, written explicitly, since the
// format's default is zero.

#include <string>
#include <string_view>

#include "spreadsheet/cells/chart_content.h"
#include "spreadsheet/cells/workbook_content.h"

namespace spreadsheet::xlsx {

// Appends the absolute reference of `area` on the sheet `sheet_name`, as a
// formula names it: the name always in apostrophes (an apostrophe in it
// doubled), then "!$C$7" for one cell or "!$B$8:$B$90" for more, all
// escaped for an element's text.
void AppendAreaReference(std::string& out, std::u16string_view sheet_name, const CellArea& area);

// The chart part of `chart`, whose areas name sheets of `book`; `chart`
// must have passed CheckChartSheet (chart_sheet_parts.h).
std::string ChartXml(const ChartSheetContent& chart, const WorkbookContent& book);

}  // namespace spreadsheet::xlsx
