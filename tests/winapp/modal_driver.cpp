#include "tests/winapp/modal_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "tests/winapp/controls.h"

namespace tabwerk::test {
namespace {

constexpr UINT kPollMs = 10;

// The drivers of this thread by their timers: a thread timer's callback
// gets no more than the timer's id.
thread_local std::vector<std::pair<UINT_PTR, ModalDriver*>> drivers;

bool IsDialog(HWND window) {
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  return std::wstring_view(name) == L"#32770";
}

bool IsModal(HWND window) {
  if (!IsWindowVisible(window)) return false;
  HWND owner = GetWindow(window, GW_OWNER);
  return IsDialog(window) || (owner != nullptr && !IsWindowEnabled(owner));
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM windows_address) {
  reinterpret_cast<std::vector<HWND>*>(windows_address)->push_back(window);
  return TRUE;
}

// The thread's top-level windows, the topmost first.
std::vector<HWND> ThreadWindows() {
  std::vector<HWND> windows;
  EnumThreadWindows(GetCurrentThreadId(), CollectWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

}  // namespace

std::vector<HWND> ModalWindows() {
  std::vector<HWND> windows = ThreadWindows();
  std::erase_if(windows, [](HWND window) { return !IsModal(window); });
  return windows;
}

void CloseModalWindows() {
  for (HWND window : ModalWindows()) {
    if (IsDialog(window)) {
      EndDialog(window, IDCANCEL);
    } else {
      PostMessageW(window, WM_CLOSE, 0, 0);
    }
  }
}

ModalDriver::ModalDriver(std::chrono::milliseconds step_limit)
    : step_limit_(step_limit), waiting_since_(GetTickCount64()) {
  timer_ = SetTimer(nullptr, 0, kPollMs, OnTimer);
  drivers.emplace_back(timer_, this);
}

ModalDriver::~ModalDriver() {
  KillTimer(nullptr, timer_);
  std::erase_if(drivers, [this](const auto& entry) { return entry.second == this; });
}

ModalDriver& ModalDriver::Then(std::string caption, Action action) {
  steps_.push_back({std::move(caption), std::move(action)});
  return *this;
}

void CALLBACK ModalDriver::OnTimer(HWND, UINT, UINT_PTR timer, DWORD) {
  for (const auto& [id, driver] : drivers) {
    if (id == timer) {
      driver->Poll();
      return;
    }
  }
}

void ModalDriver::Poll() {
  if (gave_up_) {
    CloseModalWindows();
    return;
  }
  if (HWND window = NextStepsWindow()) {
    Act(window);
    return;
  }
  if (GetTickCount64() - waiting_since_ < static_cast<ULONGLONG>(step_limit_.count())) return;
  if (!Done()) {
    GiveUp("step " + std::to_string(next_ + 1) + " of " + std::to_string(steps_.size()) +
           " found no window \"" + steps_[next_].caption + "\" in time");
  } else if (const std::vector<HWND> open = ModalWindows(); !open.empty()) {
    GiveUp("\"" + WindowText(open.front()) + "\" showed after the last step");
  }
}

HWND ModalDriver::NextStepsWindow() {
  if (Done()) return nullptr;
  for (HWND window : ThreadWindows()) {
    // A window a modal one above it disables waits for that one.
    if (!IsWindowVisible(window) || !IsWindowEnabled(window) ||
        WindowText(window) != steps_[next_].caption ||
        std::ranges::find(acting_on_, window) != acting_on_.end()) {
      continue;
    }
    // The step acts on the active window, as a user's desktop gives the
    // window on top the focus; then what it types goes where a user's
    // typing would. Another program's window may have taken the
    // foreground: the window is brought back first, as a user clicks it.
    if (window == GetActiveWindow()) return window;
    SetForegroundWindow(window);
    return nullptr;
  }
  return nullptr;
}

void ModalDriver::Act(HWND window) {
  const std::size_t index = next_++;
  waiting_since_ = GetTickCount64();
  acting_on_.push_back(window);
  const bool failed_before = ::testing::Test::HasFailure();
  steps_[index].action(window);
  std::erase(acting_on_, window);
  waiting_since_ = GetTickCount64();
  if (!failed_before && ::testing::Test::HasFailure()) {
    GiveUp("step " + std::to_string(index + 1) + " of " + std::to_string(steps_.size()) +
           " failed");
  }
}

void ModalDriver::GiveUp(std::string why) {
  if (gave_up_) return;
  failure_ = std::move(why);
  gave_up_ = true;
  CloseModalWindows();
}

}  // namespace tabwerk::test
