// The compound document container: header, FAT and DIFAT growth, the
// directory, and the stream read back through its sector chain.

#include "spreadsheet/xls/compound_document.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <vector>

#include "spreadsheet/cells/error.h"
#include "structure_checks/compound_document_check.h"
#include "tests/spreadsheet/xls/biff_test_util.h"

namespace spreadsheet::xls {
namespace {

using tabwerk::test::Hex;
using Bytes = std::vector<std::uint8_t>;

// A stream whose every byte depends on its position, so that a misplaced
// sector shows.
void WritePattern(ByteSink& out, std::uint64_t size) {
  std::uint8_t block[4096];
  for (std::uint64_t done = 0; done < size;) {
    const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, 4096));
    for (std::size_t i = 0; i < piece; ++i) {
      const std::uint64_t at = done + i;
      block[i] = static_cast<std::uint8_t>(at ^ (at >> 9) ^ (at >> 17));
    }
    out.Write(block, piece);
    done += piece;
  }
}

Bytes Document(std::uint64_t stream_size) {
  return tabwerk::test::Capture([&](ByteSink& out) {
    WriteCompoundDocument(out, u"Workbook", stream_size,
                          [&](ByteSink& s) { WritePattern(s, stream_size); });
  });
}

std::span<const std::uint8_t> SectorAt(const Bytes& file, std::uint32_t id) {
  return std::span<const std::uint8_t>(file).subspan(512 + std::size_t{id} * 512, 512);
}

TEST(XlsCompoundDocument, HeaderOfTheSmallestDocument) {
  const Bytes file = Document(4096);
  const std::span<const std::uint8_t> bytes(file);
  EXPECT_EQ(Hex(bytes.subspan(0, 0x50)),
            "d0 cf 11 e0 a1 b1 1a e1 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
            "3e 00 03 00 fe ff 09 00 06 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 "
            "01 00 00 00 00 00 00 00 00 10 00 00 fe ff ff ff 00 00 00 00 fe ff ff ff "
            "00 00 00 00 00 00 00 00");
  // The other 108 header slots for FAT sector ids are free.
  EXPECT_EQ(std::count(bytes.begin() + 0x50, bytes.begin() + 512, 0xFF), 108 * 4);
  // FAT sector 0, directory 1, then the stream's chain 2 -> ... -> 9.
  EXPECT_EQ(Hex(SectorAt(file, 0).first(44)),
            "fd ff ff ff fe ff ff ff 03 00 00 00 04 00 00 00 05 00 00 00 06 00 00 00 "
            "07 00 00 00 08 00 00 00 09 00 00 00 fe ff ff ff ff ff ff ff");
  EXPECT_EQ(file.size(), 512u + 10 * 512);
}

TEST(XlsCompoundDocument, DirectoryHoldsTheRootAndOneBlackStream) {
  const Bytes file = Document(5000);
  const auto directory = SectorAt(file, 1);
  EXPECT_EQ(Hex(directory.subspan(0, 20)),
            "52 00 6f 00 6f 00 74 00 20 00 45 00 6e 00 74 00 72 00 79 00");
  // Name size, root type, black, no siblings, the stream as child.
  EXPECT_EQ(Hex(directory.subspan(0x40, 16)), "16 00 05 01 ff ff ff ff ff ff ff ff 01 00 00 00");
  // No mini stream: the root has no sectors and size 0.
  EXPECT_EQ(Hex(directory.subspan(0x74, 12)), "fe ff ff ff 00 00 00 00 00 00 00 00");

  const auto stream = directory.subspan(128, 128);
  EXPECT_EQ(Hex(stream.subspan(0, 16)), "57 00 6f 00 72 00 6b 00 62 00 6f 00 6f 00 6b 00");
  EXPECT_EQ(Hex(stream.subspan(0x40, 16)), "12 00 02 01 ff ff ff ff ff ff ff ff ff ff ff ff");
  EXPECT_EQ(Hex(stream.subspan(0x74, 12)), "02 00 00 00 88 13 00 00 00 00 00 00");

  for (const std::size_t unused : {2u, 3u}) {
    const auto entry = directory.subspan(unused * 128, 128);
    EXPECT_EQ(Hex(entry.subspan(0x40, 16)), "00 00 00 00 ff ff ff ff ff ff ff ff ff ff ff ff");
  }
}

struct GrowthCase {
  const char* name;
  std::uint64_t stream_size;
  std::uint32_t fat_sectors;
  std::uint32_t difat_sectors;
};
void PrintTo(const GrowthCase& c, std::ostream* out) { *out << c.name; }

class XlsCompoundGrowth : public testing::TestWithParam<GrowthCase> {};

// Every sector needs a FAT entry, the FAT's own included; past 109 FAT
// sectors their ids spill from the header into DIFAT sectors of 127 each.
TEST_P(XlsCompoundGrowth, FatAndDifatCoverEverySector) {
  const GrowthCase& c = GetParam();
  const CompoundLayout layout = PlanCompoundDocument(c.stream_size);
  EXPECT_EQ(layout.fat_sectors, c.fat_sectors);
  EXPECT_EQ(layout.difat_sectors, c.difat_sectors);

  const Bytes file = Document(c.stream_size);
  EXPECT_EQ(file.size(), 512u + 512u * layout.total_sectors());
  // The structural check's reader also finds sectors that two chains share,
  // FAT marks that do not match a sector's use, and slack of the last FAT
  // sector that is not free.
  const tabwerk::xls_check::CompoundDocumentContent back =
      tabwerk::xls_check::ReadCompoundDocument(file);
  for (const std::string& problem : back.problems) ADD_FAILURE() << problem;
  EXPECT_EQ(back.fat_sector_ids.size(), c.fat_sectors);
  EXPECT_EQ(back.difat_sector_ids.size(), c.difat_sectors);
  ASSERT_EQ(back.fat.size(), layout.total_sectors());
  for (const std::uint32_t id : back.fat_sector_ids) EXPECT_EQ(back.fat[id], 0xFFFFFFFD);
  for (const std::uint32_t id : back.difat_sector_ids) EXPECT_EQ(back.fat[id], 0xFFFFFFFC);
  EXPECT_EQ(std::set<std::uint32_t>(back.fat_sector_ids.begin(), back.fat_sector_ids.end()).size(),
            c.fat_sectors);
  ASSERT_TRUE(back.workbook.has_value());
  EXPECT_TRUE(*back.workbook == tabwerk::test::Capture([&](ByteSink& s) {
    WritePattern(s, c.stream_size);
  })) << "the stream read back differs";
}

INSTANTIATE_TEST_SUITE_P(Boundaries, XlsCompoundGrowth,
                         testing::Values(GrowthCase{"Smallest", 4096, 1, 0},
                                         GrowthCase{"OneFatSectorFull", 126 * 512, 1, 0},
                                         GrowthCase{"SecondFatSector", 126 * 512 + 1, 2, 0},
                                         GrowthCase{"TwoFatSectorsFull", 253 * 512, 2, 0},
                                         GrowthCase{"ThirdFatSector", 253 * 512 + 1, 3, 0},
                                         GrowthCase{"HeaderSlotsFull", 13842 * 512, 109, 0},
                                         GrowthCase{"FirstDifatSector", 13842 * 512 + 1, 110, 1},
                                         GrowthCase{"FirstDifatSectorFull", 29970 * 512, 236, 1},
                                         GrowthCase{"SecondDifatSector", 29970 * 512 + 1, 237, 2}),
                         tabwerk::test::CaseName{});

TEST(XlsCompoundDocument, DifatSectorListsTheFatSectorsPastTheHeader) {
  const Bytes file = Document(13842 * 512 + 1);
  const std::span<const std::uint8_t> header(file.data(), 512);
  EXPECT_EQ(Hex(header.subspan(0x2C, 4)), "6e 00 00 00");              // 110 FAT sectors
  EXPECT_EQ(Hex(header.subspan(0x44, 8)), "6e 00 00 00 01 00 00 00");  // DIFAT at 110, one
  const auto difat = SectorAt(file, 110);
  EXPECT_EQ(Hex(difat.first(8)), "6d 00 00 00 ff ff ff ff");  // FAT sector 109, then free
  EXPECT_EQ(Hex(difat.last(4)), "fe ff ff ff");               // no further DIFAT sector
}

TEST(XlsCompoundDocument, RefusesStreamsForTheMiniStream) {
  MemorySink out;
  EXPECT_THROW(
      WriteCompoundDocument(out, u"Workbook", 4095, [](ByteSink& s) { WriteZeros(s, 4095); }),
      Error);
  EXPECT_TRUE(out.bytes().empty());
}

TEST(XlsCompoundDocument, RefusesAProducerThatBreaksItsWord) {
  for (const std::uint64_t written : {4999u, 5001u}) {
    MemorySink out;
    EXPECT_THROW(
        WriteCompoundDocument(out, u"Workbook", 5000, [&](ByteSink& s) { WriteZeros(s, written); }),
        Error)
        << written;
  }
}

}  // namespace
}  // namespace spreadsheet::xls
