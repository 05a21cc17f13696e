#include "spreadsheet/xlsx/package.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/utf8.h"
#include "spreadsheet/cells/error.h"
#include "spreadsheet/cells/limits.h"
#include "spreadsheet/xlsx/chart_sheet_parts.h"
#include "spreadsheet/xlsx/package_parts.h"
#include "spreadsheet/xlsx/zip_archive.h"

namespace spreadsheet::xlsx {
namespace {

// An .xlsx workbook holds at most 64000 cell formats, and a number format
// code of at most 255 characters; a sheet name has 1 to 31 characters.
constexpr std::size_t kMaxCellFormats = 64000;
constexpr std::size_t kMaxFormatCodeLength = 255;
constexpr std::size_t kMaxSheetNameLength = 31;

bool SameSheetName(std::u16string_view a, std::u16string_view b) {
  const auto lower = [](char16_t c) {
    return c < 0x80 ? static_cast<char16_t>(std::tolower(static_cast<unsigned char>(c))) : c;
  };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

// Excel opens no workbook whose sheet name is empty, too long, holds one of
// : \ / ? * [ ] or repeats an earlier sheet's name (in any letter case).
void CheckSheetName(std::u16string_view name, std::vector<std::u16string_view>& earlier) {
  const bool repeated = std::any_of(earlier.begin(), earlier.end(), [&](std::u16string_view other) {
    return SameSheetName(other, name);
  });
  if (name.empty() || name.size() > kMaxSheetNameLength || repeated ||
      name.find_first_of(u":\\/?*[]") != std::u16string::npos) {
    throw Error("Ungültiger Name des Tabellenblatts: \"" + platform::Utf16ToUtf8(name) + "\"");
  }
  earlier.push_back(name);
}

}  // namespace

XlsxPackage::XlsxPackage(const WorkbookContent& book, PackageOptions options)
    : book_(book), options_(options), split_(SplitThreads(SaveThreads(options.threads))) {
  if (book.sheets.empty()) throw Error("Die Arbeitsmappe hat kein Tabellenblatt");
  if (book.active_sheet >= book.sheets.size()) throw Error("Das aktive Tabellenblatt fehlt");
  const std::size_t format_count = book.number_formats ? book.number_formats->size() : 1;
  if (format_count > kMaxCellFormats) throw Error("Zu viele verschiedene Zahlenformate");
  for (std::size_t id = 1; id < format_count; ++id) {
    if ((*book.number_formats)[id].size() > kMaxFormatCodeLength) {
      throw Error("Zahlenformat ist zu lang");
    }
  }

  // A sheet is planned alone: every worker of the budget plans.
  const SheetXmlOptions sheet_options{.plan_workers = split_.xml_workers + split_.deflate_workers,
                                      .xml_workers = split_.xml_workers};

  // Every text of every sheet once in the shared string table, in the order
  // of first appearance.
  std::vector<std::u16string_view> names;
  std::unordered_map<std::u16string_view, std::uint32_t> string_ids;
  for (std::size_t i = 0; i < book.sheets.size(); ++i) {
    const SheetContent& content = book.sheets[i];
    CheckSheetName(content.name, names);
    const CellGrid& grid = *content.cells;
    for (std::size_t id = 0; id < grid.DateTimeCount(); ++id) {
      if (!std::isfinite(grid.DateTime(static_cast<DateTimeId>(id)))) {
        throw Error("Ungültiger Zeitpunkt in einer Zelle");
      }
    }
    for (std::size_t id = 0; id < grid.NumberCount(); ++id) {
      if (!std::isfinite(grid.Number(static_cast<NumberId>(id)))) {
        throw Error("Ungültige Zahl in einer Zelle");
      }
    }
    std::vector<std::uint32_t> indices(grid.TextCount());
    for (std::size_t id = 0; id < grid.TextCount(); ++id) {
      const std::u16string_view text = grid.Text(static_cast<TextId>(id));
      if (text.size() > kMaxTextLength) throw Error("Zellentext ist länger als 32767 Zeichen");
      const auto [entry, added] =
          string_ids.try_emplace(text, static_cast<std::uint32_t>(shared_strings_.size()));
      if (added) shared_strings_.push_back(text);
      indices[id] = entry->second;
    }
    sheets_.push_back(std::make_unique<SheetXml>(grid, format_count, std::move(indices),
                                                 i == book.active_sheet, sheet_options));
  }
  for (const ChartSheetContent& chart : book.chart_sheets) {
    CheckSheetName(chart.name, names);
    CheckChartSheet(chart, book);
  }
}

void XlsxPackage::Write(ZipArchive& archive) const {
  const std::size_t sheet_count = sheets_.size();
  const bool has_strings = !shared_strings_.empty();
  static const std::vector<std::string> kGeneralOnly = {"General"};
  const std::vector<std::string>& formats =
      book_.number_formats ? *book_.number_formats : kGeneralOnly;
  std::vector<std::u16string_view> names;
  for (const SheetContent& sheet : book_.sheets) names.push_back(sheet.name);
  const std::size_t chart_count = book_.chart_sheets.size();
  for (const ChartSheetContent& chart : book_.chart_sheets) names.push_back(chart.name);

  archive.AddEntry("[Content_Types].xml", ContentTypesXml(sheet_count, has_strings, chart_count));
  archive.AddEntry("_rels/.rels", RootRelationshipsXml());
  archive.AddEntry("docProps/core.xml",
                   CorePropertiesXml(options_.time != 0 ? options_.time : std::time(nullptr)));
  archive.AddEntry("xl/workbook.xml", WorkbookXml(names, book_.active_sheet));
  archive.AddEntry("xl/_rels/workbook.xml.rels",
                   WorkbookRelationshipsXml(sheet_count, has_strings, chart_count));
  archive.AddEntry("xl/styles.xml", StylesXml(formats));
  if (has_strings) archive.AddEntry("xl/sharedStrings.xml", SharedStringsXml(shared_strings_));
  for (std::size_t i = 0; i < sheet_count; ++i) {
    ZipArchive::Stream stream = archive.BeginEntry(SheetPartName(i), split_.deflate_workers);
    sheets_[i]->Write([&stream](std::string_view piece) { stream.Write(piece); });
    stream.Close();
  }
  for (std::size_t i = 0; i < chart_count; ++i) {
    WriteChartSheetParts(archive, i, book_.chart_sheets[i], book_);
  }
}

}  // namespace spreadsheet::xlsx
