#pragma once
// The compound document container (version 3, 512-byte sectors) around one
// stream: header, sector allocation table (FAT, with DIFAT sectors once it
// outgrows the header), directory and the stream's sectors, all written in
// one pass. The stream's content is opaque bytes here.

#include <cstdint>
#include <functional>
#include <string_view>

#include "spreadsheet/xls/byte_sink.h"

namespace spreadsheet::xls {

inline constexpr std::size_t kSectorSize = 512;
// Streams below this size belong in the mini stream, which is not written
// here; such streams are refused.
inline constexpr std::uint64_t kMiniStreamCutoff = 4096;
// The largest stream a version 3 document can hold.
inline constexpr std::uint64_t kMaxStreamSize = 0x80000000;

// Sectors in file order: FAT, DIFAT, one directory sector, the stream.
struct CompoundLayout {
  std::uint32_t fat_sectors;
  std::uint32_t difat_sectors;
  std::uint32_t stream_sectors;

  std::uint32_t directory_sector() const { return fat_sectors + difat_sectors; }
  std::uint32_t first_stream_sector() const { return directory_sector() + 1; }
  std::uint32_t total_sectors() const { return first_stream_sector() + stream_sectors; }
};

CompoundLayout PlanCompoundDocument(std::uint64_t stream_size);

// Writes the stream's content: exactly the announced number of bytes.
using StreamProducer = std::function<void(ByteSink& out)>;

// Writes a compound document whose Root Entry holds one stream, `name`
// (at most 31 UTF-16 code units), of `stream_size` bytes made by `produce`.
// Raises Error when the size is outside [kMiniStreamCutoff, kMaxStreamSize]
// or `produce` writes another number of bytes.
void WriteCompoundDocument(ByteSink& out, std::u16string_view name, std::uint64_t stream_size,
                           const StreamProducer& produce);

}  // namespace spreadsheet::xls
