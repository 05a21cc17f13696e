#include "window_rules/run_pace.h"

#include <algorithm>

namespace window_rules {

bool MessageSlice::TakeOffer(const RunState& run, const Clock& clock) {
  return !run.Underway() || TakeOffer(run, clock());
}

bool MessageSlice::TakeOffer(const RunState& run, TimePoint now) {
  if (run.Underway() && now - processed_at_ < kMessageSlice) {
    held_back_ = true;
    return false;
  }
  return true;
}

void MessageSlice::Processed(TimePoint now) {
  held_back_ = false;
  processed_at_ = now;
}

bool StatusPace::ShowsNow(bool text_empty, TimePoint now) {
  if (text_empty) {
    shown_at_ = {};  // the next run's first progress shows at once
    return true;
  }
  if (now - shown_at_ < kStatusInterval) return false;
  shown_at_ = now;
  return true;
}

int ProgressBarValue(std::uint64_t bytes_read, std::uint64_t bytes_total) {
  if (bytes_total == 0) return kProgressBarMax;
  return static_cast<int>(std::min(bytes_read, bytes_total) * kProgressBarMax / bytes_total);
}

}  // namespace window_rules
