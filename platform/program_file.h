#pragma once
// The program file as the program sees itself: its full path and the
// application title that message boxes carry as their caption.

#include <string>
#include <string_view>

namespace platform {

// Returns the full path of the running program's file (the target of
// /proc/self/exe; on Windows GetModuleFileNameW's, as UTF-8); raises
// std::system_error when it cannot be read.
std::string ProgramFilePath();

// Returns the application title for a program file: its name without the
// directory, cut off at its first ".", every letter after the first in
// lower case ("/opt/ZARN_Tabwerk" and "ZARN_Tabwerk.exe" give
// "Zarn_tabwerk").
std::string ApplicationTitle(std::string_view program_file);

}  // namespace platform
