#pragma once
// The version block: the binary layout of a Windows version resource, which
// our program files carry in an ELF section of their own. The readers in
// platform/ and the build-time generator share this vocabulary.
//
// A block is a tree of nodes. A node is, in little-endian order:
//   u16  length        its bytes, children included, not the padding after it
//   u16  value_length  bytes of a binary value, UTF-16 units of a text value
//   u16  type          kBinary or kText
//   the key in UTF-16, ended by a NUL unit
//   zero padding to a 32-bit boundary, counted from the block's start
//   the value
//   zero padding to a 32-bit boundary, then the children, each on one
// The root kRootKey has the fixed file info as its value. Its children are
// kStringFileInfoKey, whose children are string tables named by eight hex
// digits (language and code page, "040704E4") holding text entries, and
// kVarFileInfoKey with kTranslationKey, whose value lists (language, code
// page) pairs of u16.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform::version_block {

// The ELF section that holds the block; cmake/VersionSection.cmake names it
// too.
inline constexpr std::string_view kSectionName = ".tabwerk_version";

inline constexpr std::size_t kNodeHeaderSize = 6;
// The largest block: a node's length is 16 bits.
inline constexpr std::size_t kMaxBlockSize = 0xFFFF;

inline constexpr std::uint16_t kBinary = 0;
inline constexpr std::uint16_t kText = 1;

inline constexpr std::u16string_view kRootKey = u"VS_VERSION_INFO";
inline constexpr std::u16string_view kStringFileInfoKey = u"StringFileInfo";
inline constexpr std::u16string_view kVarFileInfoKey = u"VarFileInfo";
inline constexpr std::u16string_view kTranslationKey = u"Translation";

// The fixed file info is thirteen u32: signature, structure version, file
// version (most, least significant half), product version (most, least),
// flags mask, flags, operating system, file type, file subtype, file date
// (most, least). A version a.b.c.d is stored as a<<16|b, c<<16|d.
inline constexpr std::uint32_t kFixedInfoSignature = 0xFEEF04BD;
inline constexpr std::uint32_t kFixedInfoStructVersion = 0x00010000;
inline constexpr std::size_t kFixedInfoSize = 13 * 4;

// Returns `offset` rounded up to the next 32-bit boundary.
constexpr std::size_t AlignToDword(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

}  // namespace platform::version_block
