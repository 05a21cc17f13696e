/*
 * Checks how the bytes of a file are cut into lines and where the text ends. ReadLines writes the
 * bytes to a temporary file and marks with "|end" each line after which the input reports its end,
 * so one list shows both the lines and the moment the end is noticed. That moment comes with the
 * last line itself, and further reads give empty lines. Other cases place line ends around the
 * limits of a read, or reopen the input.
 */
#include "conversion/text_input.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/expect_throw_message.h"
#include "tests/support/temp_dir.h"

namespace conversion {
namespace {

using tabwerk::test::TempDir;

// Reads `count` lines and records, after each, whether the text has ended.
std::vector<std::string> ReadLines(const std::string& bytes, int count) {
  TempDir dir;
  TextInput input;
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

TEST(TextInput, OpeningFailsForMissingFilesAndDirectories) {
  TempDir dir;
  TextInput input;
  const auto message = [](const std::string& path, int error) {
    return "Datei kann nicht geöffnet werden: " + path + ": " + std::strerror(error);
  };
  const std::string missing = dir.File("fehlt.csv");
  EXPECT_THROW_MESSAGE(input.Open(missing), InputError, message(missing, ENOENT));
  // On Linux a directory can be opened for reading and fails only when read, so Open itself has to
  // notice it.
  EXPECT_THROW_MESSAGE(input.Open(dir.path().string()), InputError,
                       message(dir.path().string(), EISDIR));
  EXPECT_THROW_MESSAGE(input.Open(""), InputError, message("", ENOENT));
  EXPECT_FALSE(input.IsOpen());
}

}  // namespace
}  // namespace conversion
