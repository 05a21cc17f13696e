#pragma once
// Path pieces as the program asks for them: the last component, its
// extension, and joining a directory with a file name. Paths are plain byte
// strings in the system's form (UTF-8 on Windows). What ends a path
// component and what joins one differ by system (path_posix.cpp,
// path_windows.cpp): "/" here; "\", "/" and the drive's ":" on Windows,
// where "\" joins.

#include <string>
#include <string_view>

namespace platform {

// The separator JoinWithSeparator inserts: "/", or "\" on Windows.
extern const char kPathSeparator;
// The characters that end a path component: "/", or "\/:" on Windows.
extern const std::string_view kPathComponentEnds;

// The comments below say "/" for any of kPathComponentEnds.

// Returns the part after the last "/" (the whole path when there is none).
std::string ExtractFileName(std::string_view path);

// Returns the last component's extension from its last "." on, dot included;
// empty when the last component has no ".".
std::string ExtractFileExt(std::string_view path);

// Returns the path up to and including its last "/" (empty when there is
// none): the folder of a file, with its trailing "/".
std::string ExtractFilePath(std::string_view path);

// Replaces the extension of the last component by `ext`, or appends `ext`
// when the component has none.
std::string ChangeFileExt(std::string_view path, std::string_view ext);

// Joins `dir`, one kPathSeparator and `name`. The separator is inserted
// whatever `dir` ends with, so "dir/" gives "dir//name" and "" gives
// "/name".
std::string JoinWithSeparator(std::string_view dir, std::string_view name);

}  // namespace platform
