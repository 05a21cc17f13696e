#pragma once
// The version-information functions for program files of this platform. A
// file carries its version information as a version block
// (platform/version_block.h) in an ELF section of its own; these functions
// answer from it as the Windows functions of the same names answer from a
// version resource.

#include <cstdint>
#include <string_view>

namespace platform {

// Returns the size in bytes of the version information of the file `path`:
// the buffer GetFileVersionInfoA fills, twice the block (the block, then
// room for 8-bit copies of its texts). 0 when the file has no version block,
// cannot be read or is no well-formed ELF file.
std::uint32_t GetFileVersionInfoSizeA(std::string_view path);

// Copies the version information of `path` into `data`, a buffer of `size`
// bytes, for VerQueryValueA. Returns false and leaves `data` alone when the
// file has no version block or `size` is less than GetFileVersionInfoSizeA
// gives.
bool GetFileVersionInfoA(std::string_view path, std::uint32_t size, void* data);

// Looks up `sub_block` in version information that GetFileVersionInfoA
// filled. `sub_block` names nodes from the root down, separated by "\",
// each name matched without regard to letter case (of A to Z); "\" alone
// is the root. On success points `value` at the node's value and sets
// `length` (unless null): for a text, its Windows-1252 copy ended by a NUL
// character and its length in characters with the NUL (0 for an entry that
// stores no text); for binary data (the root's fixed file info, the
// translation list), the bytes and their count. Returns false when there is
// no such node.
bool VerQueryValueA(const void* block, std::string_view sub_block, const void** value,
                    std::uint32_t* length);

}  // namespace platform
