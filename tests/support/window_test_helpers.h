#pragma once
// What the tests of every window share, whatever its toolkit: a clock that
// goes by its readings, and copies of the examples to open.

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"
#include "window_rules/run_pace.h"

namespace tabwerk::test {

// A clock for the window that goes by its readings, not by the machine's
// time: each reading is `step` later than the one before (no later at all
// for a step of zero), so what the window paces by time comes out alike on
// a fast and on a busy machine.
class SteppingClock {
 public:
  explicit SteppingClock(std::chrono::microseconds step) : step_(step) {}

  window_rules::Clock Reader() {
    return [this] { return now_ += step_; };
  }
  // The time of the last reading, without reading.
  std::chrono::steady_clock::time_point Now() const { return now_; }

 private:
  std::chrono::microseconds step_;
  // Long after the clock's epoch, as a machine's clock is when the window
  // opens: what the window has never done lies that far back.
  std::chrono::steady_clock::time_point now_{std::chrono::hours(1)};
};

// Returns the path of a copy of an example export in `dir`.
inline std::string CopyExample(const TempDir& dir, const std::string& example_name,
                               const std::string& copy_name) {
  const std::string copy = dir.File(copy_name);
  std::filesystem::copy_file(std::string(TABWERK_SOURCE_DIR "/examples/") + example_name, copy);
  return copy;
}

}  // namespace tabwerk::test
