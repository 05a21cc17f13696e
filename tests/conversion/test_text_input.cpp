#include "conversion/text_input.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/path_errors.h"
#include "tests/support/temp_dir.h"
#ifndef _WIN32
#include "tests/support/child_process.h"
#endif

namespace conversion {
namespace {

using tabwerk::test::TempDir;

// Reads `count` lines, keeping at most `max_line_length` bytes of each, and
// records, after each, whether the text has ended.
std::vector<std::string> ReadLines(const std::string& bytes, int count,
                                   std::size_t max_line_length = kMaxLineLength) {
  TempDir dir;
  TextInput input(max_line_length);
  input.Open(dir.Write("in.csv", bytes));
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    std::string line(input.ReadLine());
    lines.push_back(line + (input.AtEnd() ? "|end" : ""));
  }
  return lines;
}

using Lines = std::vector<std::string>;

TEST(TextInput, LineEndsAtCarriageReturnWithItsLineFeed) {
  EXPECT_EQ(ReadLines("a\r\nb\rc\r\n", 4), (Lines{"a", "b", "c|end", "|end"}));
}

TEST(TextInput, LineFeedAloneIsAnOrdinaryCharacter) {
  EXPECT_EQ(ReadLines("a\nb\nc\n", 2), (Lines{"a\nb\nc\n|end", "|end"}));
  // The first CR has no LF behind it and ends "a"; the second takes the LF with it and ends an
  // empty line.
  EXPECT_EQ(ReadLines("a\r\r\nb", 3), (Lines{"a", "", "b|end"}));
  EXPECT_EQ(ReadLines("a\n\r\nb", 2), (Lines{"a\n", "b|end"}));
}

TEST(TextInput, LastLineWithoutLineEndIsALine) {
  EXPECT_EQ(ReadLines("x\r\nlast", 3), (Lines{"x", "last|end", "|end"}));
}

TEST(TextInput, TextEndsAtFirstCtrlZ) {
  // The literal is split because a hexadecimal escape takes every hex digit that follows, so the
  // "c" would become part of it.
  EXPECT_EQ(ReadLines("a\r\nb\x1a"
                      "c\r\nd\r\n",
                      3),
            (Lines{"a", "b|end", "|end"}));
  EXPECT_EQ(ReadLines("\x1a"
                      "a\r\n",
                      1),
            (Lines{"|end"}));
}

TEST(TextInput, EmptyFileYieldsEmptyLinesForever) {
  EXPECT_EQ(ReadLines("", 3), (Lines{"|end", "|end", "|end"}));
}

TEST(TextInput, NulBytesAndLongLinesAreKept) {
  const std::string nul("a\0b", 3);
  EXPECT_EQ(ReadLines(nul + "\r\n", 1), (Lines{nul + "|end"}));
  // A line far longer than the read buffer, with CR LF split across reads.
  const std::string long_line(3 * (1 << 20) - 1, 'x');
  // The line is one byte short of three reads, so its CR is the last byte of the third and its LF
  // comes with the fourth.
  const Lines lines = ReadLines(long_line + "\r\nnext", 2);
  EXPECT_EQ(lines[0], long_line);
  EXPECT_EQ(lines[1], "next|end");
}

TEST(TextInput, LinesAtTheEndOfAReadKeepTheirLineEnds) {
  constexpr std::size_t kRead = 1 << 20;  // the input's read size
  // A short line whose CR is the last byte of a read, its LF the first of
  // the next; then a short line across two reads.
  const std::string first(kRead - 6, 'a');
  EXPECT_EQ(ReadLines(first + "\r\nbcd\r\ne", 3), (Lines{first, "bcd", "e|end"}));
  // Two bytes shorter than a read once CR LF is added, so "bc" ends one read and "d" begins the
  // next.
  const std::string second(kRead - 4, 'a');
  EXPECT_EQ(ReadLines(second + "\r\nbcd\r\ne", 3), (Lines{second, "bcd", "e|end"}));
}

// A line is kept up to the limit; of a longer one the rest is passed over
// up to the CR that ends it, and the next line reads as always.
struct CutCase {
  const char* name;
  std::string bytes;
  Lines lines;  // three reads with a limit of 8 bytes
};
void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }

class LineLimit : public ::testing::TestWithParam<CutCase> {};

TEST_P(LineLimit, KeepsTheFirstBytesOfALongLine) {
  EXPECT_EQ(ReadLines(GetParam().bytes, 3, 8), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineLimit,
    ::testing::Values(
        CutCase{"OneBelowTheLimit", "1234567\r\nnext\r\n", {"1234567", "next|end", "|end"}},
        CutCase{"AtTheLimit", "12345678\r\nnext\r\n", {"12345678", "next|end", "|end"}},
        CutCase{"OneAboveTheLimit", "123456789\r\nnext\r\n", {"12345678", "next|end", "|end"}},
        CutCase{"FarAboveTheLimit",
                "12345678" + std::string(100000, 'x') + "\r\nnext",
                {"12345678", "next|end", "|end"}},
        CutCase{"CutLineEndsWithCrAlone", "123456789\rnext\r\n", {"12345678", "next|end", "|end"}},
        CutCase{"LineFeedInTheCutPart", "123456789\nab\r\nnext", {"12345678", "next|end", "|end"}},
        CutCase{"CutLineIsTheLast", "a\r\n123456789abc", {"a", "12345678|end", "|end"}},
        CutCase{
            "CutLineIsTheLastWithLineEnd", "a\r\n123456789abc\r\n", {"a", "12345678|end", "|end"}},
        CutCase{"CtrlZInTheCutPartEndsTheText",
                "123456789\x1a\r\nnext\r\n",
                {"12345678|end", "|end", "|end"}},
        CutCase{"TwoCutLinesInARow",
                "123456789\r\nabcdefghij\r\nnext",
                {"12345678", "abcdefgh", "next|end"}}),
    [](const auto& row) { return std::string(row.param.name); });

// A cut line across the input's reads: its kept part, its skipped part and
// its CR LF in different reads; what the lines take up is counted whole.
TEST(TextInput, CutLineAcrossReadsKeepsItsLineEndAndCount) {
  constexpr std::size_t kRead = 1 << 20;  // the input's read size
  for (const std::size_t length : {kRead - 1, kRead, kRead + 1, 3 * kRead}) {
    SCOPED_TRACE(length);
    // The line's CR is byte length - 1: for kRead and 3 * kRead the last of
    // a read, its LF the first of the next; for kRead + 1 the first of a
    // read.
    const std::string line(length - 1, 'x');
    TempDir dir;
    TextInput input(8);
    input.Open(dir.Write("in.csv", line + "\r\nnext\r\n"));
    EXPECT_EQ(input.ReadLine(), "xxxxxxxx");
    EXPECT_EQ(input.BytesRead(), length + 1);
    EXPECT_EQ(input.ReadLine(), "next");
    EXPECT_TRUE(input.AtEnd());
  }
}

// The program's limit, 16 MiB, on lines of its size.
TEST(TextInput, LinesUpToSixteenMebibytesAreKeptWhole) {
  EXPECT_EQ(kMaxLineLength, std::size_t{16} << 20);
  const std::string at_limit(kMaxLineLength, 'a');
  const Lines lines = ReadLines(at_limit + "\r\n" + at_limit + "bc\r\nnext", 3);
  EXPECT_EQ(lines[0], at_limit);
  EXPECT_EQ(lines[1], at_limit);
  EXPECT_EQ(lines[2], "next|end");
}

// Where the text ended at a Ctrl-Z, read to its end with a limit of
// `max_line_length`: "line L, N after", or "none".
std::string CtrlZEndOf(const std::string& bytes, std::size_t max_line_length = kMaxLineLength) {
  TempDir dir;
  TextInput input(max_line_length);
  input.Open(dir.Write("in.csv", bytes));
  while (!input.AtEnd()) input.ReadLine();
  const std::optional<TextInput::CtrlZEnd> end = input.EndAtCtrlZ();
  if (!end) return "none";
  return "line " + std::to_string(end->line) + ", " + std::to_string(end->bytes_after) + " after";
}

// The line of the Ctrl-Z counts every CR before it, LF or not, in lines
// kept whole or cut, and across the input's reads.
TEST(TextInput, TellsTheLineOfTheCtrlZAndTheBytesAfterIt) {
  constexpr std::size_t kRead = 1 << 20;  // the input's read size
  struct Case {
    std::string bytes;
    std::size_t max_line_length;
    const char* end;
  };
  for (const Case& c : {
           Case{"a\r\nb", kMaxLineLength, "none"},
           Case{"", kMaxLineLength, "none"},
           Case{"\x1a", kMaxLineLength, "line 1, 0 after"},
           Case{"\x1a"
                "x",
                kMaxLineLength, "line 1, 1 after"},
           Case{"a\r\nb\x1a"
                "cd\r\n",
                kMaxLineLength, "line 2, 4 after"},
           Case{"a\rb\r\n\n\r\x1a\x1a", kMaxLineLength, "line 4, 1 after"},
           Case{"123456789\r\nabc\r\x1a!", 8, "line 3, 1 after"},
           Case{"1234567\x1a"
                "89\r\n",
                4, "line 1, 4 after"},
           Case{std::string(kRead - 1, 'x') + "\r\n\x1a"
                                              "yz",
                kMaxLineLength, "line 2, 2 after"},
           Case{std::string(3 * kRead, 'x') + "\r\r\x1a", 8, "line 3, 0 after"},
       }) {
    EXPECT_EQ(CtrlZEndOf(c.bytes, c.max_line_length), c.end) << c.bytes.substr(0, 40);
  }
}

// Only the lines read reach the Ctrl-Z; opening anew forgets it.
TEST(TextInput, CtrlZEndIsKnownOnceTheLinesReachIt) {
  TempDir dir;
  const std::string path = dir.Write("in.csv",
                                     "a\r\nb\x1a"
                                     "c");
  TextInput input;
  input.Open(path);
  EXPECT_EQ(input.ReadLine(), "a");
  EXPECT_FALSE(input.EndAtCtrlZ());  // the Ctrl-Z is in the buffer, not yet reached
  EXPECT_EQ(input.ReadLine(), "b");
  EXPECT_TRUE(input.AtEnd());
  ASSERT_TRUE(input.EndAtCtrlZ());
  EXPECT_EQ(input.EndAtCtrlZ()->line, 2u);
  EXPECT_EQ(input.EndAtCtrlZ()->bytes_after, 1u);
  input.Open(path);
  EXPECT_FALSE(input.EndAtCtrlZ());
}

TEST(TextInput, ReopeningStartsAgainFromTheStart) {
  TempDir dir;
  const std::string path = dir.Write("in.csv", "eins\r\nzwei\r\n");
  TextInput input;
  input.Open(path);
  EXPECT_EQ(input.ReadLine(), "eins");
  // "zwei" is still unread here, so text kept across Close would show up in the next line read.
  input.Close();
  input.Open(path);
  EXPECT_EQ(input.ReadLine(), "eins");
}

std::string ReasonLine(const std::string& path, const std::string& reason) {
  return "Datei \"" + path + "\" kann nicht gelesen werden: " + reason;
}

const char* const kNotRegular = "sie ist keine gewöhnliche Datei";

#ifdef _WIN32
// What opening and reading a path gives: the error's message, or "gelesen"
// when the first line is read. Windows has no FIFO in the file system that
// could block the open.
std::string OpenAndRead(const std::string& path) {
  TextInput input;
  try {
    input.Open(path);
    input.ReadLine();
    return "gelesen";
  } catch (const InputError& error) {
    return error.what();
  }
}

// A folder and the devices are no regular files; a path through a file
// names no file at all.
TEST(TextInput, OnlyARegularFileIsRead) {
  const TempDir dir;
  const std::string file = dir.Write("datei.csv", "eins\r\n");
  struct Refused {
    const char* name;
    std::string path;
    std::string reason;
  };
  for (const Refused& refused : {
           Refused{"missing", dir.File("fehlt.csv"), std::strerror(ENOENT)},
           Refused{"empty path", "", std::strerror(ENOENT)},
           Refused{"through a file", file + "\\x.csv",
                   std::strerror(tabwerk::test::kPathThroughAFileError)},
           Refused{"folder", dir.path().string(), kNotRegular},
           Refused{"device NUL", "NUL", kNotRegular},
       }) {
    EXPECT_EQ(OpenAndRead(refused.path), ReasonLine(refused.path, refused.reason)) << refused.name;
  }
  EXPECT_EQ(OpenAndRead(file), "gelesen");
}
#else
// What opening and reading a path gives, in a child process that must end
// within the time limit: the error's message, or "gelesen" when the first
// line is read.
std::string OpenAndRead(const std::string& path) {
  const tabwerk::test::ChildOutcome outcome = tabwerk::test::RunInChild([&path] {
    TextInput input;
    try {
      input.Open(path);
      input.ReadLine();
      std::fputs("gelesen", stdout);
    } catch (const InputError& error) {
      std::fputs(error.what(), stdout);
    }
    return 0;
  });
  if (!outcome.finished) return "blockiert";
  return outcome.out;
}

// The paths a test opens, made in its own folder; a FIFO with a writer and
// a socket are held open while the test runs.
class InputPaths : public ::testing::Test {
 protected:
  ~InputPaths() override {
    for (const int fd : held_) ::close(fd);
  }
  std::string Fifo(const char* name) {
    const std::string path = dir_.File(name);
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
  }
  std::string FifoWithWriter() {
    const std::string path = Fifo("mit-schreiber");
    // Read and write: the open does not wait for a reader.
    held_.push_back(::open(path.c_str(), O_RDWR | O_NONBLOCK));
    EXPECT_GE(held_.back(), 0);
    return path;
  }
  std::string Socket() {
    const std::string path = dir_.File("socket");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    held_.push_back(fd);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(fd, 1), 0);
    return path;
  }

  TempDir dir_;

 private:
  std::vector<int> held_;
};

TEST_F(InputPaths, OnlyARegularFileIsReadAndNothingElseBlocks) {
  const std::string file = dir_.Write("datei.csv", "eins\r\n");
  struct Refused {
    const char* name;
    std::string path;
    std::string reason;
  };
  for (const Refused& refused : {
           Refused{"missing", dir_.File("fehlt.csv"), std::strerror(ENOENT)},
           Refused{"empty path", "", std::strerror(ENOENT)},
           Refused{"through a file", file + "/x.csv", std::strerror(ENOTDIR)},
           Refused{"folder", dir_.path().string(), kNotRegular},
           Refused{"FIFO without a writer", Fifo("ohne-schreiber"), kNotRegular},
           Refused{"FIFO with a writer", FifoWithWriter(), kNotRegular},
           Refused{"character device", "/dev/zero", kNotRegular},
           Refused{"socket", Socket(), kNotRegular},
       }) {
    EXPECT_EQ(OpenAndRead(refused.path), ReasonLine(refused.path, refused.reason)) << refused.name;
  }
  EXPECT_EQ(OpenAndRead(file), "gelesen");
}

// A regular file whose reading fails: the process's own memory file reads
// with an I/O error at offset 0, which no page of a process has.
TEST(TextInput, ReadErrorGivesTheSystemsReason) {
  EXPECT_EQ(OpenAndRead("/proc/self/mem"), ReasonLine("/proc/self/mem", std::strerror(EIO)));
}
#endif  // _WIN32

TEST(TextInput, RefusedOpenLeavesTheInputClosed) {
  TempDir dir;
  TextInput input;
  input.Open(dir.Write("datei.csv", "eins\r\n"));
  EXPECT_THROW(input.Open(dir.path().string()), InputError);
  EXPECT_FALSE(input.IsOpen());
}

}  // namespace
}  // namespace conversion
