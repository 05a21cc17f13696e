#include "spreadsheet/xlsx/thread_budget.h"

#include <algorithm>
#include <thread>

namespace spreadsheet::xlsx {
namespace {

// The time a byte of the sheet's XML takes in each stage, in the time
// making it takes: deflating it at level 1 with its CRC-32 about ten times
// as long, handing it on (copied into the deflater's chunks, its deflated
// bytes written) about half as long (a profile of a conversion filling a
// sheet to its last row, saved on one thread).
constexpr double kMakeCost = 1.0;
constexpr double kDeflateCost = 10.0;
constexpr double kHandOnCost = 0.5;

// Bytes per unit of time the slowest thread of the split gets through.
double Rate(ThreadSplit split) {
  // The calling thread makes or deflates where no worker does.
  double caller = kHandOnCost;
  if (split.xml_workers == 0) caller += kMakeCost;
  if (split.deflate_workers == 0) caller += kDeflateCost;
  double rate = 1.0 / caller;
  if (split.xml_workers > 0) rate = std::min(rate, split.xml_workers / kMakeCost);
  if (split.deflate_workers > 0) rate = std::min(rate, split.deflate_workers / kDeflateCost);
  return rate;
}

}  // namespace

unsigned SaveThreads(unsigned threads) {
  return threads != 0 ? threads : std::max(1u, std::thread::hardware_concurrency());
}

ThreadSplit SplitThreads(unsigned budget) {
  const unsigned workers = std::max(budget, 1u) - 1;
  ThreadSplit best{0, workers};
  for (unsigned xml = 1; xml <= workers; ++xml) {
    const ThreadSplit split{xml, workers - xml};
    if (Rate(split) > Rate(best)) best = split;
  }
  return best;
}

}  // namespace spreadsheet::xlsx
