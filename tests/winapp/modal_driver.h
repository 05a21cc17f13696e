#pragma once
// Answers the real modal windows of a Windows test as a user would. The
// test queues the steps before it opens something modal; each step waits
// until a window of the test's thread with the step's caption is visible,
// enabled and the thread's active window (brought to the foreground when
// it is not), then acts on it; the steps run in order. A thread timer drives them, which every
// modal loop of the thread dispatches, the system's message boxes, task dialogs and file dialogs
// too; an action that opens a modal window itself keeps the steps going
// inside that window's loop.
//
// The driver gives up when a step's action fails the running test, when a
// step finds no window of its caption in time, or when a modal window stays
// open after the last step; from then on it closes every modal window of
// the thread on each tick while it lives, so the code under test runs to
// its end and the test cannot hang. Failure() says why.

#include <windows.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace tabwerk::test {

class ModalDriver {
 public:
  using Action = std::function<void(HWND window)>;

  // Far beyond what a step takes on a busy machine, Wine's slow first
  // showing of a shell dialog too.
  static constexpr std::chrono::milliseconds kStepLimit{10000};

  // Starts driving the calling thread's windows. `step_limit` is how long a
  // step waits for its window, and the last one how long a modal window may
  // stay open after it.
  explicit ModalDriver(std::chrono::milliseconds step_limit = kStepLimit);
  ~ModalDriver();
  ModalDriver(const ModalDriver&) = delete;
  ModalDriver& operator=(const ModalDriver&) = delete;

  // Adds a step for the next window captioned `caption` (UTF-8).
  ModalDriver& Then(std::string caption, Action action);

  // True when every step has acted.
  bool Done() const { return next_ == steps_.size(); }
  // What went wrong, or empty.
  const std::string& Failure() const { return failure_; }

 private:
  struct Step {
    std::string caption;
    Action action;
  };

  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR timer, DWORD);
  void Poll();
  // The window the next step acts on once it is ready for it, or nullptr.
  HWND NextStepsWindow();
  void Act(HWND window);
  void GiveUp(std::string why);

  std::vector<Step> steps_;
  std::size_t next_ = 0;
  std::chrono::milliseconds step_limit_;
  // Since the driver was made or its last step acted.
  ULONGLONG waiting_since_ = 0;
  // The windows whose actions are running: an action that opens a nested
  // modal loop must not be entered again for its own window.
  std::vector<HWND> acting_on_;
  bool gave_up_ = false;
  std::string failure_;
  UINT_PTR timer_ = 0;
};

// The top-level windows of the calling thread that a user would answer
// first: visible message boxes and dialogs (class "#32770"), and visible
// windows whose owner they disable.
std::vector<HWND> ModalWindows();

// Closes every modal window of the calling thread: a dialog by EndDialog
// with IDCANCEL, another window by WM_CLOSE.
void CloseModalWindows();

}  // namespace tabwerk::test
