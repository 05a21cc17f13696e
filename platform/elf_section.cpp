#include "platform/elf_section.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace platform {
namespace {

// Where the fields we need sit in the file header and in a section header
// of each ELF class.
struct ElfLayout {
  std::size_t file_header_size;
  std::size_t shoff;  // file header: offset of the section header table
  std::size_t shentsize;
  std::size_t shnum;
  std::size_t shstrndx;
  std::size_t address_size;  // of shoff, sh_offset and sh_size
  std::size_t section_header_size;
  std::size_t sh_type;
  std::size_t sh_offset;
  std::size_t sh_size;
  std::size_t sh_link;
};

constexpr ElfLayout kElf32{52, 32, 46, 48, 50, 4, 40, 4, 16, 20, 24};
constexpr ElfLayout kElf64{64, 40, 58, 60, 62, 8, 64, 4, 24, 32, 40};

constexpr std::array<char, 4> kMagic = {'\x7F', 'E', 'L', 'F'};
constexpr std::size_t kClassIndex = 4;
constexpr std::size_t kDataIndex = 5;
constexpr unsigned char kClass32 = 1, kClass64 = 2;
constexpr unsigned char kLittleEndian = 1, kBigEndian = 2;

constexpr std::size_t kShName = 0;    // offset of a section header's name, in both classes
constexpr std::uint32_t kNoBits = 8;  // sh_type of a section without file bytes
constexpr std::uint64_t kIndexInSection0 = 0xFFFF;  // e_shstrndx: see section 0's sh_link

// Reads byte ranges of one file, refusing any range that is not wholly in it.
class FileRanges {
 public:
  explicit FileRanges(std::string_view path) {
    std::error_code error;
    // Only a regular file: opening a FIFO or a device could block or never end.
    if (!std::filesystem::is_regular_file(path, error)) return;
    size_ = std::filesystem::file_size(path, error);
    if (error) return;
    in_.open(std::filesystem::path(path), std::ios::binary);
  }

  std::optional<std::string> Read(std::uint64_t offset, std::uint64_t count) {
    if (!in_ || offset > size_ || count > size_ - offset) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(count), '\0');
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(bytes.data(), static_cast<std::streamsize>(count));
    if (!in_) return std::nullopt;
    return bytes;
  }

 private:
  std::ifstream in_;
  std::uint64_t size_ = 0;
};

// Unsigned fields of one byte order.
class FieldReader {
 public:
  explicit FieldReader(bool big_endian) : big_endian_(big_endian) {}

  std::uint64_t operator()(std::string_view bytes, std::size_t offset, std::size_t size) const {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
      const std::size_t at = big_endian_ ? offset + i : offset + size - 1 - i;
      value = (value << 8) | static_cast<unsigned char>(bytes[at]);
    }
    return value;
  }

 private:
  bool big_endian_;
};

// Returns the NUL-terminated name at `offset` of a string table, or nothing
// when it starts or runs past the table's end.
std::optional<std::string_view> NameAt(std::string_view table, std::uint64_t offset) {
  if (offset >= table.size()) return std::nullopt;
  const std::string_view rest = table.substr(static_cast<std::size_t>(offset));
  const std::size_t end = rest.find('\0');
  if (end == std::string_view::npos) return std::nullopt;
  return rest.substr(0, end);
}

}  // namespace

std::optional<std::string> ReadElfSection(std::string_view path, std::string_view name,
                                          std::size_t limit) {
  FileRanges file(path);
  const std::optional<std::string> ident = file.Read(0, 16);
  if (!ident || !std::equal(kMagic.begin(), kMagic.end(), ident->begin())) return std::nullopt;
  const auto elf_class = static_cast<unsigned char>((*ident)[kClassIndex]);
  const auto data = static_cast<unsigned char>((*ident)[kDataIndex]);
  if ((elf_class != kClass32 && elf_class != kClass64) ||
      (data != kLittleEndian && data != kBigEndian))
    return std::nullopt;
  const ElfLayout& layout = elf_class == kClass64 ? kElf64 : kElf32;
  const FieldReader field(data == kBigEndian);

  const std::optional<std::string> header = file.Read(0, layout.file_header_size);
  if (!header) return std::nullopt;
  const std::uint64_t shoff = field(*header, layout.shoff, layout.address_size);
  const std::uint64_t shentsize = field(*header, layout.shentsize, 2);
  std::uint64_t shnum = field(*header, layout.shnum, 2);
  std::uint64_t shstrndx = field(*header, layout.shstrndx, 2);
  if (shoff == 0 || shentsize < layout.section_header_size) return std::nullopt;

  // Section 0 holds the real count and string table index when the header's
  // 16-bit fields cannot (the ELF extended section numbering).
  const std::optional<std::string> section0 = file.Read(shoff, shentsize);
  if (!section0) return std::nullopt;
  if (shnum == 0) shnum = field(*section0, layout.sh_size, layout.address_size);
  if (shstrndx == kIndexInSection0) shstrndx = field(*section0, layout.sh_link, 4);
  if (shstrndx >= shnum || shnum > UINT64_MAX / shentsize) return std::nullopt;

  const std::optional<std::string> table = file.Read(shoff, shnum * shentsize);
  if (!table) return std::nullopt;
  auto section_header = [&](std::uint64_t index) {
    return std::string_view(*table).substr(static_cast<std::size_t>(index * shentsize),
                                           layout.section_header_size);
  };
  auto section_bytes = [&](std::string_view sh, std::uint64_t most) -> std::optional<std::string> {
    if (field(sh, layout.sh_type, 4) == kNoBits) return std::nullopt;
    const std::uint64_t size = field(sh, layout.sh_size, layout.address_size);
    return file.Read(field(sh, layout.sh_offset, layout.address_size), std::min(size, most));
  };

  const std::optional<std::string> names = section_bytes(section_header(shstrndx), UINT64_MAX);
  if (!names) return std::nullopt;
  for (std::uint64_t index = 0; index < shnum; ++index) {
    const std::string_view sh = section_header(index);
    if (NameAt(*names, field(sh, kShName, 4)) == name) return section_bytes(sh, limit);
  }
  return std::nullopt;
}

}  // namespace platform
