#include "spreadsheet/xlsx/chart_xml.h"

#include <charconv>
#include <iterator>

#include "spreadsheet/xlsx/xml_text.h"

namespace spreadsheet::xlsx {
namespace {

// The two axes' ids, by which the chart and each axis name the other.
constexpr std::string_view kXAxisId = "1";
constexpr std::string_view kYAxisId = "2";

// The series' colours, in turn: a reader without the workbook's theme would
// otherwise draw every series in one colour.
constexpr std::string_view kSeriesColours[] = {"1F4E9C", "E8590C", "2F9E44", "C92A2A",
                                               "7048E8", "8C6D1F", "D6336C", "495057",
                                               "0CA678", "F59F00", "1098AD", "862E9C"};

// A series' line, 1 pt wide, and its points as small dots of the same
// colour: a point whose neighbouring cells are blank has no line to either
// side and would be invisible without its dot.
void AppendLook(std::string& out, std::size_t index) {
  const std::string_view colour = kSeriesColours[index % std::size(kSeriesColours)];
  const auto fill = [&out, colour] {
    out += "<a:solidFill><a:srgbClr val=\"";
    out += colour;
    out += "\"/></a:solidFill>";
  };
  out += "<c:spPr><a:ln w=\"12700\">";
  fill();
  out += "</a:ln></c:spPr><c:marker><c:symbol val=\"circle\"/><c:size val=\"3\"/><c:spPr>";
  fill();
  out += "<a:ln><a:noFill/></a:ln></c:spPr></c:marker>";
}

// Appends <c:ELEMENT val="VALUE"/>.
void AppendValue(std::string& out, std::string_view element, std::string_view value) {
  out += "<c:";
  out += element;
  out += " val=\"";
  out += value;
  out += "\"/>";
}

void AppendAbsoluteCell(std::string& out, std::uint32_t row, std::uint32_t column) {
  out += '$';
  out += ColumnName(column);
  out += '$';
  char digits[12];
  const auto result = std::to_chars(digits, digits + sizeof digits, std::uint64_t{row} + 1);
  out.append(digits, result.ptr);
}

void AppendFormula(std::string& out, const WorkbookContent& book, const CellArea& area) {
  out += "<c:f>";
  AppendAreaReference(out, book.sheets[area.sheet].name, area);
  out += "</c:f>";
}

void AppendSeries(std::string& out, std::size_t index, const ChartSeriesContent& series,
                  const WorkbookContent& book) {
  const std::string number = std::to_string(index);
  out += "<c:ser>";
  AppendValue(out, "idx", number);
  AppendValue(out, "order", number);
  out += "<c:tx><c:strRef>";
  AppendFormula(out, book, series.name);
  out += "</c:strRef></c:tx>";
  AppendLook(out, index);
  out += "<c:xVal><c:numRef>";
  AppendFormula(out, book, series.x_values);
  out += "</c:numRef></c:xVal><c:yVal><c:numRef>";
  AppendFormula(out, book, series.y_values);
  out += "</c:numRef></c:yVal><c:smooth val=\"0\"/></c:ser>";
}

// A value axis: its id, the other axis it crosses, its side, and what goes
// between the scaling and the crossing (grid lines, number format, ticks).
void AppendValueAxis(std::string& out, std::string_view id, std::string_view crossing_axis,
                     std::string_view position, std::string_view middle) {
  out += "<c:valAx>";
  AppendValue(out, "axId", id);
  out += "<c:scaling><c:orientation val=\"minMax\"/></c:scaling><c:delete val=\"0\"/>";
  AppendValue(out, "axPos", position);
  out += middle;
  AppendValue(out, "crossAx", crossing_axis);
  out += "<c:crosses val=\"autoZero\"/><c:crossBetween val=\"midCat\"/></c:valAx>";
}

}  // namespace

void AppendAreaReference(std::string& out, std::u16string_view sheet_name, const CellArea& area) {
  std::u16string quoted = u"'";
  for (const char16_t c : sheet_name) {
    quoted += c;
    if (c == u'\'') quoted += c;
  }
  quoted += u"'!";
  AppendXmlText(out, quoted);
  AppendAbsoluteCell(out, area.first_row, area.first_column);
  if (area.last_row != area.first_row || area.last_column != area.first_column) {
    out += ':';
    AppendAbsoluteCell(out, area.last_row, area.last_column);
  }
}

std::string ChartXml(const ChartSheetContent& chart, const WorkbookContent& book) {
  std::string out(kXmlDeclaration);
  out +=
      "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
      "<c:roundedCorners val=\"0\"/>"
      "<c:chart><c:autoTitleDeleted val=\"1\"/><c:plotArea><c:layout/>"
      "<c:scatterChart><c:scatterStyle val=\"lineMarker\"/><c:varyColors val=\"0\"/>";
  for (std::size_t i = 0; i < chart.series.size(); ++i) {
    AppendSeries(out, i, chart.series[i], book);
  }
  AppendValue(out, "axId", kXAxisId);
  AppendValue(out, "axId", kYAxisId);
  out += "</c:scatterChart>";

  // The x axis labels its ticks with the chart's own number format, not the
  // cells' (sourceLinked 0), and below the plot even where y goes negative.
  std::string x_middle = "<c:numFmt formatCode=\"";
  AppendXmlAttribute(x_middle, std::string_view(chart.x_axis_number_format));
  x_middle +=
      "\" sourceLinked=\"0\"/><c:majorTickMark val=\"out\"/><c:minorTickMark val=\"none\"/>"
      "<c:tickLblPos val=\"low\"/>";
  AppendValueAxis(out, kXAxisId, kYAxisId, "b", x_middle);
  AppendValueAxis(out, kYAxisId, kXAxisId, "l",
                  "<c:majorGridlines/><c:majorTickMark val=\"out\"/>"
                  "<c:minorTickMark val=\"none\"/><c:tickLblPos val=\"low\"/>");
  out +=
      "</c:plotArea>"
      "<c:legend><c:legendPos val=\"r\"/><c:overlay val=\"0\"/></c:legend>"
      "<c:plotVisOnly val=\"1\"/><c:dispBlanksAs val=\"gap\"/>"
      "</c:chart></c:chartSpace>";
  return out;
}

}  // namespace spreadsheet::xlsx
