// The archive's outputs: appending, replacing what was written (in the
// buffer, on disk, across both), the start at the save's file position, and
// write errors. The file writer itself: tests/spreadsheet/save.

#include "spreadsheet/xlsx/zip_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "spreadsheet/cells/error.h"
#include "tests/support/expect_throw_message.h"
#include "tests/support/full_disk.h"
#include "tests/support/temp_dir.h"

namespace spreadsheet::xlsx {
namespace {

TEST(ZipOutput, StringOutputReplacesWhatWasWritten) {
  StringZipOutput out;
  out.Write("hello world");
  out.Overwrite(6, "WORLD");
  out.Overwrite(0, "");
  EXPECT_EQ(out.bytes(), "hello WORLD");
  EXPECT_EQ(out.position(), 11u);
  EXPECT_THROW(out.Overwrite(7, "12345"), std::logic_error);
  EXPECT_THROW(out.Overwrite(12, ""), std::logic_error);
}

// The archive's offsets count from where it starts in the save's file (here
// after bytes of the writer's own and a prefix that is none of its own);
// replacing reaches the writer's buffer and the disk.
TEST(ZipOutput, FileOutputReplacesOnDiskAndInTheBuffer) {
  tabwerk::test::TempDir dir;
  const std::string path = dir.Write("out.zip", "PREFIX");
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::lseek(fd, 6, SEEK_SET), 6);
  {
    save::FileWriter file(fd, path, 8);
    file.Write("head", 4);
    FileZipOutput out(file);
    out.Write("0123456789");        // larger than the buffer: straight to disk
    out.Write("abcdef");            // buffered
    out.Overwrite(8, "XXXX");       // two bytes on disk, two in the buffer
    out.Overwrite(1, "Y");          // on disk
    out.Write("0123456789ABCDEF");  // flushes the buffer first
    out.Overwrite(14, "Z");
    out.Flush();
    EXPECT_EQ(out.position(), 32u);
    EXPECT_EQ(file.position(), 36u);
  }
  ::close(fd);
  EXPECT_EQ(tabwerk::test::ReadFileBytes(path), "PREFIXhead0Y234567XXXXcdZf0123456789ABCDEF");
}

TEST(ZipOutput, FileOutputRaisesWriteErrors) {
  const tabwerk::test::FullDiskFile full;
  ASSERT_GE(full.fd(), 0);
  save::FileWriter file(full.fd(), full.path(), 16);
  FileZipOutput out(file);
  out.Write("buffered");
  EXPECT_THROW_MESSAGE(
      out.Write(std::string(100, 'x')), Error,
      "Datei \"" + full.path() + "\" kann nicht gespeichert werden: No space left on device");
}

}  // namespace
}  // namespace spreadsheet::xlsx
