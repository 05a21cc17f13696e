#pragma once
// The small parts of an .xlsx package, each as the whole text of its XML:
// what the package holds ([Content_Types].xml), the relationships
// (_rels/.rels, xl/_rels/workbook.xml.rels), the workbook with its sheets
// and the active one, the styles with the number formats, the shared
// strings and the core properties. The worksheets are in sheet_xml.h.
//
// Relationship ids of the workbook: rId1 … rIdN for the N sheets (the
// worksheets, then the chart sheets), then the styles and the shared
// strings.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace spreadsheet::xlsx {

// The names of the package's parts that there is one of.
inline constexpr std::string_view kWorkbookPartName = "xl/workbook.xml";
inline constexpr std::string_view kStylesPartName = "xl/styles.xml";
inline constexpr std::string_view kSharedStringsPartName = "xl/sharedStrings.xml";
inline constexpr std::string_view kCorePropertiesPartName = "docProps/core.xml";

// The name of part `index` (0-based) of a numbered kind: `stem` followed by
// index + 1 and ".xml" ("xl/worksheets/sheet" and 0 give
// "xl/worksheets/sheet1.xml").
std::string NumberedPartName(std::string_view stem, std::size_t index);
// The part name of sheet `index` (0-based): "xl/worksheets/sheet1.xml" …
std::string SheetPartName(std::size_t index);

// The relationships part of `part` ("xl/workbook.xml" gives
// "xl/_rels/workbook.xml.rels"); of the package itself for "" ("_rels/.rels").
std::string RelationshipsPartName(std::string_view part);
// The target of a relationship of part `source` to part `target`, relative to
// the folder of `source`: "xl/chartsheets/sheet1.xml" to
// "xl/drawings/drawing1.xml" is "../drawings/drawing1.xml".
std::string RelationshipTarget(std::string_view source, std::string_view target);

std::string ContentTypesXml(std::size_t sheet_count, bool shared_strings,
                            std::size_t chart_sheet_count = 0);
std::string RootRelationshipsXml();
// `names` in tab order (the worksheets, then the chart sheets); the sheet at
// `active` is the one shown.
std::string WorkbookXml(const std::vector<std::u16string_view>& names, std::size_t active);
std::string WorkbookRelationshipsXml(std::size_t sheet_count, bool shared_strings,
                                     std::size_t chart_sheet_count = 0);
// `number_formats` indexed by FormatId, entry 0 "General": cell format n
// uses number format n, custom number format n gets the id 163 + n.
std::string StylesXml(const std::vector<std::string>& number_formats);
std::string SharedStringsXml(const std::vector<std::u16string_view>& strings);
// Created and modified at `time` (UTC).
std::string CorePropertiesXml(std::time_t time);

}  // namespace spreadsheet::xlsx
