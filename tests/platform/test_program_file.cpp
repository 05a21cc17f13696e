// The program file: its own path, the application title made from its name,
// and the test whether a path names an existing file.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "tests/platform/case_name.h"

#include "platform/file_exists.h"
#include "platform/path.h"
#include "platform/program_file.h"
#include "tests/support/temp_dir.h"

namespace platform {
namespace {

TEST(ProgramFilePath, IsTheAbsolutePathOfTheRunningTestProgram) {
  const std::string path = ProgramFilePath();
  EXPECT_TRUE(std::filesystem::path(path).is_absolute()) << path;
#ifdef _WIN32
  EXPECT_EQ(ExtractFileName(path), "platform_tests.exe");
#else
  EXPECT_EQ(ExtractFileName(path), "platform_tests");
#endif
  EXPECT_TRUE(FileExists(path));
}

struct TitleCase {
  const char* what;
  std::string program_file;
  std::string title;
};

void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.what; }

class ApplicationTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(ApplicationTitleTest, NameCutAtFirstDotWithLaterLettersLowered) {
  EXPECT_EQ(ApplicationTitle(GetParam().program_file), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(
    ProgramFiles, ApplicationTitleTest,
    ::testing::Values(TitleCase{"full path", "/opt/werkzeuge/ZARN_Tabwerk", "Zarn_tabwerk"},
                      TitleCase{"bare name", "ZARN_Tabwerk", "Zarn_tabwerk"},
                      // Cut at the first dot, not the last; dots in folders do not count.
                      TitleCase{"cut at the dot", "/opt/ZARN_Tabwerk.exe", "Zarn_tabwerk"},
                      TitleCase{"cut at the first dot not in a folder",
                                "/opt/v1.2/ZARN_Tabwerk.alt.exe", "Zarn_tabwerk"},
                      // The first letter keeps its case, lower or upper.
                      TitleCase{"lower first letter kept", "/opt/zARN", "zarn"},
                      TitleCase{"digits between letters", "/opt/ABC2DEF", "Abc2def"},
                      // Only A to Z change: UTF-8 letters stay as they are.
                      TitleCase{"UTF-8 letters unchanged",
                                "/opt/\xC3\x9C"
                                "BER\xC3\x84",
                                "\xC3\x9C"
                                "ber\xC3\x84"},
                      // A name that starts with its dot leaves nothing.
                      TitleCase{"name starting with a dot", "/opt/.tabwerk", ""},
                      TitleCase{"empty path", "", ""}),
    tabwerk::test::NameFromWhat{});

TEST(FileExists, TrueOnlyForAnExistingEntryThatIsNoDirectory) {
  const tabwerk::test::TempDir dir;
  const std::string file = dir.Write("messung.csv", "x");
  std::filesystem::create_directory(dir.File("daten.2024"));

  EXPECT_TRUE(FileExists(file));
#ifdef _WIN32
  EXPECT_TRUE(FileExists("NUL")) << "a device is a file, not a directory";
#else
  EXPECT_TRUE(FileExists("/dev/null")) << "a device is a file, not a directory";
#endif
  EXPECT_FALSE(FileExists(dir.File("daten.2024")));
  EXPECT_FALSE(FileExists(dir.File("fehlt.csv")));
  EXPECT_FALSE(FileExists(file + "/messung.csv")) << "a path through a regular file";
  EXPECT_FALSE(FileExists(""));
}

}  // namespace
}  // namespace platform
