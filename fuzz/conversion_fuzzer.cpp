// The conversion fuzzer: every input is a logger export, converted by a
// fresh engine through the object model, by the Excel 97 writer and by the
// .xlsx writer, each with integer readings and with decimals. A run may
// fail, but it must not crash, leak or do anything undefined, and whatever
// it saves must be a well-formed workbook with an intact time axis; what the
// Excel 97 sheet holds the .xlsx sheet holds too, with the same cells. Any
// other outcome aborts, so that libFuzzer keeps the input.
//
// Every input is merged as well, in both formats: an input with a file
// separator character (28) is the pair of exports before and after it,
// any other is merged with itself; an input of even length continues
// same-named series, one of odd length puts them side by side.

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "structure_checks/conversion_probe.h"

namespace {

using conversion::WorkbookFormat;
using tabwerk::probe::ProbeResult;

// Parts an input into the two exports of a merge.
constexpr std::uint8_t kFileSeparator = 28;

// Prints what the checks found and aborts, so that libFuzzer keeps the input.
[[noreturn]] void Report(const ProbeResult& result, const std::vector<std::string>& problems,
                         const char* format, bool decimals, bool merge = false) {
  std::fprintf(stderr, "\n== conversion check failed (%s%s%s, %s)\n", merge ? "merge, " : "",
               format, decimals ? " with decimals" : "", result.saved ? "saved" : "not saved");
  for (const std::string& problem : problems) std::fprintf(stderr, "  %s\n", problem.c_str());
  std::fprintf(stderr, "== log of the run\n");
  for (const std::string& line : result.log) std::fprintf(stderr, "  %s\n", line.c_str());
  std::abort();
}

// The folder of this process's files: under TABWERK_FUZZ_DIR when set (the
// run script makes one and removes it), else in shared memory, so that the
// files of thousands of runs a second never reach a disk. Every process of
// a parallel run has its own.
class WorkDir {
 public:
  WorkDir() {
    const char* base = std::getenv("TABWERK_FUZZ_DIR");
    std::filesystem::path root = base != nullptr ? base
                                 : std::filesystem::is_directory("/dev/shm")
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    path_ = root / ("tabwerk-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path_);
  }
  ~WorkDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  // The application's language, and so the accepted number format, follows
  // the locale: pinned, so that an input always behaves the same.
  setenv("LANG", "de_DE.UTF-8", 1);
  unsetenv("LC_ALL");
  unsetenv("LC_TIME");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const WorkDir dir;
  static const tabwerk::probe::ConversionProbe probe(dir.path(), dir.path());
  // Each input with integer readings and with decimals, in both formats.
  for (const bool decimals : {false, true}) {
    const ProbeResult xls =
        probe.Run({data, size}, "export", {.format = WorkbookFormat::Xls, .decimals = decimals});
    if (!xls.problems.empty()) Report(xls, xls.problems, ".xls", decimals);
    const ProbeResult xlsx =
        probe.Run({data, size}, "export", {.format = WorkbookFormat::Xlsx, .decimals = decimals});
    if (!xlsx.problems.empty()) Report(xlsx, xlsx.problems, ".xlsx", decimals);
    const std::vector<std::string> differences = tabwerk::probe::CompareFormats(xls, xlsx);
    if (!differences.empty()) Report(xlsx, differences, ".xlsx against .xls", decimals);
  }
  const std::span<const std::uint8_t> input(data, size);
  const std::uint8_t* separator = std::find(data, data + size, kFileSeparator);
  const std::vector<std::span<const std::uint8_t>> pair =
      separator == data + size ? std::vector<std::span<const std::uint8_t>>{input, input}
                               : std::vector<std::span<const std::uint8_t>>{
                                     input.first(static_cast<std::size_t>(separator - data)),
                                     input.subspan(static_cast<std::size_t>(separator - data) + 1)};
  const bool continue_series = size % 2 == 0;
  const ProbeResult xls = probe.Merge(
      pair, "merge", {.format = WorkbookFormat::Xls, .continue_series = continue_series});
  if (!xls.problems.empty()) Report(xls, xls.problems, ".xls", false, true);
  const ProbeResult xlsx = probe.Merge(
      pair, "merge", {.format = WorkbookFormat::Xlsx, .continue_series = continue_series});
  if (!xlsx.problems.empty()) Report(xlsx, xlsx.problems, ".xlsx", false, true);
  const std::vector<std::string> differences = tabwerk::probe::CompareFormats(xls, xlsx);
  if (!differences.empty()) Report(xlsx, differences, ".xlsx against .xls", false, true);
  return 0;
}
