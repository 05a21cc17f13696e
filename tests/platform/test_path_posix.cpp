// Path pieces in the POSIX meaning, where only "/" ends a component: the
// last component, its extension, the .xls name derived from an input name,
// and joining a target directory with a file name. The Windows meaning has
// its own file (test_path_windows.cpp).

#include "platform/path.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/platform/case_name.h"

namespace platform {
namespace {

struct PathCase {
  const char* what;
  const char* path;
  const char* file_name;  // ExtractFileName
  const char* extension;  // ExtractFileExt
  const char* as_xls;     // ChangeFileExt(path, ".xls")
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.what; }

class PathPieces : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathPieces, FileNameExtensionAndXlsName) {
  const PathCase& c = GetParam();
  EXPECT_EQ(ExtractFileName(c.path), c.file_name);
  EXPECT_EQ(ExtractFileExt(c.path), c.extension);
  EXPECT_EQ(ChangeFileExt(c.path, ".xls"), c.as_xls);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PathPieces,
    ::testing::Values(
        // The ordinary case: a folder, a name and one extension.
        PathCase{"folder name and extension", "/daten/messung.csv", "messung.csv", ".csv",
                 "/daten/messung.xls"},
        PathCase{"name and extension", "messung.csv", "messung.csv", ".csv", "messung.xls"},
        // Only the last dot counts.
        PathCase{"two dots in the name", "messung.2024.csv", "messung.2024.csv", ".csv",
                 "messung.2024.xls"},
        PathCase{"two dots in the name in a folder", "/daten/messung.2024.csv", "messung.2024.csv",
                 ".csv", "/daten/messung.2024.xls"},
        // No extension: ".xls" is appended.
        PathCase{"no extension in a folder", "/daten/messung", "messung", "", "/daten/messung.xls"},
        PathCase{"no extension", "messung", "messung", "", "messung.xls"},
        // A dot in a folder name is no extension of the file.
        PathCase{"dot in the folder only", "/da.ten/messung", "messung", "", "/da.ten/messung.xls"},
        PathCase{"dot in a relative folder only", "da.ten/messung", "messung", "",
                 "da.ten/messung.xls"},
        PathCase{"dots in folder and name", "/da.ten/messung.csv", "messung.csv", ".csv",
                 "/da.ten/messung.xls"},
        // A trailing dot is an extension of its own.
        PathCase{"trailing dot", "messung.", "messung.", ".", "messung.xls"},
        PathCase{"trailing dot in a folder", "/daten/messung.", "messung.", ".",
                 "/daten/messung.xls"},
        // Nothing after the last "/": an empty last component.
        PathCase{"folder with a trailing slash", "/daten/", "", "", "/daten/.xls"},
        PathCase{"dotted folder with a trailing slash", "/da.ten/", "", "", "/da.ten/.xls"},
        PathCase{"empty path", "", "", "", ".xls"},
        // ":" and "\" are ordinary characters of a component.
        PathCase{"colon in the name", "C:messung.csv", "C:messung.csv", ".csv", "C:messung.xls"},
        PathCase{"colons in folder and name", "/mess:daten/kanal:1.csv", "kanal:1.csv", ".csv",
                 "/mess:daten/kanal:1.xls"},
        PathCase{"backslash in the name", "daten\\messung.csv", "daten\\messung.csv", ".csv",
                 "daten\\messung.xls"}),
    tabwerk::test::NameFromWhat{});

// The folder of a file, as the settings' default directory is made from the
// program file: its trailing "/" always kept.
TEST(ExtractFilePath, KeepsEverythingUpToAndIncludingTheLastSlash) {
  EXPECT_EQ(ExtractFilePath("/opt/zarn/ZARN_Tabwerk"), "/opt/zarn/");
  EXPECT_EQ(ExtractFilePath("/ZARN_Tabwerk"), "/");
  EXPECT_EQ(ExtractFilePath("/da.ten/"), "/da.ten/");
  EXPECT_EQ(ExtractFilePath("C:ZARN_Tabwerk"), "");
  EXPECT_EQ(ExtractFilePath(""), "");
}

struct JoinCase {
  const char* what;
  const char* dir;
  const char* name;
  const char* joined;
};

void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.what; }

class JoinWithSeparatorTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinWithSeparatorTest, AlwaysInsertsExactlyOneSeparator) {
  const JoinCase& c = GetParam();
  EXPECT_EQ(JoinWithSeparator(c.dir, c.name), c.joined);
}

INSTANTIATE_TEST_SUITE_P(
    Joins, JoinWithSeparatorTest,
    ::testing::Values(JoinCase{"plain folder", "/ziel", "m.xls", "/ziel/m.xls"},
                      // A trailing "/" of the directory is kept.
                      JoinCase{"folder with a trailing slash", "/ziel/", "m.xls", "/ziel//m.xls"},
                      JoinCase{"empty folder", "", "m.xls", "/m.xls"},
                      JoinCase{"relative folder", "ziel", "m.xls", "ziel/m.xls"},
                      JoinCase{"root", "/", "m.xls", "//m.xls"},
                      JoinCase{"empty name", "/ziel", "", "/ziel/"},
                      JoinCase{"colon folder", "C:", "m.xls", "C:/m.xls"}),
    tabwerk::test::NameFromWhat{});

}  // namespace
}  // namespace platform
