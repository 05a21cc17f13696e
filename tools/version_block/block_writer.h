#pragma once
// Writes a version description as a version block, the binary layout of a
// Windows version resource (platform/version_block.h).

#include <string>

#include "tools/version_block/description.h"

namespace version_tool {

// Returns the block: the root with the fixed file info, then StringFileInfo
// with the string tables and their entries in the description's order (each
// text stored with its NUL), then VarFileInfo with the translation list.
// Throws std::length_error when the block would pass 64 KiB, the most a
// node's 16-bit length can hold.
std::string WriteVersionBlock(const VersionDescription& description);

}  // namespace version_tool
