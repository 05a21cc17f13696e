#include "app/HandlerGuard.h"

#include "app/Prompts.h"
#include "platform/error_text.h"

namespace app {

HandlerGuard::HandlerGuard(Prompts& prompts, QWidget& owner, QString application_title)
    : prompts_(prompts), owner_(owner), application_title_(std::move(application_title)) {}

void HandlerGuard::Report(std::string_view message) noexcept {
  try {
    prompts_.ShowError(&owner_, application_title_,
                       QString::fromStdString(platform::ErrorBoxText(message)));
  } catch (...) {
    // Nothing is left to tell the user with; the program goes on.
  }
}

}  // namespace app
