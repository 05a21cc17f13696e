#include "platform/path.h"

namespace platform {

// "C:name" names a file in the drive's current folder: the ":" ends the
// drive as a separator would.
const char kPathSeparator = '\\';
const std::string_view kPathComponentEnds = "\\/:";

}  // namespace platform
