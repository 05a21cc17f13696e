#pragma once
// The program's file version lookup: the "FileVersion" text of a program
// file's string table for German (Germany) with code page 1252, read through
// the version-information functions.

#include <span>
#include <string>
#include <string_view>

namespace platform {

// The string table the lookup reads, as the start of a sub-block path.
inline constexpr std::string_view kFileVersionTable = "StringFileInfo\\040704E4\\";

// Queries each name of `keys` in turn in the string table
// kFileVersionTable of the file `path`; when a query succeeds and the name,
// lower-cased and without blanks around it, reads "fileversion", the value
// becomes the result (the value as stored, blanks included). Returns an
// empty text when the file has no version information, no such table or no
// such entry; reports nothing.
std::string LookUpFileVersion(std::string_view path, std::span<const std::string> keys);

}  // namespace platform
