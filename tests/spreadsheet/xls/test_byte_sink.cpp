// The byte sinks: counting, memory, the save's file and the failing test
// seam. The file writer behind the file sink: tests/spreadsheet/save.

#include "spreadsheet/xls/byte_sink.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "spreadsheet/cells/error.h"
#include "tests/spreadsheet/xls/biff_test_util.h"
#include "tests/support/expect_throw_message.h"
#include "tests/support/temp_dir.h"

namespace spreadsheet::xls {
namespace {

// The count runs in std::uint8_t and wraps: size 3 and seed 254 give 254, 255, 0.
std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed) {
  std::vector<std::uint8_t> bytes(size);
  std::iota(bytes.begin(), bytes.end(), seed);
  return bytes;
}

TEST(XlsByteSink, CountingSinkCountsWhatWouldBeWritten) {
  CountingSink counter;
  const auto bytes = Pattern(300, 0);
  counter.Write(bytes.data(), 100);
  counter.Write(bytes.data(), 200);
  WriteZeros(counter, 10000);
  EXPECT_EQ(counter.position(), 10300u);
}

TEST(XlsByteSink, MemorySinkKeepsBytesInOrder) {
  MemorySink memory;
  // Seed 1 keeps zero out of the pattern, so the zeros counted below are just those of WriteZeros.
  const auto bytes = Pattern(5, 1);
  memory.Write(bytes.data(), bytes.size());
  WriteZeros(memory, 5000);
  ASSERT_EQ(memory.bytes().size(), 5005u);
  EXPECT_EQ(std::vector<std::uint8_t>(memory.bytes().begin(), memory.bytes().begin() + 5), bytes);
  EXPECT_EQ(std::count(memory.bytes().begin(), memory.bytes().end(), 0), 5000);
}

// The sink counts from its own first byte, also on a file that holds bytes
// written before it, and its bytes reach the file in order.
TEST(XlsByteSink, FileSinkHandsItsBytesToTheSavesFile) {
  tabwerk::test::TempDir dir;
  const std::string path = dir.File("out.bin");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  save::FileWriter file(fd, path, 64);
  const auto head = Pattern(10, 100);
  file.Write(head.data(), head.size());
  FileSink sink(file);
  const auto bytes = Pattern(200, 7);
  sink.Write(bytes.data(), 50);
  WriteZeros(sink, 30);
  sink.Write(bytes.data() + 50, 150);
  EXPECT_EQ(sink.position(), 230u);
  file.Flush();
  ::close(fd);
  std::vector<std::uint8_t> expected = head;
  expected.insert(expected.end(), bytes.begin(), bytes.begin() + 50);
  expected.insert(expected.end(), 30, 0);
  expected.insert(expected.end(), bytes.begin() + 50, bytes.end());
  const std::string written = tabwerk::test::ReadFileBytes(path);
  EXPECT_EQ(std::vector<std::uint8_t>(written.begin(), written.end()), expected);
}

class XlsFailingSink : public testing::TestWithParam<std::uint64_t> {};

TEST_P(XlsFailingSink, PassesOnExactlyTheBytesBeforeTheFailure) {
  const std::uint64_t limit = GetParam();
  MemorySink inner;
  FailingSink failing(inner, limit);
  const auto bytes = Pattern(4, 0);
  std::uint64_t accepted = 0;
  const auto write_all = [&] {
    // Offers 20 bytes, so each limit below 20 must throw.
    for (int i = 0; i < 5; ++i) {
      failing.Write(bytes.data(), bytes.size());
      // Reached only when Write returns, so a partly passed block is not counted. With limit 10
      // two blocks are accepted and the third passes 2 bytes before the throw: inner holds 10,
      // accepted is 10 / 4 * 4 = 8.
      accepted += bytes.size();
    }
  };
  EXPECT_THROW_MESSAGE(write_all(), Error, "Schreiben abgebrochen (Testfehler)");
  EXPECT_EQ(inner.bytes().size(), limit);
  EXPECT_EQ(accepted, limit / 4 * 4);
}

INSTANTIATE_TEST_SUITE_P(Limits, XlsFailingSink, testing::Values(0, 3, 4, 10, 19),
                         [](const testing::TestParamInfo<std::uint64_t>& limit) {
                           // Test names must be unique and made of letters, digits and
                           // underscores.
                           return "After" + std::to_string(limit.param) + "Bytes";
                         });

}  // namespace
}  // namespace spreadsheet::xls
