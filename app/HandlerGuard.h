#pragma once
// The one way into the program's event handlers. An error must not travel
// through Qt's event loop, so the guard catches whatever escapes a handler,
// shows it in the error box and lets the program go on.

#include <QString>
#include <exception>
#include <utility>

class QWidget;

namespace app {

class Prompts;

class HandlerGuard {
 public:
  // The error box appears over `owner`, captioned with the application title.
  HandlerGuard(Prompts& prompts, QWidget& owner, QString application_title);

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

  const QString& application_title() const { return application_title_; }

 private:
  // Shows the error box with the text window_rules gives for `error`.
  void Report(const std::exception_ptr& error) noexcept;

  Prompts& prompts_;
  QWidget& owner_;
  QString application_title_;
};

}  // namespace app
