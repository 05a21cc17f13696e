// How fast the Excel 97 writer stores the largest sheet it has to: 65536
// rows of 252 integers, once into a byte counter (the encoding alone) and
// once as a real file save (encoding, writing, fsync and rename).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "spreadsheet/cells/cell_grid.h"
#include "spreadsheet/cells/limits.h"
#include "spreadsheet/xls/byte_sink.h"
#include "spreadsheet/xls/workbook_stream.h"
#include "spreadsheet/xls/xls_file.h"

namespace {

// Both benchmarks time the same workbook, whose cells are built once and then shared. Each fetches
// it before its timed loop, so filling the grid is not measured. The first loop ends in a sink
// that counts bytes, the second in a file inside a temporary folder.
constexpr std::uint32_t kColumns = 252;

const spreadsheet::CellGrid& LargestSheet() {
  static const spreadsheet::CellGrid grid = [] {
    spreadsheet::CellGrid cells(spreadsheet::kExcel97SheetLimits);
    for (std::uint32_t r = 0; r < spreadsheet::kMaxRows; ++r) {
      for (std::uint32_t c = 0; c < kColumns; ++c) {
        // Values run from -500000 to 500002 and start over after 1000003 cells: row 3968, column
        // 67 holds -500000 again, as row 0, column 0 does.
        cells.Touch(r, c).SetInteger(static_cast<std::int32_t>((r * kColumns + c) % 1000003) -
                                     500000);
      }
    }
    return cells;
  }();
  return grid;
}

spreadsheet::WorkbookContent LargestBook() {
  static const std::vector<std::string> formats = {"General"};
  // The content points to the grid and the formats, so both are static and outlive every book
  // returned here.
  return {{{u"Tabelle1", &LargestSheet()}}, 0, &formats};
}

void BM_EncodeLargestSheet(benchmark::State& state) {
  const spreadsheet::WorkbookContent book = LargestBook();
  for (auto _ : state) {
    spreadsheet::xls::CountingSink counter;
    const spreadsheet::xls::WorkbookStream stream(book);
    spreadsheet::xls::WriteXlsDocument(stream, counter);
    benchmark::DoNotOptimize(counter.position());
    // Overwritten on each pass, so it reports one document's size and not a sum.
    state.counters["bytes"] = static_cast<double>(counter.position());
  }
  state.SetItemsProcessed(state.iterations() * spreadsheet::kMaxRows * kColumns);
}
BENCHMARK(BM_EncodeLargestSheet)->Unit(benchmark::kMillisecond);

void BM_SaveLargestSheet(benchmark::State& state) {
  const spreadsheet::WorkbookContent book = LargestBook();
  std::string folder = (std::filesystem::temp_directory_path() / "bench-xls-XXXXXX").string();
  // mkdtemp replaces the X's in place, so folder then holds the real name.
  if (mkdtemp(folder.data()) == nullptr) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  const std::string path = folder + "/messung.xls";
  for (auto _ : state) spreadsheet::SaveXlsFile(book, path);
  // Counts cells, 16,515,072 per save.
  state.SetItemsProcessed(state.iterations() * spreadsheet::kMaxRows * kColumns);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SaveLargestSheet)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
