#include "spreadsheet/xlsx/chart_sheet_parts.h"

#include <string>

#include "spreadsheet/cells/error.h"
#include "spreadsheet/cells/limits.h"
#include "spreadsheet/xlsx/chart_xml.h"
#include "spreadsheet/xlsx/package_parts.h"
#include "spreadsheet/xlsx/xml_text.h"
#include "spreadsheet/xlsx/zip_archive.h"

namespace spreadsheet::xlsx {
namespace {

// Stops in the middle of the Type attribute, so that the caller's word completes the address:
// "drawing" gives ".../relationships/drawing". OneRelationshipXml closes the quote.
constexpr std::string_view kRelationshipsOpen =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// The chart's frame, in EMU (360000 to the centimetre): 24 cm by 17 cm, a
// landscape page. The sheet's view zooms it to fit the window.
constexpr std::string_view kFrameWidth = "8640000";
constexpr std::string_view kFrameHeight = "6120000";

// A part's relationships: the one relationship rId1 of `type` to `target`.
std::string OneRelationshipXml(std::string_view type, const std::string& target) {
  std::string out(kXmlDeclaration);
  out += kRelationshipsOpen;
  out += type;
  out += "\" Target=\"" + target + "\"/></Relationships>";
  return out;
}

std::string ChartSheetXml() {
  std::string out(kXmlDeclaration);
  out +=
      "<chartsheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
      "<sheetViews><sheetView zoomToFit=\"1\" workbookViewId=\"0\"/></sheetViews>"
      "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
      "footer=\"0.3\"/><pageSetup orientation=\"landscape\"/>"
      "<drawing r:id=\"rId1\"/></chartsheet>";
  return out;
}

// The frame of the chart with the relationship rId1, at the sheet's top
// left corner.
std::string ChartDrawingXml() {
  std::string out(kXmlDeclaration);
  out +=
      "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
      "<xdr:absoluteAnchor><xdr:pos x=\"0\" y=\"0\"/><xdr:ext cx=\"";
  out += kFrameWidth;
  out += "\" cy=\"";
  out += kFrameHeight;
  out +=
      "\"/><xdr:graphicFrame macro=\"\">"
      "<xdr:nvGraphicFramePr><xdr:cNvPr id=\"2\" name=\"Diagramm 1\"/>"
      "<xdr:cNvGraphicFramePr><a:graphicFrameLocks noGrp=\"1\"/></xdr:cNvGraphicFramePr>"
      "</xdr:nvGraphicFramePr>"
      "<xdr:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/></xdr:xfrm>"
      "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
      "<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
      "r:id=\"rId1\"/></a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/>"
      "</xdr:absoluteAnchor></xdr:wsDr>";
  return out;
}

// Raises Error unless `area` lies on an existing sheet, within its limits and with its corners in
// order. `what` names the area in the message.
void CheckArea(const CellArea& area, const WorkbookContent& book, const char* what) {
  if (area.sheet >= book.sheets.size()) {
    throw Error(std::string("Diagramm: ") + what + " auf keinem Tabellenblatt");
  }
  // Reached only with a valid sheet index, which the lookup needs. Rows and columns count from 0
  // and the last ones are included, so with 100 rows a last_row of 99 passes and 100 fails.
  // Testing the last ones is enough, since the first ones may not exceed them.
  const SheetLimits limits = book.sheets[area.sheet].cells->limits();
  if (area.first_row > area.last_row || area.first_column > area.last_column ||
      area.last_row >= limits.rows || area.last_column >= limits.columns) {
    throw Error(std::string("Diagramm: ") + what + " außerhalb des Tabellenblatts");
  }
}

bool IsOneColumn(const CellArea& area) { return area.first_column == area.last_column; }

}  // namespace

std::string ChartSheetPartName(std::size_t index) {
  return NumberedPartName("xl/chartsheets/sheet", index);
}

std::string ChartDrawingPartName(std::size_t index) {
  return NumberedPartName("xl/drawings/drawing", index);
}

std::string ChartPartName(std::size_t index) { return NumberedPartName("xl/charts/chart", index); }

void CheckChartSheet(const ChartSheetContent& chart, const WorkbookContent& book) {
  if (chart.series.size() > kMaxChartSeries) {
    throw Error("Ein Diagramm fasst höchstens " + std::to_string(kMaxChartSeries) + " Datenreihen");
  }
  CheckFormatCodeLength(chart.x_axis_number_format);
  for (const ChartSeriesContent& series : chart.series) {
    CheckArea(series.name, book, "Name einer Datenreihe");
    CheckArea(series.x_values, book, "x-Werte einer Datenreihe");
    CheckArea(series.y_values, book, "y-Werte einer Datenreihe");
    if (series.name.first_row != series.name.last_row ||
        series.name.first_column != series.name.last_column) {
      throw Error("Diagramm: der Name einer Datenreihe ist keine einzelne Zelle");
    }
    if (!IsOneColumn(series.x_values) || !IsOneColumn(series.y_values) ||
        series.x_values.first_row != series.y_values.first_row ||
        series.x_values.last_row != series.y_values.last_row) {
      throw Error(
          "Diagramm: x- und y-Werte einer Datenreihe sind nicht je eine Spalte derselben "
          "Zeilen");
    }
  }
}

void WriteChartSheetParts(ZipArchive& archive, std::size_t index, const ChartSheetContent& chart,
                          const WorkbookContent& book) {
  const std::string sheet_part = ChartSheetPartName(index);
  const std::string drawing_part = ChartDrawingPartName(index);
  const std::string chart_part = ChartPartName(index);
  archive.AddEntry(sheet_part, ChartSheetXml());
  archive.AddEntry(RelationshipsPartName(sheet_part),
                   OneRelationshipXml("drawing", RelationshipTarget(sheet_part, drawing_part)));
  archive.AddEntry(drawing_part, ChartDrawingXml());
  archive.AddEntry(RelationshipsPartName(drawing_part),
                   OneRelationshipXml("chart", RelationshipTarget(drawing_part, chart_part)));
  archive.AddEntry(chart_part, ChartXml(chart, book));
}

}  // namespace spreadsheet::xlsx
