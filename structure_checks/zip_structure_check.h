#pragma once
// A structural check of a ZIP archive (the container of an .xlsx workbook),
// written apart from the writer so that it does not share the writer's
// mistakes: the end of central directory record and, where present or
// needed, the ZIP64 end record and its locator; every central directory
// header against its local header (version, flags, method, time, name,
// CRC-32, sizes, ZIP64 extra fields); the entries laid out one after the
// other from the archive's start to the central directory; and each
// entry's data inflating (zlib) as one deflate stream to exactly its size
// and CRC-32. It hands back the entries and their data, so that a caller
// can check the parts. The tests and the fuzzer both use it; it never
// raises on damaged input.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tabwerk::zip_check {

// One entry as the central directory gives it, with its data.
struct ZipEntry {
  std::string name;
  std::uint16_t method = 0;  // 8: deflate, 0: stored
  std::uint32_t crc32 = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t uncompressed_size = 0;
  std::uint64_t local_header_offset = 0;
  bool zip64_central = false;  // its central header has a ZIP64 extra field
  bool zip64_local = false;    // its local header has one
  std::string data;            // inflated; empty unless kept and well-formed
};

struct ZipReport {
  // What is wrong, one finding a line; empty for a well-formed archive.
  std::vector<std::string> problems;
  // The entries in central directory order, as far as they could be read.
  std::vector<ZipEntry> entries;
  // Whether the archive ends with the ZIP64 end record and its locator.
  bool zip64_end_records = false;

  bool ok() const { return problems.empty(); }
  // The problems, one a line.
  std::string Summary() const;
  // The entry named `name`, or null.
  const ZipEntry* Find(std::string_view name) const;
};

struct ZipCheckOptions {
  // Keep each entry's inflated data in ZipEntry::data (off for parts too
  // large to hold: they are still inflated and checked).
  bool keep_data = true;
};

// Checks the bytes of a whole archive.
ZipReport CheckZipArchive(std::span<const std::uint8_t> archive, ZipCheckOptions options = {});
ZipReport CheckZipArchive(std::string_view archive, ZipCheckOptions options = {});

}  // namespace tabwerk::zip_check
