// The ZIP structural check on archives that are whole and on a table of
// damaged ones: each damage is reported, none crashes it.

#include "structure_checks/zip_structure_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "spreadsheet/xlsx/deflate_chunk.h"
#include "spreadsheet/xlsx/zip_archive.h"
#include "spreadsheet/xlsx/zip_records.h"

namespace tabwerk::zip_check {
namespace {

using spreadsheet::xlsx::Zip64Limits;
using spreadsheet::xlsx::ZipArchive;
using spreadsheet::xlsx::ZipArchiveOptions;
using spreadsheet::xlsx::ZipEntryRecord;

// Tests CheckZipArchive with archives from the real writer, which must pass, and with altered
// ones, which must be reported. Each row of the damage table takes a fresh result of Archive(),
// finds a record by its signature and changes a field at its fixed offset through the small put
// and get helpers. The rows therefore rely on the order of entries there: content types 0, sheet
// 1, core properties 2. HandMade() instead wraps consistent headers around a deflate stream that
// is itself wrong, and the last test cuts and flips a tiny archive byte by byte.
std::string SheetText() {
  std::string text;
  for (int i = 0; i < 3000; ++i)
    text += "<row r=\"" + std::to_string(i) + "\"><c><v>1</v></c></row>";
  return text;
}

// Three entries, the middle one streamed in several chunks; with `zip64`
// every size and offset from 64 on, and the entry count, use ZIP64.
std::string Archive(bool zip64) {
  ZipArchiveOptions options;
  options.deflate.chunk_size = 4096;
  if (zip64) options.zip64 = Zip64Limits{64, 3};
  spreadsheet::xlsx::StringZipOutput out;
  ZipArchive archive(out, options);
  archive.AddEntry("[Content_Types].xml", "<Types/>");
  ZipArchive::Stream sheet = archive.BeginEntry("xl/worksheets/sheet1.xml", 3);
  const std::string text = SheetText();
  for (std::size_t at = 0; at < text.size(); at += 1000) sheet.Write(text.substr(at, 1000));
  sheet.Close();
  archive.AddEntry("docProps/core.xml", std::string(200, 'c'));
  archive.Finish();
  return out.bytes();
}

void Put16(std::string& bytes, std::size_t at, std::uint16_t value) {
  // ZIP stores numbers with the low byte first: 0x1234 becomes 34 12. Indexing is unchecked, so
  // the caller must keep at + 1 inside the string.
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}
void Put32(std::string& bytes, std::size_t at, std::uint32_t value) {
  Put16(bytes, at, static_cast<std::uint16_t>(value & 0xFFFF));
  Put16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}
std::uint32_t Get32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  // The condition tests i before lowering it, so the body sees 3, 2, 1, 0 and the unsigned index
  // never wraps. The high byte goes in first: 34 12 00 00 gives 0x1234. Without the cast a byte
  // from 0x80 on could be sign-extended and overwrite the higher bits.
  for (std::size_t i = 4; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Where the n-th record with `signature` starts.
std::size_t Find(const std::string& bytes, std::uint32_t signature, int n = 0) {
  std::string text(4, '\0');
  Put32(text, 0, signature);
  std::size_t at = bytes.find(text);
  for (; n > 0; --n) at = bytes.find(text, at + 1);
  if (at == std::string::npos) throw std::runtime_error("record not found");
  return at;
}

// Written with the low byte first, each signature begins with 50 4B, the letters "PK", in the
// file.
constexpr std::uint32_t kLocal = 0x04034B50;
constexpr std::uint32_t kCentral = 0x02014B50;
constexpr std::uint32_t kZip64End = 0x06064B50;
constexpr std::uint32_t kLocator = 0x07064B50;
constexpr std::uint32_t kEnd = 0x06054B50;

TEST(ZipStructureCheck, AcceptsWhatTheWriterWrites) {
  for (const bool zip64 : {false, true}) {
    const ZipReport report = CheckZipArchive(Archive(zip64));
    ASSERT_TRUE(report.ok()) << report.Summary();
    // The loop variable is also the expected answer: with the normal limits no ZIP64 record may
    // appear, with the small ones it must.
    EXPECT_EQ(report.zip64_end_records, zip64);
    ASSERT_EQ(report.entries.size(), 3u);
    EXPECT_EQ(report.entries[0].name, "[Content_Types].xml");
    EXPECT_EQ(report.entries[0].data, "<Types/>");
    const ZipEntry* sheet = report.Find("xl/worksheets/sheet1.xml");
    // Find() gives a null pointer for a missing name, so the test has to stop here before the
    // pointer is used.
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->data, SheetText());
    EXPECT_EQ(sheet->zip64_central, zip64);
    EXPECT_EQ(sheet->zip64_local, zip64);
    EXPECT_EQ(report.Find("docProps/core.xml")->data, std::string(200, 'c'));
  }
}

TEST(ZipStructureCheck, InflatesWithoutKeepingWhenAsked) {
  // The size is still reported and the checks still run; only the inflated bytes are dropped.
  const ZipReport report = CheckZipArchive(Archive(false), ZipCheckOptions{.keep_data = false});
  ASSERT_TRUE(report.ok()) << report.Summary();
  EXPECT_EQ(report.Find("xl/worksheets/sheet1.xml")->data, "");
  EXPECT_EQ(report.Find("xl/worksheets/sheet1.xml")->uncompressed_size, SheetText().size());
}

// An archive put together by hand from the writer's records around
// `deflated`, claiming `data`.
std::string HandMade(const std::string& data, const std::string& deflated) {
  // The compressed size is taken from the bytes as given, and CRC-32 and size from the claimed
  // data. The headers thus agree with each other, and only inflating the stream can show what is
  // wrong.
  ZipEntryRecord entry{"part.xml", spreadsheet::xlsx::Crc32(data), deflated.size(), data.size(), 0};
  const Zip64Limits limits;
  std::string bytes =
      spreadsheet::xlsx::LocalFileHeader(entry, spreadsheet::xlsx::LocalExtra::kNone, limits);
  bytes += deflated;
  // Taken before the central header is appended, since this is where the directory starts.
  const std::uint64_t directory = bytes.size();
  bytes += spreadsheet::xlsx::CentralFileHeader(entry, limits);
  // The arguments are evaluated before anything is appended, so the directory size covers just the
  // one central header, and the end records are told the offset at which they start.
  bytes +=
      spreadsheet::xlsx::EndRecords({1, bytes.size() - directory, directory}, bytes.size(), limits);
  return bytes;
}

std::string Deflated(const std::string& data, bool last) {
  std::string out;
  // With last false the stream gets no block marked as final, though all of the data is in it.
  spreadsheet::xlsx::ChunkDeflater().Deflate(data, last, out);
  return out;
}

struct Damage {
  const char* name;
  bool zip64;  // damage the archive with ZIP64 records
  // Takes the whole archive by value and returns the damaged copy.
  std::function<std::string(std::string)> apply;
  const char* finding;  // part of the first problem reported
};

void PrintTo(const Damage& damage, std::ostream* os) {
  *os << damage.name << (damage.zip64 ? " (ZIP64 archive)" : "") << ", reported as \""
      << damage.finding << '"';
}

class ZipStructureCheckDamage : public testing::TestWithParam<Damage> {};

TEST_P(ZipStructureCheckDamage, IsReported) {
  const Damage& damage = GetParam();
  const ZipReport report = CheckZipArchive(damage.apply(Archive(damage.zip64)));
  ASSERT_FALSE(report.ok());
  EXPECT_NE(report.Summary().find(damage.finding), std::string::npos) << report.Summary();
}

INSTANTIATE_TEST_SUITE_P(
    Table, ZipStructureCheckDamage,
    testing::Values(
        Damage{"Empty", false, [](std::string) { return std::string(); },
               "no end of central directory record"},
        Damage{"TruncatedInTheEndRecord", false,
               [](std::string b) { return b.substr(0, b.size() - 1); },
               "no end of central directory record"},
        Damage{"TruncatedToHalf", false, [](std::string b) { return b.substr(0, b.size() / 2); },
               "no end of central directory record"},
        Damage{"CutBeforeTheCentralDirectory", false,
               [](std::string b) {
                 // Only the first central header is left, while the end record still states the
                 // size of all three, so the directory would reach past the point where the end
                 // record now begins.
                 return b.substr(0, Find(b, kCentral, 1)) + b.substr(Find(b, kEnd));
               },
               "does not end where the end records start"},
        Damage{"TrailingBytesAfterTheEndRecord", false, [](std::string b) { return b + "x"; },
               "no end of central directory record"},
        Damage{"WrongCrcInTheCentralHeader", false,
               [](std::string b) {
                 // The CRC-32 lies at byte 16 of a central header but at byte 14 of a local one.
                 const std::size_t at = Find(b, kCentral, 1) + 16;
                 Put32(b, at, Get32(b, at) ^ 1);
                 return b;
               },
               "CRC-32 differs between the headers"},
        Damage{"WrongCrcInBothHeaders", false,
               [](std::string b) {
                 // Changed alike in both places, the values agree with each other, so only the
                 // CRC-32 computed over the inflated data exposes them.
                 for (const std::size_t at : {Find(b, kLocal, 1) + 14, Find(b, kCentral, 1) + 16}) {
                   Put32(b, at, Get32(b, at) ^ 1);
                 }
                 return b;
               },
               "of the data"},
        Damage{"DamagedDeflateData", false,
               [](std::string b) {
                 // The local header takes 30 bytes, the name 24 and an extra field at most 20, 74
                 // in all, so byte 80 lies in the compressed data. What the inflater notices first
                 // is left open; the finding need only name the entry.
                 b[Find(b, kLocal, 1) + 80] ^= 0x55;
                 return b;
               },
               "entry \"xl/worksheets/sheet1.xml\""},
        Damage{"WrongLocalHeaderOffset", false,
               [](std::string b) {
                 // Byte 42 holds the local header offset; one byte further on there is no
                 // signature.
                 const std::size_t at = Find(b, kCentral, 2) + 42;
                 Put32(b, at, Get32(b, at) + 1);
                 return b;
               },
               "no local header at"},
        Damage{"OffsetOfAnotherEntry", false,
               [](std::string b) {
                 // The offset now leads to a real local header, the sheet's, so the signature
                 // matches and only comparing the names tells the entries apart.
                 Put32(b, Find(b, kCentral, 2) + 42, Get32(b, Find(b, kCentral, 1) + 42));
                 return b;
               },
               "local header names \"xl/worksheets/sheet1.xml\""},
        Damage{"WrongCompressedSize", false,
               [](std::string b) {
                 // Byte 20 is the compressed size, changed in the central header alone.
                 const std::size_t at = Find(b, kCentral, 0) + 20;
                 Put32(b, at, Get32(b, at) + 1);
                 return b;
               },
               "sizes differ between the headers"},
        Damage{"WrongSizeInBothHeaders", false,
               [](std::string b) {
                 // The uncompressed size is at byte 22 of the local and byte 24 of the central
                 // header. Both now say 201 for 200 bytes of data, so comparing the headers finds
                 // nothing.
                 for (const std::size_t at : {Find(b, kLocal, 2) + 22, Find(b, kCentral, 2) + 24}) {
                   Put32(b, at, Get32(b, at) + 1);
                 }
                 return b;
               },
               "inflates to 200 bytes, its size is 201"},
        Damage{"NameDiffers", false,
               [](std::string b) {
                 // The name follows the 30 fixed bytes of a local header, so this is its first
                 // letter.
                 b[Find(b, kLocal, 2) + 30] = 'D';
                 return b;
               },
               "local header names \"DocProps/core.xml\""},
        Damage{"MoreEntriesCounted", false,
               [](std::string b) {
                 // Bytes 8 and 10 hold the count for this disk and the total; both are raised so
                 // that they still agree. The reader then looks for header 3, counted from 0,
                 // where the directory has ended.
                 Put16(b, Find(b, kEnd) + 8, 4);
                 Put16(b, Find(b, kEnd) + 10, 4);
                 return b;
               },
               "central header 3: no central header"},
        Damage{"FlagsDiffer", false,
               [](std::string b) {
                 // Byte 6 starts the flags, which are 0 for a plain ASCII name; 0x08 sets bit 3 in
                 // the local header only.
                 b[Find(b, kLocal, 0) + 6] = 0x08;
                 return b;
               },
               "flags differ between the headers"},
        Damage{"Zip64LocatorPointsElsewhere", true,
               [](std::string b) {
                 // Byte 8 of the locator is the low half of the ZIP64 end record's offset; 4 more
                 // leads just past the signature.
                 Put32(b, Find(b, kLocator) + 8, Get32(b, Find(b, kLocator) + 8) + 4);
                 return b;
               },
               "no ZIP64 end record there"},
        Damage{"Zip64LocatorMissing", true,
               [](std::string b) {
                 // The locator is 20 bytes long, so the records on either side stay whole and now
                 // touch.
                 const std::size_t at = Find(b, kLocator);
                 return b.substr(0, at) + b.substr(at + 20);
               },
               "no ZIP64 end record locator"},
        Damage{"Zip64EndRecordSizeWrong", true,
               [](std::string b) {
                 // This size leaves out the signature and itself, 12 bytes of the record's 56, so
                 // 44 is right and 40 ends four bytes before the locator.
                 Put32(b, Find(b, kZip64End) + 4, 40);
                 return b;
               },
               "does not reach the locator"},
        Damage{"Zip64DirectoryOffsetWrong", true,
               [](std::string b) {
                 // Byte 48 is the directory's offset; moved by one while the size stays, the
                 // directory's end moves by one too.
                 const std::size_t at = Find(b, kZip64End) + 48;
                 Put32(b, at, Get32(b, at) + 1);
                 return b;
               },
               "does not end where the end records start"},
        Damage{"Zip64ExtraFieldTooShort", true,
               [](std::string b) {
                 // The sheet's central header: sizes and offset all ones, so
                 // 24 bytes are due; claim 16.
                 const std::size_t at = Find(b, kCentral, 1);
                 // Both lengths are lowered together, the whole extra field to 12 and its data to
                 // 8, as the field's head takes 4. The field stays well formed and is merely too
                 // short for the values it has to supply.
                 Put16(b, at + 30, 12);
                 Put16(b, at + 46 + 24 + 2, 8);  // after the name
                 return b;
               },
               "does not match the all-ones fields"},
        Damage{"Zip64ExtraFieldMissing", true,
               [](std::string b) {
                 const std::size_t at = Find(b, kCentral, 1);
                 // The sizes in the fixed part remain all ones, so they refer to a field that is
                 // no longer there.
                 Put16(b, at + 4 + 26, 0);  // extra length 0, the field's bytes left as junk
                 return b;
               },
               "no ZIP64 extra field"},
        Damage{"LocalZip64FieldMissing", true,
               [](std::string b) {
                 const std::size_t at = Find(b, kLocal, 1);
                 // The field starts after 30 fixed bytes and the 24-byte name. Only its ID changes
                 // and its length still fits, so a reader steps over it and finds no source for
                 // the all-ones sizes.
                 Put16(b, at + 30 + 24, 0xA220);  // the ZIP64 field relabelled as padding
                 return b;
               },
               "local header needs a ZIP64 extra field"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ZipStructureCheck, ReportsAStreamWithoutItsLastBlock) {
  const std::string data = "<sheet/>";
  const ZipReport report = CheckZipArchive(HandMade(data, Deflated(data, false)));
  EXPECT_NE(report.Summary().find("ends before its last block"), std::string::npos)
      << report.Summary();
}

TEST(ZipStructureCheck, ReportsBytesAfterTheStreamsEnd) {
  const std::string data = "<sheet/>";
  // The three extra bytes are included in the compressed size, so the next record still starts
  // where the headers say.
  const ZipReport report = CheckZipArchive(HandMade(data, Deflated(data, true) + "xyz"));
  EXPECT_NE(report.Summary().find("3 bytes after the deflate stream's end"), std::string::npos)
      << report.Summary();
}

TEST(ZipStructureCheck, ReportsTwoStreamsInOneEntry) {
  const std::string data = "<sheet/>";
  const ZipReport report =
      CheckZipArchive(HandMade(data + data, Deflated(data, true) + Deflated(data, true)));
  // Size and CRC-32 cover both halves, but a deflate stream ends at its final block. Which finding
  // results is left open; it only has to be refused.
  EXPECT_FALSE(report.ok());
}

TEST(ZipStructureCheck, SumsUpManyFindings) {
  spreadsheet::xlsx::StringZipOutput out;
  ZipArchive archive(out);
  for (int i = 0; i < 60; ++i) archive.AddEntry("p" + std::to_string(i), "x");
  archive.Finish();
  std::string bytes = out.bytes();
  // Only the central headers change, so the bytes of data and the local headers still agree.
  for (int i = 0; i < 60; ++i) bytes[Find(bytes, kCentral, i) + 16] ^= 1;  // every CRC-32
  const ZipReport report = CheckZipArchive(bytes);
  // 60 entries with two findings each make 120; the first 50 are kept and one closing line counts
  // the other 70.
  ASSERT_EQ(report.problems.size(), 51u);
  // Two findings each: the headers disagree, and the data has the other.
  EXPECT_EQ(report.problems.back(), "... and 70 more");
}

// Every cut and every flipped byte of a small archive: reported or still
// whole, never a crash or a read past the bytes (the sanitizer build sees
// those).
TEST(ZipStructureCheck, SurvivesEveryCutAndFlip) {
  ZipArchiveOptions options;
  // The first entry's 31 bytes pass 16 and two entries reach the count, so even this tiny archive
  // has ZIP64 fields and end records to damage.
  options.zip64 = Zip64Limits{16, 2};
  spreadsheet::xlsx::StringZipOutput out;
  ZipArchive archive(out, options);
  archive.AddEntry("a", "some text, some text, some text");
  archive.AddEntry("b", "");
  archive.Finish();
  const std::string whole = out.bytes();
  ASSERT_TRUE(CheckZipArchive(whole).ok());
  // Begins with the empty string and stops one byte short of the whole, which was accepted just
  // above.
  for (std::size_t size = 0; size < whole.size(); ++size) {
    EXPECT_FALSE(CheckZipArchive(whole.substr(0, size)).ok()) << size;
  }
  // Only the bytes no reader relies on may change unnoticed: "version
  // made by" and the attributes of each central header, the versions of the
  // ZIP64 end record (upwards) and the unused bits of each deflate stream's
  // last byte.
  std::set<std::size_t> free_bytes = {Find(whole, kCentral, 0) - 1, Find(whole, kLocal, 1) - 1};
  // Within a central header, bytes 4 and 5 are "version made by", 36 and 37 the internal and 38 to
  // 41 the external attributes.
  for (const int n : {0, 1}) {
    const std::size_t central = Find(whole, kCentral, n);
    for (const std::size_t at : {4u, 5u, 36u, 37u, 38u, 39u, 40u, 41u})
      free_bytes.insert(central + at);
  }
  for (const std::size_t at : {12u, 13u, 14u, 15u}) free_bytes.insert(Find(whole, kZip64End) + at);
  for (std::size_t at = 0; at < whole.size(); ++at) {
    // The masks flip the lowest bit, the highest bit and all eight.
    for (const int mask : {0x01, 0x80, 0xFF}) {
      std::string damaged = whole;
      damaged[at] = static_cast<char>(static_cast<unsigned char>(damaged[at]) ^ mask);
      // The test works one way only: damage to a free byte may be reported or not, but damage that
      // passes unnoticed must be in a free byte.
      if (CheckZipArchive(damaged).ok()) {
        EXPECT_TRUE(free_bytes.contains(at)) << "byte " << at << " ^ " << mask;
      }
    }
  }
}

}  // namespace
}  // namespace tabwerk::zip_check
