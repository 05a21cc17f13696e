// The ZIP records byte by byte, written out as spaced hex; where ZIP64
// fields start, from a table of the values at and around the limits.

#include "spreadsheet/xlsx/zip_records.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

namespace spreadsheet::xlsx {
namespace {

std::string Hex(std::string_view bytes) {
  std::string text;
  for (const char byte : bytes) {
    char piece[4];
    std::snprintf(piece, sizeof piece, "%02X ", static_cast<unsigned char>(byte));
    text += piece;
  }
  if (!text.empty()) text.pop_back();
  return text;
}

constexpr std::uint64_t k4GiB = std::uint64_t{1} << 32;

ZipEntryRecord Entry(std::uint64_t compressed, std::uint64_t uncompressed, std::uint64_t offset) {
  return {"a.xml", 0x11223344, compressed, uncompressed, offset};
}

TEST(ZipRecords, LocalHeaderOfASmallEntry) {
  EXPECT_EQ(Hex(LocalFileHeader(Entry(5, 7, 0), LocalExtra::kNone, {})),
            "50 4B 03 04 "  // signature
            "14 00 00 00 "  // version needed 2.0, flags
            "08 00 "        // deflate
            "00 00 21 00 "  // 00:00, 1980-01-01
            "44 33 22 11 "  // CRC-32
            "05 00 00 00 "  // compressed size
            "07 00 00 00 "  // uncompressed size
            "05 00 00 00 "  // name length, extra length
            "61 2E 78 6D 6C");
}

TEST(ZipRecords, LocalHeaderWithZip64SizesHoldsBoth) {
  EXPECT_EQ(Hex(LocalFileHeader(Entry(0x20, k4GiB, 0), LocalExtra::kZip64, {})),
            "50 4B 03 04 2D 00 00 00 08 00 00 00 21 00 44 33 22 11 "
            "FF FF FF FF FF FF FF FF "  // both sizes in the extra field
            "05 00 14 00 61 2E 78 6D 6C "
            "01 00 10 00 "               // ZIP64, 16 bytes
            "00 00 00 00 01 00 00 00 "   // uncompressed size
            "20 00 00 00 00 00 00 00");  // compressed size
}

TEST(ZipRecords, GrowthHintKeepsRoomForTheZip64Field) {
  const std::string hint = LocalFileHeader(Entry(0, 0, 0), LocalExtra::kGrowthHint, {});
  EXPECT_EQ(Hex(hint.substr(26)),
            "05 00 14 00 61 2E 78 6D 6C "
            "20 A2 10 00 28 A0 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
  EXPECT_EQ(hint.size(), LocalFileHeader(Entry(0, k4GiB, 0), LocalExtra::kZip64, {}).size());
  // The entry's offset alone makes it a ZIP64 entry: version 4.5 already.
  EXPECT_EQ(Hex(LocalFileHeader(Entry(0, 0, k4GiB), LocalExtra::kGrowthHint, {}).substr(4, 2)),
            "2D 00");
}

TEST(ZipRecords, NameOutsideAsciiSetsTheUtf8Flag) {
  ZipEntryRecord entry = Entry(1, 1, 0);
  entry.name = "\xC3\xA4.xml";
  EXPECT_EQ(Hex(LocalFileHeader(entry, LocalExtra::kNone, {}).substr(6, 2)), "00 08");
  EXPECT_EQ(Hex(CentralFileHeader(entry, {}).substr(8, 2)), "00 08");
}

TEST(ZipRecords, CentralHeaderOfASmallEntry) {
  EXPECT_EQ(Hex(CentralFileHeader(Entry(5, 7, 0x1234), {})),
            "50 4B 01 02 "
            "2D 03 "  // made by 4.5 on Unix
            "14 00 00 00 08 00 00 00 21 00 44 33 22 11 05 00 00 00 07 00 00 00 "
            "05 00 00 00 "  // name length, extra length
            "00 00 00 00 "  // comment length, disk number start
            "00 00 "        // internal attributes
            "00 00 A4 81 "  // regular file, rw-r--r--
            "34 12 00 00 "  // local header offset
            "61 2E 78 6D 6C");
}

struct Zip64Case {
  const char* name;
  std::uint64_t compressed, uncompressed, offset;
  const char* sizes_and_offset;  // the header's 32-bit fields
  const char* extra;             // its extra field
};

void PrintTo(const Zip64Case& c, std::ostream* os) {
  *os << c.name << ": compressed " << c.compressed << ", uncompressed " << c.uncompressed
      << ", offset " << c.offset;
}

class ZipRecordsCentralZip64 : public testing::TestWithParam<Zip64Case> {};

TEST_P(ZipRecordsCentralZip64, CarriesOnlyTheFieldsThatDoNotFit) {
  const Zip64Case& c = GetParam();
  const std::string header = CentralFileHeader(Entry(c.compressed, c.uncompressed, c.offset), {});
  EXPECT_EQ(Hex(header.substr(20, 8)) + " " + Hex(header.substr(42, 4)), c.sizes_and_offset);
  EXPECT_EQ(Hex(header.substr(46 + 5)), c.extra);
  EXPECT_EQ(Hex(header.substr(6, 2)), *c.extra == '\0' ? "14 00" : "2D 00");
  EXPECT_EQ(header.size() - 46 - 5, static_cast<std::size_t>(header[30]));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ZipRecordsCentralZip64,
    testing::Values(Zip64Case{"AllFit", 0xFFFFFFFE, 0xFFFFFFFE, 0xFFFFFFFE,
                              "FE FF FF FF FE FF FF FF FE FF FF FF", ""},
                    // With any ZIP64 field both sizes go there, all ones in the header.
                    Zip64Case{"UncompressedAtTheLimit", 1, 0xFFFFFFFF, 0,
                              "FF FF FF FF FF FF FF FF 00 00 00 00",
                              "01 00 10 00 FF FF FF FF 00 00 00 00 01 00 00 00 00 00 00 00"},
                    Zip64Case{"CompressedOnly", k4GiB + 1, 2, 0,
                              "FF FF FF FF FF FF FF FF 00 00 00 00",
                              "01 00 10 00 02 00 00 00 00 00 00 00 01 00 00 00 01 00 00 00"},
                    Zip64Case{"OffsetOnly", 1, 2, k4GiB + 2, "FF FF FF FF FF FF FF FF FF FF FF FF",
                              "01 00 18 00 02 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 "
                              "02 00 00 00 01 00 00 00"},
                    Zip64Case{"AllThreeInOrder", k4GiB + 1, k4GiB + 2, k4GiB + 3,
                              "FF FF FF FF FF FF FF FF FF FF FF FF",
                              "01 00 18 00 "
                              "02 00 00 00 01 00 00 00 "    // uncompressed first
                              "01 00 00 00 01 00 00 00 "    // then compressed
                              "03 00 00 00 01 00 00 00"}),  // then the offset
    [](const auto& row) { return std::string(row.param.name); });

TEST(ZipRecords, EndRecordAlone) {
  EXPECT_EQ(Hex(EndRecords({0xFFFE, 0x100, 0xFFFFFFFE}, 0, {})),
            "50 4B 05 06 00 00 00 00 FE FF FE FF 00 01 00 00 FE FF FF FF 00 00");
}

TEST(ZipRecords, EntryCountAtTheLimitAddsZip64EndRecords) {
  const std::string end = EndRecords({0xFFFF, 0x100, 0x200}, 0x300, {});
  EXPECT_EQ(Hex(end),
            "50 4B 06 06 "                          // ZIP64 end of central directory record
            "2C 00 00 00 00 00 00 00 "              // 44 bytes follow
            "2D 03 2D 00 "                          // made by, needed: 4.5
            "00 00 00 00 00 00 00 00 "              // disks
            "FF FF 00 00 00 00 00 00 "              // entries on this disk
            "FF FF 00 00 00 00 00 00 "              // entries
            "00 01 00 00 00 00 00 00 "              // directory size
            "00 02 00 00 00 00 00 00 "              // directory offset
            "50 4B 06 07 00 00 00 00 "              // locator, disk of the record
            "00 03 00 00 00 00 00 00 "              // the record's offset
            "01 00 00 00 "                          // one disk
            "50 4B 05 06 00 00 00 00 FF FF FF FF "  // counts in the ZIP64 record
            "00 01 00 00 00 02 00 00 00 00");       // size and offset still fit
}

TEST(ZipRecords, DirectoryPastFourGibibytes) {
  const std::string end = EndRecords({3, 0x100, k4GiB}, k4GiB + 0x100, {});
  ASSERT_EQ(end.size(), kZip64EndRecordSize + kZip64LocatorSize + kEndRecordSize);
  EXPECT_EQ(Hex(end.substr(48, 8)), "00 00 00 00 01 00 00 00");
  EXPECT_EQ(Hex(end.substr(56 + 8, 8)), "00 01 00 00 01 00 00 00");
  EXPECT_EQ(Hex(end.substr(76)),
            "50 4B 05 06 00 00 00 00 03 00 03 00 00 01 00 00 FF FF FF FF 00 00");
}

TEST(ZipRecords, TestLimitsMoveTheThreshold) {
  const Zip64Limits small{100, 3};
  EXPECT_FALSE(DirectoryNeedsZip64({2, 10, 99}, small));
  EXPECT_TRUE(DirectoryNeedsZip64({3, 10, 99}, small));
  EXPECT_TRUE(DirectoryNeedsZip64({2, 100, 99}, small));
  EXPECT_TRUE(DirectoryNeedsZip64({2, 10, 100}, small));
  EXPECT_FALSE(LocalHeaderNeedsZip64(Entry(99, 99, 1000), small));
  EXPECT_TRUE(LocalHeaderNeedsZip64(Entry(99, 100, 0), small));
  EXPECT_EQ(Hex(CentralFileHeader(Entry(50, 150, 10), small).substr(46 + 5)),
            "01 00 10 00 96 00 00 00 00 00 00 00 32 00 00 00 00 00 00 00");
}

}  // namespace
}  // namespace spreadsheet::xlsx
