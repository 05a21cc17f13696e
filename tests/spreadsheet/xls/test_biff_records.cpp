// The BIFF8 record encoders, byte for byte.

#include "spreadsheet/xls/biff_records.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "structure_checks/xls_structure_check.h"
#include "tests/spreadsheet/xls/biff_test_util.h"

namespace spreadsheet::xls {
namespace {

using tabwerk::test::Capture;
using tabwerk::test::Hex;
using tabwerk::test::ParseSubstream;

// One encoder call and the whole record it must produce, header included: hex starts with the id
// and the payload length, both 16-bit little-endian. In "42 00 02 00 b0 04" the id is 0x0042, the
// length 2 and the payload 0x04b0, code page 1200.
struct RecordCase {
  const char* name;
  std::function<void(ByteSink&)> write;
  const char* hex;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RecordCase; without it a failing case prints as raw bytes.
void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.name; }

class XlsRecords : public testing::TestWithParam<RecordCase> {};

TEST_P(XlsRecords, EncodesAsDumped) { EXPECT_EQ(Hex(Capture(GetParam().write)), GetParam().hex); }

// Formats and sheet names are tested in pairs, since an option byte before the characters selects
// one byte a character (00) or two (01). FormatCompressed has 2 + 2 + 1 + 19 = 24 payload bytes
// (18 00), FormatUtf16 2 + 2 + 1 + 3 * 2 = 11 (0b 00).
const RecordCase kRecords[] = {
    {"BofGlobals", [](ByteSink& o) { WriteBof(o, SubstreamType::kWorkbookGlobals); },
     "09 08 10 00 00 06 05 00 bb 0d cc 07 00 00 00 00 06 00 00 00"},
    {"BofWorksheet", [](ByteSink& o) { WriteBof(o, SubstreamType::kWorksheet); },
     "09 08 10 00 00 06 10 00 bb 0d cc 07 00 00 00 00 06 00 00 00"},
    {"Eof", [](ByteSink& o) { WriteEof(o); }, "0a 00 00 00"},
    {"CodepageUtf16", [](ByteSink& o) { WriteCodepage(o); }, "42 00 02 00 b0 04"},
    {"Window1ThirdSheetActive", [](ByteSink& o) { WriteWindow1(o, 2); },
     "3d 00 12 00 00 00 00 00 00 40 00 20 38 00 02 00 00 00 01 00 58 02"},
    {"DateMode1900", [](ByteSink& o) { WriteDateMode(o); }, "22 00 02 00 00 00"},
    {"FontArial10", [](ByteSink& o) { WriteFont(o, u"Arial", 200); },
     "31 00 15 00 c8 00 00 00 ff 7f 90 01 00 00 00 00 00 00 05 00 41 72 69 61 6c"},
    {"FormatCompressed", [](ByteSink& o) { WriteFormat(o, 164, u"DD.MM.YYYY hh:mm:ss"); },
     "1e 04 18 00 a4 00 13 00 00 44 44 2e 4d 4d 2e 59 59 59 59 20 68 68 3a 6d 6d 3a 73 73"},
    {"FormatUtf16", [](ByteSink& o) { WriteFormat(o, 165, u"0 €"); },
     "1e 04 0b 00 a5 00 03 00 01 30 00 20 00 ac 20"},
    {"StyleXfNormal", [](ByteSink& o) { WriteStyleXf(o, 0, false); },
     "e0 00 14 00 00 00 00 00 f5 ff 20 00 00 00 00 00 00 00 00 00 00 00 c0 20"},
    {"StyleXfFontOnly", [](ByteSink& o) { WriteStyleXf(o, 1, true); },
     "e0 00 14 00 01 00 00 00 f5 ff 20 00 00 f4 00 00 00 00 00 00 00 00 c0 20"},
    {"CellXfGeneral", [](ByteSink& o) { WriteCellXf(o, 0); },
     "e0 00 14 00 00 00 00 00 01 00 20 00 00 00 00 00 00 00 00 00 00 00 c0 20"},
    {"CellXfCustomFormat", [](ByteSink& o) { WriteCellXf(o, 164); },
     "e0 00 14 00 00 00 a4 00 01 00 20 00 00 04 00 00 00 00 00 00 00 00 c0 20"},
    {"StyleNormal", [](ByteSink& o) { WriteNormalStyle(o); }, "93 02 04 00 00 80 00 ff"},
    {"BoundSheetCompressed", [](ByteSink& o) { WriteBoundSheet(o, 0x1234, u"Tabelle3"); },
     "85 00 10 00 34 12 00 00 00 00 08 00 54 61 62 65 6c 6c 65 33"},
    {"BoundSheetUtf16", [](ByteSink& o) { WriteBoundSheet(o, 0, u"Σ"); },
     "85 00 0a 00 00 00 00 00 00 00 01 01 a3 03"},
    {"DimensionsWholeSheet",
     [](ByteSink& o) {
       // The upper bounds are exclusive: 65536 stands for a last row of 65535 and needs the
       // four-byte row field (00 00 01 00), 256 for a last column of 255.
       WriteDimensions(o, {1, 65536, 2, 256});
     },
     "00 02 0e 00 01 00 00 00 00 00 01 00 02 00 00 01 00 00"},
    {"DimensionsEmptySheet", [](ByteSink& o) { WriteDimensions(o, {}); },
     "00 02 0e 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"Window2Active", [](ByteSink& o) { WriteWindow2(o, true); },
     "3e 02 12 00 b6 06 00 00 00 00 40 00 00 00 00 00 00 00 00 00 00 00"},
    {"Window2Inactive", [](ByteSink& o) { WriteWindow2(o, false); },
     "3e 02 12 00 b6 00 00 00 00 00 40 00 00 00 00 00 00 00 00 00 00 00"},
    {"LabelSstLastCell", [](ByteSink& o) { WriteLabelSst(o, 65535, 255, 15, 7); },
     "fd 00 0a 00 ff ff ff 00 0f 00 07 00 00 00"},
    {"Number", [](ByteSink& o) { WriteNumber(o, 1, 2, 16, 1.5); },
     "03 02 0e 00 01 00 02 00 10 00 00 00 00 00 00 00 f8 3f"},
    {"Blank", [](ByteSink& o) { WriteBlank(o, 3, 4, 16); }, "01 02 06 00 03 00 04 00 10 00"},
    {"Rk",
     [](ByteSink& o) {
       WriteRk(o, 0, 0, {15, IntegerRk(1)});
     },
     "7e 02 0a 00 00 00 00 00 0f 00 06 00 00 00"},
    {"MulRk",
     [](ByteSink& o) {
       // Row, first column, six bytes a cell and the last column make 2 + 2 + 2 * 6 + 2 = 18
       // payload bytes (12 00). The last column follows from the first and the cell count: 1 + 2 -
       // 1 = 2.
       const RkCell cells[] = {{15, IntegerRk(-1)}, {16, IntegerRk(536870911)}};
       WriteMulRk(o, 2, 1, cells);
     },
     "bd 00 12 00 02 00 01 00 0f 00 fe ff ff ff 10 00 fe ff ff 7f 02 00"},
};

INSTANTIATE_TEST_SUITE_P(Dumps, XlsRecords, testing::ValuesIn(kRecords), tabwerk::test::CaseName{});

// The planner sizes sheets from these constants instead of encoding them.
TEST(XlsRecordSizes, MatchTheEncoders) {
  // Only lengths matter here, so zeros do for all values. Three cells exercise the variable part:
  // 4 header bytes, 6 fixed ones and 3 * 6 give 28.
  const RkCell cells[3] = {};
  EXPECT_EQ(Capture([](ByteSink& o) { WriteLabelSst(o, 0, 0, 0, 0); }).size(), kLabelSstRecordSize);
  EXPECT_EQ(Capture([](ByteSink& o) { WriteNumber(o, 0, 0, 0, 0); }).size(), kNumberRecordSize);
  EXPECT_EQ(Capture([](ByteSink& o) { WriteBlank(o, 0, 0, 0); }).size(), kBlankRecordSize);
  EXPECT_EQ(Capture([](ByteSink& o) { WriteRk(o, 0, 0, {}); }).size(), kRkRecordSize);
  EXPECT_EQ(Capture([&](ByteSink& o) { WriteMulRk(o, 0, 0, cells); }).size(), MulRkRecordSize(3));
}

struct RkCase {
  const char* name;
  std::int32_t value;
  bool fits;
  std::uint32_t rk;  // when it fits
};
void PrintTo(const RkCase& c, std::ostream* out) { *out << c.name; }

class XlsRk : public testing::TestWithParam<RkCase> {};

TEST_P(XlsRk, HoldsExactlyThe30BitIntegers) {
  const RkCase& c = GetParam();
  // Fatal on a mismatch, so IntegerRk is not called for a value that FitsRk wrongly accepts or
  // rejects.
  ASSERT_EQ(FitsRk(c.value), c.fits);
  if (!c.fits) return;
  EXPECT_EQ(IntegerRk(c.value), c.rk);
  // What a reader does: bit 1 set (integer), bit 0 clear (not / 100), then
  // an arithmetic shift.
  EXPECT_EQ(static_cast<std::int32_t>(c.rk) >> 2, c.value);
}

// Two bits go to flags, leaving -2^29 to 2^29 - 1. The largest, 536870911, shifts to 0x7FFFFFFC
// and becomes 0x7FFFFFFE with bit 1 set; one more would reach the sign bit and read back negative.
// Int32Min is a subtraction because the literal 2147483648 does not fit an int.
INSTANTIATE_TEST_SUITE_P(Boundaries, XlsRk,
                         testing::Values(RkCase{"Zero", 0, true, 0x00000002},
                                         RkCase{"One", 1, true, 0x00000006},
                                         RkCase{"MinusOne", -1, true, 0xFFFFFFFE},
                                         RkCase{"Largest30Bit", 536870911, true, 0x7FFFFFFE},
                                         RkCase{"Smallest30Bit", -536870912, true, 0x80000002},
                                         RkCase{"JustOver30Bit", 536870912, false, 0},
                                         RkCase{"JustUnder30Bit", -536870913, false, 0},
                                         RkCase{"Int32Max", 2147483647, false, 0},
                                         RkCase{"Int32Min", -2147483647 - 1, false, 0}),
                         tabwerk::test::CaseName{});

// --- The shared string table -------------------------------------------

std::u16string Repeat(char16_t c, std::size_t count) { return std::u16string(count, c); }

// The strings back from SST + CONTINUE records, by the structural check's
// reader, which honours each piece's own option byte: proves the pieces
// join up to what went in.
std::vector<std::u16string> ReadSst(const std::vector<tabwerk::test::BiffRecord>& records) {
  tabwerk::xls_check::SharedStrings table = tabwerk::xls_check::ReadSharedStrings(records);
  for (const std::string& problem : table.problems) ADD_FAILURE() << problem;
  return std::move(table.strings);
}

// The sizes count payload only, without the 4-byte record headers. The start of the last record
// shows whether it resumes a cut string (option byte, then characters) or opens with a new
// string's header.
struct SstCase {
  const char* name;
  std::vector<std::u16string> strings;
  std::vector<std::size_t> record_sizes;  // SST, then the CONTINUE records
  const char* last_record_start;          // hex of the last record's first bytes
};
void PrintTo(const SstCase& c, std::ostream* out) { *out << c.name; }

class XlsSst : public testing::TestWithParam<SstCase> {};

TEST_P(XlsSst, SplitsAtRecordLimit) {
  const SstCase& c = GetParam();
  const std::vector<std::u16string_view> views(c.strings.begin(), c.strings.end());
  const std::vector<std::uint8_t> bytes =
      Capture([&](ByteSink& o) { WriteSst(o, static_cast<std::uint32_t>(views.size()), views); });
  const auto records = ParseSubstream(bytes);
  std::vector<std::size_t> sizes;
  for (const auto& record : records) {
    // An empty sizes marks the first record: SST there, CONTINUE from then on.
    EXPECT_EQ(record.id, sizes.empty() ? 0x00FC : 0x003C);
    sizes.push_back(record.data.size());
  }
  EXPECT_EQ(sizes, c.record_sizes);
  const auto& last = records.back().data;
  const std::string start = c.last_record_start;
  // Hex text of n bytes has 3n - 1 characters, so "00 61" with 5 asks for (5 + 1) / 3 = 2 bytes.
  // The minimum keeps first() in range when the last record is shorter than expected.
  EXPECT_EQ(Hex(last.first(std::min(last.size(), (start.size() + 1) / 3))), start);
  EXPECT_EQ(ReadSst(records), c.strings);
}

// The first record has 8224 - 8 (counts) - 3 (string header) = 8213 bytes for characters; a
// CONTINUE that resumes a string spends one on a new option byte and has 8223. So 8213 + 8223 +
// 8223 leave 8108 of 32767 compressed characters, 8109 bytes with the option byte. Two-byte
// characters are not halved: 4106 take 8212 bytes and one byte stays unused, hence 8223.
// HeaderNeverSplit leaves 3 bytes, enough for a header but not its first character, so the whole
// string moves on.
INSTANTIATE_TEST_SUITE_P(
    Cuts, XlsSst,
    testing::Values(
        SstCase{"FillsTheRecordExactly", {Repeat(u'a', 8213)}, {8224}, "01 00 00 00 01 00 00 00"},
        SstCase{"OneCharacterOver", {Repeat(u'a', 8214)}, {8224, 2}, "00 61"},
        SstCase{"Utf16CutBetweenCharacters", {Repeat(u'€', 4107)}, {8223, 3}, "01 ac 20"},
        SstCase{"HeaderNeverSplit", {Repeat(u'a', 8210), u"b"}, {8221, 4}, "01 00 00 62"},
        SstCase{"HeaderAndFirstCharacterJustFit",
                {Repeat(u'a', 8209), u"b"},
                {8224},
                "02 00 00 00 02 00 00 00"},
        SstCase{"Utf16FirstCharacterStaysWithHeader",
                {Repeat(u'a', 8209), u"€"},
                {8220, 5},
                "01 00 01 ac 20"},
        SstCase{"LongestUtf16Text",
                {Repeat(u'€', 32767)},
                {8223, 8223, 8223, 8223, 8223, 8223, 8223, 7991},
                "01 ac 20"},
        SstCase{
            "LongestCompressedText", {Repeat(u'ä', 32767)}, {8224, 8224, 8224, 8109}, "00 e4 e4"},
        SstCase{"EmptyTable", {}, {8}, "00 00 00 00 00 00 00 00"}),
    tabwerk::test::CaseName{});

TEST(XlsSstIndex, BucketsOfEightStringsAndTheirOffsets) {
  std::vector<std::u16string> strings;
  // Three characters and a 3-byte header make 6 bytes a string, so a bucket of 8 spans 48.
  for (int i = 0; i < 20; ++i)
    strings.push_back(u"s" + std::u16string(2, static_cast<char16_t>(u'0' + i % 10)));
  const std::vector<std::u16string_view> views(strings.begin(), strings.end());
  SstIndex index;
  Capture([&](ByteSink& o) { index = WriteSst(o, 20, views); });
  // With the SST taken to start at 1000, the first bucket lies at 1000 + 4 + 8 = 1012 (f4 03 00
  // 00), 12 bytes into the record; the next two follow 48 apart, at 1060 and 1108. Three entries
  // of 8 bytes and the 2-byte bucket size make 26 payload bytes (1a 00).
  ASSERT_EQ(index.strings_per_bucket, 8);
  // Six bytes a string, the first right after the record header and counts.
  EXPECT_EQ(Hex(Capture([&](ByteSink& o) { WriteExtSst(o, 1000, index); })),
            "ff 00 1a 00 08 00 f4 03 00 00 0c 00 00 00 24 04 00 00 3c 00 00 00 54 04 00 00 6c 00 "
            "00 00");
}

TEST(XlsSstIndex, OffsetInRecordRestartsInContinue) {
  // This string fills the SST record to its last byte, so the other eight, 3 + 1 bytes each, go
  // into the CONTINUE. No string is cut, so no extra option byte leads that record.
  std::vector<std::u16string> strings = {Repeat(u'a', 8213)};
  for (int i = 0; i < 8; ++i) strings.push_back(u"b");
  const std::vector<std::u16string_view> views(strings.begin(), strings.end());
  SstIndex index;
  Capture([&](ByteSink& o) { index = WriteSst(o, 9, views); });
  ASSERT_EQ(index.buckets.size(), 2u);
  // String 8 is the eighth in the CONTINUE record: 4 + 7 * 4 bytes into it,
  // which starts right after the full SST record (8228 bytes).
  EXPECT_EQ(index.buckets[1].offset_in_record, 32);
  // Unlike offset_in_record, this runs on across records and counts their headers: 8224 + 4 for
  // the SST.
  EXPECT_EQ(index.buckets[1].offset_from_sst, 8228u + 32u);
}

TEST(XlsSstIndex, AtMost128Buckets) {
  const std::vector<std::u16string_view> fits(1024, u"x");
  // At 8 a bucket, 1025 strings would need 129 buckets; at 9 they need 113 full ones and one of 8
  // strings, 114.
  const std::vector<std::u16string_view> over(1025, u"x");
  SstIndex index;
  Capture([&](ByteSink& o) { index = WriteSst(o, 0, fits); });
  EXPECT_EQ(index.strings_per_bucket, 8);
  EXPECT_EQ(index.buckets.size(), 128u);
  Capture([&](ByteSink& o) { index = WriteSst(o, 0, over); });
  EXPECT_EQ(index.strings_per_bucket, 9);
  EXPECT_EQ(index.buckets.size(), 114u);
}

}  // namespace
}  // namespace spreadsheet::xls
