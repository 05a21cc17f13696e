#include "conversion/background_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

namespace conversion {
namespace {

TEST(BackgroundWorker, RunsEachTaskOnOneThreadOfItsOwnBeforeWaitReturns) {
  BackgroundWorker worker;
  std::vector<int> ran;
  std::set<std::thread::id> threads;
  for (int task = 0; task < 50; ++task) {
    worker.Start([&, task] {
      ran.push_back(task);
      threads.insert(std::this_thread::get_id());
    });
    EXPECT_TRUE(worker.Busy());
    worker.Wait();
    EXPECT_FALSE(worker.Busy());
    ASSERT_EQ(ran.size(), static_cast<std::size_t>(task + 1));  // it ran before Wait returned
  }
  EXPECT_EQ(threads.size(), 1u);
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

TEST(BackgroundWorker, WaitWithoutATaskReturnsAtOnce) {
  BackgroundWorker worker;
  worker.Wait();
  EXPECT_FALSE(worker.Busy());
}

TEST(BackgroundWorker, ATaskUnderWayRunsToItsEndBeforeTheWorkerGoes) {
  std::atomic<bool> finished = false;
  {
    BackgroundWorker worker;
    worker.Start([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      finished = true;
    });
  }
  EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace conversion
