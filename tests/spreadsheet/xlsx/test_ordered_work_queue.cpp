// The ordered work queue: jobs come back in their order whatever the
// workers and slots, the submitter waits at the bound, the first exception
// stops everything and is raised once, and no worker outlives the queue.

#include "spreadsheet/xlsx/ordered_work_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "spreadsheet/cells/error.h"
#include "tests/support/expect_throw_message.h"

namespace spreadsheet::xlsx {
namespace {

struct Job {
  std::size_t index = 0;
  std::string result;
};

// Uneven work, so that later jobs often finish before earlier ones.
std::string Work(std::size_t index) {
  std::string text;
  for (std::size_t i = 0; i < (index * 7919) % 3000; ++i) text += static_cast<char>('a' + i % 26);
  return std::to_string(index) + ":" + std::to_string(text.size());
}

struct Shape {
  const char* name;
  unsigned workers;
  std::size_t slots;
  std::size_t jobs;
};

void PrintTo(const Shape& shape, std::ostream* out) {
  *out << shape.name << ": " << shape.jobs << " jobs, " << shape.workers << " workers, "
       << shape.slots << " slots";
}

class OrderedWorkQueueShapes : public testing::TestWithParam<Shape> {};

TEST_P(OrderedWorkQueueShapes, HandsJobsBackInTheirOrderOnTheCallingThread) {
  const Shape& shape = GetParam();
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<std::size_t> on_caller{0};
  std::vector<std::string> consumed;
  std::set<const Job*> slots_seen;
  {
    OrderedWorkQueue<Job> queue(
        shape.workers, shape.slots,
        [&](Job& job) {
          if (std::this_thread::get_id() == caller) ++on_caller;
          job.result = Work(job.index);
        },
        [&](Job& job) {
          EXPECT_EQ(std::this_thread::get_id(), caller);
          consumed.push_back(job.result);
        });
    for (std::size_t i = 0; i < shape.jobs; ++i) {
      queue.Submit([&, i](Job& job) {
        slots_seen.insert(&job);
        job.index = i;
      });
    }
    queue.Drain();
  }
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < shape.jobs; ++i) expected.push_back(Work(i));
  EXPECT_EQ(consumed, expected);
  // The slots' jobs are used again; with no workers there is one.
  EXPECT_LE(slots_seen.size(), shape.workers == 0 ? 1 : std::max<std::size_t>(shape.slots, 1));
  // Every job on the calling thread without workers, none with them.
  EXPECT_EQ(on_caller, shape.workers == 0 ? shape.jobs : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OrderedWorkQueueShapes,
    testing::Values(Shape{"NoJobs", 4, 8, 0}, Shape{"NoJobsNoWorkers", 0, 1, 0},
                    Shape{"OneJob", 4, 8, 1}, Shape{"NoWorkersTheCallerWorks", 0, 8, 300},
                    Shape{"OneWorkerOneSlot", 1, 1, 300}, Shape{"NoSlotsMeansOne", 3, 0, 300},
                    Shape{"ThreeWorkersSixSlots", 3, 6, 300},
                    Shape{"MoreWorkersThanSlots", 16, 2, 300},
                    Shape{"MoreSlotsThanJobs", 16, 64, 20}),
    [](const auto& row) { return std::string(row.param.name); });

// Job i may finish only once the submitter has filled job i + slots - 1,
// the last it may fill before it must hand job i on: a submitter that did
// not wait would fill more, and one that waited too early would hang.
TEST(OrderedWorkQueue, TheSubmitterWaitsAtTheBound) {
  for (const unsigned workers : {1u, 2u, 5u}) {
    constexpr std::size_t kSlots = 3;
    constexpr std::size_t kJobs = 40;
    std::mutex mutex;
    std::condition_variable filled_more;
    std::size_t filled = 0;
    std::size_t consumed = 0;
    std::size_t most_in_flight = 0;
    OrderedWorkQueue<Job> queue(
        workers, kSlots,
        [&](Job& job) {
          std::unique_lock lock(mutex);
          filled_more.wait(lock, [&] { return filled >= std::min(kJobs, job.index + kSlots); });
        },
        [&](Job&) {
          const std::lock_guard lock(mutex);
          ++consumed;
        });
    for (std::size_t i = 0; i < kJobs; ++i) {
      queue.Submit([&, i](Job& job) {
        job.index = i;
        {
          const std::lock_guard lock(mutex);
          ++filled;
          most_in_flight = std::max(most_in_flight, filled - consumed);
        }
        filled_more.notify_all();
      });
    }
    queue.Drain();
    EXPECT_EQ(most_in_flight, kSlots) << workers << " workers";
    EXPECT_EQ(consumed, kJobs);
  }
}

// A queue of `workers` and 4 slots whose job `failing` raises, or whose
// consumption of it raises; counts the jobs worked and consumed.
struct FailingRun {
  std::atomic<std::size_t> worked{0};
  std::size_t consumed = 0;

  void Run(unsigned workers, std::size_t failing, bool in_consume, std::size_t jobs = 10000) {
    OrderedWorkQueue<Job> queue(
        workers, 4,
        [&](Job& job) {
          ++worked;
          if (!in_consume && job.index == failing) throw Error("Job " + std::to_string(failing));
        },
        [&](Job& job) {
          ++consumed;
          if (in_consume && job.index == failing) throw Error("Ablage voll");
        });
    EXPECT_THROW_MESSAGE(
        {
          for (std::size_t i = 0; i < jobs; ++i) queue.Submit([i](Job& job) { job.index = i; });
          queue.Drain();
        },
        Error, in_consume ? "Ablage voll" : "Job " + std::to_string(failing));
    // Raised once: the queue is spent.
    EXPECT_THROW(queue.Drain(), std::logic_error);
    EXPECT_THROW(queue.Submit([](Job&) {}), std::logic_error);
  }
};

TEST(OrderedWorkQueue, AJobsExceptionStopsTheWorkAndIsRaisedOnce) {
  for (const unsigned workers : {0u, 1u, 3u, 16u}) {
    FailingRun run;
    run.Run(workers, 5, false);
    // Nothing from the failing job on is handed on (the jobs before it
    // maybe not either: the work stops at once), and few jobs after it were
    // even begun.
    EXPECT_LE(run.consumed, 5u) << workers << " workers";
    EXPECT_LT(run.worked, 100u) << workers << " workers";
  }
}

TEST(OrderedWorkQueue, AConsumptionsExceptionStopsTheWorkAndIsRaisedOnce) {
  for (const unsigned workers : {0u, 1u, 3u, 16u}) {
    FailingRun run;
    run.Run(workers, 3, true);
    EXPECT_EQ(run.consumed, 4u) << workers << " workers";
    EXPECT_LT(run.worked, 100u) << workers << " workers";
  }
}

TEST(OrderedWorkQueue, TheLastJobsExceptionIsRaisedByDrain) {
  FailingRun run;
  run.Run(3, 9, false, 10);
  EXPECT_LE(run.consumed, 9u);
}

// Dropped without Drain(), with jobs waiting and jobs being done: the
// destructor stops the workers and joins them, and never hands a job on.
TEST(OrderedWorkQueue, DroppedWithJobsInFlightItsWorkersStop) {
  for (const unsigned workers : {1u, 4u}) {
    std::atomic<std::size_t> worked{0};
    std::size_t consumed = 0;
    {
      OrderedWorkQueue<Job> queue(
          workers, 8, [&](Job&) { ++worked; }, [&](Job&) { ++consumed; });
      for (std::size_t i = 0; i < 8; ++i) queue.Submit([](Job&) {});
    }
    EXPECT_LE(worked, 8u);
    EXPECT_EQ(consumed, 0u);
  }
}

}  // namespace
}  // namespace spreadsheet::xlsx
