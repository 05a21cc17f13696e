// The names of the package's parts and the relationships between them: each
// relationships part beside its part, each target relative to the folder of
// the part it leads from.

#include "spreadsheet/xlsx/package_parts.h"

#include <gtest/gtest.h>

#include <string>

#include "spreadsheet/xlsx/chart_sheet_parts.h"

namespace spreadsheet::xlsx {
namespace {

TEST(XlsxPartNames, NumberedPartsCountFromOne) {
  EXPECT_EQ(SheetPartName(0), "xl/worksheets/sheet1.xml");
  EXPECT_EQ(SheetPartName(9), "xl/worksheets/sheet10.xml");
  EXPECT_EQ(ChartSheetPartName(1), "xl/chartsheets/sheet2.xml");
  EXPECT_EQ(ChartDrawingPartName(1), "xl/drawings/drawing2.xml");
  EXPECT_EQ(ChartPartName(11), "xl/charts/chart12.xml");
}

TEST(XlsxPartNames, RelationshipsPartStandsBesideItsPart) {
  EXPECT_EQ(RelationshipsPartName(""), "_rels/.rels");  // the package's own
  EXPECT_EQ(RelationshipsPartName(kWorkbookPartName), "xl/_rels/workbook.xml.rels");
  EXPECT_EQ(RelationshipsPartName(ChartSheetPartName(0)), "xl/chartsheets/_rels/sheet1.xml.rels");
  EXPECT_EQ(RelationshipsPartName(ChartDrawingPartName(2)), "xl/drawings/_rels/drawing3.xml.rels");
  EXPECT_EQ(RelationshipsPartName("top.xml"), "_rels/top.xml.rels");
}

TEST(XlsxPartNames, TargetsAreRelativeToTheSourcesFolder) {
  struct Case {
    std::string source;
    std::string target;
    const char* relative;
  };
  const Case cases[] = {
      {"", std::string(kWorkbookPartName), "xl/workbook.xml"},
      {"", std::string(kCorePropertiesPartName), "docProps/core.xml"},
      {std::string(kWorkbookPartName), SheetPartName(1), "worksheets/sheet2.xml"},
      {std::string(kWorkbookPartName), std::string(kStylesPartName), "styles.xml"},
      {std::string(kWorkbookPartName), std::string(kSharedStringsPartName), "sharedStrings.xml"},
      {ChartSheetPartName(0), ChartDrawingPartName(0), "../drawings/drawing1.xml"},
      {ChartDrawingPartName(0), ChartPartName(0), "../charts/chart1.xml"},
      {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml", "sheet2.xml"},
      {"xl/charts/chart1.xml", "docProps/core.xml", "../../docProps/core.xml"},
      // a folder whose name begins like another's is not that folder
      {"xl/chart/a.xml", "xl/charts/b.xml", "../charts/b.xml"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RelationshipTarget(c.source, c.target), c.relative) << c.source << " -> " << c.target;
  }
}

}  // namespace
}  // namespace spreadsheet::xlsx
