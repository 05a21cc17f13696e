// Path pieces in the Windows meaning, where "\", "/" and the drive's ":"
// end a component and "\" joins: the last component, its extension, the
// .xls name derived from an input name, and joining a target directory with
// a file name, for drive, relative, UNC and long paths. The POSIX meaning
// has its own file (test_path_posix.cpp).

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/path.h"
#include "tests/platform/case_name.h"

namespace platform {
namespace {

struct PathCase {
  const char* what;
  const char* path;
  const char* file_name;  // ExtractFileName
  const char* folder;     // ExtractFilePath
  const char* extension;  // ExtractFileExt
  const char* as_xls;     // ChangeFileExt(path, ".xls")
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.what; }

class WindowsPathPieces : public ::testing::TestWithParam<PathCase> {};

TEST_P(WindowsPathPieces, FileNameFolderExtensionAndXlsName) {
  const PathCase& c = GetParam();
  EXPECT_EQ(ExtractFileName(c.path), c.file_name);
  EXPECT_EQ(ExtractFilePath(c.path), c.folder);
  EXPECT_EQ(ExtractFileExt(c.path), c.extension);
  EXPECT_EQ(ChangeFileExt(c.path, ".xls"), c.as_xls);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, WindowsPathPieces,
    ::testing::Values(
        PathCase{"drive folder and name", R"(C:\daten\messung.csv)", "messung.csv", R"(C:\daten\)",
                 ".csv", R"(C:\daten\messung.xls)"},
        PathCase{"forward slashes", "C:/daten/messung.csv", "messung.csv", "C:/daten/", ".csv",
                 "C:/daten/messung.xls"},
        PathCase{"both separators", R"(C:\daten/kanal\messung.csv)", "messung.csv",
                 R"(C:\daten/kanal\)", ".csv", R"(C:\daten/kanal\messung.xls)"},
        // "C:name" is a file in the drive's current folder: the ":" ends the
        // drive as a separator would.
        PathCase{"drive without a folder", "C:messung.csv", "messung.csv", "C:", ".csv",
                 "C:messung.xls"},
        PathCase{"relative folder", R"(daten\messung.csv)", "messung.csv", R"(daten\)", ".csv",
                 R"(daten\messung.xls)"},
        PathCase{"root of the current drive", R"(\messung.csv)", "messung.csv", R"(\)", ".csv",
                 R"(\messung.xls)"},
        // A dot in a folder name is no extension of the file.
        PathCase{"dot in the folder only", R"(C:\da.ten\messung)", "messung", R"(C:\da.ten\)", "",
                 R"(C:\da.ten\messung.xls)"},
        PathCase{"trailing backslash", R"(C:\daten\)", "", R"(C:\daten\)", "", R"(C:\daten\.xls)"},
        // UNC paths: server and share are folders like any other, a dot in
        // the server's name is no extension.
        PathCase{"UNC path", R"(\\server\freigabe\daten\messung.csv)", "messung.csv",
                 R"(\\server\freigabe\daten\)", ".csv", R"(\\server\freigabe\daten\messung.xls)"},
        PathCase{"UNC path to the share's root", R"(\\server\freigabe\messung.csv)", "messung.csv",
                 R"(\\server\freigabe\)", ".csv", R"(\\server\freigabe\messung.xls)"},
        PathCase{"UNC share only", R"(\\server.firma\freigabe)", "freigabe", R"(\\server.firma\)",
                 "", R"(\\server.firma\freigabe.xls)"},
        PathCase{"UNC path with forward slashes", "//server/freigabe/messung.csv", "messung.csv",
                 "//server/freigabe/", ".csv", "//server/freigabe/messung.xls"},
        // The long forms "\\?\" of a drive and of a UNC path.
        PathCase{"long drive path", R"(\\?\C:\daten\messung.csv)", "messung.csv",
                 R"(\\?\C:\daten\)", ".csv", R"(\\?\C:\daten\messung.xls)"},
        PathCase{"long UNC path", R"(\\?\UNC\server\freigabe\messung.csv)", "messung.csv",
                 R"(\\?\UNC\server\freigabe\)", ".csv", R"(\\?\UNC\server\freigabe\messung.xls)"},
        // A device name is a name like any other here; reading refuses it.
        PathCase{"device name", "NUL", "NUL", "", "", "NUL.xls"},
        PathCase{"device path", R"(\\.\COM1)", "COM1", R"(\\.\)", "", R"(\\.\COM1.xls)"}),
    tabwerk::test::NameFromWhat{});

struct JoinCase {
  const char* what;
  const char* dir;
  const char* name;
  const char* joined;
};

void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.what; }

class WindowsJoin : public ::testing::TestWithParam<JoinCase> {};

TEST_P(WindowsJoin, AlwaysInsertsExactlyOneBackslash) {
  const JoinCase& c = GetParam();
  EXPECT_EQ(JoinWithSeparator(c.dir, c.name), c.joined);
}

INSTANTIATE_TEST_SUITE_P(
    Joins, WindowsJoin,
    ::testing::Values(
        JoinCase{"drive folder", R"(C:\ziel)", "m.xls", R"(C:\ziel\m.xls)"},
        // A trailing separator of the directory is kept; Windows reads the
        // doubled one inside a path as one.
        JoinCase{"folder with a trailing backslash", R"(C:\ziel\)", "m.xls", R"(C:\ziel\\m.xls)"},
        JoinCase{"folder with a trailing slash", "C:/ziel/", "m.xls", R"(C:/ziel/\m.xls)"},
        JoinCase{"bare drive", "C:", "m.xls", R"(C:\m.xls)"},
        JoinCase{"empty folder", "", "m.xls", R"(\m.xls)"},
        JoinCase{"UNC share", R"(\\server\freigabe)", "m.xls", R"(\\server\freigabe\m.xls)"},
        JoinCase{"long path", R"(\\?\C:\ziel)", "m.xls", R"(\\?\C:\ziel\m.xls)"}),
    tabwerk::test::NameFromWhat{});

}  // namespace
}  // namespace platform
