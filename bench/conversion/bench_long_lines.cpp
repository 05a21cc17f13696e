// Peak memory of converting exports of very long lines: 2 GiB whose one
// data line fills the file, and 2 GiB of data lines of 1 MiB each. The
// reader keeps at most 16 MiB of a line, so each costs a few tens of MB
// whatever the length of its lines. Both files are sparse: only their text
// is written, their holes read as NUL bytes, which follow each reading's
// "." and are ignored, so that every data line is valid. They live in the
// temporary directory and are removed afterwards.
//
// After the benchmarks the program prints each peak against the limit it
// keeps, 100 MB, and exits non-zero when one is missed.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include "bench/conversion/converter_process.h"
#include "bench/conversion/export_generator.h"

namespace tabwerk::bench {
namespace {

constexpr std::uint64_t kMebibyte = std::uint64_t{1} << 20;
constexpr std::uint64_t kFileSize = 2048 * kMebibyte;
constexpr long kPeakLimit = 100'000'000;

const char kHeader[] = "Quelle: lang.trep\r\nKanal 1:Messwert\r\n";

// A sparse file of `size` bytes at `path` holding the text `pieces` gives at
// their offsets.
class SparseFile {
 public:
  SparseFile(const std::string& path, std::uint64_t size)
      : path_(path), fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)) {
    if (fd_ < 0 || ::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
      throw std::runtime_error("cannot write " + path);
    }
  }
  ~SparseFile() { ::close(fd_); }
  SparseFile(const SparseFile&) = delete;
  SparseFile& operator=(const SparseFile&) = delete;

  void Put(std::uint64_t offset, const std::string& text) {
    if (::pwrite(fd_, text.data(), text.size(), static_cast<off_t>(offset)) !=
        static_cast<ssize_t>(text.size())) {
      throw std::runtime_error("cannot write " + path_);
    }
  }

 private:
  std::string path_;
  int fd_;
};

// Data line `index` (from 1) of one series latest first, a second apart,
// without its line end.
std::string DataLine(int index) {
  const int second = 86399 - (index - 1);
  char line[64];
  std::snprintf(line, sizeof line, "%d,12/03/10,%02d:%02d:%02d,215.", index, second / 3600,
                second / 60 % 60, second % 60);
  return line;
}

// The header and one data line up to the end of the file.
std::string SingleLineExport() {
  const std::string path = (WorkDir() / "eine-zeile.csv").string();
  SparseFile file(path, kFileSize);
  file.Put(0, kHeader + DataLine(1));
  return path;
}

// The header and 2,048 data lines of 1 MiB each, line end included.
std::string MebibyteLinesExport() {
  const std::string path = (WorkDir() / "mib-zeilen.csv").string();
  const std::uint64_t header = sizeof kHeader - 1;
  SparseFile file(path, header + kFileSize);
  file.Put(0, kHeader);
  for (int i = 0; i < 2048; ++i) {
    const std::uint64_t start = header + static_cast<std::uint64_t>(i) * kMebibyte;
    file.Put(start, DataLine(i + 1));
    file.Put(start + kMebibyte - 2, "\r\n");
  }
  return path;
}

std::map<std::string, long> peaks;

void Convert(benchmark::State& state, const char* name, std::string (*make)()) {
  const std::string input = make();
  long peak = 0;
  for (auto _ : state) peak = ConvertInChild(input);
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["input_MB"] = static_cast<double>(std::filesystem::file_size(input)) / 1e6;
  peaks[name] = peak;
  std::filesystem::remove(input);
}

void BM_SingleLineOf2GiB(benchmark::State& state) {
  Convert(state, "one line of 2 GiB", SingleLineExport);
}
void BM_LinesOf1MiBIn2GiB(benchmark::State& state) {
  Convert(state, "2 GiB of 1 MiB lines", MebibyteLinesExport);
}

BENCHMARK(BM_SingleLineOf2GiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_LinesOf1MiBIn2GiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace tabwerk::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bool held = true;
  for (const auto& [name, peak] : tabwerk::bench::peaks) {
    const bool ok = peak <= tabwerk::bench::kPeakLimit;
    std::printf("peak memory, %-24s %6.1f MB  (at most 100 MB) %s\n", name.c_str(),
                static_cast<double>(peak) / 1e6, ok ? "ok" : "MISSED");
    held = held && ok;
  }
  std::filesystem::remove_all(tabwerk::bench::WorkDir());
  return held ? 0 : 1;
}
