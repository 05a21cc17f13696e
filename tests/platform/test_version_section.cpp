// The version section as the system's binutils see it in a built program:
// readelf lists it as a section of its own that is never loaded, and the
// bytes it points at are the whole version block of the description.

#include <gtest/gtest.h>

#include <string>

#include "platform/version_block.h"
#include "platform/version_info.h"
#include "tabwerk/version.h"
#include "tests/platform/version_block_dump.h"
#include "tests/platform/version_test_files.h"
#include "tests/support/temp_dir.h"

namespace platform {
namespace {

using tabwerk::test::DumpVersionBlock;

// The program's version information, cmake/version_info.txt.in as a block.
std::string ProgramBlockDump() {
  const std::string v = tabwerk::kVersionText;
  return "VS_VERSION_INFO: signature FEEF04BD, structure 1.0, file " + v + ", product " + v +
         ", mask 3F, flags 0, os 4, type 1, subtype 0, date 0.0\n"
         "  StringFileInfo\n"
         "    040704E4\n"
         "      CompanyName = \"ZARN\"\n"
         "      FileDescription = \"\"\n"
         "      FileVersion = \"" +
         v +
         "\"\n"
         "      InternalName = \"\"\n"
         "      LegalCopyright = \"\"\n"
         "      LegalTrademarks = \"\"\n"
         "      OriginalFilename = \"\"\n"
         "      ProductName = \"\"\n"
         "      ProductVersion = \"1.0.0.0\"\n"
         "      Comments = \"\"\n"
         "  VarFileInfo\n"
         "    Translation: 0407 04E4\n";
}

void ExpectProgramVersionSection(const std::string& file) {
  const tabwerk::test::ReadelfSection* section = nullptr;
  const std::vector<tabwerk::test::ReadelfSection> sections = tabwerk::test::ReadelfSections(file);
  for (const auto& listed : sections)
    if (listed.name == version_block::kSectionName) section = &listed;
  ASSERT_NE(section, nullptr) << "readelf lists no " << version_block::kSectionName << " in "
                              << file;
  EXPECT_EQ(section->type, "PROGBITS");
  EXPECT_EQ(section->flags.find('A'), std::string::npos) << "the section is loaded";

  const std::string bytes =
      tabwerk::test::ReadFileBytes(file).substr(section->offset, section->size);
  EXPECT_EQ(DumpVersionBlock(bytes), ProgramBlockDump());

  // What the version-information functions copy is the same block.
  std::vector<char> buffer(GetFileVersionInfoSizeA(file));
  ASSERT_TRUE(GetFileVersionInfoA(file, static_cast<std::uint32_t>(buffer.size()), buffer.data()));
  EXPECT_EQ(std::string(buffer.data(), bytes.size()), bytes);
}

TEST(VersionSection, ReadelfShowsItInABuiltProgramWithTheWholeVersionBlock) {
  ExpectProgramVersionSection(tabwerk::test::VersionFixture("program"));
}

TEST(VersionSection, TheProgramFileZarnTabwerkCarriesIt) {
#ifdef TABWERK_PROGRAM_FILE
  ExpectProgramVersionSection(TABWERK_PROGRAM_FILE);
#else
  GTEST_SKIP() << "ZARN_Tabwerk is not built with tabwerk_add_version_section()";
#endif
}

}  // namespace
}  // namespace platform
