// Benchmarks of whole conversions: tabwerk-convert as a process on
// synthetic exports, beside the bare cost of reading the input and writing
// a file of the output's size. Peak memory is the converter process's
// maximum resident set.
//
// After the benchmarks (or alone, with --ratios_only) the ratios the
// program must keep, each measured in one run with its two sides
// alternating, so that the machine's state weighs on both alike:
//   .xlsx against .xls, 250 series x 65,000 time points: at most 1.5x;
//   .xlsx filling its sheet to the last row (16 series x 1,048,554 time
//   points) against reading the input and writing the output's size with
//   fsync: at most 8x, peak memory at most 400 MB;
//   a merge of four consecutive downloads (250 series x 16,000 time points
//   each) against one export of the same lines: at most 1.25x, the
//   downloads given in time order and newest first.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/conversion/converter_process.h"
#include "bench/conversion/export_generator.h"

namespace tabwerk::bench {
namespace {

namespace fs = std::filesystem;

std::uintmax_t OutputSize(const std::string& input, Format format = Format::Xls) {
  return fs::file_size(WorkDir() / "out" /
                       fs::path(input).filename().replace_extension(Extension(format)));
}

// Reads `input` in large blocks and writes `size` bytes to a new file: what
// any conversion of this input must at least do.
void ReadAndWrite(const std::string& input, std::uintmax_t size) {
  static std::vector<char> buffer(1 << 20);
  const int in = open(input.c_str(), O_RDONLY);
  while (read(in, buffer.data(), buffer.size()) > 0) {
  }
  close(in);
  const std::string target = (WorkDir() / "baseline.bin").string();
  const int out = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  for (std::uintmax_t left = size; left > 0;) {
    const std::size_t chunk = left < buffer.size() ? static_cast<std::size_t>(left) : buffer.size();
    if (write(out, buffer.data(), chunk) < 0) break;
    left -= chunk;
  }
  fsync(out);
  close(out);
}

// ---- The ratios ----

using Clock = std::chrono::steady_clock;

double Seconds(const std::function<void()>& run) {
  const Clock::time_point start = Clock::now();
  run();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Ratio {
  const char* name;
  std::function<void()> measured;  // the side the limit is on
  std::function<void()> yardstick;
  double limit;
};

// Runs both sides `rounds` times, alternating, and prints the medians and
// their ratio against the limit. Returns whether the limit holds.
bool Measure(const Ratio& ratio, int rounds) {
  ratio.measured();  // warm: page cache, the first run's files
  ratio.yardstick();
  std::vector<double> measured;
  std::vector<double> yardstick;
  for (int i = 0; i < rounds; ++i) {
    measured.push_back(Seconds(ratio.measured));
    yardstick.push_back(Seconds(ratio.yardstick));
  }
  const double m = Median(measured);
  const double y = Median(yardstick);
  const bool holds = m <= ratio.limit * y;
  std::printf("%-72s %8.3f s %8.3f s %6.2fx  (at most %gx) %s\n", ratio.name, m, y, m / y,
              ratio.limit, holds ? "ok" : "MISSED");
  return holds;
}

// Four downloads of one logger, each the next 16,000 minutes, merged into
// one .xls sheet, against the export of all 64,000 minutes.
bool MergeRatios(int rounds) {
  constexpr int kDownloads = 4;
  constexpr int kPoints = 16000;
  const std::string whole = ExportFile({250, kDownloads * kPoints, Order::LatestFirst});
  std::vector<std::string> downloads;
  for (int d = 0; d < kDownloads; ++d) {
    downloads.push_back(ExportFile({250, kPoints, Order::LatestFirst, d * kPoints}));
  }
  bool all = true;
  for (const bool newest_first : {false, true}) {
    std::vector<std::string> files = downloads;
    if (newest_first) std::reverse(files.begin(), files.end());
    const std::string name = std::string("merge of 4 downloads / one export, 250 x 4 x 16,000, ") +
                             (newest_first ? "newest first" : "in time order");
    all &= Measure({name.c_str(),
                    [&] {
                      ConvertInChild(files, Format::Xls, {"--merge", "gesamt"});
                    },
                    [&] { ConvertInChild(whole, Format::Xls); }, 1.25},
                   rounds);
  }
  return all;
}

bool Ratios(int rounds) {
  std::printf("\n%-72s %10s %10s %7s\n", "ratio (median of alternating runs)", "measured",
              "yardstick", "ratio");
  bool all = true;
  for (const Order order : {Order::LatestFirst, Order::EarliestFirst}) {
    const std::string input = ExportFile({250, 65000, order});
    const std::string name = std::string(".xlsx / .xls, 250 x 65,000, ") +
                             (order == Order::LatestFirst ? "latest first" : "earliest first");
    all &= Measure({name.c_str(), [&] { ConvertInChild(input, Format::Xlsx); },
                    [&] { ConvertInChild(input, Format::Xls); }, 1.5},
                   rounds);
  }
  // 22 rows above the data (3 preamble lines, an empty row, 16 info rows,
  // an empty row, the title row) leave 1,048,554 rows for the time axis.
  long peak = 0;
  for (const Order order : {Order::LatestFirst, Order::EarliestFirst}) {
    const std::string input = ExportFile({16, 1048554, order});
    ConvertInChild(input, Format::Xlsx);
    const std::uintmax_t size = OutputSize(input, Format::Xlsx);
    const std::string name =
        std::string(".xlsx full sheet / read + write + fsync, 16 x 1,048,554, ") +
        (order == Order::LatestFirst ? "latest first" : "earliest first");
    all &=
        Measure({name.c_str(), [&] { peak = std::max(peak, ConvertInChild(input, Format::Xlsx)); },
                 [&] { ReadAndWrite(input, size); }, 8.0},
                rounds);
  }
  all &= MergeRatios(rounds);
  const bool memory = peak <= 400'000'000;
  std::printf("%-72s %8.0f MB  (at most 400 MB) %s\n", "peak memory of the full .xlsx sheet",
              static_cast<double>(peak) / 1e6, memory ? "ok" : "MISSED");
  return all && memory;
}

ExportShape ShapeOf(const benchmark::State& state) {
  return ExportShape{static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                     state.range(2) == 0 ? Order::LatestFirst : Order::EarliestFirst};
}

void ConvertAndCount(benchmark::State& state, const std::vector<std::string>& options) {
  const std::string input = ExportFile(ShapeOf(state));
  long peak = 0;
  for (auto _ : state) peak = ConvertInChild(input, Format::Xls, options);
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["input_MB"] = static_cast<double>(fs::file_size(input)) / 1e6;
  state.counters["output_MB"] = static_cast<double>(OutputSize(input)) / 1e6;
  state.counters["readings"] = static_cast<double>(state.range(0) * state.range(1));
}

void BM_Convert(benchmark::State& state) { ConvertAndCount(state, {}); }

// Every reading a number with its decimals ("215.3"), most of them RK.
void BM_ConvertWithDecimals(benchmark::State& state) { ConvertAndCount(state, {"-d"}); }

void BM_ReadInputWriteOutputSize(benchmark::State& state) {
  const std::string input = ExportFile(ShapeOf(state));
  ConvertInChild(input);
  const std::uintmax_t size = OutputSize(input);
  for (auto _ : state) ReadAndWrite(input, size);
}

// {series, points per series, 0 latest first / 1 earliest first}
void Shapes(benchmark::internal::Benchmark* bench) {
  bench->Args({8, 5000, 0});
  for (int order : {0, 1}) {
    for (int points : {1000, 10000, 65000}) bench->Args({250, points, order});
  }
}

BENCHMARK(BM_Convert)->Apply(Shapes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_ConvertWithDecimals)
    ->Args({8, 5000, 0})
    ->Args({250, 10000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);
BENCHMARK(BM_ReadInputWriteOutputSize)
    ->Apply(Shapes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);

}  // namespace
}  // namespace tabwerk::bench

int main(int argc, char** argv) {
  bool ratios_only = false;
  int rounds = 5;
  std::vector<char*> arguments;
  for (int i = 0; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--ratios_only") {
      ratios_only = true;
    } else if (argument.starts_with("--ratio_rounds=")) {
      rounds = std::max(1, std::stoi(argument.substr(15)));
    } else {
      arguments.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  if (!ratios_only) benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const bool held = tabwerk::bench::Ratios(rounds);
  std::filesystem::remove_all(tabwerk::bench::WorkDir());
  return held ? 0 : 1;
}
