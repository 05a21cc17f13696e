#include "platform/system_messages.h"

#include <libintl.h>

#include <clocale>

namespace platform {

void TakeMessageLanguageFromEnvironment() {
  std::setlocale(LC_MESSAGES, "");
  // The C library's texts are its catalogue "libc"; without a codeset of
  // their own they would be converted to LC_CTYPE's, ASCII in the C locale.
  bind_textdomain_codeset("libc", "UTF-8");
}

}  // namespace platform
