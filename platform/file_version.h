#pragma once
// The program's file version lookup: the "FileVersion" text of a program
// file's string table for German (Germany) with code page 1252, read through
// the version-information functions. On Windows (file_version_windows.cpp)
// these are the system's own, GetFileVersionInfoSizeW, GetFileVersionInfoW
// and VerQueryValueW on the file's version resource; elsewhere
// (file_version_posix.cpp) their stand-ins of platform/version_info.h on the
// file's version block.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The string table the lookup reads, as the start of a sub-block path.
inline constexpr std::string_view kFileVersionTable = "StringFileInfo\\040704E4\\";

// Queries each name of `keys` in turn in the string table
// kFileVersionTable of the file `path`; when a query succeeds and the name,
// lower-cased and without blanks around it, reads "fileversion", the value
// becomes the result (the value as stored, blanks included, in
// Windows-1252). Returns an empty text when the file has no version
// information, no such table or no such entry; reports nothing.
std::string LookUpFileVersion(std::string_view path, std::span<const std::string> keys);

// The version information of one file, copied once by the system's
// version functions and then queried.
class FileVersionInfo {
 public:
  // Copies the version information of the file `path` (UTF-8); none when
  // the file has none or cannot be read.
  explicit FileVersionInfo(std::string_view path);

  // The text entry `sub_block` (say "StringFileInfo\\040704E4\\FileVersion",
  // names matched without regard to letter case) in Windows-1252, up to its
  // first NUL character; nothing when there is no such entry.
  std::optional<std::string> Text(std::string_view sub_block) const;

 private:
  std::vector<char> data_;
};

}  // namespace platform
