#pragma once
// The pace at which a run lets the window answer and paint. The engine
// offers at every tenth line to process pending messages and reports its
// progress; both cost far more than the lines between two calls, so during
// a run they happen only as often as a person can tell.

#include <chrono>
#include <cstdint>
#include <functional>

#include "window_rules/run_state.h"

namespace window_rules {

using TimePoint = std::chrono::steady_clock::time_point;
// The time the window paces by: the machine's steady clock, or a test's.
using Clock = std::function<TimePoint()>;

// Pending input waits during a run at most this much longer than it would
// if every offer processed it: a pass over an empty queue costs as much as
// the lines between two offers.
inline constexpr auto kMessageSlice = std::chrono::milliseconds(1);
// A few dozen status repaints a second at most.
inline constexpr auto kStatusInterval = std::chrono::milliseconds(40);
// The progress bar's range: the share read, in percent.
inline constexpr int kProgressBarMax = 100;

// When the engine's offers process pending messages. Outside a run every
// offer does; during one, an offer a slice after the last pass. An offer
// passed over is held back, and the run's end makes it up before the run
// counts as ended, so that no input waits for the next run.
class MessageSlice {
 public:
  // Whether the offer made now processes the messages. Reads `clock` only
  // during a run.
  bool TakeOffer(const RunState& run, const Clock& clock);
  // The same for an offer made at `now`, read by the caller.
  bool TakeOffer(const RunState& run, TimePoint now);
  // The messages were processed; `now` is when that pass ended.
  void Processed(TimePoint now);
  // Whether an offer was passed over since the last pass.
  bool HeldBack() const { return held_back_; }
  // The run has ended: the next run's first offer processes them.
  void RunEnded() { processed_at_ = {}; }

 private:
  TimePoint processed_at_{};
  bool held_back_ = false;
};

// When the status line shows the text the run reported at `now`: at once
// for the empty text that ends a run, and for the first text of a run;
// otherwise once the interval has passed since it last showed one.
class StatusPace {
 public:
  bool ShowsNow(bool text_empty, TimePoint now);

 private:
  TimePoint shown_at_{};
};

// The progress bar's value for `bytes_read` of `bytes_total`; an input that
// grew while it was read counts as read whole, an empty one too.
int ProgressBarValue(std::uint64_t bytes_read, std::uint64_t bytes_total);

}  // namespace window_rules
