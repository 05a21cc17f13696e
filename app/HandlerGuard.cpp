#include "app/HandlerGuard.h"

#include "app/Prompts.h"
#include "window_rules/error_box.h"

namespace app {

HandlerGuard::HandlerGuard(Prompts& prompts, QWidget& owner, QString application_title)
    : prompts_(prompts), owner_(owner), application_title_(std::move(application_title)) {}

void HandlerGuard::Report(const std::exception_ptr& error) noexcept {
  try {
    prompts_.ShowError(&owner_, application_title_,
                       QString::fromStdString(window_rules::EscapedErrorText(error)));
  } catch (...) {
    // Nothing is left to tell the user with; the program goes on.
  }
}

}  // namespace app
