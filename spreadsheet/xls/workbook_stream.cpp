// Record order of the Workbook stream:
//
//   globals   BOF (globals), CODEPAGE (1200), WINDOW1, DATEMODE (1900),
//             FONT x4, FORMAT per number format but General (from 164 on),
//             XF x15 (styles), XF 15 (cell, General), XF per further number
//             format, STYLE (Normal), BOUNDSHEET per sheet, SST (+ CONTINUE),
//             EXTSST, EOF
//   sheet     BOF (worksheet), DIMENSIONS, cells row by row (LABELSST, RK,
//             MULRK, NUMBER, BLANK), WINDOW2, EOF
//   padding   zero bytes up to kMinWorkbookStreamSize
//
// WINDOW2 follows the cells because Excel expects the sheet's view
// settings after its cell table.

#include "spreadsheet/xls/workbook_stream.h"

#include <algorithm>
#include <limits>
#include <type_traits>

#include "platform/utf8.h"
#include "spreadsheet/cells/error.h"
#include "spreadsheet/cells/limits.h"

namespace spreadsheet::xls {
namespace {

// Four identical fonts, since readers skip font index 4 and the default
// style XFs refer to fonts 0 to 2.
constexpr std::u16string_view kFontName = u"Arial";
constexpr std::uint16_t kFontHeightTwips = 200;  // 10 pt
constexpr int kFontCount = 4;

// XFs 0-14 are the style XFs every workbook carries; XF 15 + n is the cell
// XF of number format n, so a cell's XF follows from its FormatId alone.
constexpr int kStyleXfCount = 15;
constexpr std::uint16_t kFirstCellXf = 15;
constexpr std::uint16_t kFirstCustomFormatIndex = 164;
constexpr std::uint32_t kNoSstIndex = std::numeric_limits<std::uint32_t>::max();

std::uint16_t XfOf(FormatId format) { return static_cast<std::uint16_t>(kFirstCellXf + format); }

// True for a cell that an RK record holds exactly: an integer of 30 bits,
// or a number in one of the RK forms. Date-times go into NUMBER records.
// Inline: a large sheet asks this of every cell twice. A sheet without
// numbers (every conversion without decimals) asks with kNumbers false,
// which leaves the integer test alone in the loops over its cells.
template <bool kNumbers>
[[gnu::always_inline]] inline bool IsRkCell(const CellGrid& grid, const Cell& cell) {
  if (cell.kind() == CellKind::Integer) return FitsRk(cell.integer());
  if constexpr (kNumbers) {
    return cell.kind() == CellKind::Number && NumberRk(grid.Number(cell.number())).has_value();
  }
  return false;
}

// Calls `visit` with std::true_type when `grid` holds numbers, else with
// std::false_type, for VisitRow's first template argument.
template <class Visit>
void ForNumbersOf(const CellGrid& grid, Visit&& visit) {
  if (grid.NumberCount() == 0) {
    visit(std::false_type{});
  } else {
    visit(std::true_type{});
  }
}

// The RK value of a cell for which IsRkCell holds.
[[gnu::always_inline]] inline RkCell ToRk(const CellGrid& grid, const Cell& cell) {
  if (cell.kind() == CellKind::Integer) return {XfOf(cell.format()), IntegerRk(cell.integer())};
  return {XfOf(cell.format()), *NumberRk(grid.Number(cell.number()))};
}

// Walks one row's cells in column order and names the records they need:
// `on_rk_run(first_column, cells)` for each run of adjacent RK cells (one
// RK or MULRK record), `on_cell(column, cell)` for every other cell that is
// not blank. Planning and writing share it, so they cannot disagree.
template <bool kNumbers, class OnRkRun, class OnCell>
void VisitRow(const CellGrid& grid, std::span<const Cell> cells, OnRkRun&& on_rk_run,
              OnCell&& on_cell) {
  std::size_t c = 0;
  while (c < cells.size()) {
    if (IsRkCell<kNumbers>(grid, cells[c])) {
      const std::size_t first = c;
      do {
        ++c;
      } while (c < cells.size() && IsRkCell<kNumbers>(grid, cells[c]));
      on_rk_run(first, cells.subspan(first, c - first));
      continue;
    }
    if (!cells[c].IsBlank()) on_cell(c, cells[c]);
    ++c;
  }
}

}  // namespace

WorkbookStream::WorkbookStream(const WorkbookContent& book) {
  if (book.sheets.empty()) throw Error("Die Arbeitsmappe hat kein Tabellenblatt");
  if (book.active_sheet >= book.sheets.size()) throw Error("Das aktive Tabellenblatt fehlt");
  active_sheet_ = static_cast<std::uint16_t>(book.active_sheet);

  const std::size_t format_count = book.number_formats ? book.number_formats->size() : 1;
  if (format_count > kExcel97MaxCellFormats) throw Error("Zu viele verschiedene Zahlenformate");
  format_codes_.resize(1);
  for (std::size_t id = 1; id < format_count; ++id) {
    // Format codes are stored as UTF-8; FORMAT records hold UTF-16.
    CheckFormatCodeLength((*book.number_formats)[id]);
    format_codes_.push_back(platform::Utf8ToUtf16((*book.number_formats)[id]));
  }

  SheetNameCheck names;
  for (std::size_t i = 0; i < book.sheets.size(); ++i) {
    const SheetContent& content = book.sheets[i];
    names.Add(content.name);
    sheets_.push_back(Sheet{&content, {}, {}, i == book.active_sheet});
    PlanSheet(sheets_.back());
  }
  CountingSink globals;  // the sheets' offsets do not change its size
  WriteGlobals(globals, 0);
  globals_size_ = globals.position();
  std::uint64_t total = globals_size_;
  for (const Sheet& sheet : sheets_) total += sheet.size;
  size_ = std::max<std::uint64_t>(total, kMinWorkbookStreamSize);
}

std::uint32_t WorkbookStream::InternText(std::u16string_view text) {
  if (text.size() > kMaxTextLength) throw Error("Zellentext ist länger als 32767 Zeichen");
  const auto [entry, added] =
      string_ids_.try_emplace(text, static_cast<std::uint32_t>(strings_.size()));
  if (added) strings_.push_back(text);
  return entry->second;
}

// Checks every stored cell against the format's limits, gives each text its
// place in the shared string table, and finds the used range and the size
// of the sheet's substream.
void WorkbookStream::PlanSheet(Sheet& sheet) {
  const CellGrid& grid = *sheet.content->cells;
  const std::uint32_t row_count = grid.RowExtent();
  if (row_count > kMaxRows) throw Error("Das Tabellenblatt hat zu viele Zeilen");
  const std::size_t format_count = format_codes_.size();
  const auto check_format = [format_count](const Cell& cell) {
    if (cell.format() >= format_count) throw Error("Unbekanntes Zahlenformat");
  };
  std::uint64_t cell_bytes = 0;
  std::uint32_t first_row = kMaxRows;
  std::uint32_t last_row = 0;
  std::size_t first_column = kMaxColumns;
  std::size_t end_column = 0;
  ForNumbersOf(grid, [&](auto numbers) {
    for (std::uint32_t r = 0; r < row_count; ++r) {
      std::size_t row_first = 0;
      std::size_t row_end = 0;  // 0: nothing used yet
      const auto note_columns = [&](std::size_t first, std::size_t end) {
        if (row_end == 0) row_first = first;
        row_end = end;
      };
      VisitRow<decltype(numbers)::value>(
          grid, grid.Row(r),
          [&](std::size_t first, std::span<const Cell> run) {
            for (const Cell& cell : run) check_format(cell);
            cell_bytes += run.size() == 1 ? kRkRecordSize : MulRkRecordSize(run.size());
            note_columns(first, first + run.size());
          },
          [&](std::size_t column, const Cell& cell) {
            check_format(cell);
            if (cell.kind() == CellKind::Text) {
              const TextId id = cell.text();
              if (id >= sheet.sst_index.size())
                sheet.sst_index.resize(id + std::size_t{1}, kNoSstIndex);
              if (sheet.sst_index[id] == kNoSstIndex)
                sheet.sst_index[id] = InternText(grid.Text(id));
              ++string_references_;
              cell_bytes += kLabelSstRecordSize;
            } else {
              cell_bytes += cell.kind() == CellKind::Empty ? kBlankRecordSize : kNumberRecordSize;
            }
            note_columns(column, column + 1);
          });
      if (row_end == 0) continue;
      if (row_end > kMaxColumns) throw Error("Das Tabellenblatt hat zu viele Spalten");
      first_row = std::min(first_row, r);
      last_row = r;
      first_column = std::min(first_column, row_first);
      end_column = std::max(end_column, row_end);
    }
  });
  if (first_row != kMaxRows) {
    sheet.used = {first_row, last_row + 1, static_cast<std::uint16_t>(first_column),
                  static_cast<std::uint16_t>(end_column)};
  }
  CountingSink frame;  // the records around the cells
  WriteBof(frame, SubstreamType::kWorksheet);
  WriteDimensions(frame, sheet.used);
  WriteWindow2(frame, sheet.active);
  WriteEof(frame);
  sheet.size = frame.position() + cell_bytes;
}

void WorkbookStream::Write(ByteSink& out) const {
  const std::uint64_t start = out.position();
  WriteGlobals(out, globals_size_);
  for (const Sheet& sheet : sheets_) WriteSheet(out, sheet);
  WriteZeros(out, size_ - (out.position() - start));
}

void WorkbookStream::WriteGlobals(ByteSink& out, std::uint64_t first_sheet_offset) const {
  const std::uint64_t start = out.position();
  WriteBof(out, SubstreamType::kWorkbookGlobals);
  WriteCodepage(out);
  WriteWindow1(out, active_sheet_);
  WriteDateMode(out);
  for (int i = 0; i < kFontCount; ++i) WriteFont(out, kFontName, kFontHeightTwips);
  for (std::size_t id = 1; id < format_codes_.size(); ++id) {
    WriteFormat(out, static_cast<std::uint16_t>(kFirstCustomFormatIndex + id - 1),
                format_codes_[id]);
  }
  // The fonts of the default styles: Normal (0), then the outline level
  // styles on fonts 1 and 2, the rest on font 0.
  for (int xf = 0; xf < kStyleXfCount; ++xf) {
    const std::uint16_t font = xf == 0 ? 0 : xf <= 2 ? 1 : xf <= 4 ? 2 : 0;
    WriteStyleXf(out, font, xf != 0);
  }
  WriteCellXf(out, 0);
  for (std::size_t id = 1; id < format_codes_.size(); ++id) {
    WriteCellXf(out, static_cast<std::uint16_t>(kFirstCustomFormatIndex + id - 1));
  }
  WriteNormalStyle(out);
  // The offsets fit 32 bits: the compound document refuses larger streams.
  std::uint64_t sheet_offset = first_sheet_offset;
  for (const Sheet& sheet : sheets_) {
    WriteBoundSheet(out, static_cast<std::uint32_t>(sheet_offset), sheet.content->name);
    sheet_offset += sheet.size;
  }
  const auto sst_offset = static_cast<std::uint32_t>(out.position() - start);
  const SstIndex index = WriteSst(out, string_references_, strings_);
  WriteExtSst(out, sst_offset, index);
  WriteEof(out);
}

void WorkbookStream::WriteSheet(ByteSink& out, const Sheet& sheet) const {
  WriteBof(out, SubstreamType::kWorksheet);
  WriteDimensions(out, sheet.used);
  const CellGrid& grid = *sheet.content->cells;
  ForNumbersOf(grid, [&](auto numbers) {
    for (std::uint32_t r = sheet.used.first_row; r < sheet.used.end_row; ++r) {
      const auto row = static_cast<std::uint16_t>(r);
      VisitRow<decltype(numbers)::value>(
          grid, grid.Row(r),
          [&](std::size_t first, std::span<const Cell> run) {
            const auto column = static_cast<std::uint16_t>(first);
            if (run.size() == 1) {
              WriteRk(out, row, column, ToRk(grid, run[0]));
              return;
            }
            RkCell values[kMaxColumns];
            std::transform(run.begin(), run.end(), values,
                           [&grid](const Cell& cell) { return ToRk(grid, cell); });
            WriteMulRk(out, row, column, {values, run.size()});
          },
          [&](std::size_t c, const Cell& cell) {
            const auto column = static_cast<std::uint16_t>(c);
            const std::uint16_t xf = XfOf(cell.format());
            switch (cell.kind()) {
              case CellKind::Empty:
                WriteBlank(out, row, column, xf);
                break;
              case CellKind::Text:
                WriteLabelSst(out, row, column, xf, sheet.sst_index[cell.text()]);
                break;
              case CellKind::Integer:
                WriteNumber(out, row, column, xf, cell.integer());
                break;
              case CellKind::DateTime:
                WriteNumber(out, row, column, xf, grid.DateTime(cell.date_time()));
                break;
              case CellKind::Number:
                WriteNumber(out, row, column, xf, grid.Number(cell.number()));
                break;
            }
          });
    }
  });
  WriteWindow2(out, sheet.active);
  WriteEof(out);
}

}  // namespace spreadsheet::xls
