#include "window_rules/error_box.h"

#include "platform/error_text.h"
#include "platform/program_file.h"

namespace window_rules {

std::string BoxCaption(std::string_view program_file) {
  return platform::ApplicationTitle(program_file);
}

std::string EscapedErrorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& escaped) {
    return platform::ErrorBoxText(escaped.what());
  } catch (...) {
    return platform::ErrorBoxText("Unbekannter Fehler");
  }
}

}  // namespace window_rules
