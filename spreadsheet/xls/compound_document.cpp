#include "spreadsheet/xls/compound_document.h"

#include <array>

#include "platform/little_endian.h"
#include "spreadsheet/cells/error.h"

namespace spreadsheet::xls {
namespace {

// Special values of the FAT and of sector links.
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFatSectorMark = 0xFFFFFFFD;
constexpr std::uint32_t kDifatSectorMark = 0xFFFFFFFC;
constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;  // directory links

constexpr std::uint32_t kIdsPerSector = kSectorSize / 4;
constexpr std::uint32_t kHeaderDifatEntries = 109;
constexpr std::uint32_t kIdsPerDifatSector = kIdsPerSector - 1;  // the last links the next
constexpr std::size_t kDirectoryEntrySize = 128;
constexpr std::size_t kMaxNameLength = 31;

std::uint32_t CeilDiv(std::uint64_t value, std::uint64_t divisor) {
  return static_cast<std::uint32_t>((value + divisor - 1) / divisor);
}

// One sector (or the header, which has a sector's size) built in place;
// what is not set stays zero.
class Sector {
 public:
  void U8(std::size_t offset, std::uint8_t value) { bytes_[offset] = value; }
  void U16(std::size_t offset, std::uint16_t value) {
    platform::StoreLittleEndian(bytes_.data() + offset, value);
  }
  void U32(std::size_t offset, std::uint32_t value) {
    platform::StoreLittleEndian(bytes_.data() + offset, value);
  }
  void U64(std::size_t offset, std::uint64_t value) {
    platform::StoreLittleEndian(bytes_.data() + offset, value);
  }
  void WriteTo(ByteSink& out) const { out.Write(bytes_.data(), bytes_.size()); }

 private:
  std::array<std::uint8_t, kSectorSize> bytes_{};
};

// Header, 512 bytes: signature (8), class id (16; none), minor and major
// version (2 + 2; 0x3E, 3), byte order mark (2; 0xFFFE = little-endian),
// sector size and mini sector size as powers of two (2 + 2; 9, 6),
// reserved (6), directory sector count (4; always 0 in version 3), FAT
// sector count (4), first directory sector (4), transaction number (4;
// unused), mini stream cutoff (4; 4096), first mini FAT sector and mini FAT
// sector count (4 + 4; none), first DIFAT sector and DIFAT sector count
// (4 + 4), the first 109 FAT sector ids (436).
void WriteHeader(ByteSink& out, const CompoundLayout& layout) {
  static constexpr std::array<std::uint8_t, 8> kSignature = {0xD0, 0xCF, 0x11, 0xE0,
                                                             0xA1, 0xB1, 0x1A, 0xE1};
  Sector header;
  for (std::size_t i = 0; i < kSignature.size(); ++i) header.U8(i, kSignature[i]);
  header.U16(0x18, 0x003E);
  header.U16(0x1A, 0x0003);
  header.U16(0x1C, 0xFFFE);
  header.U16(0x1E, 9);
  header.U16(0x20, 6);
  header.U32(0x2C, layout.fat_sectors);
  header.U32(0x30, layout.directory_sector());
  header.U32(0x38, static_cast<std::uint32_t>(kMiniStreamCutoff));
  header.U32(0x3C, kEndOfChain);
  header.U32(0x44, layout.difat_sectors > 0 ? layout.fat_sectors : kEndOfChain);
  header.U32(0x48, layout.difat_sectors);
  for (std::uint32_t i = 0; i < kHeaderDifatEntries; ++i) {
    header.U32(0x4C + 4 * i, i < layout.fat_sectors ? i : kFreeSector);
  }
  header.WriteTo(out);
}

// The FAT: per sector the id of the next sector of its chain. FAT and
// DIFAT sectors carry their own marks, the directory is a chain of one,
// the stream one chain through consecutive sectors; the rest is free.
void WriteFat(ByteSink& out, const CompoundLayout& layout) {
  const std::uint32_t directory = layout.directory_sector();
  const std::uint32_t total = layout.total_sectors();
  std::uint32_t id = 0;
  for (std::uint32_t s = 0; s < layout.fat_sectors; ++s) {
    Sector sector;
    for (std::uint32_t i = 0; i < kIdsPerSector; ++i, ++id) {
      std::uint32_t next = kFreeSector;
      if (id < layout.fat_sectors) {
        next = kFatSectorMark;
      } else if (id < directory) {
        next = kDifatSectorMark;
      } else if (id < total) {
        next = id == directory || id + 1 == total ? kEndOfChain : id + 1;
      }
      sector.U32(4 * i, next);
    }
    sector.WriteTo(out);
  }
}

// DIFAT sectors: the ids of the FAT sectors past the header's 109, 127 per
// sector, and last the id of the next DIFAT sector.
void WriteDifat(ByteSink& out, const CompoundLayout& layout) {
  std::uint32_t fat_sector = kHeaderDifatEntries;
  for (std::uint32_t d = 0; d < layout.difat_sectors; ++d) {
    Sector sector;
    for (std::uint32_t i = 0; i < kIdsPerDifatSector; ++i, ++fat_sector) {
      sector.U32(4 * i, fat_sector < layout.fat_sectors ? fat_sector : kFreeSector);
    }
    const bool last = d + 1 == layout.difat_sectors;
    sector.U32(4 * kIdsPerDifatSector, last ? kEndOfChain : layout.fat_sectors + d + 1);
    sector.WriteTo(out);
  }
}

// Directory entry, 128 bytes: name in UTF-16 with its terminator (64),
// name size in bytes, terminator included (2), type (1; 1 storage, 2
// stream, 5 root), colour in the red-black tree of siblings (1; 1 black),
// left and right sibling, child (4 + 4 + 4), class id (16), state bits (4),
// creation and modification time (8 + 8; none), first sector (4), size (8).
enum class EntryType : std::uint8_t { kStream = 2, kRoot = 5 };
constexpr std::uint8_t kBlack = 1;
constexpr std::size_t kLeftSibling = 0x44;
constexpr std::size_t kRightSibling = 0x48;
constexpr std::size_t kChild = 0x4C;

void PutEntry(Sector& sector, std::size_t index, std::u16string_view name, EntryType type,
              std::uint32_t child, std::uint32_t first_sector, std::uint64_t size) {
  const std::size_t base = index * kDirectoryEntrySize;
  for (std::size_t i = 0; i < name.size(); ++i) {
    sector.U16(base + 2 * i, static_cast<std::uint16_t>(name[i]));
  }
  sector.U16(base + 0x40, static_cast<std::uint16_t>(2 * (name.size() + 1)));
  sector.U8(base + 0x42, static_cast<std::uint8_t>(type));
  sector.U8(base + 0x43, kBlack);
  sector.U32(base + kLeftSibling, kNoEntry);
  sector.U32(base + kRightSibling, kNoEntry);
  sector.U32(base + kChild, child);
  sector.U32(base + 0x74, first_sector);
  sector.U64(base + 0x78, size);
}

// Four entries: the root, whose only child is the stream (a tree of one
// node, so black), and two unused entries with no links.
void WriteDirectory(ByteSink& out, const CompoundLayout& layout, std::u16string_view name,
                    std::uint64_t stream_size) {
  Sector sector;
  PutEntry(sector, 0, u"Root Entry", EntryType::kRoot, 1, kEndOfChain, 0);
  PutEntry(sector, 1, name, EntryType::kStream, kNoEntry, layout.first_stream_sector(),
           stream_size);
  for (std::size_t unused = 2; unused < kSectorSize / kDirectoryEntrySize; ++unused) {
    const std::size_t base = unused * kDirectoryEntrySize;
    for (const std::size_t link : {kLeftSibling, kRightSibling, kChild}) {
      sector.U32(base + link, kNoEntry);
    }
  }
  sector.WriteTo(out);
}

}  // namespace

CompoundLayout PlanCompoundDocument(std::uint64_t stream_size) {
  CompoundLayout layout{0, 0, CeilDiv(stream_size, kSectorSize)};
  // Every sector needs a FAT entry, the FAT's and DIFAT's own included, so
  // grow both until they cover the whole file.
  for (;;) {
    const std::uint32_t fat = CeilDiv(layout.total_sectors(), kIdsPerSector);
    const std::uint32_t difat =
        fat > kHeaderDifatEntries ? CeilDiv(fat - kHeaderDifatEntries, kIdsPerDifatSector) : 0;
    if (fat == layout.fat_sectors && difat == layout.difat_sectors) return layout;
    layout.fat_sectors = fat;
    layout.difat_sectors = difat;
  }
}

void WriteCompoundDocument(ByteSink& out, std::u16string_view name, std::uint64_t stream_size,
                           const StreamProducer& produce) {
  if (stream_size < kMiniStreamCutoff || stream_size > kMaxStreamSize) {
    throw Error("Die Größe des Datenstroms passt nicht in ein Verbunddokument");
  }
  if (name.empty() || name.size() > kMaxNameLength) {
    throw Error("Ungültiger Name eines Datenstroms");
  }
  const CompoundLayout layout = PlanCompoundDocument(stream_size);
  WriteHeader(out, layout);
  WriteFat(out, layout);
  WriteDifat(out, layout);
  WriteDirectory(out, layout, name, stream_size);
  const std::uint64_t start = out.position();
  produce(out);
  const std::uint64_t written = out.position() - start;
  if (written != stream_size) {
    throw Error("Der Datenstrom hat nicht die angekündigte Größe");
  }
  WriteZeros(out, std::uint64_t{layout.stream_sectors} * kSectorSize - written);
}

}  // namespace spreadsheet::xls
