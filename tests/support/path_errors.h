#pragma once
// The error number of a path that goes on through a regular file as if it
// were a folder: ENOTDIR on POSIX systems, while Windows finds no such path
// (ERROR_PATH_NOT_FOUND, ENOENT).

#include <cerrno>

namespace tabwerk::test {

#ifdef _WIN32
inline constexpr int kPathThroughAFileError = ENOENT;
#else
inline constexpr int kPathThroughAFileError = ENOTDIR;
#endif

}  // namespace tabwerk::test
