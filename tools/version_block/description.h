#pragma once
// The readable description of a program file's version information, as the
// build keeps it in the source tree, and its reading. A description is
// UTF-8 text in sections; "#" starts a comment outside quotes:
//
//   [fixed]                 the fixed file info
//   FileVersion    = 1.2.1.0     up to four numbers of 16 bits, the rest 0
//   ProductVersion = 1.2.1.0
//   FileFlagsMask  = 0x3F        numbers of 32 bits, decimal or 0x hex:
//   FileFlags = 0, FileOS = 4, FileType = 1, FileSubtype = 0
//   FileDate       = 0           64 bits
//
//   [strings 040704E4]      a string table, named by eight hex digits
//   CompanyName = "ZARN"         the text between the first and last quote
//
//   [translation]           the translation list, one pair a line
//   0x0407 0x04E4                language, code page
//
// Fields left out of [fixed] are 0; without [strings] or [translation] the
// block has no string tables or no translation list.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace version_tool {

struct FixedFileInfo {
  std::uint32_t file_version_ms = 0;
  std::uint32_t file_version_ls = 0;
  std::uint32_t product_version_ms = 0;
  std::uint32_t product_version_ls = 0;
  std::uint32_t flags_mask = 0;
  std::uint32_t flags = 0;
  std::uint32_t os = 0;
  std::uint32_t type = 0;
  std::uint32_t subtype = 0;
  std::uint64_t date = 0;
};

struct StringEntry {
  std::u16string key;
  std::u16string value;
};

struct StringTable {
  std::u16string name;
  std::vector<StringEntry> entries;
};

struct Translation {
  std::uint16_t language;
  std::uint16_t code_page;
};

struct VersionDescription {
  FixedFileInfo fixed;
  std::vector<StringTable> string_tables;
  std::optional<std::vector<Translation>> translations;
};

// A description that cannot be read; the message starts with "line N: ".
class DescriptionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads a description; throws DescriptionError at the first line it cannot
// take (an unknown section or field, a bad number, a missing quote, text
// that is not UTF-8).
VersionDescription ParseDescription(std::string_view text);

}  // namespace version_tool
