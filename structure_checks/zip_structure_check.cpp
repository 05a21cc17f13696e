/*
 * Checks a ZIP archive from its end towards its start and reports every finding as text instead of
 * raising. The end records give the place and length of the central directory, its headers give
 * the entries, and each entry is then compared with its local header and has its data unpacked to
 * verify size and CRC-32. Each stage proves the bounds that the next one reads within, so the
 * order of the stages and of the checks inside them matters. A finding that leaves the layout
 * readable does not stop the check; one that hides where to read next does.
 */
#include "structure_checks/zip_structure_check.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "platform/little_endian.h"

namespace tabwerk::zip_check {
namespace {

// The signatures are the values of a little-endian read: the bytes P, K, 3, 4 give 0x04034B50.
constexpr std::uint32_t kLocalSignature = 0x04034B50;
constexpr std::uint32_t kCentralSignature = 0x02014B50;
constexpr std::uint32_t kZip64EndSignature = 0x06064B50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr std::uint32_t kEndSignature = 0x06054B50;

// Sizes of the records without their variable parts (name, extra field, comment), whose lengths
// are stored inside the fixed part.
constexpr std::size_t kLocalFixed = 30;
constexpr std::size_t kCentralFixed = 46;
constexpr std::size_t kEndFixed = 22;
constexpr std::size_t kLocatorSize = 20;
constexpr std::size_t kZip64EndMinimum = 56;
// The comment's length is a 16-bit field, which limits how far back the end record can lie.
constexpr std::size_t kMaxComment = 0xFFFF;

constexpr std::uint16_t kZip64ExtraId = 0x0001;
constexpr std::uint16_t kZip64Version = 45;
constexpr std::uint16_t kFlagEncrypted = 1u << 0;
constexpr std::uint16_t kFlagDataDescriptor = 1u << 3;

// A field of all ones says that the real value is in a ZIP64 structure.
constexpr std::uint16_t kOnes16 = 0xFFFF;
constexpr std::uint32_t kOnes32 = 0xFFFFFFFF;

std::string Hex(std::uint64_t value) {
  // The longest result is 0x, 16 digits and the terminator, 19 characters.
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

std::string Number(std::uint64_t value) { return std::to_string(value); }

// Little-endian reads that know the archive's end: a read past it gives
// nothing, never a crash.
class Bytes {
 public:
  // Holds a view only, so the archive's bytes must outlive this object and the spans taken from
  // it.
  explicit Bytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint64_t size() const { return bytes_.size(); }
  bool Has(std::uint64_t at, std::uint64_t count) const {
    // Subtracts instead of adding, because offsets read from the file may be close to 2^64: at =
    // 2^64 - 1 with count = 56 would wrap to 55 and seem to fit.
    return at <= bytes_.size() && count <= bytes_.size() - at;
  }
  // The caller checked Has(at, width) first.
  std::uint16_t U16(std::uint64_t at) const { return Load<std::uint16_t>(at); }
  std::uint32_t U32(std::uint64_t at) const { return Load<std::uint32_t>(at); }
  std::uint64_t U64(std::uint64_t at) const { return Load<std::uint64_t>(at); }
  // Does no check of its own; the range must already be known to lie in the archive, as for the
  // integer reads.
  std::span<const std::uint8_t> Span(std::uint64_t at, std::uint64_t count) const {
    return bytes_.subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(count));
  }
  std::string Text(std::uint64_t at, std::uint64_t count) const {
    const auto piece = Span(at, count);
    return std::string(piece.begin(), piece.end());
  }

 private:
  template <typename Unsigned>
  Unsigned Load(std::uint64_t at) const {
    return platform::LoadLittleEndian<Unsigned>(bytes_.data() + at);
  }

  std::span<const std::uint8_t> bytes_;
};

// Collects the findings in the report: the first ones in full, the rest of
// a badly broken archive only counted, in one last line.
class Problems {
 public:
  explicit Problems(ZipReport& report) : report_(report) {}
  void Add(std::string text) {
    if (report_.problems.size() < kShown) {
      report_.problems.push_back(std::move(text));
    } else {
      ++unshown_;
    }
  }
  // Adds the count of the findings not shown, if any.
  void Close() {
    // To be called once, after the last Add: 53 findings give 50 lines and then "... and 3 more".
    if (unshown_ > 0) report_.problems.push_back("... and " + Number(unshown_) + " more");
  }

 private:
  static constexpr std::size_t kShown = 50;
  ZipReport& report_;
  std::uint64_t unshown_ = 0;
};

// The extra field's subfields: header ID to their data.
using ExtraFields = std::map<std::uint16_t, std::span<const std::uint8_t>>;

// Walks subfields of a 2-byte id, a 2-byte size and the data. The caller must have made sure that
// the whole extra field lies in the archive. Nothing is returned when the field is cut; of two
// subfields with one id the first is kept.
std::optional<ExtraFields> ParseExtra(const Bytes& bytes, std::uint64_t at, std::uint64_t length,
                                      const std::string& where, Problems& problems) {
  ExtraFields fields;
  const std::uint64_t end = at + length;
  while (at < end) {
    if (end - at < 4) {
      problems.Add(where + ": extra field ends inside a subfield header");
      return std::nullopt;
    }
    const std::uint16_t id = bytes.U16(at);
    const std::uint16_t size = bytes.U16(at + 2);
    // At least 4 bytes are left here, so the subtraction cannot wrap. With 20 bytes left, a size
    // of 16 fits exactly and 17 does not.
    if (size > end - at - 4) {
      problems.Add(where + ": extra subfield " + Hex(id) + " runs past the extra field");
      return std::nullopt;
    }
    if (!fields.emplace(id, bytes.Span(at + 4, size)).second) {
      problems.Add(where + ": extra subfield " + Hex(id) + " twice");
    }
    at += 4 + size;
  }
  return fields;
}

// The caller must know that 8 bytes are there from this position on.
std::uint64_t Le64(std::span<const std::uint8_t> data, std::size_t at) {
  return platform::LoadLittleEndian<std::uint64_t>(data.data() + at);
}

// The values of a ZIP64 extra field for the fields given as all ones, in
// the order the format fixes; false when its length does not match.
bool ReadZip64Values(std::span<const std::uint8_t> data, std::vector<std::uint64_t*> targets,
                     bool disk_present) {
  // Two all-ones fields need 16 bytes, or 20 if the disk number is all ones too. The disk number
  // comes last and is counted but not read. On a mismatch no target is written.
  const std::size_t expected = 8 * targets.size() + (disk_present ? 4 : 0);
  if (data.size() != expected) return false;
  for (std::size_t i = 0; i < targets.size(); ++i) *targets[i] = Le64(data, 8 * i);
  return true;
}

// What the central directory says of an entry, kept until its local header is compared with it.
// The entry inside is completed by the later stages and then moved into the report.
struct CentralHeader {
  std::uint64_t at = 0;  // offset of the header
  std::uint16_t version_needed = 0;
  std::uint16_t flags = 0;
  std::uint16_t time = 0;
  std::uint16_t date = 0;
  ZipEntry entry;
};

// The end records: where the central directory is and how many headers it
// has. Nothing when they cannot be read.
struct Directory {
  std::uint64_t entries = 0;
  std::uint64_t size = 0;
  std::uint64_t offset = 0;
  std::uint64_t end = 0;  // where the end records start
};

// Searches backwards for the signature, from the last place where the record fits. The comment
// must also end exactly at the end of the file: in 100 bytes with a 10-byte comment the record is
// at 68, as 68 + 22 + 10 = 100. This rejects signature bytes that merely occur in a comment.
std::optional<std::uint64_t> FindEndRecord(const Bytes& bytes) {
  if (bytes.size() < kEndFixed) return std::nullopt;
  const std::uint64_t last = bytes.size() - kEndFixed;
  const std::uint64_t first = last > kMaxComment ? last - kMaxComment : 0;
  // Decrementing inside the condition visits last down to first, both included, and ends properly
  // when first is 0, where an unsigned at >= first would hold forever.
  for (std::uint64_t at = last + 1; at-- > first;) {
    if (bytes.U32(at) == kEndSignature && at + kEndFixed + bytes.U16(at + 20) == bytes.size()) {
      return at;
    }
  }
  return std::nullopt;
}

// Reads the classic end record and, if a locator stands before it, the ZIP64 one. Disagreements
// are only reported; nothing is returned when no end record is found or a ZIP64 record that is
// needed or pointed to cannot be read.
std::optional<Directory> ReadEndRecords(const Bytes& bytes, ZipReport& report, Problems& problems) {
  const std::optional<std::uint64_t> end = FindEndRecord(bytes);
  if (!end) {
    problems.Add("no end of central directory record");
    return std::nullopt;
  }
  const std::uint64_t at = *end;
  if (bytes.U16(at + 4) != 0 || bytes.U16(at + 6) != 0) {
    problems.Add("end record: disk numbers are not 0");
  }
  const std::uint16_t entries_here = bytes.U16(at + 8);
  const std::uint16_t entries = bytes.U16(at + 10);
  if (entries_here != entries) problems.Add("end record: entry counts differ");
  Directory directory{entries, bytes.U32(at + 12), bytes.U32(at + 16), at};
  // Any of these fields being all ones makes the classic record insufficient on its own.
  const bool needs_zip64 = entries == kOnes16 || directory.size == kOnes32 ||
                           directory.offset == kOnes32 || entries_here == kOnes16;

  // The locator has a fixed size and sits directly before the end record, so it needs no search.
  const bool has_locator =
      at >= kLocatorSize && bytes.U32(at - kLocatorSize) == kZip64LocatorSignature;
  if (!has_locator) {
    if (needs_zip64) {
      problems.Add("end record has all-ones fields but no ZIP64 end record locator");
      return std::nullopt;
    }
    return directory;
  }
  // From here on the ZIP64 record is read even if no classic field is all ones; the two must then
  // agree.
  report.zip64_end_records = true;
  const std::uint64_t locator = at - kLocatorSize;
  if (bytes.U32(locator + 4) != 0) problems.Add("ZIP64 locator: disk is not 0");
  if (bytes.U32(locator + 16) != 1) problems.Add("ZIP64 locator: total disks is not 1");
  const std::uint64_t record = bytes.U64(locator + 8);
  // The offset is an arbitrary 64-bit value from the file. This check covers the fixed 56 bytes,
  // and with them the reads of the record below.
  if (!bytes.Has(record, kZip64EndMinimum) || bytes.U32(record) != kZip64EndSignature) {
    problems.Add("ZIP64 locator points to " + Hex(record) + ", no ZIP64 end record there");
    return std::nullopt;
  }
  const std::uint64_t record_size = bytes.U64(record + 4);
  // The stored size leaves out the signature and the size field itself, 12 bytes, so its minimum
  // is 44. A record at 1000 with size 44 must be followed by the locator at 1056.
  if (record_size < kZip64EndMinimum - 12 || record + 12 + record_size != locator) {
    problems.Add("ZIP64 end record: its size " + Number(record_size) +
                 " does not reach the locator");
  }
  if (bytes.U16(record + 14) < kZip64Version) {
    problems.Add("ZIP64 end record: version needed below 4.5");
  }
  if (bytes.U32(record + 16) != 0 || bytes.U32(record + 20) != 0) {
    problems.Add("ZIP64 end record: disk numbers are not 0");
  }
  const std::uint64_t entries64_here = bytes.U64(record + 24);
  const std::uint64_t entries64 = bytes.U64(record + 32);
  const std::uint64_t size64 = bytes.U64(record + 40);
  const std::uint64_t offset64 = bytes.U64(record + 48);
  if (entries64_here != entries64) problems.Add("ZIP64 end record: entry counts differ");
  // A classic field holds either the value itself or all ones.
  if (entries != kOnes16 && entries != entries64) {
    problems.Add("end record: entry count differs from the ZIP64 end record's");
  }
  if (directory.size != kOnes32 && directory.size != size64) {
    problems.Add("end record: directory size differs from the ZIP64 end record's");
  }
  if (directory.offset != kOnes32 && directory.offset != offset64) {
    problems.Add("end record: directory offset differs from the ZIP64 end record's");
  }
  // The ZIP64 values are used even where a difference was reported. The directory now has to end
  // at the ZIP64 record, which precedes the locator and the classic end record.
  return Directory{entries64, size64, offset64, record};
}

// Reads one header and resolves its ZIP64 values, so that the entry holds real sizes and offsets
// afterwards. Returns nothing if the header does not fit before directory_end or its extra field
// cannot be used.
std::optional<CentralHeader> ReadCentralHeader(const Bytes& bytes, std::uint64_t at,
                                               std::uint64_t directory_end, std::size_t index,
                                               Problems& problems) {
  const std::string where = "central header " + Number(index);
  // The first comparison protects the subtraction in the second, and the second protects the reads
  // of the fixed part.
  if (at > directory_end || directory_end - at < kCentralFixed ||
      bytes.U32(at) != kCentralSignature) {
    problems.Add(where + ": no central header at " + Hex(at));
    return std::nullopt;
  }
  CentralHeader header;
  header.at = at;
  header.version_needed = bytes.U16(at + 6);
  header.flags = bytes.U16(at + 8);
  header.entry.method = bytes.U16(at + 10);
  header.time = bytes.U16(at + 12);
  header.date = bytes.U16(at + 14);
  header.entry.crc32 = bytes.U32(at + 16);
  header.entry.compressed_size = bytes.U32(at + 20);
  header.entry.uncompressed_size = bytes.U32(at + 24);
  const std::uint16_t name_length = bytes.U16(at + 28);
  const std::uint16_t extra_length = bytes.U16(at + 30);
  const std::uint16_t comment_length = bytes.U16(at + 32);
  const std::uint16_t disk = bytes.U16(at + 34);
  header.entry.local_header_offset = bytes.U32(at + 42);
  const std::uint64_t total = kCentralFixed + name_length + extra_length + comment_length;
  // Must come before the name and the extra field are read, since their lengths come from the
  // file.
  if (directory_end - at < total) {
    problems.Add(where + ": runs past the central directory");
    return std::nullopt;
  }
  header.entry.name = bytes.Text(at + kCentralFixed, name_length);
  const std::string named = where + " (\"" + header.entry.name + "\")";
  const auto extra =
      ParseExtra(bytes, at + kCentralFixed + name_length, extra_length, named, problems);
  if (!extra) return std::nullopt;

  // The order of the pushes is the order of the values in the ZIP64 field, which holds only those
  // given as all ones. If just the offset is all ones, the field is 8 bytes long and those belong
  // to the offset.
  std::vector<std::uint64_t*> wide;
  if (header.entry.uncompressed_size == kOnes32) wide.push_back(&header.entry.uncompressed_size);
  if (header.entry.compressed_size == kOnes32) wide.push_back(&header.entry.compressed_size);
  if (header.entry.local_header_offset == kOnes32) {
    wide.push_back(&header.entry.local_header_offset);
  }
  const auto zip64 = extra->find(kZip64ExtraId);
  // Recorded for the report. The field is accepted only if at least one size or the offset is all
  // ones and its length fits exactly.
  header.entry.zip64_central = zip64 != extra->end();
  if (zip64 == extra->end()) {
    if (!wide.empty() || disk == kOnes16) {
      problems.Add(named + ": all-ones fields but no ZIP64 extra field");
      return std::nullopt;
    }
  } else if (!ReadZip64Values(zip64->second, wide, disk == kOnes16) || wide.empty()) {
    problems.Add(named + ": ZIP64 extra field of " + Number(zip64->second.size()) +
                 " bytes does not match the all-ones fields");
    return std::nullopt;
  }
  if (header.entry.zip64_central && header.version_needed < kZip64Version) {
    problems.Add(named + ": uses ZIP64 but needs version " + Number(header.version_needed));
  }
  if (disk != 0 && disk != kOnes16) problems.Add(named + ": disk number start is not 0");
  return header;
}

// Inflates (or copies) the entry's data at `data_at`; checks its size and
// CRC-32.
void CheckData(const Bytes& bytes, std::uint64_t data_at, ZipEntry& entry, bool keep,
               const std::string& where, Problems& problems) {
  // Relies on CheckLocal having checked that the compressed size fits before the central
  // directory.
  const std::span<const std::uint8_t> input = bytes.Span(data_at, entry.compressed_size);
  std::uint64_t produced = 0;
  // With a null buffer zlib's crc32 returns the start value for a running checksum.
  uLong crc = crc32(0, nullptr, 0);
  std::string kept;
  auto take = [&](const std::uint8_t* data, std::size_t size) {
    crc = crc32(crc, data, static_cast<uInt>(size));
    produced += size;
    // Output beyond the declared size is not kept, so the copy cannot outgrow that size.
    if (keep && produced <= entry.uncompressed_size) {
      kept.append(reinterpret_cast<const char*>(data), size);
    }
  };
  if (entry.method == 0) {
    if (entry.compressed_size != entry.uncompressed_size) {
      problems.Add(where + ": stored with two different sizes");
      return;
    }
    for (std::size_t done = 0; done < input.size();) {
      // Pieces of 1 MiB keep the length within the uInt that zlib takes.
      const std::size_t piece = std::min<std::size_t>(input.size() - done, 1u << 20);
      take(input.data() + done, piece);
      done += piece;
    }
  } else if (entry.method == 8) {
    z_stream stream{};
    // Negative window bits mean raw deflate data, without the zlib header and trailer, as ZIP
    // stores it; 15 is the largest window, 32 KiB.
    if (inflateInit2(&stream, -15) != Z_OK) {
      problems.Add(where + ": zlib cannot start inflating");
      return;
    }
    std::vector<std::uint8_t> buffer(1u << 16);
    std::size_t fed = 0;
    int result = Z_OK;
    while (result == Z_OK) {
      if (stream.avail_in == 0 && fed < input.size()) {
        // avail_in is a uInt, so large input goes in by pieces of at most 1 GiB: 2.5 GiB take
        // three. New input is supplied only once the previous piece is used up.
        const std::size_t piece = std::min<std::size_t>(input.size() - fed, 1u << 30);
        stream.next_in = const_cast<Bytef*>(input.data() + fed);
        stream.avail_in = static_cast<uInt>(piece);
        fed += piece;
      }
      stream.next_out = buffer.data();
      stream.avail_out = static_cast<uInt>(buffer.size());
      result = inflate(&stream, Z_NO_FLUSH);
      take(buffer.data(), buffer.size() - stream.avail_out);
      // Stops at the first excess, so at most one buffer more than the declared size is produced,
      // however far the stream would expand.
      if (produced > entry.uncompressed_size) break;
      // No progress with all input used means that the stream is cut off. The result stays
      // Z_BUF_ERROR and is reported below.
      if (result == Z_BUF_ERROR && stream.avail_in == 0 && fed == input.size()) break;
      if (result == Z_BUF_ERROR) result = Z_OK;  // no progress this round only
    }
    // Input that zlib did not consume plus input it was never given; after a complete stream it
    // must be 0.
    const std::uint64_t left = stream.avail_in + (input.size() - fed);
    // Placed before the checks below, as they return early and zlib's state has to be freed first.
    inflateEnd(&stream);
    // Tested before the result, because the loop may have been left with a result that is not the
    // stream's end.
    if (produced > entry.uncompressed_size) {
      problems.Add(where + ": inflates to more than its size " + Number(entry.uncompressed_size));
      return;
    }
    if (result != Z_STREAM_END) {
      problems.Add(where + (result == Z_DATA_ERROR
                                ? ": not a valid deflate stream"
                                : ": deflate stream ends before its last block"));
      return;
    }
    if (left != 0) {
      problems.Add(where + ": " + Number(left) + " bytes after the deflate stream's end");
      return;
    }
  } else {
    problems.Add(where + ": compression method " + Number(entry.method) + " unknown");
    return;
  }
  if (produced != entry.uncompressed_size) {
    problems.Add(where + ": inflates to " + Number(produced) + " bytes, its size is " +
                 Number(entry.uncompressed_size));
    return;
  }
  if (static_cast<std::uint32_t>(crc) != entry.crc32) {
    problems.Add(where + ": CRC-32 " + Hex(crc) + " of the data, " + Hex(entry.crc32) +
                 " in the header");
    return;
  }
  // Reached only when size and checksum agree, so an entry with bad data gets none. Without keep
  // the text is empty.
  entry.data = std::move(kept);
}

// Checks the local header of `header` and returns where its data ends.
std::optional<std::uint64_t> CheckLocal(const Bytes& bytes, CentralHeader& header,
                                        std::uint64_t directory_offset, bool keep,
                                        Problems& problems) {
  // Works on the entry inside the header: its ZIP64 flag and its data are filled in here, while
  // the sizes and the checksum stay those of the central directory.
  ZipEntry& entry = header.entry;
  const std::string where = "entry \"" + entry.name + "\"";
  const std::uint64_t at = entry.local_header_offset;
  // The comparison comes before the subtraction so that it cannot wrap. The directory's offset is
  // known to lie in the archive, so what lies below it can be read.
  if (at >= directory_offset || directory_offset - at < kLocalFixed ||
      bytes.U32(at) != kLocalSignature) {
    problems.Add(where + ": no local header at " + Hex(at));
    return std::nullopt;
  }
  if (bytes.U16(at + 4) != header.version_needed) {
    problems.Add(where + ": version needed differs between local and central header");
  }
  const std::uint16_t flags = bytes.U16(at + 6);
  if (flags != header.flags) problems.Add(where + ": flags differ between the headers");
  if ((flags & kFlagEncrypted) != 0) problems.Add(where + ": encrypted");
  if ((flags & kFlagDataDescriptor) != 0) {
    problems.Add(where + ": sizes in a data descriptor, not in the local header");
  }
  if (bytes.U16(at + 8) != entry.method) problems.Add(where + ": methods differ");
  if (bytes.U16(at + 10) != header.time || bytes.U16(at + 12) != header.date) {
    problems.Add(where + ": time stamps differ");
  }
  const std::uint32_t crc = bytes.U32(at + 14);
  std::uint64_t compressed = bytes.U32(at + 18);
  std::uint64_t uncompressed = bytes.U32(at + 22);
  const std::uint16_t name_length = bytes.U16(at + 26);
  const std::uint16_t extra_length = bytes.U16(at + 28);
  const std::uint64_t data_at = at + kLocalFixed + name_length + extra_length;
  // Must precede the reads of the name and the extra field, which end at data_at.
  if (data_at > directory_offset) {
    problems.Add(where + ": local header runs into the central directory");
    return std::nullopt;
  }
  if (bytes.Text(at + kLocalFixed, name_length) != entry.name) {
    problems.Add(where + ": local header names \"" + bytes.Text(at + kLocalFixed, name_length) +
                 "\"");
  }
  const auto extra = ParseExtra(bytes, at + kLocalFixed + name_length, extra_length,
                                where + " local header", problems);
  if (!extra) return std::nullopt;
  const auto zip64 = extra->find(kZip64ExtraId);
  entry.zip64_local = zip64 != extra->end();
  if (compressed == kOnes32 || uncompressed == kOnes32 || entry.zip64_local) {
    // The local ZIP64 field always holds both sizes.
    if (!entry.zip64_local || zip64->second.size() != 16) {
      problems.Add(where + ": local header needs a ZIP64 extra field with both sizes");
      return std::nullopt;
    }
    if (compressed != kOnes32 || uncompressed != kOnes32) {
      problems.Add(where + ": local ZIP64 extra field but sizes not all ones");
    }
    // Uncompressed size first, then compressed, the reverse of their order in the fixed header.
    // Unlike the central field, which holds only the all-ones values, this one must hold both.
    uncompressed = Le64(zip64->second, 0);
    compressed = Le64(zip64->second, 8);
    if (header.version_needed < kZip64Version) {
      problems.Add(where + ": local header uses ZIP64 but needs version " +
                   Number(header.version_needed));
    }
  }
  if (crc != entry.crc32) problems.Add(where + ": CRC-32 differs between the headers");
  if (compressed != entry.compressed_size || uncompressed != entry.uncompressed_size) {
    problems.Add(where + ": sizes differ between the headers");
  }
  // Bounds the span that CheckData reads. A compressed size of 500 with 400 bytes left before the
  // directory ends the check of this entry here.
  if (entry.compressed_size > directory_offset - data_at) {
    problems.Add(where + ": data runs into the central directory");
    return std::nullopt;
  }
  CheckData(bytes, data_at, entry, keep, where, problems);
  // The end is returned even if the data itself failed, so that the position of the next entry can
  // still be checked.
  return data_at + entry.compressed_size;
}

}  // namespace

std::string ZipReport::Summary() const {
  std::string text;
  for (const std::string& problem : problems) text += problem + "\n";
  return text;
}

// Returns the first entry of that name, or null. The pointer refers into this report and is valid
// only while its entries are neither moved nor destroyed.
const ZipEntry* ZipReport::Find(std::string_view name) const {
  for (const ZipEntry& entry : entries) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

namespace {

// Runs the stages in order. An unreadable end record, a misplaced directory or a bad central
// header ends the check before any entry reaches the report; a bad local header or bad data does
// not.
void Check(const Bytes& bytes, const ZipCheckOptions& options, ZipReport& report,
           Problems& problems) {
  const std::optional<Directory> directory = ReadEndRecords(bytes, report, problems);
  if (!directory) return;
  // The directory must end exactly where the end records start: offset 1000 and size 200 need an
  // end of 1200. Testing the offset first keeps the subtraction from wrapping, and later checks
  // rely on the offset lying in the archive.
  if (directory->offset > directory->end || directory->end - directory->offset != directory->size) {
    problems.Add("central directory at " + Hex(directory->offset) + " of " +
                 Number(directory->size) + " bytes does not end where the end records start (" +
                 Hex(directory->end) + ")");
    return;
  }

  std::vector<CentralHeader> headers;
  std::uint64_t at = directory->offset;
  // The count comes from the file and may be huge. Nothing is reserved for it, and the first
  // header that does not fit before the directory's end stops the loop.
  for (std::uint64_t i = 0; i < directory->entries; ++i) {
    std::optional<CentralHeader> header =
        ReadCentralHeader(bytes, at, directory->end, static_cast<std::size_t>(i), problems);
    if (!header) return;
    // Steps over the fixed part, name, extra field and comment; an 8-byte name alone makes 46 + 8
    // = 54. ReadCentralHeader has checked that this total fits, so the position cannot pass the
    // directory's end.
    at += kCentralFixed + bytes.U16(at + 28) + bytes.U16(at + 30) + bytes.U16(at + 32);
    headers.push_back(std::move(*header));
  }
  if (at != directory->end) {
    problems.Add("central directory holds " + Number(directory->end - at) +
                 " bytes after its last header");
  }
  std::set<std::string> names;
  for (const CentralHeader& header : headers) {
    if (header.entry.name.empty()) problems.Add("an entry without a name");
    if (!names.insert(header.entry.name).second) {
      problems.Add("entry \"" + header.entry.name + "\" twice");
    }
  }

  // The entries, in the order of their data, must fill the archive from its
  // start to the central directory without gaps or overlaps.
  std::vector<std::size_t> order(headers.size());
  // Sorts indices, not the headers, so that the report keeps the order of the central directory.
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return headers[a].entry.local_header_offset < headers[b].entry.local_header_offset;
  });
  // The first entry must start at 0. One with an 8-byte name, no extra field and 100 bytes of data
  // ends at 30 + 8 + 100 = 138, where the next has to start.
  std::uint64_t expected = 0;
  for (std::size_t index : order) {
    CentralHeader& header = headers[index];
    if (header.entry.local_header_offset != expected) {
      problems.Add("entry \"" + header.entry.name + "\" at " +
                   Hex(header.entry.local_header_offset) + ", the previous one ends at " +
                   Hex(expected));
    }
    const std::optional<std::uint64_t> end =
        CheckLocal(bytes, header, directory->offset, options.keep_data, problems);
    // If the local header or the extent of the data could not be read, the end of the entry before
    // it stays in place for the next comparison.
    if (end) expected = *end;
  }
  if (!headers.empty() && expected != directory->offset) {
    problems.Add("the last entry ends at " + Hex(expected) + ", the central directory starts at " +
                 Hex(directory->offset));
  }
  // Moves the entries out, so the headers must not be used after this.
  for (CentralHeader& header : headers) report.entries.push_back(std::move(header.entry));
}

}  // namespace

ZipReport CheckZipArchive(std::span<const std::uint8_t> archive, ZipCheckOptions options) {
  ZipReport report;
  Problems problems(report);
  Check(Bytes(archive), options, report, problems);
  // Comes after all stages, since the count of findings left out is final only then.
  problems.Close();
  return report;
}

// Views the same bytes as unsigned ones, without a copy, and hands them to the overload above.
ZipReport CheckZipArchive(std::string_view archive, ZipCheckOptions options) {
  return CheckZipArchive(
      std::span(reinterpret_cast<const std::uint8_t*>(archive.data()), archive.size()), options);
}

}  // namespace tabwerk::zip_check
