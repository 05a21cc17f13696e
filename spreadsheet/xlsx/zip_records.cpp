#include "spreadsheet/xlsx/zip_records.h"

#include <algorithm>
#include <concepts>
#include <stdexcept>

#include "platform/little_endian.h"

namespace spreadsheet::xlsx {
namespace {

constexpr std::uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr std::uint32_t kZip64EndRecordSignature = 0x06064B50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr std::uint32_t kEndRecordSignature = 0x06054B50;

constexpr std::uint16_t kVersionDeflate = 20;  // 2.0: deflate
constexpr std::uint16_t kVersionZip64 = 45;    // 4.5: ZIP64
// High byte 3: Unix, whose attributes are in the high half of the external
// attributes (a regular file, rw-r--r--); readers take the names as they
// stand, where for MS-DOS some convert them from an OEM code page.
constexpr std::uint16_t kVersionMadeBy = (3u << 8) | kVersionZip64;
constexpr std::uint32_t kExternalAttributes = 0100644u << 16;
constexpr std::uint16_t kMethodDeflate = 8;
constexpr std::uint16_t kFlagUtf8Name = 1u << 11;
constexpr std::uint16_t kDosTime = 0;                           // 00:00:00
constexpr std::uint16_t kDosDate = (0u << 9) | (1u << 5) | 1u;  // 1980-01-01

constexpr std::uint32_t kAllOnes32 = 0xFFFFFFFF;
constexpr std::uint16_t kAllOnes16 = 0xFFFF;

// Appends `value` in little-endian order.
template <std::unsigned_integral Unsigned>
void Put(std::string& out, Unsigned value) {
  char bytes[sizeof value];
  platform::StoreLittleEndian(bytes, value);
  out.append(bytes, sizeof value);
}
void Put16(std::string& out, std::uint16_t value) { Put(out, value); }
void Put32(std::string& out, std::uint32_t value) { Put(out, value); }
void Put64(std::string& out, std::uint64_t value) { Put(out, value); }

// The value of a 32-bit field, or all ones when ZIP64 carries it.
std::uint32_t Field32(std::uint64_t value, const Zip64Limits& limits) {
  return value >= limits.size ? kAllOnes32 : static_cast<std::uint32_t>(value);
}

std::uint16_t Field16(std::uint64_t value, const Zip64Limits& limits) {
  return value >= limits.entries ? kAllOnes16 : static_cast<std::uint16_t>(value);
}

std::uint16_t NameLength(const ZipEntryRecord& entry) {
  if (entry.name.size() > 0xFFFF) throw std::length_error("ZIP entry name too long");
  return static_cast<std::uint16_t>(entry.name.size());
}

std::uint16_t Flags(const ZipEntryRecord& entry) {
  const bool ascii = std::all_of(entry.name.begin(), entry.name.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return ascii ? 0 : kFlagUtf8Name;
}

bool EntryUsesZip64(const ZipEntryRecord& entry, const Zip64Limits& limits) {
  return LocalHeaderNeedsZip64(entry, limits) || entry.local_header_offset >= limits.size;
}

// The fields both headers share, from "version needed" to the name length.
void PutCommonFields(std::string& out, const ZipEntryRecord& entry, const Zip64Limits& limits,
                     std::uint32_t compressed_field, std::uint32_t uncompressed_field) {
  Put16(out, EntryUsesZip64(entry, limits) ? kVersionZip64 : kVersionDeflate);
  Put16(out, Flags(entry));
  Put16(out, kMethodDeflate);
  Put16(out, kDosTime);
  Put16(out, kDosDate);
  Put32(out, entry.crc32);
  Put32(out, compressed_field);
  Put32(out, uncompressed_field);
  Put16(out, NameLength(entry));
}

}  // namespace

bool LocalHeaderNeedsZip64(const ZipEntryRecord& entry, const Zip64Limits& limits) {
  return entry.uncompressed_size >= limits.size || entry.compressed_size >= limits.size;
}

std::string LocalFileHeader(const ZipEntryRecord& entry, LocalExtra extra,
                            const Zip64Limits& limits) {
  std::string out;
  out.reserve(kLocalHeaderSize + entry.name.size() + kLocalZip64ExtraSize);
  Put32(out, kLocalHeaderSignature);
  if (extra == LocalExtra::kZip64) {
    PutCommonFields(out, entry, limits, kAllOnes32, kAllOnes32);
  } else {
    PutCommonFields(out, entry, limits, Field32(entry.compressed_size, limits),
                    Field32(entry.uncompressed_size, limits));
  }
  Put16(out, extra == LocalExtra::kNone ? 0 : static_cast<std::uint16_t>(kLocalZip64ExtraSize));
  out.append(entry.name);
  switch (extra) {
    case LocalExtra::kNone:
      break;
    case LocalExtra::kZip64:
      Put16(out, kZip64ExtraId);
      Put16(out, 16);
      Put64(out, entry.uncompressed_size);
      Put64(out, entry.compressed_size);
      break;
    case LocalExtra::kGrowthHint:
      Put16(out, kGrowthHintExtraId);
      Put16(out, 16);
      Put16(out, kGrowthHintSignature);
      Put16(out, 0);  // the padding's byte value
      out.append(12, '\0');
      break;
  }
  return out;
}

std::string CentralFileHeader(const ZipEntryRecord& entry, const Zip64Limits& limits) {
  // With a ZIP64 field, both sizes are in it (and all ones in the header)
  // even where one would fit: some readers take the field's first two
  // values as the sizes whatever the header says.
  const bool wide = EntryUsesZip64(entry, limits);
  std::string zip64;
  if (wide) {
    Put64(zip64, entry.uncompressed_size);
    Put64(zip64, entry.compressed_size);
    if (entry.local_header_offset >= limits.size) Put64(zip64, entry.local_header_offset);
  }

  std::string out;
  out.reserve(kCentralHeaderSize + entry.name.size() + 4 + zip64.size());
  Put32(out, kCentralHeaderSignature);
  Put16(out, kVersionMadeBy);
  PutCommonFields(out, entry, limits, wide ? kAllOnes32 : Field32(entry.compressed_size, limits),
                  wide ? kAllOnes32 : Field32(entry.uncompressed_size, limits));
  Put16(out, zip64.empty() ? 0 : static_cast<std::uint16_t>(4 + zip64.size()));
  Put16(out, 0);  // comment length
  Put16(out, 0);  // disk number start
  Put16(out, 0);  // internal attributes
  Put32(out, kExternalAttributes);
  Put32(out, Field32(entry.local_header_offset, limits));
  out.append(entry.name);
  if (!zip64.empty()) {
    Put16(out, kZip64ExtraId);
    Put16(out, static_cast<std::uint16_t>(zip64.size()));
    out.append(zip64);
  }
  return out;
}

bool DirectoryNeedsZip64(const ZipDirectory& directory, const Zip64Limits& limits) {
  return directory.entries >= limits.entries || directory.size >= limits.size ||
         directory.offset >= limits.size;
}

std::string EndRecords(const ZipDirectory& directory, std::uint64_t end_records_offset,
                       const Zip64Limits& limits) {
  std::string out;
  if (DirectoryNeedsZip64(directory, limits)) {
    Put32(out, kZip64EndRecordSignature);
    Put64(out, kZip64EndRecordSize - 12);  // the record without signature and this field
    Put16(out, kVersionMadeBy);
    Put16(out, kVersionZip64);
    Put32(out, 0);                  // this disk
    Put32(out, 0);                  // the disk where the central directory starts
    Put64(out, directory.entries);  // on this disk
    Put64(out, directory.entries);  // in all
    Put64(out, directory.size);
    Put64(out, directory.offset);

    Put32(out, kZip64LocatorSignature);
    Put32(out, 0);  // the disk of the ZIP64 end record
    Put64(out, end_records_offset);
    Put32(out, 1);  // disks in all
  }
  Put32(out, kEndRecordSignature);
  Put16(out, 0);  // this disk
  Put16(out, 0);  // the disk where the central directory starts
  Put16(out, Field16(directory.entries, limits));
  Put16(out, Field16(directory.entries, limits));
  Put32(out, Field32(directory.size, limits));
  Put32(out, Field32(directory.offset, limits));
  Put16(out, 0);  // comment length
  return out;
}

}  // namespace spreadsheet::xlsx
