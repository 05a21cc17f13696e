// Chart sheets in the .xlsx package: the parts and the entries that lead to
// them, the chart's series as references to the sheet (names quoted as a
// formula needs them, no cached values, blanks as gaps), and the charts the
// writer refuses before anything is written.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/cells/error.h"
#include "spreadsheet/xlsx/chart_sheet_parts.h"
#include "spreadsheet/xlsx/chart_xml.h"
#include "spreadsheet/xlsx/package.h"
#include "spreadsheet/xlsx/zip_archive.h"
#include "spreadsheet/xlsx/zip_output.h"
#include "structure_checks/zip_structure_check.h"
#include "tests/support/expect_throw_message.h"

namespace spreadsheet {
namespace {

using tabwerk::zip_check::CheckZipArchive;
using tabwerk::zip_check::ZipReport;

// Builds a small workbook with one chart sheet and checks what the writer makes of it. Most tests
// take a WorkbookContent from a ChartBook and send it through Package(), which writes the archive
// into memory and reads it back with the structure check; the tests of series and references call
// the XML functions directly. The content points into the book, so the book must outlive it. Rows
// and columns count from 0 in the grid and its areas, but from 1 and from A in the references
// expected.
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  // The search resumes one character after the last hit, so overlapping hits count too: "aa" is
  // found twice in "aaa".
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

// A measurement sheet: title row 3, time axis B4:B7, series in C and D.
class ChartBook {
 public:
  explicit ChartBook(std::u16string sheet_name = u"Tabelle3") : name_(std::move(sheet_name)) {
    // Grid row 2 is sheet row 3 and grid column 1 is column B, so the three titles stand in B3, C3
    // and D3.
    grid_.Touch(2, 1).SetText(grid_.AddText(u"Zeitpunkt"));
    grid_.Touch(2, 2).SetText(grid_.AddText(u"T1"));
    grid_.Touch(2, 3).SetText(grid_.AddText(u"T2"));
    // Grid rows 3 to 6 are sheet rows 4 to 7. The times run backwards, an hour a row: 45000 - 3/24
    // = 44999.875 in B4, 44999.75 in B7.
    for (std::uint32_t r = 3; r < 7; ++r) {
      grid_.Touch(r, 1).SetDateTime(grid_.AddDateTime(45000 - r / 24.0));
      grid_.Touch(r, 1).SetFormat(1);
      grid_.Touch(r, 2).SetInteger(static_cast<std::int32_t>(r));
      // Only the y value is missing; the time in B5 stays, so the area of the second series keeps
      // its four rows.
      if (r != 4) grid_.Touch(r, 3).SetInteger(-static_cast<std::int32_t>(r));  // D5 blank
    }
    chart_.name = u"Diagramm";
    chart_.x_axis_number_format = "DD.MM.YYYY hh:mm:ss";
    for (std::uint32_t column = 2; column < 4; ++column) chart_.series.push_back(Series(column));
  }

  // An area lists sheet, first row, first column, last row, last column. Series(2) thus takes its
  // name from C3, its x values from B4:B7 and its y values from C4:C7.
  static ChartSeriesContent Series(std::uint32_t column) {
    return {{0, 2, column, 2, column}, {0, 3, 1, 6, 1}, {0, 3, column, 6, column}};
  }
  // Lets a test change the chart. The change must come before content(), which copies the chart as
  // it then is.
  ChartSheetContent& chart() { return chart_; }
  const ChartSheetContent& chart() const { return chart_; }
  // The grid and the formats go in as pointers to members, so the result is valid only while this
  // book lives.
  WorkbookContent content() const {
    WorkbookContent book;
    book.sheets.push_back({name_, &grid_});
    book.number_formats = &formats_;
    book.chart_sheets.push_back(chart_);
    return book;
  }

 private:
  std::u16string name_;
  CellGrid grid_{kXlsxSheetLimits};
  // The constructor's SetFormat(1) is an index into this list and means the date format.
  std::vector<std::string> formats_ = {"General", "DD.MM.YYYY hh:mm:ss"};
  ChartSheetContent chart_;
};

ZipReport Package(const WorkbookContent& content) {
  xlsx::StringZipOutput out;
  xlsx::ZipArchive archive(out);
  // Write() adds the parts and Finish() completes the archive. The bytes are taken only then,
  // because a ZIP file's central directory stands at its end.
  xlsx::XlsxPackage(content).Write(archive);
  archive.Finish();
  return CheckZipArchive(out.bytes());
}

// Follows the links a reader would take: workbook to chart sheet, chart sheet to drawing, drawing
// to chart, each through the .rels part of the one before.
TEST(XlsxChartSheet, FollowsTheWorksheetWithItsDrawingAndChart) {
  const ChartBook book;
  const ZipReport report = Package(book.content());
  // Stops the test here on a damaged archive, as the lines below dereference what Find() returns.
  ASSERT_TRUE(report.ok()) << report.Summary();
  std::vector<std::string> names;
  for (const auto& entry : report.entries) names.push_back(entry.name);
  // Compares the order as well as the names, so a part that moves within the archive fails the
  // test too.
  EXPECT_EQ(names, (std::vector<std::string>{
                       "[Content_Types].xml", "_rels/.rels", "docProps/core.xml", "xl/workbook.xml",
                       "xl/_rels/workbook.xml.rels", "xl/styles.xml", "xl/sharedStrings.xml",
                       "xl/worksheets/sheet1.xml", "xl/chartsheets/sheet1.xml",
                       "xl/chartsheets/_rels/sheet1.xml.rels", "xl/drawings/drawing1.xml",
                       "xl/drawings/_rels/drawing1.xml.rels", "xl/charts/chart1.xml"}));

  // Worksheets and chart sheets share one run of sheet ids and relationship ids, worksheets first:
  // the chart sheet gets 2 and rId2, though its own part is numbered sheet1.xml.
  const std::string& workbook = report.Find("xl/workbook.xml")->data;
  EXPECT_NE(workbook.find("<workbookView activeTab=\"0\"/></bookViews><sheets>"
                          "<sheet name=\"Tabelle3\" sheetId=\"1\" r:id=\"rId1\"/>"
                          "<sheet name=\"Diagramm\" sheetId=\"2\" r:id=\"rId2\"/></sheets>"),
            std::string::npos)
      << workbook;
  const std::string& relationships = report.Find("xl/_rels/workbook.xml.rels")->data;
  const std::string base = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  for (const std::string& relationship :
       {"Id=\"rId1\" Type=\"" + base + "worksheet\" Target=\"worksheets/sheet1.xml\"",
        "Id=\"rId2\" Type=\"" + base + "chartsheet\" Target=\"chartsheets/sheet1.xml\"",
        "Id=\"rId3\" Type=\"" + base + "styles\" Target=\"styles.xml\"",
        "Id=\"rId4\" Type=\"" + base + "sharedStrings\" Target=\"sharedStrings.xml\""}) {
    EXPECT_NE(relationships.find(relationship), std::string::npos) << relationship;
  }
  const std::string& types = report.Find("[Content_Types].xml")->data;
  // Starts with the quote that closes the part's name, so each string checked ties one whole name
  // to its type.
  const std::string prefix = "\" ContentType=\"application/vnd.openxmlformats-officedocument.";
  for (const std::string& type :
       {"/xl/chartsheets/sheet1.xml" + prefix + "spreadsheetml.chartsheet+xml\"",
        "/xl/drawings/drawing1.xml" + prefix + "drawing+xml\"",
        "/xl/charts/chart1.xml" + prefix + "drawingml.chart+xml\""}) {
    EXPECT_NE(types.find(type), std::string::npos) << type;
  }

  // Relationship ids are local to the part that uses them, so rId1 here, in the drawing and in the
  // workbook lead to three different targets.
  EXPECT_NE(report.Find("xl/chartsheets/sheet1.xml")->data.find("<drawing r:id=\"rId1\"/>"),
            std::string::npos);
  EXPECT_NE(report.Find("xl/chartsheets/_rels/sheet1.xml.rels")
                ->data.find("Id=\"rId1\" Type=\"" + base +
                            "drawing\" Target=\"../drawings/drawing1.xml\""),
            std::string::npos);
  EXPECT_NE(report.Find("xl/drawings/drawing1.xml")->data.find("r:id=\"rId1\"/></a:graphicData>"),
            std::string::npos);
  EXPECT_NE(
      report.Find("xl/drawings/_rels/drawing1.xml.rels")
          ->data.find("Id=\"rId1\" Type=\"" + base + "chart\" Target=\"../charts/chart1.xml\""),
      std::string::npos);
}

TEST(XlsxChartSheet, SeriesReferToTheSheetAndCarryNoValues) {
  const ChartBook book;
  const std::string chart = xlsx::ChartXml(book.chart(), book.content());
  EXPECT_EQ(Count(chart, "<c:ser>"), 2u);
  EXPECT_EQ(Count(chart, "<c:scatterChart>"), 1u);
  EXPECT_NE(chart.find("<c:scatterStyle val=\"lineMarker\"/>"), std::string::npos);
  // The pieces hold neighbouring elements together, so their order is checked as well. The second
  // series differs from the first in index and column; row 5 stays within $D$4:$D$7 although D5 is
  // blank.
  for (const char* piece :
       {"<c:idx val=\"0\"/><c:order val=\"0\"/><c:tx><c:strRef><c:f>&apos;Tabelle3&apos;!$C$3"
        "</c:f></c:strRef></c:tx>",
        "<c:xVal><c:numRef><c:f>&apos;Tabelle3&apos;!$B$4:$B$7</c:f></c:numRef></c:xVal>"
        "<c:yVal><c:numRef><c:f>&apos;Tabelle3&apos;!$C$4:$C$7</c:f></c:numRef></c:yVal>"
        "<c:smooth val=\"0\"/></c:ser>",
        "<c:idx val=\"1\"/><c:order val=\"1\"/><c:tx><c:strRef><c:f>&apos;Tabelle3&apos;!$D$3",
        "<c:yVal><c:numRef><c:f>&apos;Tabelle3&apos;!$D$4:$D$7</c:f>",
        "<c:numFmt formatCode=\"DD.MM.YYYY hh:mm:ss\" sourceLinked=\"0\"/>",
        "<c:legend><c:legendPos val=\"r\"/>", "<c:dispBlanksAs val=\"gap\"/>"}) {
    EXPECT_NE(chart.find(piece), std::string::npos) << piece << "\n" << chart;
  }
  EXPECT_EQ(chart.find("Cache"), std::string::npos);  // neither numCache nor strCache
  // A scatter chart has a value axis in both directions, hence two and no category axis.
  EXPECT_EQ(Count(chart, "<c:valAx>"), 2u);
}

TEST(XlsxChartSheet, QuotesTheSheetNameAsAFormulaNeedsIt) {
  struct Case {
    std::u16string sheet;
    CellArea area;
    std::string reference;
  };
  // Every name is quoted, even a plain one. An apostrophe inside is doubled first and then escaped
  // for XML, so Karl's becomes Karl&apos;&apos;s. A single cell is written without a colon. Column
  // 16383 is XFD, column 26 is AA, and row 1048575 is written as 1048576.
  const Case cases[] = {
      {u"Tabelle3", {0, 6, 2, 6, 2}, "&apos;Tabelle3&apos;!$C$7"},
      {u"Sheet3", {0, 7, 1, 1048575, 1}, "&apos;Sheet3&apos;!$B$8:$B$1048576"},
      {u"Karl's & Söhne",
       {0, 0, 16383, 0, 16383},
       "&apos;Karl&apos;&apos;s &amp; Söhne&apos;!$XFD$1"},
      {u"A1", {0, 0, 26, 9, 27}, "&apos;A1&apos;!$AA$1:$AB$10"},
  };
  for (const Case& c : cases) {
    std::string out;
    xlsx::AppendAreaReference(out, c.sheet, c.area);
    EXPECT_EQ(out, c.reference);
  }
}

TEST(XlsxChartSheet, RefusesAChartItCannotStore) {
  struct Case {
    const char* what;
    void (*spoil)(ChartSheetContent&);
    const char* message;
  };
  const Case cases[] = {
      {"256 series",
       [](ChartSheetContent& chart) { chart.series.resize(256, ChartBook::Series(2)); },
       "Ein Diagramm fasst höchstens 255 Datenreihen"},
      {"a name on no sheet", [](ChartSheetContent& chart) { chart.series[1].name.sheet = 1; },
       "Diagramm: Name einer Datenreihe auf keinem Tabellenblatt"},
      {"x values past the last row",
       [](ChartSheetContent& chart) { chart.series[0].x_values.last_row = 1048576; },
       "Diagramm: x-Werte einer Datenreihe außerhalb des Tabellenblatts"},
      {"y values upside down",
       [](ChartSheetContent& chart) { chart.series[0].y_values.first_row = 9; },
       "Diagramm: y-Werte einer Datenreihe außerhalb des Tabellenblatts"},
      {"a name of two cells", [](ChartSheetContent& chart) { chart.series[0].name.last_row = 3; },
       "Diagramm: der Name einer Datenreihe ist keine einzelne Zelle"},
      {"y over other rows", [](ChartSheetContent& chart) { chart.series[0].y_values.last_row = 5; },
       "Diagramm: x- und y-Werte einer Datenreihe sind nicht je eine Spalte derselben Zeilen"},
      {"x over two columns",
       [](ChartSheetContent& chart) { chart.series[0].x_values.last_column = 2; },
       "Diagramm: x- und y-Werte einer Datenreihe sind nicht je eine Spalte derselben Zeilen"},
      {"a format code too long",
       [](ChartSheetContent& chart) { chart.x_axis_number_format = std::string(256, '0'); },
       "Zahlenformat ist zu lang"},
      {"an empty name", [](ChartSheetContent& chart) { chart.name.clear(); },
       "Ungültiger Name des Tabellenblatts: \"\""},
      {"the worksheet's name", [](ChartSheetContent& chart) { chart.name = u"TABELLE3"; },
       "Ungültiger Name des Tabellenblatts: \"TABELLE3\""},
      {"the worksheet's name in mixed case",
       [](ChartSheetContent& chart) { chart.name = u"tAbElLe3"; },
       "Ungültiger Name des Tabellenblatts: \"tAbElLe3\""},
      {"a refused character", [](ChartSheetContent& chart) { chart.name = u"Diagramm?"; },
       "Ungültiger Name des Tabellenblatts: \"Diagramm?\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChartBook book;
    c.spoil(book.chart());
    EXPECT_THROW_MESSAGE(xlsx::XlsxPackage{book.content()}, Error, c.message);
  }
  ChartBook full;
  full.chart().series.resize(255, ChartBook::Series(3));
  EXPECT_TRUE(Package(full.content()).ok());
  EXPECT_EQ(Count(Package(full.content()).Find("xl/charts/chart1.xml")->data, "<c:ser>"), 255u);
}

// A chart sheet's name counts among the workbook's sheet names, the case of
// A to Z folded and no other.
TEST(XlsxChartSheet, ItsNameIsOneOfTheWorkbooksNames) {
  ChartBook two_charts;
  WorkbookContent content = two_charts.content();
  content.chart_sheets.push_back(two_charts.chart());
  content.chart_sheets.back().name = u"DIAGRAMM";
  EXPECT_THROW_MESSAGE(xlsx::XlsxPackage{content}, Error,
                       "Ungültiger Name des Tabellenblatts: \"DIAGRAMM\"");
  content.chart_sheets.back().name = u"Diagramm 2";
  EXPECT_TRUE(Package(content).ok());

  ChartBook umlaut(u"Übersicht");
  umlaut.chart().name = u"übersicht";
  EXPECT_TRUE(Package(umlaut.content()).ok());
}

}  // namespace
}  // namespace spreadsheet
