// One file under two paths: told by the file's identity, not by its names.

#include "platform/same_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "tests/platform/case_name.h"
#include "tests/support/temp_dir.h"

namespace platform {
namespace {

// The folder holds messung.csv, its copy kopie.csv, a symbolic link
// verweis.csv and a hard link zweiter_name.csv to it, and a link "auch"
// to the folder itself.
struct SameFileCase {
  const char* what;
  const char* first;
  const char* second;
  bool same;
};

void PrintTo(const SameFileCase& c, std::ostream* os) { *os << c.what; }

class SameFilePaths : public ::testing::TestWithParam<SameFileCase> {};

TEST_P(SameFilePaths, AreOneFileByIdentity) {
  const tabwerk::test::TempDir dir;
  const std::string original = dir.Write("messung.csv", "Zeit;Wert\r\n");
  dir.Write("kopie.csv", "Zeit;Wert\r\n");
  std::filesystem::create_symlink(original, dir.File("verweis.csv"));
  std::filesystem::create_hard_link(original, dir.File("zweiter_name.csv"));
  std::filesystem::create_directory_symlink(dir.path(), dir.File("auch"));
  const SameFileCase& c = GetParam();
  EXPECT_EQ(SameFile(dir.File(c.first), dir.File(c.second)), c.same);
  EXPECT_EQ(SameFile(dir.File(c.second), dir.File(c.first)), c.same);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SameFilePaths,
    ::testing::Values(
        SameFileCase{"one path twice", "messung.csv", "messung.csv", true},
        SameFileCase{"a symbolic link", "verweis.csv", "messung.csv", true},
        SameFileCase{"a hard link", "zweiter_name.csv", "messung.csv", true},
        SameFileCase{"a second path to the folder", "auch/messung.csv", "messung.csv", true},
        SameFileCase{"a dot in the path", "./messung.csv", "messung.csv", true},
        SameFileCase{"a copy", "kopie.csv", "messung.csv", false},
        SameFileCase{"another letter case", "MESSUNG.CSV", "messung.csv", false},
        SameFileCase{"a file that is not there", "messung.xls", "messung.csv", false},
        SameFileCase{"neither file there", "messung.xls", "messung.xlsx", false},
        SameFileCase{"a path through a regular file", "messung.csv/x", "messung.csv", false}),
    tabwerk::test::NameFromWhat());

}  // namespace
}  // namespace platform
