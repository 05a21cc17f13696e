#pragma once
// The main window's caption: the program's name and the version of the
// running program file.

#include <string>

namespace window_rules {

// The caption until the window is first shown, and its start.
inline constexpr const char* kWindowTitle = "ZARN_Tabwerk";

// Returns the "FileVersion" text of the running program file's version
// information (its string table "040704E4", Windows-1252), or an empty text
// when there is none; reports nothing.
std::string GetFileVersionString();

// "ZARN_Tabwerk (Version <GetFileVersionString()>)", in UTF-8.
std::string MainCaption();

}  // namespace window_rules
