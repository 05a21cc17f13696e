// The build's generator of version blocks, run as the build runs it: the
// bytes of a small block against the layout worked out by hand, the
// description's comments, quotes and line ends, and the faults it refuses.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include "tests/platform/case_name.h"
#include "tests/platform/version_block_dump.h"
#include "tests/platform/version_test_files.h"
#include "tests/support/temp_dir.h"

namespace {

using tabwerk::test::ShellQuoted;
using tabwerk::test::TempDir;

// Runs the generator as a child process and judges it by its exit status, its error output and the
// block it leaves. RunGenerator writes a description into a fresh directory, starts the tool
// through the shell and reads the results back into a ToolRun. One test compares the block byte
// for byte with the expected layout, another compares a readable dump, and the refusal tests want
// status 1, a message and no block. The last test starts the tool directly, because RunGenerator
// always passes both paths.
struct ToolRun {
  int status;
  std::string errors;
  // Empty when the tool left no output file, which is not the same as a file of no bytes.
  std::optional<std::string> block;
};

ToolRun RunGenerator(std::string_view description) {
  const TempDir dir;
  const std::string input = dir.Write("beschreibung.txt", description);
  // The shell creates the errors file for the redirection even when the tool prints nothing, so it
  // is always part of the listing checked below.
  const std::string output = dir.File("block.bin"), errors = dir.File("errors");
  const int status =
      std::system((ShellQuoted(TABWERK_VERSION_BLOCK_TOOL) + " " + ShellQuoted(input) + " " +
                   ShellQuoted(output) + " 2>" + ShellQuoted(errors))
                      .c_str());
  // std::system returns a wait status, not the exit code. Anything but a normal exit becomes -1,
  // which no test expects. Both files are read into strings here, so the result does not depend on
  // the directory, which goes out of scope on return.
  ToolRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, tabwerk::test::ReadFileBytes(errors),
              std::nullopt};
  if (std::filesystem::exists(output)) run.block = tabwerk::test::ReadFileBytes(output);
  // The temporary beside the block is gone whether the run succeeded or not.
  EXPECT_EQ(dir.Listing(),
            "beschreibung.txt\n" + std::string(run.block ? "block.bin\n" : "") + "errors\n");
  return run;
}

// Bytes from spaced hex pairs; "|" and line breaks only help the eye.
std::string Hex(std::string_view text) {
  std::string bytes;
  // The braces matter: with parentheses this line would declare a function.
  std::istringstream pairs{std::string(text)};
  for (std::string pair; pairs >> pair;) {
    if (pair != "|") bytes += static_cast<char>(std::stoi(pair, nullptr, 16));
  }
  return bytes;
}

// The lengths add up from the inside. FileVersion takes 6 bytes of header, 24 of key, 2 of padding
// and 10 of text, 42 in all; its table adds 24 and makes 66, StringFileInfo adds 36 and makes 102.
// The value length counts UTF-16 units for text, here 5, but bytes for binary values, here 52 and
// 8. In the fixed value, 1.2 is stored as 02 00 01 00, the numbers missing from 5.6 are zero, and
// the upper half of FileDate comes first.
TEST(VersionBlockTool, WritesTheLayoutOfAVersionResource) {
  const ToolRun run = RunGenerator(
      "[fixed]\n"
      "FileVersion = 1.2.3.4\n"
      "ProductVersion = 5.6\n"
      "FileFlagsMask = 0x3F\n"
      "FileOS = 4\n"
      "FileType = 1\n"
      "FileDate = 0x0000000100000002\n"
      "[strings 040704E4]\n"
      "FileVersion = \"1.23\"\n"
      "[translation]\n"
      "0x0407 0x04E4\n"
      "0x0409 0x04B0\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  // Each node: length, value length, type | key with its NUL | padding to
  // 32 bits | value. A node's length leaves out the padding after it.
  const std::string expected = Hex(
      // VS_VERSION_INFO, 268 bytes, a binary value of 52 bytes.
      "0C 01 34 00 00 00 |"
      " 56 00 53 00 5F 00 56 00 45 00 52 00 53 00 49 00 4F 00 4E 00 5F 00 49 00 4E 00 46 00"
      " 4F 00 00 00 | 00 00 |"
      " BD 04 EF FE  00 00 01 00  02 00 01 00  04 00 03 00  06 00 05 00  00 00 00 00"
      " 3F 00 00 00  00 00 00 00  04 00 00 00  01 00 00 00  00 00 00 00  01 00 00 00"
      " 02 00 00 00"
      // StringFileInfo, 102 bytes, text, no value.
      " 66 00 00 00 01 00 |"
      " 53 00 74 00 72 00 69 00 6E 00 67 00 46 00 69 00 6C 00 65 00 49 00 6E 00 66 00"
      " 6F 00 00 00"
      // The table 040704E4, 66 bytes.
      " 42 00 00 00 01 00 | 30 00 34 00 30 00 37 00 30 00 34 00 45 00 34 00 00 00"
      // FileVersion, 42 bytes, a text of five units with its NUL.
      " 2A 00 05 00 01 00 |"
      " 46 00 69 00 6C 00 65 00 56 00 65 00 72 00 73 00 69 00 6F 00 6E 00 00 00 | 00 00 |"
      " 31 00 2E 00 32 00 33 00 00 00"
      // Padding before the next node, in no node's length.
      " | 00 00 |"
      // VarFileInfo, 72 bytes.
      " 48 00 00 00 01 00 |"
      " 56 00 61 00 72 00 46 00 69 00 6C 00 65 00 49 00 6E 00 66 00 6F 00 00 00 | 00 00"
      // Translation, 40 bytes, binary: two pairs of language and code page.
      " 28 00 08 00 00 00 |"
      " 54 00 72 00 61 00 6E 00 73 00 6C 00 61 00 74 00 69 00 6F 00 6E 00 00 00 | 00 00 |"
      " 07 04 E4 04  09 04 B0 04");
  // Must stop the test here, as reading an empty optional is undefined.
  ASSERT_TRUE(run.block);
  EXPECT_EQ(*run.block, expected);
}

// Covers both kinds of line end and a last line with none. A "#" starts a comment only outside
// quotes, and only the outermost quotes are taken off, so "sagt "ja"" keeps the inner pair. Text
// made of blanks survives, and the table name keeps its lower-case digits.
TEST(VersionBlockTool, ReadsCommentsQuotesAndLineEnds) {
  const ToolRun run = RunGenerator(
      "# Beschreibung\r\n"
      "\r\n"
      "  [ strings 040904b0 ]   # lower-case hex digits\r\n"
      "CompanyName=\"ZARN # kein Kommentar\"  # ein Kommentar\r\n"
      "Comments = \"sagt \"ja\"\"\r\n"
      "FileDescription = \"Gr\xC3\xBC\xC3\x9F"
      "e\"\n"
      "LegalTrademarks = \"   \"");
  ASSERT_EQ(run.status, 0) << run.errors;
  ASSERT_TRUE(run.block);
  // Without a [fixed] section the block still carries its signature and structure version, with
  // the other fields zero. Without a [translation] section there is no VarFileInfo.
  EXPECT_EQ(tabwerk::test::DumpVersionBlock(*run.block),
            "VS_VERSION_INFO: signature FEEF04BD, structure 1.0, file 0.0.0.0, product 0.0.0.0,"
            " mask 0, flags 0, os 0, type 0, subtype 0, date 0.0\n"
            "  StringFileInfo\n"
            "    040904b0\n"
            "      CompanyName = \"ZARN # kein Kommentar\"\n"
            "      Comments = \"sagt \"ja\"\"\n"
            "      FileDescription = \"Gr\\u{FC}\\u{DF}e\"\n"
            "      LegalTrademarks = \"   \"\n");
}

struct Refusal {
  const char* what;
  const char* description;
  const char* message;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.what; }

class VersionBlockToolRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(VersionBlockToolRefuses, WithTheLineAndLeavesNoBlock) {
  const ToolRun run = RunGenerator(GetParam().description);
  EXPECT_EQ(run.status, 1);
  // The search ignores what stands before the file name, such as its directory, but the added line
  // end makes the rest of the message match in full.
  EXPECT_NE(run.errors.find(std::string("beschreibung.txt: ") + GetParam().message + "\n"),
            std::string::npos)
      << run.errors;
  EXPECT_FALSE(run.block);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, VersionBlockToolRefuses,
    ::testing::Values(
        Refusal{"five version numbers", "[fixed]\nFileVersion = 1.2.3.4.5\n",
                "line 2: a version has at most four numbers"},
        Refusal{"version number past 16 bits", "[fixed]\nFileVersion = 1.65536\n",
                "line 2: \"65536\" is no number from 0 to 65535"},
        Refusal{"empty version number", "[fixed]\nFileVersion = 1..2\n",
                "line 2: \"\" is no number from 0 to 65535"},
        Refusal{"word for a number", "[fixed]\nFileOS = vier\n",
                "line 2: \"vier\" is no number from 0 to 4294967295"},
        Refusal{"number past 32 bits", "[fixed]\nFileOS = 0x100000000\n",
                "line 2: \"0x100000000\" is no number from 0 to 4294967295"},
        Refusal{"unknown field", "\n[fixed]\nFileColour = 1\n",
                "line 3: unknown field \"FileColour\" in [fixed]"},
        Refusal{"field before any section", "FileOS = 4\n",
                "line 1: a field before the first section"},
        Refusal{"field without equals sign", "[fixed]\nFileOS 4\n",
                "line 2: a field is written as key = value"},
        Refusal{"unknown section", "[colours]\n", "line 1: unknown section [colours]"},
        Refusal{"unclosed section header", "[fixed\n", "line 1: a section header ends with \"]\""},
        Refusal{"table name of four digits", "[strings 0407]\n",
                "line 1: a string table is named by eight hex digits, not \"0407\""},
        Refusal{"text without quotes", "[strings 040704E4]\nCompanyName = ZARN\n",
                "line 2: the text of \"CompanyName\" must stand in quotes"},
        Refusal{"text with one quote", "[strings 040704E4]\nCompanyName = \"ZARN\n",
                "line 2: the text of \"CompanyName\" must stand in quotes"},
        Refusal{"text that is not UTF-8",
                "[strings 040704E4]\nCompanyName = \"Gr\xFC\xDF"
                "e\"\n",
                "line 2: the text is not UTF-8"},
        Refusal{"translation without code page", "[translation]\n0x0407\n",
                "line 2: a translation is a language and a code page"}),
    tabwerk::test::NameFromWhat{});

// The description itself stays below the limit. Its 40000 letters take two bytes each in the
// block, and those 80000 bytes pass 65536.
TEST(VersionBlockTool, RefusesATextThatMakesTheBlockPass64KiB) {
  const ToolRun run =
      RunGenerator("[strings 040704E4]\nComments = \"" + std::string(40000, 'x') + "\"\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("the version block passes 64 KiB"), std::string::npos) << run.errors;
  EXPECT_FALSE(run.block);
}

TEST(VersionBlockTool, NamesItsArgumentsWhenGivenOthers) {
  const int status =
      std::system((ShellQuoted(TABWERK_VERSION_BLOCK_TOOL) + " 2>/dev/null").c_str());
  // Status 2 sets a wrong call apart from a refused description, which gives 1. WEXITSTATUS means
  // something only after a normal exit, hence the order of the two checks.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
}

}  // namespace
