// The version-information functions on programs built with version blocks:
// the fixed file info, the translation list and the string table of the
// program's own description, sub-block names in any letter case, texts in
// Windows-1252, files without version information, and malformed blocks.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/version_info.h"
#include "tabwerk/version.h"
#include "tests/platform/case_name.h"
#include "tests/platform/version_test_files.h"
#include "tests/support/temp_dir.h"

namespace platform {
namespace {

using tabwerk::test::ProgramFixtureBlock;
using tabwerk::test::TempDir;
using tabwerk::test::VersionFixture;

// A file's version information as the lookup reads it: the size, a zeroed
// buffer of that size, the copy.
class VersionInfo {
 public:
  explicit VersionInfo(const std::string& path)
      : size_(GetFileVersionInfoSizeA(path)), buffer_(size_, '\0') {
    if (size_ > 0) copied_ = GetFileVersionInfoA(path, size_, buffer_.data());
  }

  std::uint32_t size() const { return size_; }
  bool copied() const { return copied_; }

  // The text at `sub_block`, or nothing when the query fails.
  std::optional<std::string> Text(std::string_view sub_block) const {
    // No length is asked for, so the text is taken up to its NUL. The query has to hand out a
    // terminated text even where the stored one has lost its terminator.
    const void* value = nullptr;
    if (!VerQueryValueA(buffer_.data(), sub_block, &value, nullptr)) return std::nullopt;
    return std::string(static_cast<const char*>(value));
  }

  // The value's bytes, as many as the query reports.
  std::optional<std::string> Bytes(std::string_view sub_block) const {
    // Takes the reported length instead of stopping at a NUL, so binary values with zero bytes
    // come back whole and a text brings its terminator along.
    const void* value = nullptr;
    std::uint32_t length = 0;
    if (!VerQueryValueA(buffer_.data(), sub_block, &value, &length)) return std::nullopt;
    return std::string(static_cast<const char*>(value), length);
  }

 private:
  // Has to stay declared before buffer_: members are initialised in this order, and buffer_ takes
  // its length from size_.
  std::uint32_t size_;
  std::vector<char> buffer_;
  bool copied_ = false;
};

// Reads field number `index`, counted in 32-bit fields and not in bytes, low byte first: BD 04 EF
// FE gives 0xFEEF04BD. The caller makes sure that `bytes` holds at least 4 * index + 4 bytes.
std::uint32_t U32(const std::string& bytes, std::size_t index) {
  std::uint32_t value = 0;
  // The test comes before the decrement, so the body sees i as 3, 2, 1, 0 and the unsigned counter
  // cannot wrap inside it.
  for (std::size_t i = 4; i-- > 0;)
    value = value << 8 | static_cast<unsigned char>(bytes[4 * index + i]);
  return value;
}

TEST(VersionInfoOfTheProgram, FixedFileInfoCarriesTheProjectVersion) {
  const VersionInfo info(VersionFixture("program"));
  ASSERT_TRUE(info.copied());
  const std::optional<std::string> fixed = info.Bytes("\\");
  ASSERT_TRUE(fixed);
  // 52 bytes are the 13 fields listed below. The test stops here on another size because U32 would
  // read past a shorter value.
  ASSERT_EQ(fixed->size(), 52u);
  const auto version_ms =
      static_cast<std::uint32_t>(tabwerk::kVersionMajor << 16 | tabwerk::kVersionMinor);
  const auto version_ls =
      static_cast<std::uint32_t>(tabwerk::kVersionPatch << 16 | tabwerk::kVersionBuild);
  const std::vector<std::uint32_t> expected = {
      0xFEEF04BD, 0x00010000,     // signature, structure version
      version_ms, version_ls,     // file version
      version_ms, version_ls,     // product version
      0x3F,       0,              // flags mask, flags
      4,          1,          0,  // 32-bit Windows, application, subtype
      0,          0};             // file date
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(U32(*fixed, i), expected[i]) << "field " << i;
  EXPECT_EQ(info.Bytes(""), fixed) << "the empty path is the root too";
}

TEST(VersionInfoOfTheProgram, TranslationListIsGermanWithWindowsLatin1) {
  const VersionInfo info(VersionFixture("program"));
  // Two 16-bit words with the low byte first, 0x0407 and 0x04E4. Written one after the other they
  // are the key 040704E4 of the string table that the other tests query.
  EXPECT_EQ(info.Bytes("\\VarFileInfo\\Translation"), std::string("\x07\x04\xE4\x04", 4));
}

struct Entry {
  const char* key;
  std::string value;
};

void PrintTo(const Entry& e, std::ostream* os) { *os << e.key; }

class ProgramStringTable : public ::testing::TestWithParam<Entry> {};

TEST_P(ProgramStringTable, HoldsTheEntry) {
  const VersionInfo info(VersionFixture("program"));
  // A failed query gives nothing, which differs from an empty string, so the entries listed with
  // an empty value must really be stored in the table.
  EXPECT_EQ(info.Text(std::string("\\StringFileInfo\\040704E4\\") + GetParam().key),
            GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    TenEntries, ProgramStringTable,
    ::testing::Values(Entry{"CompanyName", "ZARN"}, Entry{"FileDescription", ""},
                      Entry{"FileVersion", tabwerk::kVersionText}, Entry{"InternalName", ""},
                      Entry{"LegalCopyright", ""}, Entry{"LegalTrademarks", ""},
                      Entry{"OriginalFilename", ""}, Entry{"ProductName", ""},
                      // The product's version text differs from its fixed number.
                      Entry{"ProductVersion", "1.0.0.0"}, Entry{"Comments", ""}),
    [](const ::testing::TestParamInfo<Entry>& param) { return std::string(param.param.key); });

struct SubBlock {
  const char* what;
  const char* path;
};

void PrintTo(const SubBlock& s, std::ostream* os) { *os << s.what; }

class SubBlockSpelling : public ::testing::TestWithParam<SubBlock> {};

TEST_P(SubBlockSpelling, FindsTheFileVersion) {
  EXPECT_EQ(VersionInfo(VersionFixture("program")).Text(GetParam().path), tabwerk::kVersionText);
}

// A doubled backslash in a literal is one separator in the path, so the last case has two
// separators at the start, two before the table, one before the key and one at the end.
INSTANTIATE_TEST_SUITE_P(
    LetterCaseAndSeparators, SubBlockSpelling,
    ::testing::Values(SubBlock{"from the root", "\\StringFileInfo\\040704E4\\FileVersion"},
                      SubBlock{"as the window asks", "StringFileInfo\\040704E4\\Fileversion"},
                      SubBlock{"in lower case", "stringfileinfo\\040704e4\\fileversion"},
                      SubBlock{"in upper case", "STRINGFILEINFO\\040704E4\\FILEVERSION"},
                      SubBlock{"with doubled and trailing separators",
                               "\\\\StringFileInfo\\\\040704e4\\FileVersion\\"}),
    tabwerk::test::NameFromWhat{});

class MissingSubBlock : public ::testing::TestWithParam<SubBlock> {};

TEST_P(MissingSubBlock, QueryFails) {
  EXPECT_EQ(VersionInfo(VersionFixture("program")).Text(GetParam().path), std::nullopt);
}

// The first two cases need names compared over their full length on both sides. 040904E4 differs
// from the stored table in one digit, so no other table may stand in for a missing one, and a path
// that goes on below a text entry must not fall back to that entry.
INSTANTIATE_TEST_SUITE_P(
    NamesThatAreNotThere, MissingSubBlock,
    ::testing::Values(SubBlock{"a prefix of the key", "StringFileInfo\\040704E4\\FileVersio"},
                      SubBlock{"the key as a prefix", "StringFileInfo\\040704E4\\FileVersionX"},
                      SubBlock{"the key with a blank", "StringFileInfo\\040704E4\\File Version"},
                      SubBlock{"a prefix of the table", "StringFileInfo\\040704E\\FileVersion"},
                      SubBlock{"another table", "StringFileInfo\\040904E4\\FileVersion"},
                      SubBlock{"a level left out", "StringFileInfo\\FileVersion"},
                      SubBlock{"below a text entry", "StringFileInfo\\040704E4\\FileVersion\\x"},
                      SubBlock{"the table under VarFileInfo", "VarFileInfo\\040704E4\\FileVersion"},
                      SubBlock{"Translation without VarFileInfo", "Translation"}),
    tabwerk::test::NameFromWhat{});

TEST(VersionInfoTexts, ComeInWindows1252WithAQuestionMarkForOtherCharacters) {
  const VersionInfo info(VersionFixture("code_page_texts"));
  // The literal is split after \xD6 because a hexadecimal escape takes in every hexadecimal digit
  // that follows, and the f and e of "fen" would be read as part of it.
  EXPECT_EQ(info.Text("StringFileInfo\\040704E4\\FileDescription"),
            "Messwerte f\xFCr \xD6"
            "fen \x96 5 \x80");
  // Omega has no place in the code page; the emoji is one character in two
  // UTF-16 units and becomes one question mark.
  EXPECT_EQ(info.Text("StringFileInfo\\040704E4\\Comments"), "? und ?");
}

TEST(VersionInfoTexts, LengthCountsTheCharactersOfTheCopyWithItsNul) {
  const VersionInfo info(VersionFixture("code_page_texts"));
  // Seven characters and the NUL make 8, although the emoji takes two units in the stored UTF-16:
  // the length belongs to the converted copy. The explicit 8 also keeps the NUL in the expected
  // string, which would otherwise end before it.
  EXPECT_EQ(info.Bytes("StringFileInfo\\040704E4\\Comments"), std::string("? und ?\0", 8));
  EXPECT_EQ(info.Bytes("StringFileInfo\\040704E4\\FileVersion"), std::string("1.2.1.0\0", 8));
}

TEST(VersionInfoTexts, TableAndKeyStoredInOtherLetterCaseAreFound) {
  EXPECT_EQ(VersionInfo(VersionFixture("other_letter_case"))
                .Text("StringFileInfo\\040704E4\\FileVersion"),
            "1.2.1.0");
}

TEST(GetFileVersionInfoSizeA, ZeroForFilesWithoutVersionInformation) {
  const TempDir dir;
  // Opening a FIFO for reading normally waits until some process opens it for writing, so a lookup
  // that simply opened every path would hang on this one.
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
  for (const std::string& path :
       {VersionFixture("without_block"), dir.Write("messung.csv", "Kanal;1\n"),
        dir.Write("empty", ""), dir.path().string(), dir.File("missing"), dir.File("fifo")}) {
    EXPECT_EQ(GetFileVersionInfoSizeA(path), 0u) << path;
    std::vector<char> buffer(64, '\0');
    EXPECT_FALSE(GetFileVersionInfoA(path, 64, buffer.data())) << path;
  }
}

TEST(GetFileVersionInfoA, CopiesTheBlockAsTheFileCarriesIt) {
  const std::string path = VersionFixture("program");
  const std::uint32_t size = GetFileVersionInfoSizeA(path);
  const std::string block = ProgramFixtureBlock();
  // The reported size may exceed the block, so only the block's own bytes are compared. This
  // assertion keeps that comparison inside the buffer.
  ASSERT_GE(size, block.size());
  std::vector<char> buffer(size, '\0');
  ASSERT_TRUE(GetFileVersionInfoA(path, size, buffer.data()));
  EXPECT_EQ(std::string(buffer.data(), block.size()), block);
}

TEST(GetFileVersionInfoA, RefusesASmallerBufferAndLeavesItAlone) {
  const std::string path = VersionFixture("program");
  const std::uint32_t size = GetFileVersionInfoSizeA(path);
  // With a size of 0, the size - 1 below would wrap to 4294967295.
  ASSERT_GT(size, 0u);
  // The buffer really has `size` bytes although one less is announced, so a copy that ignored the
  // limit would stay in bounds and show up as changed 0x55 bytes.
  std::vector<char> buffer(size, '\x55');
  EXPECT_FALSE(GetFileVersionInfoA(path, size - 1, buffer.data()));
  EXPECT_EQ(buffer, std::vector<char>(size, '\x55'));
}

TEST(VerQueryValueA, FailsOnAZeroedBuffer) {
  // What the lookup queries when the copy failed.
  const std::vector<char> zeroed(64, '\0');
  const void* value = nullptr;
  EXPECT_FALSE(
      VerQueryValueA(zeroed.data(), "StringFileInfo\\040704E4\\FileVersion", &value, nullptr));
  EXPECT_FALSE(VerQueryValueA(zeroed.data(), "\\", &value, nullptr));
}

// Malformed blocks, made from the program's block and embedded by objcopy.
// Offsets are found through the keys, so the cases hold for any version.

// Where the node with `key` starts in `block`.
std::size_t NodeOf(const std::string& block, std::u16string_view key) {
  // The key as it is stored: each UTF-16 unit with its low byte first, then a zero unit. The
  // terminator keeps a key from matching the start of a longer one.
  std::string pattern;
  for (const char16_t unit : key)
    pattern += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
  pattern += std::string(2, '\0');
  const std::size_t at = block.find(pattern);
  if (at == std::string::npos) throw std::runtime_error("no such key in the block");
  // The match is the key; its node starts 6 bytes earlier with three 16-bit words: the node's
  // length, the value length and the type.
  return at - 6;
}

void Put16(std::string& block, std::size_t at, std::size_t value) {
  block[at] = static_cast<char>(value & 0xFF);
  block[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// Low byte first, so F0 FF gives 0xFFF0. The casts keep a byte from 0x80 up from being widened as
// a negative number.
std::size_t Get16(const std::string& block, std::size_t at) {
  return static_cast<unsigned char>(block[at]) |
         static_cast<std::size_t>(static_cast<unsigned char>(block[at + 1])) << 8;
}

struct Malformed {
  const char* what;
  std::function<void(std::string&)> change;
  bool has_size;                            // GetFileVersionInfoSizeA gives more than 0
  std::optional<std::string> file_version;  // what the query of "FileVersion" gives
};

void PrintTo(const Malformed& m, std::ostream* os) { *os << m.what; }

class MalformedBlock : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedBlock, IsReadAsFarAsItHoldsTogether) {
  std::string block = ProgramFixtureBlock();
  GetParam().change(block);
  const TempDir dir;
  const std::string file = tabwerk::test::WithVersionSection(dir.File("malformed"), block);

  const VersionInfo info(file);
  EXPECT_EQ(info.size() > 0, GetParam().has_size);
  // A block refused as a whole leaves nothing to query, so in the cases with has_size false the
  // file_version of the list is not compared.
  if (!info.copied()) return;
  EXPECT_EQ(info.Text("StringFileInfo\\040704E4\\FileVersion"), GetParam().file_version);
  // Every other query answers without a crash, whatever it finds.
  for (const char* sub_block :
       {"\\", "VarFileInfo\\Translation", "StringFileInfo\\040704E4\\CompanyName",
        "StringFileInfo\\040704E4\\Comments", "StringFileInfo\\040704E4", "StringFileInfo"}) {
    // Bytes copies as many bytes as the query reports, so the reported range is really read and
    // not just returned.
    info.Bytes(sub_block);
  }
}

const std::string kVersion = tabwerk::kVersionText;
// Offset 0 holds the root's length and offset 6 the first character of its key; damage there costs
// the file all its version information. A root length of 20 leaves 14 bytes after the header, 7 of
// the 15 characters of VS_VERSION_INFO. Damage further down keeps the size and only decides what
// the query finds. CompanyName comes before FileVersion, and a length of 0 gives no step to the
// next entry, so FileVersion is out of reach. A wrong text length alone, at node offset 2, still
// lets the text be found.
INSTANTIATE_TEST_SUITE_P(
    Blocks, MalformedBlock,
    ::testing::Values(
        Malformed{"unchanged", [](std::string&) {}, true, kVersion},
        Malformed{"empty section", [](std::string& b) { b.clear(); }, false, std::nullopt},
        Malformed{"cut to four bytes", [](std::string& b) { b.resize(4); }, false, std::nullopt},
        Malformed{"cut inside the root", [](std::string& b) { b.resize(b.size() / 2); }, false,
                  std::nullopt},
        Malformed{"root shorter than a node header", [](std::string& b) { Put16(b, 0, 4); }, false,
                  std::nullopt},
        Malformed{"root longer than the section", [](std::string& b) { Put16(b, 0, b.size() + 4); },
                  false, std::nullopt},
        Malformed{"root key misspelt", [](std::string& b) { b[6] = 'W'; }, false, std::nullopt},
        Malformed{"root ending inside its key", [](std::string& b) { Put16(b, 0, 20); }, false,
                  std::nullopt},
        Malformed{"bytes after the root", [](std::string& b) { b += "Rest"; }, true, kVersion},
        Malformed{"StringFileInfo misspelt",
                  [](std::string& b) { b[NodeOf(b, u"StringFileInfo") + 6] = 'T'; }, true,
                  std::nullopt},
        Malformed{"string table of length 0",
                  [](std::string& b) { Put16(b, NodeOf(b, u"040704E4"), 0); }, true, std::nullopt},
        Malformed{"string table longer than StringFileInfo",
                  [](std::string& b) { Put16(b, NodeOf(b, u"040704E4"), 0xFFF0); }, true,
                  std::nullopt},
        Malformed{"entry of length 0 before FileVersion",
                  [](std::string& b) { Put16(b, NodeOf(b, u"CompanyName"), 0); }, true,
                  std::nullopt},
        Malformed{"FileVersion text longer than its node",
                  [](std::string& b) { Put16(b, NodeOf(b, u"FileVersion") + 2, 0x7FFF); }, true,
                  kVersion},
        Malformed{"FileVersion text length counted in bytes",
                  [](std::string& b) {
                    const std::size_t node = NodeOf(b, u"FileVersion");
                    Put16(b, node + 2, 2 * Get16(b, node + 2));
                  },
                  true, kVersion},
        Malformed{"FileVersion node ending before the NUL",
                  [](std::string& b) {
                    const std::size_t node = NodeOf(b, u"FileVersion");
                    Put16(b, node, Get16(b, node) - 2);
                  },
                  true, kVersion},
        Malformed{"FileVersion storing no text",
                  [](std::string& b) { Put16(b, NodeOf(b, u"FileVersion") + 2, 0); }, true,
                  std::string()}),
    tabwerk::test::NameFromWhat{});

}  // namespace
}  // namespace platform
