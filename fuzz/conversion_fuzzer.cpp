// The conversion fuzzer: every input is a logger export, converted by a
// fresh engine through the object model and the Excel 97 writer. A run may
// fail, but it must not crash, leak or do anything undefined, and whatever
// it saves must be a well-formed workbook with an intact time axis; any
// other outcome aborts, so that libFuzzer keeps the input.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "structure_checks/conversion_probe.h"

namespace {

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
  const tabwerk::probe::ProbeResult result = probe.Run({data, size}, "export");
  if (result.problems.empty()) return 0;
  std::fprintf(stderr, "\n== conversion check failed (%s)\n", result.saved ? "saved" : "not saved");
  for (const std::string& problem : result.problems)
    std::fprintf(stderr, "  %s\n", problem.c_str());
  std::fprintf(stderr, "== log of the run\n");
  for (const std::string& line : result.log) std::fprintf(stderr, "  %s\n", line.c_str());
  std::abort();
}
