// Saving: a complete new file or nothing at all, whatever goes wrong.

#include "spreadsheet/xls/xls_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "spreadsheet/cells/error.h"
#include "spreadsheet/save/atomic_save.h"
#include "spreadsheet/xls/byte_sink.h"
#include "spreadsheet/xls/workbook_stream.h"
#include "tests/spreadsheet/xls/biff_test_util.h"
#include "tests/support/expect_throw_message.h"
#include "tests/support/full_disk.h"
#include "tests/support/path_errors.h"
#include "tests/support/temp_dir.h"

namespace spreadsheet {
namespace {

using tabwerk::test::ReadFileBytes;
using tabwerk::test::TempDir;
using tabwerk::test::TestBook;

// Saves books into a fresh temporary folder and then looks at what the folder holds: either one
// complete new document, or exactly what was there before. Failures are provoked at several
// levels: a book that cannot be planned, a target path the system refuses, a sink that fails after
// a given number of bytes, and a file size limit set in a child process. The old content is plain
// text, so it cannot be mistaken for a new document, which starts with the signature.
constexpr char kOldContent[] = "alter Inhalt";
constexpr char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// A book of `rows` rows of 20 integers too large for RK values (NUMBER
// records, 18 bytes a cell).
TestBook NumberBook(std::uint32_t rows) {
  TestBook book;
  CellGrid& sheet = book.AddSheet(u"Tabelle1");
  for (std::uint32_t r = 0; r < rows; ++r) {
    for (std::uint32_t c = 0; c < 20; ++c) sheet.Touch(r, c).SetInteger(1 << 30);
  }
  return book;
}

TEST(XlsSave, WritesACompleteDocumentAndNothingElse) {
  TempDir dir;
  TestBook book = NumberBook(3);
  SaveXlsFile(book.content(), dir.File("messung.xls"));
  // Comparing the whole listing also catches a temporary file left beside the target.
  EXPECT_EQ(dir.Listing(), "messung.xls\n");
  const std::string bytes = ReadFileBytes(dir.File("messung.xls"));
  EXPECT_EQ(bytes.substr(0, 8), kSignature);
  // A compound document is a 512-byte header followed by whole 512-byte sectors, so a file that
  // was cut short would usually show here.
  EXPECT_EQ(bytes.size() % 512, 0u);
}

TEST(XlsSave, ReplacesAnExistingFile) {
  TempDir dir;
  const std::string target = dir.Write("messung.xls", kOldContent);
  TestBook book = NumberBook(3);
  SaveXlsFile(book.content(), target);
  EXPECT_EQ(dir.Listing(), "messung.xls\n");
  EXPECT_EQ(ReadFileBytes(target).substr(0, 8), kSignature);
}

// Windows files have no modes.
#ifndef _WIN32
struct ModeCase {
  const char* name;
  mode_t mask;
  mode_t expected;
};
void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }

class XlsSaveMode : public testing::TestWithParam<ModeCase> {};

// The expected mode is 0666 without the bits of the mask: 022 gives 0644 and 077 gives 0600.
TEST_P(XlsSaveMode, NewFileIsReadWriteForAllLessTheUmask) {
  const auto [name, mask, expected] = GetParam();
  TempDir dir;
  TestBook book = NumberBook(1);
  // The umask belongs to the whole process and would affect later tests, so the old value is put
  // back before the first assertion can end this one.
  const mode_t previous = ::umask(mask);
  SaveXlsFile(book.content(), dir.File("messung.xls"));
  ::umask(previous);
  struct stat status {};
  ASSERT_EQ(::stat(dir.File("messung.xls").c_str(), &status), 0);
  // st_mode also carries the file type, so only the permission bits are compared.
  EXPECT_EQ(status.st_mode & 0777, expected);
}

INSTANTIATE_TEST_SUITE_P(Umasks, XlsSaveMode,
                         testing::Values(ModeCase{"Umask022", 022, 0644},
                                         ModeCase{"Umask077", 077, 0600},
                                         ModeCase{"NoUmask", 0, 0666}),
                         tabwerk::test::CaseName{});
#endif

struct PlaceCase {
  const char* name;
  // Runs inside the test, because the obstacle has to be created in that test's own folder. It
  // returns the path to save to.
  std::function<std::string(const TempDir&)> target;  // sets the place up
  int error_number;
};
void PrintTo(const PlaceCase& c, std::ostream* out) { *out << c.name; }

class XlsSaveRefusedPlace : public testing::TestWithParam<PlaceCase> {};

TEST_P(XlsSaveRefusedPlace, RaisesTheSystemMessageAndLeavesNothing) {
  TempDir dir;
  const std::string target = GetParam().target(dir);
  // Taken after the place has been set up, so the obstacle itself belongs to the expected listing
  // and only traces of the failed save would differ.
  const std::string before = dir.Listing();
  TestBook book = NumberBook(3);
  EXPECT_THROW_MESSAGE(
      SaveXlsFile(book.content(), target), Error,
      tabwerk::test::FileErrorText(target, std::strerror(GetParam().error_number)));
  EXPECT_EQ(dir.Listing(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Places, XlsSaveRefusedPlace,
    testing::Values(PlaceCase{"MissingFolder",
                              [](const TempDir& d) { return d.File("fehlt/messung.xls"); }, ENOENT},
                    PlaceCase{
                        "FolderIsARegularFile",
                        [](const TempDir& d) { return d.Write("datei", "x") + "/messung.xls"; },
                        tabwerk::test::kPathThroughAFileError},
                    PlaceCase{"TargetIsAFolder",
                              [](const TempDir& d) {
                                std::filesystem::create_directory(d.File("messung.xls"));
                                return d.File("messung.xls");
                              },
                              EISDIR}),
    tabwerk::test::CaseName{});

// A book without sheets is refused while it is being planned, so not even a temporary file may
// appear.
TEST(XlsSave, ABookThatCannotBeStoredTouchesNoDisk) {
  TempDir dir;
  TestBook book;  // no sheet
  EXPECT_THROW(SaveXlsFile(book.content(), dir.File("messung.xls")), Error);
  EXPECT_EQ(dir.Listing(), "");
}

// Fails the real document part way, at the first byte, inside the header,
// at sector boundaries, inside the stream and at the very last byte.
class XlsSaveInterrupted : public testing::TestWithParam<std::uint64_t> {};

TEST_P(XlsSaveInterrupted, LeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  const std::string target = dir.Write("messung.xls", kOldContent);
  TestBook book = NumberBook(400);  // a stream of some 150 kB
  const xls::WorkbookStream stream(book.content());
  xls::CountingSink size;
  xls::WriteXlsDocument(stream, size);
  const std::uint64_t fail_after = std::min(GetParam(), size.position() - 1);
  EXPECT_THROW(save::SaveFileAtomically(target,
                                        [&](save::FileWriter& file) {
                                          xls::FileSink sink(file);
                                          xls::FailingSink failing(sink, fail_after);
                                          xls::WriteXlsDocument(stream, failing);
                                        }),
               Error);
  EXPECT_EQ(dir.Listing(), "messung.xls\n");
  EXPECT_EQ(ReadFileBytes(target), kOldContent);
}

INSTANTIATE_TEST_SUITE_P(Points, XlsSaveInterrupted,
                         testing::Values(0, 1, 511, 512, 4096, 100000, ~std::uint64_t{0}),
                         [](const testing::TestParamInfo<std::uint64_t>& point) {
                           // Gives the largest value a readable name, since its number says
                           // nothing about where the write fails.
                           return point.param == ~std::uint64_t{0}
                                      ? std::string("AtTheLastByte")
                                      : "After" + std::to_string(point.param) + "Bytes";
                         });

TEST(XlsSave, InterruptedFirstSaveLeavesNoFile) {
  TempDir dir;
  EXPECT_THROW(save::SaveFileAtomically(dir.File("messung.xls"),
                                        [](save::FileWriter& file) {
                                          xls::FileSink sink(file);
                                          xls::FailingSink failing(sink, 1000);
                                          xls::WriteZeros(failing, 5000);
                                        }),
               Error);
  EXPECT_EQ(dir.Listing(), "");
}

// A disk that fills up (tests/support/full_disk.h): limits
// below and above the file writer's buffer fail the last flush and a flush
// in the middle of the stream.
struct SizeLimitCase {
  const char* name;
  tabwerk::test::FullDisk disk;
  std::uint32_t rows;
};
void PrintTo(const SizeLimitCase& c, std::ostream* out) { *out << c.name; }

class XlsSaveFileSizeLimit : public testing::TestWithParam<SizeLimitCase> {};

TEST_P(XlsSaveFileSizeLimit, SurfacesEfbigAsError) {
  const auto [name, disk, rows] = GetParam();
  TempDir dir;
  const std::string target = dir.Write("messung.xls", kOldContent);
  TestBook book = NumberBook(rows);
  EXPECT_EQ(tabwerk::test::SaveErrorOnFullDisk(disk, [&] { SaveXlsFile(book.content(), target); }),
            tabwerk::test::FileErrorText(target, std::strerror(tabwerk::test::kFullDiskError)));
  EXPECT_EQ(dir.Listing(), "messung.xls\n");
  EXPECT_EQ(ReadFileBytes(target), kOldContent);
}

INSTANTIATE_TEST_SUITE_P(Limits, XlsSaveFileSizeLimit,
                         testing::Values(SizeLimitCase{"AtTheLastFlush", {2000, 1}, 3},
                                         SizeLimitCase{
                                             "InTheMiddleOfTheStream", {3 << 20, 2}, 20000}),
                         tabwerk::test::CaseName{});

}  // namespace
}  // namespace spreadsheet
