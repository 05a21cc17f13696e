#include <windows.h>

#include "platform/locale.h"

namespace platform {

Lcid GetUserDefaultLCID() { return ::GetUserDefaultLCID(); }

}  // namespace platform
