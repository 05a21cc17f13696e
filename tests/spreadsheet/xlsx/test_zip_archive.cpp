// The archive as a whole, read back by the structural check: parts added at
// once and streamed, ZIP64 at small limits, the same bytes every time,
// output failing at every point, and misuse.

#include "spreadsheet/xlsx/zip_archive.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "spreadsheet/cells/error.h"
#include "structure_checks/zip_structure_check.h"
#include "tests/support/expect_throw_message.h"
#include "tests/support/temp_dir.h"

namespace spreadsheet::xlsx {
namespace {

using tabwerk::zip_check::CheckZipArchive;
using tabwerk::zip_check::ZipReport;

// Writes one fixed package through ZipArchive with varying options and outputs, then reads it back
// with CheckZipArchive or compares the bytes. Package() builds it in memory, and that result is
// also the reference for the file output and gives the length over which the failing output is
// swept. WritePackage keeps the order the archive demands, closing each stream before the next
// entry and finishing last; the misuse tests break that order and expect std::logic_error. Rows()
// depends on its argument alone, so expected data can be built afresh.
std::string Rows(int count) {
  std::string xml;
  for (int r = 1; r <= count; ++r) {
    xml += "<row r=\"" + std::to_string(r) + "\"><c><v>" + std::to_string(r * 37 % 1009) +
           "</v></c></row>";
  }
  return xml;
}

// A small package: two parts at once, a streamed sheet, an empty stream.
void WritePackage(ZipArchive& archive, unsigned workers = 2) {
  archive.AddEntry("[Content_Types].xml", "<Types/>");
  ZipArchive::Stream sheet = archive.BeginEntry("xl/worksheets/sheet1.xml", workers);
  const std::string rows = Rows(5000);
  for (std::size_t at = 0; at < rows.size(); at += 3000) sheet.Write(rows.substr(at, 3000));
  sheet.Close();
  archive.BeginEntry("xl/empty.xml", workers).Close();
  archive.AddEntry("docProps/core.xml", "");
  archive.Finish();
}

std::string Package(ZipArchiveOptions options, unsigned workers = 2) {
  StringZipOutput out;
  ZipArchive archive(out, options);
  WritePackage(archive, workers);
  return out.bytes();
}

ZipArchiveOptions SmallChunks() {
  ZipArchiveOptions options;
  // Each row of the sheet has 30 fixed characters, so 5000 rows exceed 150000 bytes and fill more
  // than 18 chunks; there is real work to share among threads.
  options.deflate.chunk_size = 8192;
  return options;
}

TEST(ZipArchive, ThePackageReadsBack) {
  const ZipReport report = CheckZipArchive(Package(SmallChunks()));
  ASSERT_TRUE(report.ok()) << report.Summary();
  ASSERT_EQ(report.entries.size(), 4u);
  EXPECT_EQ(report.entries[0].data, "<Types/>");
  EXPECT_EQ(report.entries[1].data, Rows(5000));
  EXPECT_EQ(report.entries[2].name, "xl/empty.xml");
  EXPECT_EQ(report.entries[2].data, "");
  EXPECT_FALSE(report.zip64_end_records);
  for (const auto& entry : report.entries) {
    EXPECT_FALSE(entry.zip64_central || entry.zip64_local) << entry.name;
  }
}

TEST(ZipArchive, Zip64WhereTheTestLimitsArePassed) {
  ZipArchiveOptions options = SmallChunks();
  // The first limit is for sizes and offsets, the second for the entry count, and a value equal to
  // its limit already counts as too large.
  options.zip64 = Zip64Limits{500, 4};
  const ZipReport report = CheckZipArchive(Package(options));
  ASSERT_TRUE(report.ok()) << report.Summary();
  EXPECT_TRUE(report.zip64_end_records);  // four entries
  // The first part is small and at offset 0; the sheet passes 500 bytes in
  // both sizes; the others lie past offset 500.
  EXPECT_FALSE(report.entries[0].zip64_central);
  EXPECT_TRUE(report.entries[1].zip64_local);
  EXPECT_TRUE(report.entries[1].zip64_central);
  // A local header does not carry its own offset, so the empty stream needs ZIP64 only in the
  // central header.
  EXPECT_FALSE(report.entries[2].zip64_local);
  EXPECT_TRUE(report.entries[2].zip64_central);
  EXPECT_TRUE(report.entries[3].zip64_central);
  EXPECT_EQ(report.entries[1].data, Rows(5000));
}

TEST(ZipArchive, SameBytesEveryTimeAndOnAnyNumberOfThreads) {
  const std::string bytes = Package(SmallChunks(), 1);
  EXPECT_EQ(Package(SmallChunks(), 1), bytes);
  EXPECT_EQ(Package(SmallChunks(), 0), bytes);
  EXPECT_EQ(Package(SmallChunks(), 7), bytes);
}

TEST(ZipArchive, PatchesLocalHeadersAlreadyOnDisk) {
  tabwerk::test::TempDir dir;
  const std::string path = dir.File("book.zip");
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  {
    save::FileWriter file(fd, path, 512);  // the sheet's header leaves early
    FileZipOutput out(file);
    ZipArchive archive(out, SmallChunks());
    WritePackage(archive);
  }
  ::close(fd);
  const std::string bytes = tabwerk::test::ReadFileBytes(path);
  EXPECT_EQ(bytes, Package(SmallChunks()));
  EXPECT_TRUE(CheckZipArchive(bytes).ok());
}

// Passes bytes on until `limit` have gone through, then raises Error: a
// disk that fills up part way.
class FailingOutput final : public ZipOutput {
 public:
  explicit FailingOutput(std::uint64_t limit) : limit_(limit) {}

 private:
  void Append(std::string_view bytes) override {
    // written_ never passes limit_, so the unsigned subtraction cannot wrap. A write that exactly
    // fills the rest succeeds; a larger one is refused whole: with a limit of 10 and 8 written, 3
    // bytes raise and written_ stays 8.
    if (bytes.size() > limit_ - written_) throw Error("Datenträger voll");
    written_ += bytes.size();
  }
  // Replacing takes no new space, so it neither counts nor fails.
  void Replace(std::uint64_t, std::string_view) override {}

  std::uint64_t limit_;
  std::uint64_t written_ = 0;
};

TEST(ZipArchive, OutputFailingAtAnyPointRaisesAndLeavesTheArchiveUnusable) {
  const std::uint64_t size = Package(SmallChunks()).size();
  // The limit stays below the full size, since at that size the package would fit and nothing
  // would raise. Steps of 97 bytes sample headers, data and directory without running once per
  // byte.
  for (std::uint64_t limit = 0; limit < size; limit += 97) {
    FailingOutput out(limit);
    // The optional lets the archive be destroyed at a chosen point in the loop body, while the
    // output it refers to still exists.
    std::optional<ZipArchive> archive(std::in_place, out, SmallChunks());
    EXPECT_THROW_MESSAGE(WritePackage(*archive), Error, "Datenträger voll");
    EXPECT_THROW(archive->Finish(), std::logic_error) << limit;
    archive.reset();  // with any stream's workers stopped
  }
}

TEST(ZipArchive, MisuseIsALogicError) {
  StringZipOutput out;
  ZipArchive archive(out);
  archive.AddEntry("a", "1");
  EXPECT_THROW(archive.AddEntry("a", "2"), std::logic_error);
  EXPECT_THROW(archive.AddEntry("", "2"), std::logic_error);
  {
    ZipArchive::Stream stream = archive.BeginEntry("b", 1);
    EXPECT_THROW(archive.AddEntry("c", "3"), std::logic_error);
    EXPECT_THROW(archive.BeginEntry("c", 1), std::logic_error);
    EXPECT_THROW(archive.Finish(), std::logic_error);
    stream.Close();
    EXPECT_THROW(stream.Close(), std::logic_error);
    EXPECT_THROW(stream.Write("x"), std::logic_error);
  }
  archive.Finish();
  EXPECT_THROW(archive.Finish(), std::logic_error);
  EXPECT_THROW(archive.AddEntry("d", ""), std::logic_error);
  EXPECT_TRUE(CheckZipArchive(out.bytes()).ok());
}

TEST(ZipArchive, StreamDroppedBeforeCloseSpoilsTheArchive) {
  StringZipOutput out;
  ZipArchive archive(out);
  archive.BeginEntry("a", 1).Write("data");
  EXPECT_THROW(archive.Finish(), std::logic_error);
}

}  // namespace
}  // namespace spreadsheet::xlsx
