#pragma once
// Whether two paths name one file, by the file's identity rather than by
// its names: a symbolic link, a hard link or a second path to the same
// folder name the file it leads to. Each system has its file
// (same_file_posix.cpp, same_file_windows.cpp); on Windows the paths are
// opened by their UTF-16 names and compared by volume and file index.

#include <string_view>

namespace platform {

// True when both paths lead to one existing file. A path that names
// nothing, or cannot be examined, names no file at all.
bool SameFile(std::string_view first, std::string_view second);

}  // namespace platform
