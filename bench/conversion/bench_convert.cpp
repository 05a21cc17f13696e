// Benchmarks of whole conversions: tabwerk-convert as a process on
// synthetic exports, beside the bare cost of reading the input and writing
// a file of the output's size. Peak memory is the converter process's
// maximum resident set.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/conversion/export_generator.h"

namespace tabwerk::bench {
namespace {

namespace fs = std::filesystem;

// Runs the converter on `input` into the work folder, with `options`
// before the others; returns its peak memory in bytes.
long ConvertInChild(const std::string& input, const std::vector<std::string>& options = {}) {
  const std::string program = TABWERK_BIN_DIR "/tabwerk-convert";
  const std::string out = (WorkDir() / "out").string();
  std::vector<std::string> args = {program};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), {"-o", out, "--", input});
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // A German user: the spreadsheet takes the date format at once.
  std::vector<std::string> variables = {"LANG=de_DE.UTF-8", "PATH=/usr/bin:/bin"};
  std::vector<char*> env;
  for (std::string& variable : variables) env.push_back(variable.data());
  env.push_back(nullptr);
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data()) != 0) {
    throw std::runtime_error("cannot start " + program);
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("tabwerk-convert failed on " + input);
  }
  return usage.ru_maxrss * 1024;
}

std::uintmax_t OutputSize(const std::string& input) {
  return fs::file_size(WorkDir() / "out" / fs::path(input).filename().replace_extension(".xls"));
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

ExportShape ShapeOf(const benchmark::State& state) {
  return ExportShape{static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                     state.range(2) == 0 ? Order::LatestFirst : Order::EarliestFirst};
}

void ConvertAndCount(benchmark::State& state, const std::vector<std::string>& options) {
  const std::string input = ExportFile(ShapeOf(state));
  long peak = 0;
  for (auto _ : state) peak = ConvertInChild(input, options);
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
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(tabwerk::bench::WorkDir());
  return 0;
}
