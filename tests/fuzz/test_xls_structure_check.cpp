// The structural check of Excel 97 files: files of the project's writer
// pass, and every kind of damage it looks for is reported.

#include "structure_checks/xls_structure_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "spreadsheet/xls/biff_records.h"
#include "spreadsheet/xls/compound_document.h"
#include "spreadsheet/xls/workbook_stream.h"
#include "spreadsheet/xls/xls_file.h"
#include "structure_checks/compound_document_check.h"
#include "tests/spreadsheet/xls/biff_test_util.h"

namespace tabwerk::xls_check {
namespace {

using spreadsheet::CellGrid;
using spreadsheet::xls::ByteSink;
using test::BiffRecord;
using test::Capture;
using test::TestBook;

// Writes workbooks with the project's writer, or puts a record stream together by hand, and runs
// the structural check over the bytes. Write serializes the same stream once inside the container
// and once bare, so that the positions of parsed records can be turned into file offsets. The
// damage cases can then overwrite fields in place, and each expects a piece of problem text and no
// cells. INDEX and DBCELL come from a hand-made stream, and the last tests call the record, string
// table and container readers directly.
constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kSst = 0x00FC;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kExtSst = 0x00FF;
constexpr std::uint16_t kXf = 0x00E0;
constexpr std::uint16_t kDimensions = 0x0200;
constexpr std::uint16_t kLabelSst = 0x00FD;
constexpr std::uint16_t kNumber = 0x0203;
constexpr std::uint16_t kMulRk = 0x00BD;
constexpr std::uint16_t kRk = 0x027E;
constexpr std::uint16_t kRow = 0x0208;
constexpr std::uint16_t kIndex = 0x020B;
constexpr std::uint16_t kDbCell = 0x00D7;

// The header fills the first 512 bytes of the file, so sector n starts at kSector * (1 + n).
constexpr std::size_t kSector = 512;
// Day 40249 plus 0.4375 of a day, which is 10.5 of 24 hours. The fraction is 7/16, so a double
// holds the value exactly and EXPECT_EQ can compare it.
constexpr double kMarch12th2010 = 40249.4375;  // 10:30

// A written file with the places its records and sectors have in it.
struct WrittenFile {
  std::vector<std::uint8_t> bytes;
  std::size_t stream_at = 0;  // file offset of the Workbook stream, which is contiguous
  std::vector<BiffRecord> globals;
  std::vector<BiffRecord> sheet;

  std::size_t FileOffset(const BiffRecord& record) const { return stream_at + record.offset; }
  // nth counts down only on records with the wanted id, because && skips the decrement for the
  // others. A missing record throws, so a damage case cannot patch a wrong place unnoticed.
  const BiffRecord& Find(const std::vector<BiffRecord>& records, std::uint16_t id,
                         std::size_t nth = 0) const {
    for (const BiffRecord& record : records) {
      if (record.id == id && nth-- == 0) return record;
    }
    throw std::runtime_error("record not written");
  }
  void Put16(std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
  }
  void Put32(std::size_t at, std::uint32_t value) {
    Put16(at, static_cast<std::uint16_t>(value));
    Put16(at + 2, static_cast<std::uint16_t>(value >> 16));
  }
  // The data of the record, from `offset` within it.
  std::size_t DataAt(const BiffRecord& record, std::size_t offset) const {
    return FileOffset(record) + 4 + offset;
  }
};

WrittenFile Write(const spreadsheet::WorkbookContent& content) {
  const spreadsheet::xls::WorkbookStream stream(content);
  WrittenFile file;
  file.bytes = Capture([&](ByteSink& out) { spreadsheet::xls::WriteXlsDocument(stream, out); });
  const std::vector<std::uint8_t> bytes = Capture([&](ByteSink& out) { stream.Write(out); });
  file.stream_at =
      kSector * (1 + spreadsheet::xls::PlanCompoundDocument(stream.size()).first_stream_sector());
  file.globals = test::ParseSubstream(bytes);
  // The globals end with their EOF, a bare 4-byte header, so the sheet's BOF follows 4 bytes after
  // its start. Only the first sheet is parsed.
  file.sheet = test::ParseSubstream(bytes, file.globals.back().offset + 4);
  // The views point into `bytes`, which goes away; only offsets and ids stay used.
  for (auto* records : {&file.globals, &file.sheet}) {
    for (BiffRecord& record : *records) record.data = {};
  }
  return file;
}

// A sheet of every cell kind the writer makes, and enough strings to spread
// the shared string table over CONTINUE records, one of them two bytes a
// character and cut across a record end.
TestBook MixedBook() {
  // Tests rely on the order of the cells: (0, 0) is cell 0 of the report, (1, 1) to (1, 3) are
  // cells 1 to 3, (2, 2) is 4 and (3, 4) is 5. The date is the sheet's first NUMBER record and (2,
  // 2) its second.
  TestBook book;
  const spreadsheet::FormatId date = book.AddFormat("DD.MM.YYYY hh:mm:ss");
  CellGrid& sheet = book.AddSheet(u"Tabelle3");
  test::SetText(sheet, 0, 0, u"Logger-Export");
  sheet.Touch(1, 1).SetDateTime(sheet.AddDateTime(kMarch12th2010));
  sheet.Touch(1, 1).SetFormat(date);
  sheet.Touch(1, 2).SetInteger(215);  // with the next one a MULRK
  sheet.Touch(1, 3).SetInteger(-47);
  sheet.Touch(2, 2).SetInteger(1 << 30);  // too large for an RK: NUMBER
  sheet.Touch(3, 4).SetFormat(date);      // a format and no value: BLANK
  // Each name is different, so the table cannot merge them: with the first and the last text it
  // holds 602 strings. The 12 names whose number is a multiple of 50 contain a Greek letter and
  // need two bytes a character.
  for (std::uint32_t i = 0; i < 600; ++i) {
    std::u16string name = u"Kanal Nummer ";
    for (const char digit : std::to_string(i)) name.push_back(static_cast<char16_t>(digit));
    if (i % 50 == 0) name += u" \u0394";  // two bytes a character
    test::SetText(sheet, 10 + i, 0, name);
  }
  // 5000 characters of two bytes are 10000 bytes, more than the 8224 a record may hold, so this
  // string has to cross a record end wherever it starts.
  test::SetText(sheet, 700, 1, std::u16string(5000, u'\u20AC'));
  return book;
}

TEST(XlsStructureCheck, FileOfTheWriterPassesAndItsCellsAreRead) {
  TestBook book = MixedBook();
  const WrittenFile file = Write(book.content());
  const XlsReport report = CheckXlsFile(file.bytes);
  ASSERT_TRUE(report.ok()) << report.Summary();
  ASSERT_GE(file.globals.size(), 2u);
  EXPECT_NO_THROW(file.Find(file.globals, kContinue));  // the table does continue

  ASSERT_EQ(report.cells.size(), 6u + 600u + 1u);
  const SheetCell& time = report.cells[1];
  EXPECT_EQ(time.row, 1u);
  EXPECT_EQ(time.column, 1u);
  EXPECT_EQ(time.type, CellType::Number);
  EXPECT_TRUE(time.date);
  EXPECT_EQ(time.number, kMarch12th2010);
  EXPECT_EQ(report.cells[2].number, 215);
  EXPECT_FALSE(report.cells[2].date);
  EXPECT_EQ(report.cells[3].number, -47);
  EXPECT_EQ(report.cells[4].number, 1 << 30);
  EXPECT_EQ(report.cells[5].type, CellType::Blank);
  EXPECT_EQ(report.cells[0].type, CellType::Text);
  EXPECT_EQ(report.cells.back().type, CellType::Text);
}

TEST(XlsStructureCheck, PaddedStreamPassesAndBytesInThePaddingAreReported) {
  TestBook book;
  book.AddSheet(u"Sheet1");
  WrittenFile file = Write(book.content());
  const XlsReport good = CheckXlsFile(file.bytes);
  EXPECT_TRUE(good.ok()) << good.Summary();
  EXPECT_TRUE(good.cells.empty());

  // The EOF record takes 4 bytes, so this hits the eleventh byte after it, in the zeros that pad
  // the short stream.
  file.bytes[file.FileOffset(file.Find(file.sheet, kEof)) + 4 + 10] = 1;
  EXPECT_NE(CheckXlsFile(file.bytes).Summary().find("outside any BOF-EOF substream"),
            std::string::npos);
}

// A stream so large that the FAT outgrows the header's 109 entries and
// DIFAT sectors list the rest.
TestBook LargeBook() {
  TestBook book;
  CellGrid& sheet = book.AddSheet(u"Tabelle1");
  // 400000 NUMBER records of 18 bytes make 7.2 million bytes. The 109 FAT sectors that the header
  // can list map 109 * 128 sectors, or 7143424 bytes, so a clearly smaller grid would no longer
  // need a DIFAT sector.
  for (std::uint32_t r = 0; r < 20000; ++r) {
    for (std::uint32_t c = 0; c < 20; ++c) sheet.Touch(r, c).SetInteger(1 << 30);
  }
  return book;
}

TEST(XlsStructureCheck, FileWithDifatSectorsPassesAndABrokenDifatChainIsReported) {
  TestBook book = LargeBook();
  WrittenFile file = Write(book.content());
  ASSERT_GT(test::Le32(file.bytes, 0x2C), 109u);  // FAT sectors
  ASSERT_EQ(test::Le32(file.bytes, 0x48), 1u);    // one DIFAT sector
  const XlsReport good = CheckXlsFile(file.bytes);
  ASSERT_TRUE(good.ok()) << good.Summary();
  EXPECT_EQ(good.cells.size(), 20000u * 20u);

  const std::uint32_t difat = test::Le32(file.bytes, 0x44);
  file.Put32(0x44, 0);  // the DIFAT chain now starts at the first FAT sector
  const XlsReport bad = CheckXlsFile(file.bytes);
  EXPECT_FALSE(bad.ok());
  file.Put32(0x44, difat);
  // The last 4 bytes of a DIFAT sector name the next one in the chain.
  file.Put32(kSector * (1 + difat) + kSector - 4, difat);  // the DIFAT sector links to itself
  EXPECT_NE(CheckXlsFile(file.bytes).Summary().find("DIFAT chain does not end"), std::string::npos);
}

struct Damage {
  const char* name;
  std::function<void(WrittenFile&)> apply;
  const char* reported;  // a piece of the expected problem text
};
void PrintTo(const Damage& c, std::ostream* out) { *out << c.name; }

class XlsStructureDamage : public testing::TestWithParam<Damage> {};

TEST_P(XlsStructureDamage, IsReported) {
  TestBook book = MixedBook();
  WrittenFile file = Write(book.content());
  GetParam().apply(file);
  const XlsReport report = CheckXlsFile(file.bytes);
  EXPECT_FALSE(report.ok());
  EXPECT_NE(report.Summary().find(GetParam().reported), std::string::npos) << report.Summary();
  // A file with problems gives no cells, not even those that lie before the damage.
  EXPECT_TRUE(report.cells.empty());
}

// The small file's sectors: FAT (0), directory (1), the stream from 2 on.
constexpr std::size_t kFatAt = kSector;
// Sector 1 starts at byte 1024, and each directory entry takes 128 bytes. Entry 0 is the root, so
// the stream's entry begins at byte 1152.
constexpr std::size_t kStreamEntryAt = 2 * kSector + 128;  // directory entry 1
constexpr std::size_t kFirstStreamSector = 2;

// The FAT entry of sector n lies at kFatAt + 4 * n; 0xFFFFFFFE ends a chain and 0xFFFFFFFF marks a
// free sector. StreamChainLoops leads from sector 5 back to 2. The sheet's EOF gets two sizes:
// 0x2100 is 8448 and breaks the limit of 8224, while 0x1FFF is 8191, which the limit allows but
// the rest of the stream cannot hold. The second CONTINUE starts inside the 5000-character string,
// where the first byte may only be 0 or 1.
const Damage kDamages[] = {
    {"Signature", [](WrittenFile& f) { f.bytes[0] = 0; }, "signature missing"},
    {"PartialSector", [](WrittenFile& f) { f.bytes.resize(f.bytes.size() + 100); },
     "not a whole number of sectors"},
    {"FatMarkMissing", [](WrittenFile& f) { f.Put32(kFatAt, 0xFFFFFFFE); },
     "does not match its use"},
    {"StreamChainLoops",
     [](WrittenFile& f) { f.Put32(kFatAt + 4 * (kFirstStreamSector + 3), kFirstStreamSector); },
     "already in use"},
    {"StreamChainShort",
     [](WrittenFile& f) { f.Put32(kFatAt + 4 * kFirstStreamSector, 0xFFFFFFFE); }, "sectors, not"},
    {"StreamChainIntoFreeSector",
     [](WrittenFile& f) { f.Put32(kFatAt + 4 * kFirstStreamSector, 0xFFFFFFFF); }, "special value"},
    {"StreamSizeTooLarge",
     [](WrittenFile& f) {
       // The file's size also counts the header, FAT and directory sectors, so it asks for more
       // sectors than the chain has.
       f.Put32(kStreamEntryAt + 0x78, static_cast<std::uint32_t>(f.bytes.size()));
     },
     "sectors, not"},
    {"StreamInMiniStream", [](WrittenFile& f) { f.Put32(kStreamEntryAt + 0x78, 100); },
     "mini streams are not checked"},
    {"DirectoryTreeLoops", [](WrittenFile& f) { f.Put32(kStreamEntryAt + 0x44, 1); }, "wrongly"},
    {"NoWorkbookStream", [](WrittenFile& f) { f.Put16(kStreamEntryAt, 'X'); },
     "no Workbook stream"},
    {"RecordOverlong",
     [](WrittenFile& f) { f.Put16(f.FileOffset(f.Find(f.sheet, kEof)) + 2, 0x2100); }, "over 8224"},
    {"RecordPastTheStream",
     [](WrittenFile& f) { f.Put16(f.FileOffset(f.Find(f.sheet, kEof)) + 2, 0x1FFF); },
     "runs past the end of the stream"},
    {"EofMissing", [](WrittenFile& f) { f.Put16(f.FileOffset(f.Find(f.sheet, kEof)), 0x0001); },
     "has no EOF"},
    {"NotBiff8", [](WrittenFile& f) { f.Put16(f.DataAt(f.Find(f.sheet, kBof), 0), 0x0500); },
     "is not a BIFF8 BOF"},
    {"BoundSheetOffset",
     [](WrittenFile& f) {
       // The first 4 data bytes give the stream position of the sheet's BOF; 4 more point behind
       // that record's header.
       const std::size_t at = f.DataAt(f.Find(f.globals, kBoundSheet), 0);
       f.Put32(at, test::Le32(f.bytes, at) + 4);
     },
     "is not the BOF of sheet 0"},
    {"SstUniqueCountTooHigh",
     [](WrittenFile& f) {
       // Bytes 4 to 7 hold the number of different strings. With one more than the 602 present,
       // the reader runs out of data.
       const std::size_t at = f.DataAt(f.Find(f.globals, kSst), 4);
       f.Put32(at, test::Le32(f.bytes, at) + 1);
     },
     "ends before its announced count"},
    {"SstUniqueCountTooLow",
     [](WrittenFile& f) {
       const std::size_t at = f.DataAt(f.Find(f.globals, kSst), 4);
       f.Put32(at, test::Le32(f.bytes, at) - 1);
     },
     "bytes left after"},
    {"SstReferenceCount",
     [](WrittenFile& f) {
       const std::size_t at = f.DataAt(f.Find(f.globals, kSst), 0);
       f.Put32(at, test::Le32(f.bytes, at) + 1);
     },
     "references, the sheets hold"},
    {"SstContinueOptionByte",
     [](WrittenFile& f) { f.bytes[f.DataAt(f.Find(f.globals, kContinue, 1), 0)] = 0x02; },
     "bad option byte after CONTINUE"},
    {"ExtSstBucket",
     [](WrittenFile& f) {
       // After a 2-byte bucket size come entries of 8 bytes, each starting with a stream position.
       // Skipping 2 + 8 reaches the second entry, so the check has to look beyond the first.
       const std::size_t at = f.DataAt(f.Find(f.globals, kExtSst), 2 + 8);
       f.Put32(at, test::Le32(f.bytes, at) + 1);
     },
     "does not point at its first string"},
    {"ContinueAfterACellRecord",
     [](WrittenFile& f) { f.Put16(f.FileOffset(f.Find(f.sheet, kNumber)), kContinue); },
     "CONTINUE after a record that cannot continue"},
    {"DimensionsMissing",
     [](WrittenFile& f) { f.Put16(f.FileOffset(f.Find(f.sheet, kDimensions)), 0x0001); },
     "cell before DIMENSIONS"},
    {"CellOutsideDimensions",
     [](WrittenFile& f) { f.Put32(f.DataAt(f.Find(f.sheet, kDimensions), 4), 2); },
     "outside DIMENSIONS"},
    {"CellsOutOfOrder",  // (2, 2) moved behind the MULRK of (1, 2) and (1, 3)
     [](WrittenFile& f) { f.Put16(f.DataAt(f.Find(f.sheet, kNumber, 1), 0), 1); },
     "out of row and column order"},
    {"CellXfUndefined", [](WrittenFile& f) { f.Put16(f.DataAt(f.Find(f.sheet, kNumber), 4), 200); },
     "XF index 200 undefined"},
    {"XfFormatUndefined",
     [](WrittenFile& f) { f.Put16(f.DataAt(f.Find(f.globals, kXf, 16), 2), 300); },
     "undefined number format 300"},
    {"XfFontFour", [](WrittenFile& f) { f.Put16(f.DataAt(f.Find(f.globals, kXf), 0), 4); },
     "names font 4"},
    {"StringIndexBeyondTheTable",
     [](WrittenFile& f) { f.Put32(f.DataAt(f.Find(f.sheet, kLabelSst), 6), 9999); },
     "string index beyond the SST"},
    {"MulRkLastColumn",
     [](WrittenFile& f) {
       const BiffRecord& mulrk = f.Find(f.sheet, kMulRk);
       // Row and first column take 4 bytes and each of the two cells 6, so the last column sits at
       // byte 16. It was 3; 9 would need eight cells.
       f.Put16(f.DataAt(mulrk, 4 + 2 * 6), 9);
     },
     "last column does not match"},
};

INSTANTIATE_TEST_SUITE_P(EveryDamage, XlsStructureDamage, testing::ValuesIn(kDamages),
                         test::CaseName{});

// INDEX and DBCELL, which the writer leaves out, in a hand-made stream: an
// INDEX that points at the sheet's one DBCELL, which points back at its ROW.
class RecordWriter {
 public:
  // Returns the position of the record's header, so its data starts 4 bytes later. The size field
  // has 16 bits and long data is not split into CONTINUE records.
  std::size_t Add(std::uint16_t id, std::vector<std::uint8_t> data) {
    const std::size_t at = bytes_.size();
    Put16(id);
    Put16(static_cast<std::uint16_t>(data.size()));
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return at;
  }
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  void Put16(std::uint16_t value) {
    bytes_.push_back(static_cast<std::uint8_t>(value));
    bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
  }
  std::vector<std::uint8_t> bytes_;
};

// Puts out the lowest width bytes of each word, low byte first: Le({0x0600, 5}, 2) gives 00 06 05
// 00. A width above 4 would shift a 32-bit word too far.
std::vector<std::uint8_t> Le(std::initializer_list<std::uint32_t> words, std::size_t width = 4) {
  std::vector<std::uint8_t> bytes;
  for (const std::uint32_t word : words) {
    for (std::size_t i = 0; i < width; ++i)
      bytes.push_back(static_cast<std::uint8_t>(word >> 8 * i));
  }
  return bytes;
}

std::vector<std::uint8_t> Cat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

enum class IndexDamage { kNone, kIndexOffset, kDbCellOffset };

// Works in two passes: the records are added with zeros where a position belongs, then the
// positions are filled in, because BOUNDSHEET and INDEX point at records that come after them.
std::vector<std::uint8_t> IndexedStream(IndexDamage damage) {
  RecordWriter w;
  const auto bof = [](std::uint32_t type) {
    return Cat(Le({0x0600, type, 0x0DBB, 0x07CC}, 2), Le({0, 6}));
  };
  w.Add(kBof, bof(0x0005));
  w.Add(0x0031, Cat(Le({200, 0, 0x7FFF, 400, 0}, 2), {0, 0, 0, 0, 1, 0, 'A'}));  // FONT
  w.Add(kXf, Cat(Le({0, 0, 0xFFF5}, 2), std::vector<std::uint8_t>(14, 0)));
  const std::size_t bound_sheet = w.Add(kBoundSheet, {0, 0, 0, 0, 0, 0, 1, 0, 'S'});
  w.Add(kEof, {});
  const std::size_t sheet = w.Add(kBof, bof(0x0010));
  const std::size_t index = w.Add(kIndex, Le({0, 0, 1, 0, 0}));
  w.Add(kDimensions, Cat(Le({0, 1}), Le({0, 1, 0}, 2)));
  const std::size_t row = w.Add(kRow, Cat(Le({0, 0, 1, 255, 0, 0}, 2), Le({0x100})));
  // Bit 1 marks an integer kept in the upper 30 bits, so 7 is stored as 30 and read back as 30 >>
  // 2.
  w.Add(kRk, Cat(Le({0, 0, 0}, 2), Le({(7u << 2) | 2u})));
  const std::size_t db_cell = w.Add(kDbCell, Cat(Le({0}), Le({0}, 2)));
  w.Add(kEof, {});
  std::vector<std::uint8_t>& s = w.bytes();
  const auto put32 = [&s](std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) s[at + i] = static_cast<std::uint8_t>(value >> 8 * i);
  };
  put32(bound_sheet + 4, static_cast<std::uint32_t>(sheet));
  // 4 bytes of header and 16 of data lie before the position. Moved by 2, it falls inside the
  // DBCELL's header, where no record begins.
  put32(index + 4 + 16,
        static_cast<std::uint32_t>(db_cell + (damage == IndexDamage::kIndexOffset ? 2 : 0)));
  // The distance counts back from the DBCELL to the ROW: 20 bytes of ROW and 14 of RK make 34.
  // With 4 more it ends inside the DIMENSIONS record.
  put32(db_cell + 4,
        static_cast<std::uint32_t>(db_cell - row + (damage == IndexDamage::kDbCellOffset ? 4 : 0)));
  // Streams shorter than 4096 bytes belong in the mini stream, which the check does not read, so
  // the zeros lift this one to the limit.
  s.resize(4096, 0);
  return s;
}

std::vector<std::uint8_t> InContainer(const std::vector<std::uint8_t>& stream) {
  return Capture([&](ByteSink& out) {
    spreadsheet::xls::WriteCompoundDocument(out, u"Workbook", stream.size(), [&](ByteSink& sink) {
      sink.Write(stream.data(), stream.size());
    });
  });
}

TEST(XlsStructureCheck, IndexAndDbCellOffsetsAreFollowed) {
  const XlsReport good = CheckXlsFile(InContainer(IndexedStream(IndexDamage::kNone)));
  ASSERT_TRUE(good.ok()) << good.Summary();
  ASSERT_EQ(good.cells.size(), 1u);
  EXPECT_EQ(good.cells[0].number, 7);

  EXPECT_NE(CheckXlsFile(InContainer(IndexedStream(IndexDamage::kIndexOffset)))
                .Summary()
                .find("no DBCELL"),
            std::string::npos);
  EXPECT_NE(CheckXlsFile(InContainer(IndexedStream(IndexDamage::kDbCellOffset)))
                .Summary()
                .find("does not point back at a ROW"),
            std::string::npos);
}

// The readers on their own: what they cannot read is a problem, never a
// read past the end.
TEST(XlsStructureReaders, RecordsStopAtACutRecordAndSayWhere) {
  RecordWriter w;
  w.Add(kBof, std::vector<std::uint8_t>(16, 0));
  w.Add(kDimensions, std::vector<std::uint8_t>(14, 0));
  std::vector<std::uint8_t> stream = w.bytes();
  stream.resize(stream.size() - 1);  // the DIMENSIONS record loses its last byte

  const RecordList cut = ReadRecords(stream);
  EXPECT_EQ(cut.records.size(), 1u);
  ASSERT_EQ(cut.problems.size(), 1u);
  // The BOF takes 4 + 16 bytes, so the cut record starts at 20, or 0x14.
  EXPECT_EQ(cut.problems[0], "record 0x200 at 0x14 runs past the end of the stream");

  const RecordList header = ReadRecords(stream, stream.size() - 3);
  EXPECT_TRUE(header.records.empty());
  ASSERT_EQ(header.problems.size(), 1u);
  EXPECT_NE(header.problems[0].find("record header cut"), std::string::npos);
}

TEST(XlsStructureReaders, SharedStringsReportAShortTableAndAMissingOne) {
  RecordWriter w;
  // Two references, two strings announced, one written: "ab".
  w.Add(kSst, Cat(Le({2, 2}), {2, 0, 0, 'a', 'b'}));
  const RecordList sst = ReadRecords(w.bytes());
  ASSERT_TRUE(sst.ok());

  const SharedStrings short_table = ReadSharedStrings(sst.records);
  EXPECT_EQ(short_table.references, 2u);
  EXPECT_EQ(short_table.strings, std::vector<std::u16string>{u"ab"});
  ASSERT_EQ(short_table.problems.size(), 1u);
  EXPECT_EQ(short_table.problems[0], "SST string 1: the table ends before its announced count");

  // The list has one record, at index 0, so from 1 on there is no SST to read.
  const SharedStrings none = ReadSharedStrings(sst.records, 1);
  EXPECT_TRUE(none.strings.empty());
  EXPECT_FALSE(none.ok());
}

TEST(XlsStructureReaders, CompoundDocumentGivesTheStreamOrItsProblems) {
  const std::vector<std::uint8_t> stream = IndexedStream(IndexDamage::kNone);
  std::vector<std::uint8_t> file = InContainer(stream);
  const CompoundDocumentContent good = ReadCompoundDocument(file);
  // at(0) would throw on an empty list, but googletest evaluates the message only when the
  // expectation fails.
  EXPECT_TRUE(good.ok()) << good.problems.at(0);
  EXPECT_EQ(good.fat_sector_ids, std::vector<std::uint32_t>{0});
  EXPECT_TRUE(good.difat_sector_ids.empty());
  // One entry for each sector after the header: the stream's 8, the FAT and the directory make 10.
  EXPECT_EQ(good.fat.size(), file.size() / kSector - 1);
  EXPECT_TRUE(good.workbook == stream);

  file.resize(file.size() - kSector);  // the stream's last sector is gone
  const CompoundDocumentContent cut = ReadCompoundDocument(file);
  EXPECT_FALSE(cut.ok());
  EXPECT_FALSE(cut.workbook.has_value());
}

}  // namespace
}  // namespace tabwerk::xls_check
