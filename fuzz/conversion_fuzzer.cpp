// The conversion fuzzer: every input is a logger export, converted by a
// fresh engine through the object model twice, by the Excel 97 writer and by
// the .xlsx writer. A run may fail, but it must not crash, leak or do
// anything undefined, and whatever it saves must be a well-formed workbook
// with an intact time axis; what the Excel 97 sheet holds the .xlsx sheet
// holds too, with the same cells. Any other outcome aborts, so that
// libFuzzer keeps the input.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "structure_checks/conversion_probe.h"

namespace {

using conversion::WorkbookFormat;
using tabwerk::probe::ProbeResult;

[[noreturn]] void Report(const ProbeResult& result, const std::vector<std::string>& problems,
                         const char* format) {
  std::fprintf(stderr, "\n== conversion check failed (%s, %s)\n", format,
               result.saved ? "saved" : "not saved");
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
  const ProbeResult xls = probe.Run({data, size}, "export", WorkbookFormat::Xls);
  if (!xls.problems.empty()) Report(xls, xls.problems, ".xls");
  const ProbeResult xlsx = probe.Run({data, size}, "export", WorkbookFormat::Xlsx);
  if (!xlsx.problems.empty()) Report(xlsx, xlsx.problems, ".xlsx");
  const std::vector<std::string> differences = tabwerk::probe::CompareFormats(xls, xlsx);
  if (!differences.empty()) Report(xlsx, differences, ".xlsx against .xls");
  return 0;
}
