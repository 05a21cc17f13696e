#pragma once
// Whether a path names an existing file, in the sense of the Windows
// function the program stands in for: anything but a directory counts.

#include <string_view>

namespace platform {

// True when `path` names an existing entry that is not a directory. A path
// that cannot be examined (through a regular file, say) names none.
bool FileExists(std::string_view path);

}  // namespace platform
