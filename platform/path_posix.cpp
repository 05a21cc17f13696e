#include "platform/path.h"

namespace platform {

const char kPathSeparator = '/';
const std::string_view kPathComponentEnds = "/";

}  // namespace platform
