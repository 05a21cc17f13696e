#pragma once
// Reads one named section of an ELF file (32- or 64-bit, either byte order)
// from its section header table. The file is outside input: anything
// malformed gives no section, never a crash or a read past the file.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Returns the first `limit` bytes (or all, when fewer) of the first section
// named `name` in the ELF file `path`. Nothing when the file cannot be read,
// is no well-formed ELF file, has no such section, or the section occupies
// no bytes of the file.
std::optional<std::string> ReadElfSection(std::string_view path, std::string_view name,
                                          std::size_t limit);

}  // namespace platform
