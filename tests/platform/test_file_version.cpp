// The file version lookup, with the window's table of key names, on
// programs whose version blocks differ in one point each: the table's
// language and code page, blanks around the text, an empty text, no entry,
// no block at all.

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>

#include "platform/file_version.h"
#include "tabwerk/version.h"
#include "tests/platform/case_name.h"
#include "tests/platform/version_test_files.h"
#include "tests/support/temp_dir.h"

namespace platform {
namespace {

using tabwerk::test::VersionFixture;

// The window's key names, letter case as it has them.
const std::array<std::string, 10> kWindowKeys = {
    "CompanyName",     "FileDescription",  "Fileversion", "InternalName",   "LegalCopyright",
    "LegalTradeMarks", "OriginalFileName", "ProductName", "ProductVersion", "Comments"};

struct FixtureCase {
  const char* fixture;
  std::string file_version;
};

void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.fixture; }

class LookUpFileVersionOf : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(LookUpFileVersionOf, Fixture) {
  EXPECT_EQ(LookUpFileVersion(VersionFixture(GetParam().fixture), kWindowKeys),
            GetParam().file_version);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, LookUpFileVersionOf,
    ::testing::Values(
        // The program's own description: the project's version.
        FixtureCase{"program", tabwerk::kVersionText},
        // Only an English (United States, 1252) table: the German one is missing.
        FixtureCase{"english_only", ""},
        // German, but code page 1200: not the table "040704E4" either.
        FixtureCase{"german_unicode", ""},
        // The German table is found behind an English one with another text.
        FixtureCase{"english_then_german", "1.2.1.0"},
        // Only the key's name is trimmed, never the value.
        FixtureCase{"blanks_around_version", "  1.2.1.0 "}, FixtureCase{"empty_version", ""},
        FixtureCase{"no_file_version", ""}, FixtureCase{"without_block", ""},
        // Names stored in other letter case still match.
        FixtureCase{"other_letter_case", "1.2.1.0"}, FixtureCase{"code_page_texts", "1.2.1.0"}),
    [](const ::testing::TestParamInfo<FixtureCase>& param) {
      return tabwerk::test::CaseName(param.param.fixture);
    });

TEST(LookUpFileVersion, EmptyForFilesThatAreNoProgramsWithVersionInformation) {
  const tabwerk::test::TempDir dir;
  EXPECT_EQ(LookUpFileVersion(dir.Write("messung.csv", "Kanal;1\n"), kWindowKeys), "");
  EXPECT_EQ(LookUpFileVersion(dir.File("fehlt"), kWindowKeys), "");
  EXPECT_EQ(LookUpFileVersion(dir.path().string(), kWindowKeys), "");
}

TEST(LookUpFileVersion, TakesOnlyTheValueOfTheKeyNamedFileVersion) {
  const std::string program = VersionFixture("program");
  // ProductVersion is found, but its name is not "fileversion".
  const std::array<std::string, 1> product = {"ProductVersion"};
  EXPECT_EQ(LookUpFileVersion(program, product), "");
  // The name is compared lower-cased and trimmed, but queried as it is:
  // with blanks there is no such entry.
  const std::array<std::string, 2> blanks = {" FileVersion", "FileVersion "};
  EXPECT_EQ(LookUpFileVersion(program, blanks), "");
  const std::array<std::string, 2> later = {"ProductVersion", "FILEVERSION"};
  EXPECT_EQ(LookUpFileVersion(program, later), tabwerk::kVersionText);
}

}  // namespace
}  // namespace platform
