// ELF sections: one section read by name, in each ELF class and byte order,
// and malformed files refused without reading past them.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "platform/elf_section.h"
#include "platform/version_block.h"
#include "tests/platform/case_name.h"
#include "tests/platform/version_test_files.h"
#include "tests/support/temp_dir.h"

namespace platform {
namespace {

using tabwerk::test::ProgramFixtureBlock;
using tabwerk::test::ReadFileBytes;
using tabwerk::test::RunCommand;
using tabwerk::test::ShellQuoted;
using tabwerk::test::TempDir;
using tabwerk::test::VersionFixture;
using version_block::kSectionName;

// Runs ReadElfSection over prebuilt fixture programs, over files that objcopy makes during the
// test and over damaged copies of one fixture, and compares the result with the expected bytes or
// with std::nullopt. For the damaged copies, ElfBytes loads the program and finds the version
// section through readelf, so the code under test has no part in that. A Corruption then changes
// the bytes in memory, and they go to a temporary file, since the reader takes a path. kLimit has
// to be at least the block's size, or the comparisons with the whole block would fail.
constexpr std::size_t kLimit = 0x10000;

TEST(ReadElfSection, GivesTheEmbeddedVersionBlockByteForByte) {
  EXPECT_EQ(ReadElfSection(VersionFixture("program"), kSectionName, kLimit), ProgramFixtureBlock());
}

TEST(ReadElfSection, NothingForAProgramWithoutTheSection) {
  EXPECT_EQ(ReadElfSection(VersionFixture("without_block"), kSectionName, kLimit), std::nullopt);
}

// A section longer than the limit is cut, not refused: with 10 the first ten bytes come back.
TEST(ReadElfSection, GivesAtMostTheLimit) {
  EXPECT_EQ(ReadElfSection(VersionFixture("program"), kSectionName, 10),
            ProgramFixtureBlock().substr(0, 10));
}

TEST(ReadElfSection, MatchesTheWholeNameOnly) {
  const TempDir dir;
  // Each section holds a different letter, so the result tells which of the three was read.
  const std::string longer = dir.Write("longer", "L"), shorter = dir.Write("shorter", "S"),
                    exact = dir.Write("exact", "E");
  auto add = [](const std::string& name, const std::string& file) {
    return " --add-section " + ShellQuoted(name + "=" + file);
  };
  const std::string base = VersionFixture("without_block");
  const std::string near = dir.File("near"), with_exact = dir.File("with_exact");
  const std::string objcopy = ShellQuoted(TABWERK_OBJCOPY);
  const std::string name(kSectionName);
  // Adds one name with an extra s and one without its last character, to catch a comparison that
  // checks only a prefix.
  RunCommand(objcopy + add(name + "s", longer) + add(name.substr(0, name.size() - 1), shorter) +
             " " + ShellQuoted(base) + " " + ShellQuoted(near));
  // The exact section is added to the file that already holds both near names, so the reader has
  // to pass over them.
  RunCommand(objcopy + add(name, exact) + " " + ShellQuoted(near) + " " + ShellQuoted(with_exact));

  EXPECT_EQ(ReadElfSection(near, kSectionName, kLimit), std::nullopt);
  EXPECT_EQ(ReadElfSection(with_exact, kSectionName, kLimit), "E");
}

TEST(ReadElfSection, NothingForFilesThatAreNoElfFiles) {
  const TempDir dir;
  // Opening a FIFO for reading normally blocks until a writer comes, so a reader that does not
  // rule it out would hang here.
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
  // The magic is split into two literals because E is a hex digit and would be drawn into the \x7F
  // escape. /dev/zero never ends, so a reader must not try to load it whole.
  for (const std::string& path : {dir.Write("text.txt",
                                            "\x7F"
                                            "ELF is what this is not\n"),
                                  dir.Write("empty", ""),
                                  dir.Write("magic_only",
                                            "\x7F"
                                            "ELF"),
                                  dir.path().string(), dir.File("missing"), dir.File("fifo"),
                                  std::string("/dev/zero"), std::string()}) {
    EXPECT_EQ(ReadElfSection(path, kSectionName, kLimit), std::nullopt) << path;
  }
}

// Each ELF class and byte order, in files whose only section is the one
// sought (objcopy makes them from raw bytes).
class ElfFormat : public ::testing::TestWithParam<const char*> {};

TEST_P(ElfFormat, FindsTheSection) {
  const TempDir dir;
  const std::string payload = ProgramFixtureBlock();
  const std::string raw = dir.Write("raw", payload), elf = dir.File("elf");
  // With -I binary objcopy puts the raw bytes into .data, which is then renamed to the section
  // sought. GetParam() picks the class and byte order.
  RunCommand(ShellQuoted(TABWERK_OBJCOPY) + " -I binary -O " + GetParam() +
             " --rename-section .data=" + std::string(kSectionName) + " " + ShellQuoted(raw) + " " +
             ShellQuoted(elf));
  EXPECT_EQ(ReadElfSection(elf, kSectionName, kLimit), payload);
}

INSTANTIATE_TEST_SUITE_P(ClassesAndByteOrders, ElfFormat,
                         ::testing::Values("elf32-little", "elf32-big", "elf64-little",
                                           "elf64-big"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                           // googletest allows only letters, digits and underscores in these
                           // names, so elf32-little becomes Elf32Little.
                           return tabwerk::test::CaseName(param.param);
                         });

// The fixture "program" as bytes, with the fields of a 64-bit little-endian
// ELF file that the corruptions below change.
class ElfBytes {
 public:
  // Positions in the file header: the section table's offset, the size of one entry, the entry
  // count and the index of the name table. Those on the next line count from the start of a
  // section header.
  static constexpr std::size_t kShoff = 0x28, kShentsize = 0x3A, kShnum = 0x3C, kShstrndx = 0x3E;
  static constexpr std::size_t kShName = 0, kShType = 4, kShOffset = 24, kShSize = 32, kShLink = 40;
  // The type of a section that takes no space in the file, so its offset and size describe no
  // bytes to read.
  static constexpr std::uint64_t kNoBits = 8;

  // version_index stays 0 when readelf lists no such section. Entry 0 of the table is reserved, so
  // 0 can stand for not found, and the test asserts on it.
  ElfBytes() : bytes(ReadFileBytes(VersionFixture("program"))) {
    for (const auto& section : tabwerk::test::ReadelfSections(VersionFixture("program")))
      if (section.name == kSectionName) version_index = section.index;
  }

  std::uint64_t Get(std::size_t at, std::size_t size) const {
    std::uint64_t value = 0;
    // Goes from the highest byte down, so that the first byte ends up lowest: 40 00 gives 0x40.
    // The cast keeps bytes from 0x80 up from being sign-extended.
    for (std::size_t i = size; i-- > 0;)
      value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
  }
  void Set(std::size_t at, std::size_t size, std::uint64_t value) {
    for (std::size_t i = 0; i < size; ++i, value >>= 8)
      bytes[at + i] = static_cast<char>(value & 0xFF);
  }
  // Reads the table's offset from the current bytes, so a change at kShoff moves each later
  // result. A 64-bit section header takes 64 bytes.
  std::size_t SectionHeader(std::uint64_t index) const {
    return static_cast<std::size_t>(Get(kShoff, 8) + index * 64);
  }
  std::uint64_t SectionCount() const { return Get(kShnum, 2); }
  std::uint64_t NamesIndex() const { return Get(kShstrndx, 2); }
  std::size_t Names() const { return SectionHeader(NamesIndex()); }
  std::size_t Version() const { return SectionHeader(version_index); }
  std::uint64_t Size() const { return bytes.size(); }

  std::string bytes;
  unsigned version_index = 0;
};

struct Corruption {
  const char* what;
  std::function<void(ElfBytes&)> change;
  bool still_found;
};

void PrintTo(const Corruption& c, std::ostream* os) { *os << c.what; }

class CorruptElf : public ::testing::TestWithParam<Corruption> {};

TEST_P(CorruptElf, FindsTheSectionOnlyWhereTheFileStillHoldsIt) {
  ElfBytes elf;
  ASSERT_NE(elf.version_index, 0u) << "readelf lists no version section";
  GetParam().change(elf);
  const TempDir dir;
  const std::string file = dir.Write("corrupt", elf.bytes);
  const std::optional<std::string> section = ReadElfSection(file, kSectionName, kLimit);
  if (GetParam().still_found) {
    EXPECT_EQ(section, ProgramFixtureBlock());
  } else {
    EXPECT_EQ(section, std::nullopt);
  }
}

// Offsets set to e.Size() begin exactly at the end of the file. ~0 - 8 is 9 below 2^64, so adding
// the table's length wraps to a small number that a plain end check would accept. 0xFF00 headers
// of 64 bytes would need 4177920 bytes. The name table cut at the name's offset plus 3 keeps three
// characters of the name and loses its end.
INSTANTIATE_TEST_SUITE_P(
    Corruptions, CorruptElf,
    ::testing::Values(
        Corruption{"unchanged", [](ElfBytes&) {}, true},
        Corruption{"no ELF magic", [](ElfBytes& e) { e.Set(1, 1, 'F'); }, false},
        Corruption{"class 0", [](ElfBytes& e) { e.Set(4, 1, 0); }, false},
        Corruption{"class 3", [](ElfBytes& e) { e.Set(4, 1, 3); }, false},
        Corruption{"byte order 0", [](ElfBytes& e) { e.Set(5, 1, 0); }, false},
        Corruption{"byte order 3", [](ElfBytes& e) { e.Set(5, 1, 3); }, false},
        Corruption{"cut inside the file header", [](ElfBytes& e) { e.bytes.resize(40); }, false},
        Corruption{"cut inside the last section header",
                   [](ElfBytes& e) { e.bytes.resize(e.SectionHeader(e.SectionCount()) - 1); },
                   false},
        Corruption{"no section header table", [](ElfBytes& e) { e.Set(ElfBytes::kShoff, 8, 0); },
                   false},
        Corruption{"section header table past the end",
                   [](ElfBytes& e) { e.Set(ElfBytes::kShoff, 8, e.Size()); }, false},
        Corruption{"section header table offset that wraps around",
                   [](ElfBytes& e) { e.Set(ElfBytes::kShoff, 8, ~std::uint64_t{0} - 8); }, false},
        Corruption{"section headers shorter than 64 bytes",
                   [](ElfBytes& e) { e.Set(ElfBytes::kShentsize, 2, 40); }, false},
        Corruption{"more sections than the file holds",
                   [](ElfBytes& e) { e.Set(ElfBytes::kShnum, 2, 0xFF00); }, false},
        Corruption{"name table index past the last section",
                   [](ElfBytes& e) { e.Set(ElfBytes::kShstrndx, 2, e.SectionCount()); }, false},
        Corruption{"name table past the end",
                   [](ElfBytes& e) { e.Set(e.Names() + ElfBytes::kShOffset, 8, e.Size()); }, false},
        Corruption{
            "name table larger than the file",
            [](ElfBytes& e) { e.Set(e.Names() + ElfBytes::kShSize, 8, std::uint64_t{1} << 62); },
            false},
        Corruption{"name table without bytes in the file",
                   [](ElfBytes& e) { e.Set(e.Names() + ElfBytes::kShType, 4, ElfBytes::kNoBits); },
                   false},
        Corruption{
            "name table cut inside the section's name",
            [](ElfBytes& e) { e.Set(e.Names() + ElfBytes::kShSize, 8, e.Get(e.Version(), 4) + 3); },
            false},
        Corruption{"section name past the name table",
                   [](ElfBytes& e) { e.Set(e.Version() + ElfBytes::kShName, 4, 0xFFFFFFF0); },
                   false},
        Corruption{"section past the end",
                   [](ElfBytes& e) { e.Set(e.Version() + ElfBytes::kShOffset, 8, e.Size()); },
                   false},
        Corruption{"section reaching past the end",
                   [](ElfBytes& e) { e.Set(e.Version() + ElfBytes::kShSize, 8, e.Size()); }, false},
        Corruption{
            "section without bytes in the file",
            [](ElfBytes& e) { e.Set(e.Version() + ElfBytes::kShType, 4, ElfBytes::kNoBits); },
            false},
        Corruption{"no sections counted, none in section 0",
                   [](ElfBytes& e) { e.Set(ElfBytes::kShnum, 2, 0); }, false},
        // The extended numbering keeps the count and the name table's index
        // in section 0 when the header's fields cannot hold them.
        Corruption{"count kept in section 0",
                   [](ElfBytes& e) {
                     // The count must be copied before kShnum is cleared, because SectionCount
                     // reads that field.
                     e.Set(e.SectionHeader(0) + ElfBytes::kShSize, 8, e.SectionCount());
                     e.Set(ElfBytes::kShnum, 2, 0);
                   },
                   true},
        Corruption{"name table index kept in section 0",
                   [](ElfBytes& e) {
                     e.Set(e.SectionHeader(0) + ElfBytes::kShLink, 4, e.NamesIndex());
                     // 0xFFFF in the header sends the reader to section 0 for the index. Set
                     // first, it would make NamesIndex return 0xFFFF in the line above.
                     e.Set(ElfBytes::kShstrndx, 2, 0xFFFF);
                   },
                   true}),
    tabwerk::test::NameFromWhat{});

}  // namespace
}  // namespace platform
