#pragma once
// The one way into the program's event handlers. An error must not travel
// through the system's message dispatch, so the guard catches whatever
// escapes a handler, shows it in the error box and lets the program go on.

#include <windows.h>

#include <exception>
#include <string>
#include <utility>

namespace winapp {

class Prompts;

class HandlerGuard {
 public:
  // The error box is captioned with `application_title`.
  HandlerGuard(Prompts& prompts, std::string application_title)
      : prompts_(prompts), application_title_(std::move(application_title)) {}

  // The window the error box appears over, once it exists.
  void SetOwner(HWND owner) { owner_ = owner; }

  // Runs `handler`. Returns true when it completed, false when it ended with
  // an error, which the error box has then shown.
  template <class Handler>
  bool operator()(Handler&& handler) noexcept {
    try {
      std::forward<Handler>(handler)();
      return true;
    } catch (...) {
      Report(std::current_exception());
    }
    return false;
  }

  const std::string& application_title() const { return application_title_; }

 private:
  // Shows the error box with the text window_rules gives for `error`.
  void Report(const std::exception_ptr& error) noexcept;

  Prompts& prompts_;
  std::string application_title_;
  HWND owner_ = nullptr;
};

}  // namespace winapp
