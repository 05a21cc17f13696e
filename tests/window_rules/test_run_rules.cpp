// What a run under way decides: the buttons and the close query, when the
// engine's offers process pending messages, when the status line shows a
// report, and the progress bar's value. Times are given, never measured, so
// the results are the same on a fast and on a busy machine.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ostream>
#include <vector>

#include "tests/platform/case_name.h"
#include "window_rules/run_pace.h"
#include "window_rules/run_state.h"

namespace window_rules {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// Long after the clock's epoch, as a machine's clock is when the window opens.
const TimePoint kOpened{std::chrono::hours(1)};

TEST(RunStateTest, DateiAndKonvertAreDisabledAndClosingRefusedOnlyWhileARunLasts) {
  RunState run;
  EXPECT_FALSE(run.Underway());
  EXPECT_EQ(run.Buttons(), (RunButtons{true, true}));
  EXPECT_TRUE(run.CanClose());

  EXPECT_EQ(run.SetUnderway(true), (RunButtons{false, false}));
  EXPECT_TRUE(run.Underway());
  EXPECT_FALSE(run.CanClose());

  EXPECT_EQ(run.SetUnderway(false), (RunButtons{true, true}));
  EXPECT_TRUE(run.CanClose());
}

// A clock that reports each reading and how often it was read.
struct CountingClock {
  TimePoint now = kOpened;
  int readings = 0;
  Clock Reader() {
    return [this] {
      ++readings;
      return now;
    };
  }
};

TEST(MessageSliceTest, OutsideARunEveryOfferProcessesThemWithoutReadingTheClock) {
  const RunState idle;
  MessageSlice slice;
  CountingClock clock;
  for (int offer = 0; offer < 3; ++offer) EXPECT_TRUE(slice.TakeOffer(idle, clock.Reader()));
  EXPECT_EQ(clock.readings, 0);
  EXPECT_FALSE(slice.HeldBack());
}

struct SliceCase {
  const char* what;
  // When the offer is made, after the last pass.
  microseconds since_pass;
  bool processes;
};

void PrintTo(const SliceCase& c, std::ostream* os) { *os << c.what; }

class MessageSliceOfferTest : public ::testing::TestWithParam<SliceCase> {};

TEST_P(MessageSliceOfferTest, DuringARunAnOfferProcessesThemOnceTheSliceHasPassed) {
  RunState run;
  run.SetUnderway(true);
  MessageSlice slice;
  slice.Processed(kOpened);
  CountingClock clock;
  clock.now = kOpened + GetParam().since_pass;

  EXPECT_EQ(slice.TakeOffer(run, clock.Reader()), GetParam().processes);
  EXPECT_EQ(clock.readings, 1);
  // An offer passed over waits for the run's end, which makes it up.
  EXPECT_EQ(slice.HeldBack(), !GetParam().processes);
}

INSTANTIATE_TEST_SUITE_P(Offers, MessageSliceOfferTest,
                         ::testing::Values(SliceCase{"at once", microseconds(0), false},
                                           SliceCase{"just before the slice", microseconds(999),
                                                     false},
                                           SliceCase{"at the slice", milliseconds(1), true},
                                           SliceCase{"long after", milliseconds(50), true}),
                         tabwerk::test::NameFromWhat{});

TEST(MessageSliceTest, APassClearsWhatWasHeldBackAndStartsTheNextSlice) {
  RunState run;
  run.SetUnderway(true);
  MessageSlice slice;
  CountingClock clock;
  // The first offer of a run finds no pass since the window opened.
  EXPECT_TRUE(slice.TakeOffer(run, clock.Reader()));
  slice.Processed(clock.now);
  EXPECT_FALSE(slice.TakeOffer(run, clock.Reader()));
  EXPECT_TRUE(slice.HeldBack());

  // The run's end makes the offer up; the next run starts afresh.
  slice.Processed(clock.now);
  EXPECT_FALSE(slice.HeldBack());
  slice.RunEnded();
  EXPECT_TRUE(slice.TakeOffer(run, clock.Reader()));
  EXPECT_FALSE(slice.HeldBack());
}

TEST(StatusPaceTest, ReportsShowAtAReadableRateTheEmptyTextAtOnce) {
  StatusPace pace;
  EXPECT_TRUE(pace.ShowsNow(false, kOpened));  // a run's first report
  EXPECT_FALSE(pace.ShowsNow(false, kOpened + milliseconds(39)));
  EXPECT_TRUE(pace.ShowsNow(false, kOpened + milliseconds(40)));
  EXPECT_FALSE(pace.ShowsNow(false, kOpened + milliseconds(41)));
  // The empty text that ends a run shows at once, and so does the next
  // run's first report however soon it comes.
  EXPECT_TRUE(pace.ShowsNow(true, kOpened + milliseconds(42)));
  EXPECT_TRUE(pace.ShowsNow(false, kOpened + milliseconds(43)));
  EXPECT_FALSE(pace.ShowsNow(false, kOpened + milliseconds(44)));
}

struct ProgressCase {
  const char* what;
  std::uint64_t bytes_read;
  std::uint64_t bytes_total;
  int value;
};

void PrintTo(const ProgressCase& c, std::ostream* os) { *os << c.what; }

class ProgressBarValueTest : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressBarValueTest, IsTheShareReadInWholePercent) {
  EXPECT_EQ(ProgressBarValue(GetParam().bytes_read, GetParam().bytes_total), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Shares, ProgressBarValueTest,
    ::testing::Values(ProgressCase{"nothing read", 0, 1000, 0},
                      ProgressCase{"cut down to whole percent", 999, 100000, 0},
                      ProgressCase{"one percent", 1000, 100000, 1},
                      ProgressCase{"half", 500, 1000, 50},
                      ProgressCase{"just short of all", 999, 1000, 99},
                      ProgressCase{"all", 1000, 1000, kProgressBarMax},
                      ProgressCase{"an input that grew while read", 1500, 1000, kProgressBarMax},
                      ProgressCase{"an empty input", 0, 0, kProgressBarMax},
                      // 16 TiB of 32 TiB: no overflow on the way.
                      ProgressCase{"a huge input", std::uint64_t{1} << 44, std::uint64_t{1} << 45,
                                   50}),
    tabwerk::test::NameFromWhat{});

}  // namespace
}  // namespace window_rules
