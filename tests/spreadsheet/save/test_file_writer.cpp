// The buffered file writer under both workbook writers: bytes held until
// flushed and kept in order across the buffer's edge, patches in the
// buffer, on disk and across both, interrupted and short writes, and the
// system's refusals as the save's error.

#include "spreadsheet/save/file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/time.h>
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "spreadsheet/cells/error.h"
#include "tests/support/expect_throw_message.h"
#include "tests/support/full_disk.h"
#include "tests/support/temp_dir.h"

namespace spreadsheet::save {
namespace {

using tabwerk::test::ReadFileBytes;
using tabwerk::test::TempDir;

std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed) {
  std::vector<std::uint8_t> bytes(size);
  std::iota(bytes.begin(), bytes.end(), seed);
  return bytes;
}

void Write(FileWriter& file, std::string_view text) { file.Write(text.data(), text.size()); }
void Overwrite(FileWriter& file, std::uint64_t offset, std::string_view text) {
  file.Overwrite(offset, text.data(), text.size());
}

off_t FileSize(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 ? status.st_size : -1;
}

TEST(FileWriter, HoldsBytesUntilFlush) {
  TempDir dir;
  const std::string path = dir.File("out.bin");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  FileWriter file(fd, path, 4096);
  const auto bytes = Pattern(100, 7);
  file.Write(bytes.data(), bytes.size());
  EXPECT_EQ(FileSize(fd), 0);
  EXPECT_EQ(file.position(), 100u);
  file.Flush();
  EXPECT_EQ(FileSize(fd), 100);
  EXPECT_EQ(file.position(), 100u);
  ::close(fd);
}

// Writes smaller than, equal to and larger than the buffer, mixed.
TEST(FileWriter, KeepsOrderAcrossBufferBoundaries) {
  TempDir dir;
  const std::string path = dir.File("out.bin");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  FileWriter file(fd, path, 64);
  std::vector<std::uint8_t> expected;
  std::uint8_t seed = 0;
  for (const std::size_t size : {1u, 63u, 64u, 65u, 200u, 3u, 1000u, 0u, 64u}) {
    const auto bytes = Pattern(size, seed += 31);
    file.Write(bytes.data(), bytes.size());
    expected.insert(expected.end(), bytes.begin(), bytes.end());
  }
  EXPECT_EQ(file.position(), expected.size());
  file.Flush();
  ::close(fd);
  const std::string written = ReadFileBytes(path);
  EXPECT_EQ(std::vector<std::uint8_t>(written.begin(), written.end()), expected);
}

// The writer starts at the descriptor's position (after a prefix that is
// none of its own) and patches wherever its bytes are: in the buffer, on
// disk, and a patch that begins on disk and ends in the buffer.
TEST(FileWriter, PatchesInTheBufferOnDiskAndAcrossTheFlushedBoundary) {
  TempDir dir;
  const std::string path = dir.Write("out.zip", "PREFIX");
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::lseek(fd, 6, SEEK_SET), 6);
  {
    FileWriter file(fd, path, 8);
    Write(file, "0123456789");        // larger than the buffer: straight to disk
    Write(file, "abcdef");            // buffered
    Overwrite(file, 8, "XXXX");       // two bytes on disk, two in the buffer
    Overwrite(file, 1, "Y");          // on disk
    Write(file, "0123456789ABCDEF");  // flushes the buffer first
    Overwrite(file, 14, "Z");
    Overwrite(file, 0, "");
    file.Flush();
    EXPECT_EQ(file.position(), 32u);
  }
  ::close(fd);
  EXPECT_EQ(ReadFileBytes(path), "PREFIX0Y234567XXXXcdZf0123456789ABCDEF");
}

TEST(FileWriter, RefusesToPatchPastTheBytesWritten) {
  TempDir dir;
  const std::string path = dir.File("out.bin");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  FileWriter file(fd, path, 8);
  Write(file, "hello world");
  EXPECT_THROW(Overwrite(file, 7, "12345"), std::logic_error);
  EXPECT_THROW(Overwrite(file, 12, ""), std::logic_error);
  file.Flush();
  ::close(fd);
  EXPECT_EQ(ReadFileBytes(path), "hello world");
}

// The system's refusal, whether at a flush, at a write past the buffer or
// at a patch of bytes already on disk, is the save's text naming the path
// the writer was given (not the descriptor's file): a full disk here, a
// pipe below.
TEST(FileWriter, RaisesTheSystemsMessageAsTheSaveError) {
  const tabwerk::test::FullDiskFile full;
  ASSERT_GE(full.fd(), 0);
  const std::string expected = "Datei \"/ziel/messung.xls\" kann nicht gespeichert werden: " +
                               std::string(std::strerror(ENOSPC));
  {
    FileWriter file(full.fd(), "/ziel/messung.xls", 16);
    Write(file, "buffered");
    EXPECT_THROW_MESSAGE(file.Flush(), Error, expected);
  }
  {
    FileWriter file(full.fd(), "/ziel/messung.xls", 16);
    Write(file, "buffered");
    EXPECT_THROW_MESSAGE(Write(file, std::string(100, 'x')), Error, expected);
  }
}

// Windows has no pipe in the file system, nor signals that interrupt a
// write.
#ifndef _WIN32
// A pipe takes appended bytes but cannot be patched in place.
TEST(FileWriter, RaisesTheSystemsMessageForAPatchAsTheSaveError) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  {
    FileWriter file(pipe_fds[1], "/ziel/messung.xlsx", 4);
    Write(file, "01234567");
    EXPECT_THROW_MESSAGE(Overwrite(file, 2, "x"), Error,
                         "Datei \"/ziel/messung.xlsx\" kann nicht gespeichert werden: " +
                             std::string(std::strerror(ESPIPE)));
  }
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
}

void IgnoreSignal(int) {}

// A slow reader on a pipe and a timer that keeps interrupting the writer:
// write() returns early (short counts, EINTR), and every byte must still
// arrive once and in order.
TEST(FileWriter, SurvivesInterruptedAndShortWrites) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  struct sigaction action {};
  action.sa_handler = IgnoreSignal;  // no SA_RESTART: system calls return early
  struct sigaction previous {};
  ASSERT_EQ(::sigaction(SIGALRM, &action, &previous), 0);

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
      if (got <= 0) break;
      received.insert(received.end(), piece, piece + got);
      if (received.size() % (256 * 1024) < sizeof piece) std::this_thread::yield();
    }
  });
  itimerval timer{{0, 200}, {0, 200}};
  ASSERT_EQ(::setitimer(ITIMER_REAL, &timer, nullptr), 0);
  {
    FileWriter file(pipe_fds[1], "pipe", std::size_t{1} << 20);
    file.Write(sent.data(), sent.size() / 2);
    file.Write(sent.data() + sent.size() / 2, sent.size() - sent.size() / 2);
    file.Flush();
  }
  timer = {};
  ::setitimer(ITIMER_REAL, &timer, nullptr);
  ::sigaction(SIGALRM, &previous, nullptr);
  ::close(pipe_fds[1]);
  reader.join();
  ::close(pipe_fds[0]);
  EXPECT_TRUE(received == sent) << "received " << received.size() << " of " << sent.size();
}
#endif  // _WIN32

}  // namespace
}  // namespace spreadsheet::save
