#include "spreadsheet/xlsx/sheet_xml.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <string>
#include <utility>

#include "spreadsheet/cells/error.h"
#include "spreadsheet/xlsx/ordered_work_queue.h"
#include "spreadsheet/xlsx/xml_text.h"

namespace spreadsheet::xlsx {
namespace {

// Rows of one planning chunk.
constexpr std::uint32_t kPlanRows = 4096;

// Chunks submitted to the workers and not yet handed on, per worker.
constexpr std::size_t kChunksPerWorker = 2;

// Runs `work(job)` for the jobs of the chunks 0 to `chunks` - 1 (each
// job's `index`) on at most `workers` threads, one per chunk at most, and
// `consume(job)` on them in their order on the calling thread.
template <typename Job>
void ForEachChunkInOrder(std::size_t chunks, unsigned workers, std::function<void(Job&)> work,
                         std::function<void(Job&)> consume) {
  const auto used = static_cast<unsigned>(std::min<std::size_t>(workers, chunks));
  OrderedWorkQueue<Job> queue(used, used * kChunksPerWorker, std::move(work), std::move(consume));
  for (std::size_t i = 0; i < chunks; ++i) queue.Submit([i](Job& job) { job.index = i; });
  queue.Drain();
}

// The most bytes one row's frame and one cell take: <row r="1048576">
// </row>, and <c r="XFD1048576" s="65535" t="s"><v>…</v></c> with the
// longest number std::to_chars writes (24 characters for a double).
constexpr std::size_t kRowBound = 32;
// The parts of the longest cell add up to 6 + 10 + 1 + 10 + 6 + 4 + 24 + 8 = 69 bytes, and
// AppendRows relies on this bound instead of checking as it writes.
constexpr std::size_t kCellBound = 80;

constexpr std::string_view kHead =
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";

char* PutNumber(char* out, std::uint64_t value) { return std::to_chars(out, out + 24, value).ptr; }

}  // namespace

SheetXml::SheetXml(const CellGrid& grid, std::size_t format_count,
                   std::vector<std::uint32_t> shared_strings, bool selected,
                   SheetXmlOptions options)
    : grid_(grid),
      shared_strings_(std::move(shared_strings)),
      selected_(selected),
      options_(options) {
  const std::uint32_t extent = grid.RowExtent();
  const std::size_t chunks = (std::size_t{extent} + kPlanRows - 1) / kPlanRows;
  const UsedRange none{extent, 0, grid.limits().columns, 0};
  struct PlanChunk {
    std::size_t index = 0;
    UsedRange part;
  };
  UsedRange used = none;
  ForEachChunkInOrder<PlanChunk>(
      chunks, options_.plan_workers,
      [&](PlanChunk& chunk) {
        RowReader reader(grid, RowReader::kDefaultBlockCells * 8);
        const auto first = static_cast<std::uint32_t>(chunk.index * kPlanRows);
        const std::uint32_t end = std::min(extent, first + kPlanRows);
        UsedRange& part = chunk.part;
        part = none;
        for (std::uint32_t r = first; r < end; ++r) {
          const std::span<const Cell> cells = reader.Row(r);
          std::size_t leading = 0;
          while (leading < cells.size() && cells[leading].IsBlank()) ++leading;
          if (leading == cells.size()) continue;
          for (std::size_t c = leading; c < cells.size(); ++c) {
            if (cells[c].format() >= format_count) throw Error("Unbekanntes Zahlenformat");
          }
          part.first_row = std::min(part.first_row, r);
          part.end_row = r + 1;
          part.first_column = std::min(part.first_column, static_cast<std::uint32_t>(leading));
          part.end_column = std::max(part.end_column, static_cast<std::uint32_t>(cells.size()));
        }
      },
      [&used](PlanChunk& chunk) {
        used.first_row = std::min(used.first_row, chunk.part.first_row);
        used.end_row = std::max(used.end_row, chunk.part.end_row);
        used.first_column = std::min(used.first_column, chunk.part.first_column);
        used.end_column = std::max(used.end_column, chunk.part.end_column);
      });
  if (used.end_row != 0) used_ = used;

  column_names_.resize(used_.end_column);
  for (std::uint32_t c = 0; c < used_.end_column; ++c) {
    const std::string name = xlsx::ColumnName(c);
    ColumnLetters& entry = column_names_[c];
    std::copy(name.begin(), name.end(), entry.letters);
    entry.length = static_cast<std::uint8_t>(name.size());
  }
}

// With the default 32768 cells, a width of 20 gives 1638 rows and a width of 16384 gives 2. The
// lower clamp keeps Write from dividing by zero when a row is wider than a chunk. The width counts
// from column A because the rows' spans do too.
std::uint32_t SheetXml::RowsPerChunk() const {
  const std::size_t width = std::max<std::size_t>(used_.end_column, 1);
  return static_cast<std::uint32_t>(
      std::clamp<std::size_t>(options_.chunk_cells / width, 1, std::size_t{1} << 20));
}

void SheetXml::Write(const std::function<void(std::string_view)>& sink) const {
  std::string head = std::string(kXmlDeclaration).append(kHead);
  head += "<dimension ref=\"";
  if (used_.empty()) {
    head += "A1";
  } else {
    head += CellReference(used_.first_row, used_.first_column);
    if (used_.end_row - used_.first_row > 1 || used_.end_column - used_.first_column > 1) {
      head += ':';
      head += CellReference(used_.end_row - 1, used_.end_column - 1);
    }
  }
  head += "\"/><sheetViews><sheetView ";
  if (selected_) head += "tabSelected=\"1\" ";
  head += "workbookViewId=\"0\"/></sheetViews>";
  if (used_.empty()) {
    sink(head + "<sheetData/></worksheet>");
    return;
  }
  head += "<sheetData>";
  sink(head);

  const std::uint32_t rows = RowsPerChunk();
  const std::size_t chunks = (std::size_t{used_.end_row - used_.first_row} + rows - 1) / rows;
  struct RowsChunk {
    std::size_t index = 0;
    XmlBuffer xml;
  };
  ForEachChunkInOrder<RowsChunk>(
      chunks, options_.xml_workers,
      [&](RowsChunk& chunk) {
        // One block a chunk: every column is read in one run.
        RowReader reader(grid_, options_.chunk_cells);
        const auto first = static_cast<std::uint32_t>(used_.first_row + chunk.index * rows);
        chunk.xml.Clear();
        AppendRows(reader, first, std::min(used_.end_row, first + rows), chunk.xml);
      },
      [&sink](RowsChunk& chunk) { sink(chunk.xml.view()); });
  sink("</sheetData></worksheet>");
}

void SheetXml::AppendRows(RowReader& reader, std::uint32_t first_row, std::uint32_t end_row,
                          XmlBuffer& out) const {
  for (std::uint32_t r = first_row; r < end_row; ++r) {
    const std::span<const Cell> cells = reader.Row(r);
    std::size_t c = 0;
    while (c < cells.size() && cells[c].IsBlank()) ++c;
    if (c == cells.size()) continue;

    char* p = out.Reserve(kRowBound + (cells.size() - c) * kCellBound);
    char row_number[12];
    const std::size_t row_length =
        static_cast<std::size_t>(PutNumber(row_number, r + 1ull) - row_number);
    p = PutLiteral(p, "<row r=\"");
    std::memcpy(p, row_number, row_length);
    p += row_length;
    p = PutLiteral(p, "\">");
    for (; c < cells.size(); ++c) {
      const Cell& cell = cells[c];
      if (cell.IsBlank()) continue;
      const ColumnLetters& name = column_names_[c];
      p = PutLiteral(p, "<c r=\"");
      std::memcpy(p, name.letters, sizeof name.letters);
      p += name.length;
      std::memcpy(p, row_number, row_length);
      p += row_length;
      *p++ = '"';
      if (cell.format() != 0) {
        p = PutLiteral(p, " s=\"");
        p = PutNumber(p, cell.format());
        *p++ = '"';
      }
      switch (cell.kind()) {
        case CellKind::Empty:
          p = PutLiteral(p, "/>");
          continue;
        case CellKind::Text:
          p = PutLiteral(p, " t=\"s\"><v>");
          p = PutNumber(p, shared_strings_[cell.text()]);
          break;
        case CellKind::Integer:
          p = PutLiteral(p, "><v>");
          p = std::to_chars(p, p + 24, cell.integer()).ptr;
          break;
        case CellKind::DateTime:
          p = PutLiteral(p, "><v>");
          p = std::to_chars(p, p + 24, grid_.DateTime(cell.date_time())).ptr;
          break;
        case CellKind::Number:
          p = PutLiteral(p, "><v>");
          p = std::to_chars(p, p + 24, grid_.Number(cell.number())).ptr;
          break;
      }
      p = PutLiteral(p, "</v></c>");
    }
    p = PutLiteral(p, "</row>");
    out.Commit(p);
  }
}

}  // namespace spreadsheet::xlsx
