// The byte sinks: counting, memory, the buffered file descriptor and the
// failing test seam.

#include "spreadsheet/xls/byte_sink.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <numeric>
#include <thread>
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

TEST(XlsByteSink, FileSinkHoldsBytesUntilFlush) {
  tabwerk::test::TempDir dir;
  const std::string path = dir.File("out.bin");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  // The buffer is larger than the 100 bytes, so they must not show in the file size that fstat
  // reports before Flush.
  FileDescriptorSink sink(fd, path, 4096);
  const auto bytes = Pattern(100, 7);
  sink.Write(bytes.data(), bytes.size());
  struct stat status {};
  ASSERT_EQ(::fstat(fd, &status), 0);
  EXPECT_EQ(status.st_size, 0);
  sink.Flush();
  ASSERT_EQ(::fstat(fd, &status), 0);
  EXPECT_EQ(status.st_size, 100);
  ::close(fd);
}

// Writes smaller than, equal to and larger than the buffer, mixed.
TEST(XlsByteSink, FileSinkKeepsOrderAcrossBufferBoundaries) {
  tabwerk::test::TempDir dir;
  const std::string path = dir.File("out.bin");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  FileDescriptorSink sink(fd, path, 64);
  std::vector<std::uint8_t> expected;
  std::uint8_t seed = 0;
  // 1 + 63 fill the 64-byte buffer exactly, 65 and 200 go past it, and 0 must change nothing. The
  // moving seed gives neighbouring blocks different starts, so swapped blocks show.
  for (const std::size_t size : {1u, 63u, 64u, 65u, 200u, 3u, 1000u, 0u, 64u}) {
    const auto bytes = Pattern(size, seed += 31);
    sink.Write(bytes.data(), bytes.size());
    expected.insert(expected.end(), bytes.begin(), bytes.end());
  }
  sink.Flush();
  ::close(fd);
  const std::string written = tabwerk::test::ReadFileBytes(path);
  EXPECT_EQ(std::vector<std::uint8_t>(written.begin(), written.end()), expected);
}

TEST(XlsByteSink, FileSinkReportsTheSystemMessageAndPath) {
  const int fd = ::open("/dev/full", O_WRONLY);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  // Writes to /dev/full fail with ENOSPC. The 10 bytes fit the buffer of 16, so the error must
  // surface in Flush; the path serves the message and need not match the descriptor.
  FileDescriptorSink sink(fd, "/ziel/messung.xls", 16);
  const auto bytes = Pattern(10, 0);
  sink.Write(bytes.data(), bytes.size());
  EXPECT_THROW_MESSAGE(sink.Flush(), Error,
                       tabwerk::test::FileErrorText("/ziel/messung.xls", std::strerror(ENOSPC)));
  ::close(fd);
}

// An empty handler, not SIG_IGN: an ignored signal would not interrupt write().
void IgnoreSignal(int) {}

// A slow reader on a pipe and a timer that keeps interrupting the writer:
// write() returns early (short counts, EINTR), and every byte must still
// arrive once and in order.
TEST(XlsByteSink, FileSinkSurvivesInterruptedAndShortWrites) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  struct sigaction action {};
  action.sa_handler = IgnoreSignal;  // no SA_RESTART: system calls return early
  struct sigaction previous {};
  ASSERT_EQ(::sigaction(SIGALRM, &action, &previous), 0);

  // 4 MiB is far more than a pipe normally holds, so the writer blocks until the reader drains it;
  // the reader thread must therefore exist before the first Write.
  const std::vector<std::uint8_t> sent = Pattern(std::size_t{4} << 20, 3);
  std::vector<std::uint8_t> received;
  std::thread reader([&] {
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);  // the writer takes the signals
    std::uint8_t piece[4096];
    for (;;) {
      const ssize_t got = ::read(pipe_fds[0], piece, sizeof piece);
      // read() returns 0 once the write end is closed and the pipe is empty.
      if (got <= 0) break;
      received.insert(received.end(), piece, piece + got);
      if (received.size() % (256 * 1024) < sizeof piece) std::this_thread::yield();
    }
  });
  // Fires after 200 microseconds, then every 200.
  itimerval timer{{0, 200}, {0, 200}};
  ASSERT_EQ(::setitimer(ITIMER_REAL, &timer, nullptr), 0);
  {
    FileDescriptorSink sink(pipe_fds[1], "pipe", std::size_t{1} << 20);
    sink.Write(sent.data(), sent.size() / 2);
    sink.Write(sent.data() + sent.size() / 2, sent.size() - sent.size() / 2);
    sink.Flush();
  }
  // Disarm first, then restore the old handler: a later SIGALRM under the default action would end
  // the process.
  timer = {};
  ::setitimer(ITIMER_REAL, &timer, nullptr);
  ::sigaction(SIGALRM, &previous, nullptr);
  ::close(pipe_fds[1]);
  // Must follow the close of the write end, or the reader would wait in read() for ever; received
  // may be looked at only after the join.
  reader.join();
  ::close(pipe_fds[0]);
  EXPECT_TRUE(received == sent) << "received " << received.size() << " of " << sent.size();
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
