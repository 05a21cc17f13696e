#pragma once
// Whether a path names an existing file, in the sense of the Windows
// function the program stands in for: anything but a directory counts.
// Each system has its file (file_exists_posix.cpp, file_exists_windows.cpp);
// on Windows the path is asked about by its UTF-16 name.

#include <string_view>

namespace platform {

// True when `path` names an existing entry that is not a directory. A path
// that cannot be examined (through a regular file, say) names none.
bool FileExists(std::string_view path);

}  // namespace platform
