#include "winapp/handler_guard.h"

#include "winapp/prompts.h"
#include "window_rules/error_box.h"

namespace winapp {

void HandlerGuard::Report(const std::exception_ptr& error) noexcept {
  try {
    prompts_.ShowError(owner_, application_title_, window_rules::EscapedErrorText(error));
  } catch (...) {
    // The box itself failed (no memory for its text): nothing is left to
    // tell the user with, and the program goes on.
  }
}

}  // namespace winapp
