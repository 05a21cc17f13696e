#include "platform/system_messages.h"

namespace platform {

// The C runtime's texts have no language to choose.
void TakeMessageLanguageFromEnvironment() {}

}  // namespace platform
