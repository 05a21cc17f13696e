// The save's threads: 0 is one per core, and every budget is split so that
// the calling thread and the workers of both stages together are the
// budget, most of them deflating.

#include "spreadsheet/xlsx/thread_budget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace spreadsheet::xlsx {
namespace {

TEST(SaveThreads, ZeroIsOnePerCore) {
  EXPECT_EQ(SaveThreads(0), std::max(1u, std::thread::hardware_concurrency()));
  EXPECT_EQ(SaveThreads(1), 1u);
  EXPECT_EQ(SaveThreads(40), 40u);
}

TEST(SplitThreads, TheWorkersAndTheCallingThreadAreTheBudget) {
  for (unsigned budget = 1; budget <= 256; ++budget) {
    const ThreadSplit split = SplitThreads(budget);
    EXPECT_EQ(split.xml_workers + split.deflate_workers + 1, budget) << budget;
    // Deflating costs several times what making the XML does.
    EXPECT_GE(split.deflate_workers, 4 * split.xml_workers) << budget;
  }
  EXPECT_EQ(SplitThreads(0), SplitThreads(1));
}

TEST(SplitThreads, FewThreadsLeaveTheXmlToTheCallingThread) {
  EXPECT_EQ(SplitThreads(1), (ThreadSplit{0, 0}));  // everything on the calling thread
  EXPECT_EQ(SplitThreads(2), (ThreadSplit{0, 1}));
  EXPECT_EQ(SplitThreads(3), (ThreadSplit{0, 2}));
  // From some cores on the calling thread cannot make the XML as fast as
  // the deflate workers take it.
  EXPECT_GE(SplitThreads(16).xml_workers, 1u);
}

}  // namespace
}  // namespace spreadsheet::xlsx
