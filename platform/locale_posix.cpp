#include <cstdlib>

#include "platform/locale.h"

namespace platform {

Lcid GetUserDefaultLCID() {
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return LcidFromLocaleName(value);
  }
  return kLcidEnglishUnitedStates;
}

}  // namespace platform
