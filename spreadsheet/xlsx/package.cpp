#include "spreadsheet/xlsx/package.h"

#include <cmath>

#include "spreadsheet/cells/error.h"
#include "spreadsheet/cells/limits.h"
#include "spreadsheet/xlsx/chart_sheet_parts.h"
#include "spreadsheet/xlsx/package_parts.h"
#include "spreadsheet/xlsx/zip_archive.h"

namespace spreadsheet::xlsx {

XlsxPackage::XlsxPackage(const WorkbookContent& book, PackageOptions options)
    : book_(book), options_(options), split_(SplitThreads(SaveThreads(options.threads))) {
  if (book.sheets.empty()) throw Error("Die Arbeitsmappe hat kein Tabellenblatt");
  if (book.active_sheet >= book.sheets.size()) throw Error("Das aktive Tabellenblatt fehlt");
  const std::size_t format_count = book.number_formats ? book.number_formats->size() : 1;
  if (format_count > kXlsxMaxCellFormats) throw Error("Zu viele verschiedene Zahlenformate");
  for (std::size_t id = 1; id < format_count; ++id) {
    CheckFormatCodeLength((*book.number_formats)[id]);
  }

  // A sheet is planned alone: every worker of the budget plans.
  const SheetXmlOptions sheet_options{.plan_workers = split_.xml_workers + split_.deflate_workers,
                                      .xml_workers = split_.xml_workers};

  // Every text of every sheet once in the shared string table, in the order
  // of first appearance.
  SheetNameCheck names;
  std::unordered_map<std::u16string_view, std::uint32_t> string_ids;
  for (std::size_t i = 0; i < book.sheets.size(); ++i) {
    const SheetContent& content = book.sheets[i];
    names.Add(content.name);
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
    names.Add(chart.name);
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
  archive.AddEntry(RelationshipsPartName(""), RootRelationshipsXml());
  archive.AddEntry(kCorePropertiesPartName,
                   CorePropertiesXml(options_.time != 0 ? options_.time : std::time(nullptr)));
  archive.AddEntry(kWorkbookPartName, WorkbookXml(names, book_.active_sheet));
  archive.AddEntry(RelationshipsPartName(kWorkbookPartName),
                   WorkbookRelationshipsXml(sheet_count, has_strings, chart_count));
  archive.AddEntry(kStylesPartName, StylesXml(formats));
  if (has_strings) archive.AddEntry(kSharedStringsPartName, SharedStringsXml(shared_strings_));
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
