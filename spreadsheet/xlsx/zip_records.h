#pragma once
// The records of the ZIP container, one encoder each: the local file header
// in front of an entry's data, the central directory's file header, and the
// end records (ZIP64 end of central directory record, its locator, and the
// classic end of central directory record). All integers are little-endian.
// ZipArchive (zip_archive.h) puts them in order; they know nothing of
// deflate or of the workbook.
//
// ZIP64: a size or offset that does not fit in its 32-bit field (or a count
// that does not fit in 16 bits) is written as all ones there and carried in
// a ZIP64 record: for an entry the extended information extra field (header
// ID 0x0001), for the archive the ZIP64 end records. The point where a value
// stops fitting is a parameter (Zip64Limits) so that tests can reach it with
// small archives; the program always uses the format's own limits.

#include <cstdint>
#include <string>
#include <string_view>

namespace spreadsheet::xlsx {

// From which value on a field is carried by ZIP64 records.
struct Zip64Limits {
  // A size or offset of this value or more goes to ZIP64 (0xFFFFFFFF itself
  // means "see the ZIP64 record").
  std::uint64_t size = 0xFFFFFFFF;
  // An entry count of this value or more goes to ZIP64.
  std::uint64_t entries = 0xFFFF;
};

// What the headers say about one entry.
struct ZipEntryRecord {
  std::string name;  // the part's name, "/"-separated, no leading "/"
  std::uint32_t crc32 = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t uncompressed_size = 0;
  std::uint64_t local_header_offset = 0;
};

// Header IDs of the extra fields we write.
inline constexpr std::uint16_t kZip64ExtraId = 0x0001;
// Padding that keeps room in a local header whose sizes are not known yet
// (the "Microsoft Open Packaging Growth Hint" of the ZIP header ID list):
// replaced by a ZIP64 extra field of the same length when the sizes need it.
inline constexpr std::uint16_t kGrowthHintExtraId = 0xA220;
inline constexpr std::uint16_t kGrowthHintSignature = 0xA028;

// Record sizes without their variable parts.
inline constexpr std::size_t kLocalHeaderSize = 30;
inline constexpr std::size_t kCentralHeaderSize = 46;
inline constexpr std::size_t kZip64EndRecordSize = 56;
inline constexpr std::size_t kZip64LocatorSize = 20;
inline constexpr std::size_t kEndRecordSize = 22;
// A local header's ZIP64 extra field: ID, length, both sizes.
inline constexpr std::size_t kLocalZip64ExtraSize = 20;

// How a local header's extra field is laid out.
enum class LocalExtra {
  kNone,        // no extra field: the sizes fit
  kZip64,       // the ZIP64 extra field with both sizes
  kGrowthHint,  // padding as long as the ZIP64 field, to be replaced later
};

// Whether the sizes of `entry` need the ZIP64 extra field in the local
// header.
bool LocalHeaderNeedsZip64(const ZipEntryRecord& entry, const Zip64Limits& limits);

// Local file header:
//   signature 0x04034B50 | version needed (20; 45 where the entry uses ZIP64
//   anywhere) | flags | method 8 (deflate) | DOS time | DOS date | CRC-32 |
//   compressed size | uncompressed size | name length | extra length | name
//   | extra.
// Flags: none but bit 11 (the name is UTF-8) for a name outside ASCII; the
// sizes are in the header itself (no data descriptor). Time and date are
// fixed at 1980-01-01 00:00, the earliest the format has, so that the same
// workbook gives the same bytes. With kZip64 both size fields are all ones
// and the extra field holds uncompressed and compressed size, in that order.
std::string LocalFileHeader(const ZipEntryRecord& entry, LocalExtra extra,
                            const Zip64Limits& limits);

// Central directory file header:
//   signature 0x02014B50 | version made by (4.5 on Unix) | version needed |
//   flags | method | time | date | CRC-32 | compressed size | uncompressed
//   size | name length | extra length | comment length (0) | disk number
//   start (0) | internal attributes (0) | external attributes (a regular
//   file, mode 0644) | local header offset | name | extra.
// Version needed, flags, method, time, date and CRC-32 are those of the
// local header. An entry that needs ZIP64 anywhere has both size fields all
// ones, and the offset field too where the offset does not fit; the ZIP64
// extra field holds the values of the all-ones fields in the format's
// order: uncompressed size, compressed size, local header offset. (Both
// sizes always, so that a reader that takes the field's first two values as
// the sizes, without looking at the header, gets them right too.)
std::string CentralFileHeader(const ZipEntryRecord& entry, const Zip64Limits& limits);

// Where the central directory is and how many entries it has.
struct ZipDirectory {
  std::uint64_t entries = 0;
  std::uint64_t size = 0;
  std::uint64_t offset = 0;
};

// Whether the directory needs the ZIP64 end records.
bool DirectoryNeedsZip64(const ZipDirectory& directory, const Zip64Limits& limits);

// The end of the archive: when DirectoryNeedsZip64, the ZIP64 end of central
// directory record (signature 0x06064B50, the size of the rest (44),
// version made by as in the central headers, version needed 45, disk numbers 0, entry counts,
// directory size and offset as 64-bit values) at `end_records_offset`
// (right after the central directory), then its locator (signature
// 0x07064B50, disk 0, the record's offset, one disk in all); always the end
// of central directory record (signature 0x06054B50, disk numbers 0, entry
// counts, directory size and offset, comment length 0), with all ones in
// each field that does not fit.
std::string EndRecords(const ZipDirectory& directory, std::uint64_t end_records_offset,
                       const Zip64Limits& limits);

}  // namespace spreadsheet::xlsx
