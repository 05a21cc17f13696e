// How fast the .xlsx container deflates a sheet's XML: one streamed entry
// of about 256 MB of cell rows (the size of a full Excel 97 sheet's worth
// of integers), at deflate level 1 and 6, on one thread and on all cores
// (the calling thread cutting the chunks and one worker fewer than cores
// deflating them), with the deflated size beside the time. BM_Zip64Entry
// streams a part of more than 4 GiB into a file and checks it with the
// structural check (a run of about a minute; run it alone with
// --benchmark_filter=BM_Zip64Entry).
//
// Run: build/bin/bench_zip_deflate

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "spreadsheet/xlsx/thread_budget.h"
#include "spreadsheet/xlsx/zip_archive.h"
#include "structure_checks/zip_structure_check.h"

namespace {

using spreadsheet::xlsx::ZipArchive;
using spreadsheet::xlsx::ZipArchiveOptions;

// Keeps nothing, counts what it is given.
class DiscardOutput final : public spreadsheet::xlsx::ZipOutput {
 private:
  void Append(std::string_view) override {}
  void Replace(std::uint64_t, std::string_view) override {}
};

// Rows of 250 integer cells, as the sheet's XML has them.
const std::string& SheetXml() {
  static const std::string xml = [] {
    std::string text;
    text.reserve(std::size_t{270} << 20);
    std::uint32_t value = 1;
    char column[4] = {};
    for (std::uint32_t row = 1; text.size() < (std::size_t{256} << 20); ++row) {
      const std::string r = std::to_string(row);
      text += "<row r=\"" + r + "\">";
      for (std::uint32_t c = 0; c < 250; ++c) {
        value = value * 1103515245u + 12345u;
        const std::uint32_t n = c + 1;
        std::size_t length = 0;
        if (n > 26) column[length++] = static_cast<char>('A' + (n - 1) / 26 - 1);
        column[length++] = static_cast<char>('A' + (n - 1) % 26);
        text += "<c r=\"";
        text.append(column, length);
        text += r + "\"><v>" + std::to_string((value >> 8) % 100000) + "</v></c>";
      }
      text += "</row>";
    }
    return text;
  }();
  return xml;
}

// The deflate workers beside the calling thread when `threads` work.
unsigned Workers(unsigned threads) { return spreadsheet::xlsx::SaveThreads(threads) - 1; }

void StreamPart(ZipArchive& archive, unsigned workers, const std::string& xml,
                std::uint64_t total) {
  constexpr std::size_t kPiece = std::size_t{64} << 10;
  ZipArchive::Stream stream = archive.BeginEntry("xl/worksheets/sheet1.xml", workers);
  std::uint64_t written = 0;
  while (written < total) {
    const std::size_t at = static_cast<std::size_t>(written % (xml.size() - kPiece));
    const std::size_t piece =
        static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, total - written));
    stream.Write(std::string_view(xml).substr(at, piece));
    written += piece;
  }
  stream.Close();
}

// Args: deflate level, threads (0: all cores), chunk size in KiB.
void BM_DeflateSheet(benchmark::State& state) {
  const std::string& xml = SheetXml();
  ZipArchiveOptions options;
  options.deflate.level = static_cast<int>(state.range(0));
  const unsigned workers = Workers(static_cast<unsigned>(state.range(1)));
  options.deflate.chunk_size = static_cast<std::size_t>(state.range(2)) << 10;
  std::uint64_t size = 0;
  for (auto _ : state) {
    DiscardOutput out;
    ZipArchive archive(out, options);
    StreamPart(archive, workers, xml, xml.size());
    archive.Finish();
    size = out.position();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(xml.size()));
  state.counters["MB_in"] = static_cast<double>(xml.size()) / 1e6;
  state.counters["MB_out"] = static_cast<double>(size) / 1e6;
  state.counters["ratio"] = static_cast<double>(size) / static_cast<double>(xml.size());
}
BENCHMARK(BM_DeflateSheet)
    ->ArgNames({"level", "threads", "chunk_KiB"})
    ->Args({1, 0, 1024})
    ->Args({1, 0, 256})
    ->Args({1, 0, 4096})
    ->Args({6, 0, 1024})
    ->Args({1, 1, 1024})
    ->Args({6, 1, 1024})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// A part of 4.7 GB: its sizes go to ZIP64 fields (the deflated archive is
// smaller than 4 GiB, so the end records stay classic). The file is then
// read back by the structural check, which inflates it whole; that check is
// not timed.
void BM_Zip64Entry(benchmark::State& state) {
  const std::string& xml = SheetXml();
  constexpr std::uint64_t kTotal = std::uint64_t{4500} << 20;
  std::string folder = (std::filesystem::temp_directory_path() / "bench-zip-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  const std::string path = folder + "/big.zip";
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    spreadsheet::save::FileWriter file(fd, path);
    spreadsheet::xlsx::FileZipOutput out(file);
    ZipArchive archive(out);
    archive.AddEntry("[Content_Types].xml", "<Types/>");
    StreamPart(archive, Workers(0), xml, kTotal);
    archive.AddEntry("docProps/core.xml", "<core/>");
    archive.Finish();
    state.PauseTiming();
    struct stat status {};
    ::fstat(fd, &status);
    void* map =
        ::mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    const auto report = tabwerk::zip_check::CheckZipArchive(
        std::span(static_cast<const std::uint8_t*>(map), static_cast<std::size_t>(status.st_size)),
        {.keep_data = false});
    ::munmap(map, static_cast<std::size_t>(status.st_size));
    ::close(fd);
    const auto* sheet = report.Find("xl/worksheets/sheet1.xml");
    state.counters["MB_out"] = static_cast<double>(status.st_size) / 1e6;
    if (!report.ok() || sheet == nullptr || !sheet->zip64_local || !sheet->zip64_central ||
        sheet->uncompressed_size != kTotal) {
      state.SkipWithError(("structural check: " + report.Summary()).c_str());
      break;
    }
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kTotal));
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_Zip64Entry)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
