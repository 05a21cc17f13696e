#include "spreadsheet/xlsx/package_parts.h"

#include <chrono>
#include <cstdio>

#include "spreadsheet/xlsx/chart_sheet_parts.h"
#include "spreadsheet/xlsx/xml_text.h"

namespace spreadsheet::xlsx {
namespace {

constexpr std::string_view kMainNamespace =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kDocumentRelationships =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kPackageRelationships =
    "http://schemas.openxmlformats.org/package/2006/relationships";
// AppendOverride() puts this before the type it is given: "package.core-properties+xml" becomes
// "application/vnd.openxmlformats-package.core-properties+xml".
constexpr std::string_view kContentTypePrefix = "application/vnd.openxmlformats-";

// The first number format id free for a workbook's own codes; below it are
// the built-in formats.
constexpr std::size_t kFirstCustomFormatId = 164;

// Adds the leading slash that part names have in the content types but ZIP entry names do not, so
// callers pass the entry name. Nothing is escaped here.
void AppendOverride(std::string& out, std::string_view part, std::string_view type) {
  out += "<Override PartName=\"/";
  out += part;
  out += "\" ContentType=\"";
  out += kContentTypePrefix;
  out += type;
  out += "\"/>";
}

void AppendRelationship(std::string& out, std::size_t id, std::string_view type_base,
                        std::string_view type, std::string_view target) {
  out += "<Relationship Id=\"rId" + std::to_string(id) + "\" Type=\"";
  out += type_base;
  out += '/';
  out += type;
  out += "\" Target=\"";
  out += target;
  out += "\"/>";
}

// The calendar's arithmetic rather than the C library's gmtime, which
// differs by system.
std::string W3cDateTime(std::time_t time) {
  using namespace std::chrono;
  const sys_seconds at{seconds{time}};
  const sys_days day = floor<days>(at);
  const year_month_day date{day};
  const hh_mm_ss clock{at - day};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

// The folder of a part name, with its closing slash: "xl/" of
// "xl/workbook.xml", "" of a part at the package's root.
std::string_view FolderOf(std::string_view part) {
  return part.substr(0, part.rfind('/') + 1);  // npos + 1 is 0
}

}  // namespace

std::string NumberedPartName(std::string_view stem, std::size_t index) {
  std::string name(stem);
  name += std::to_string(index + 1);
  name += ".xml";
  return name;
}

std::string RelationshipsPartName(std::string_view part) {
  const std::string_view folder = FolderOf(part);
  std::string name(folder);
  name += "_rels/";
  name += part.substr(folder.size());
  name += ".rels";
  return name;
}

std::string RelationshipTarget(std::string_view source, std::string_view target) {
  std::string_view folder = FolderOf(source);
  std::string up;
  while (!target.starts_with(folder)) {  // the root folder "" begins every name
    folder = FolderOf(folder.substr(0, folder.size() - 1));
    up += "../";
  }
  return up + std::string(target.substr(folder.size()));
}

std::string SheetPartName(std::size_t index) {
  return NumberedPartName("xl/worksheets/sheet", index);
}

std::string ContentTypesXml(std::size_t sheet_count, bool shared_strings,
                            std::size_t chart_sheet_count) {
  std::string out(kXmlDeclaration);
  out +=
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" "
      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
  AppendOverride(out, kWorkbookPartName, "officedocument.spreadsheetml.sheet.main+xml");
  for (std::size_t i = 0; i < sheet_count; ++i) {
    AppendOverride(out, SheetPartName(i), "officedocument.spreadsheetml.worksheet+xml");
  }
  for (std::size_t i = 0; i < chart_sheet_count; ++i) {
    AppendOverride(out, ChartSheetPartName(i), kChartSheetContentType);
    AppendOverride(out, ChartDrawingPartName(i), kDrawingContentType);
    AppendOverride(out, ChartPartName(i), kChartContentType);
  }
  AppendOverride(out, kStylesPartName, "officedocument.spreadsheetml.styles+xml");
  if (shared_strings) {
    AppendOverride(out, kSharedStringsPartName, "officedocument.spreadsheetml.sharedStrings+xml");
  }
  AppendOverride(out, kCorePropertiesPartName, "package.core-properties+xml");
  out += "</Types>";
  return out;
}

std::string RootRelationshipsXml() {
  std::string out(kXmlDeclaration);
  out += "<Relationships xmlns=\"";
  out += kPackageRelationships;
  out += "\">";
  AppendRelationship(out, 1, kDocumentRelationships, "officeDocument",
                     RelationshipTarget("", kWorkbookPartName));
  AppendRelationship(out, 2, kPackageRelationships, "metadata/core-properties",
                     RelationshipTarget("", kCorePropertiesPartName));
  out += "</Relationships>";
  return out;
}

std::string WorkbookXml(const std::vector<std::u16string_view>& names, std::size_t active) {
  std::string out(kXmlDeclaration);
  out += "<workbook xmlns=\"";
  out += kMainNamespace;
  out += "\" xmlns:r=\"";
  out += kDocumentRelationships;
  out += "\"><bookViews><workbookView activeTab=\"" + std::to_string(active) +
         "\"/></bookViews><sheets>";
  for (std::size_t i = 0; i < names.size(); ++i) {
    out += "<sheet name=\"";
    AppendXmlAttribute(out, names[i]);
    out +=
        "\" sheetId=\"" + std::to_string(i + 1) + "\" r:id=\"rId" + std::to_string(i + 1) + "\"/>";
  }
  out += "</sheets></workbook>";
  return out;
}

std::string WorkbookRelationshipsXml(std::size_t sheet_count, bool shared_strings,
                                     std::size_t chart_sheet_count) {
  std::string out(kXmlDeclaration);
  out += "<Relationships xmlns=\"";
  out += kPackageRelationships;
  out += "\">";
  for (std::size_t i = 0; i < sheet_count; ++i) {
    AppendRelationship(out, i + 1, kDocumentRelationships, "worksheet",
                       RelationshipTarget(kWorkbookPartName, SheetPartName(i)));
  }
  for (std::size_t i = 0; i < chart_sheet_count; ++i) {
    AppendRelationship(out, sheet_count + i + 1, kDocumentRelationships, "chartsheet",
                       RelationshipTarget(kWorkbookPartName, ChartSheetPartName(i)));
  }
  const std::size_t styles_id = sheet_count + chart_sheet_count + 1;
  AppendRelationship(out, styles_id, kDocumentRelationships, "styles",
                     RelationshipTarget(kWorkbookPartName, kStylesPartName));
  if (shared_strings) {
    AppendRelationship(out, styles_id + 1, kDocumentRelationships, "sharedStrings",
                       RelationshipTarget(kWorkbookPartName, kSharedStringsPartName));
  }
  out += "</Relationships>";
  return out;
}

std::string StylesXml(const std::vector<std::string>& number_formats) {
  const std::size_t count = number_formats.empty() ? 1 : number_formats.size();
  std::string out(kXmlDeclaration);
  out += "<styleSheet xmlns=\"";
  out += kMainNamespace;
  out += "\">";
  if (count > 1) {
    out += "<numFmts count=\"" + std::to_string(count - 1) + "\">";
    for (std::size_t id = 1; id < count; ++id) {
      out += "<numFmt numFmtId=\"" + std::to_string(kFirstCustomFormatId + id - 1) +
             "\" formatCode=\"";
      AppendXmlAttribute(out, std::string_view(number_formats[id]));
      out += "\"/>";
    }
    out += "</numFmts>";
  }
  // One font, Arial 10 pt as in the Excel 97 file; the two fills every
  // workbook carries; no borders.
  out +=
      "<fonts count=\"1\"><font><sz val=\"10\"/><name val=\"Arial\"/><family val=\"2\"/></font>"
      "</fonts>"
      "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
      "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
      "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
      "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
      "</cellStyleXfs>";
  out += "<cellXfs count=\"" + std::to_string(count) + "\">";
  out += "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
  for (std::size_t id = 1; id < count; ++id) {
    out += "<xf numFmtId=\"" + std::to_string(kFirstCustomFormatId + id - 1) +
           "\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>";
  }
  out +=
      "</cellXfs>"
      "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
      "</styleSheet>";
  return out;
}

std::string SharedStringsXml(const std::vector<std::u16string_view>& strings) {
  std::string out(kXmlDeclaration);
  out += "<sst xmlns=\"";
  out += kMainNamespace;
  out += "\" uniqueCount=\"" + std::to_string(strings.size()) + "\">";
  for (const std::u16string_view text : strings) {
    out += NeedsSpacePreserved(text) ? "<si><t xml:space=\"preserve\">" : "<si><t>";
    AppendXmlText(out, text);
    out += "</t></si>";
  }
  out += "</sst>";
  return out;
}

std::string CorePropertiesXml(std::time_t time) {
  const std::string moment = W3cDateTime(time);
  std::string out(kXmlDeclaration);
  out +=
      "<cp:coreProperties "
      "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
      "<dcterms:created xsi:type=\"dcterms:W3CDTF\">" +
      moment +
      "</dcterms:created>"
      "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">" +
      moment + "</dcterms:modified></cp:coreProperties>";
  return out;
}

}  // namespace spreadsheet::xlsx
