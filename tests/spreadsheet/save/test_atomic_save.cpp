// The atomic save and its one error text: a complete new file or nothing at
// all, whatever goes wrong, and the old file untouched then.

#include "spreadsheet/save/atomic_save.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "spreadsheet/cells/error.h"
#ifdef _WIN32
#include "platform/file_io.h"
#include "platform/system_messages.h"
#include "platform/windows_support.h"
#endif
#include "spreadsheet/save/save_error.h"
#include "tests/support/expect_throw_message.h"
#include "tests/support/full_disk.h"
#include "tests/support/path_errors.h"
#include "tests/support/temp_dir.h"

namespace spreadsheet::save {
namespace {

using tabwerk::test::ReadFileBytes;
using tabwerk::test::TempDir;

constexpr char kOldContent[] = "alter Inhalt";

void Write(FileWriter& file, std::string_view text) { file.Write(text.data(), text.size()); }

// Bytes of `size` that tell their offsets apart.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
  return bytes;
}

TEST(SaveErrorText, NamesThePathAndTheReason) {
  EXPECT_EQ(SaveErrorText("/ziel/messung.xls", "sie ist schreibgeschützt"),
            "Datei \"/ziel/messung.xls\" kann nicht gespeichert werden: sie ist schreibgeschützt");
  EXPECT_THROW_MESSAGE(ThrowSaveError("messung.xlsx", ENOSPC), spreadsheet::SaveError,
                       "Datei \"messung.xlsx\" kann nicht gespeichert werden: " +
                           std::string(std::strerror(ENOSPC)));
}

TEST(AtomicSave, WritesTheWholeFileAndNothingElse) {
  TempDir dir;
  const std::string target = dir.File("messung.xls");
  const std::string contents = Pattern(3 * FileWriter::kDefaultBufferSize + 5);
  SaveFileAtomically(target, [&](FileWriter& file) { Write(file, contents); });
  EXPECT_EQ(dir.Listing(), "messung.xls\n");
  EXPECT_EQ(ReadFileBytes(target), contents);
}

// The writer's patch of a field that was written a buffer ago: its first
// half already on disk, its second still in the buffer when the save
// patches it.
TEST(AtomicSave, PatchesAcrossTheFlushedBoundary) {
  TempDir dir;
  const std::string target = dir.Write("messung.xlsx", kOldContent);
  std::string expected = Pattern(FileWriter::kDefaultBufferSize + 1000);
  const std::size_t field = FileWriter::kDefaultBufferSize - 4;
  SaveFileAtomically(target, [&](FileWriter& file) {
    Write(file, std::string_view(expected).substr(0, field + 4));
    Write(file, std::string_view(expected).substr(field + 4));  // flushes the first part
    file.Overwrite(field, "12345678", 8);
    file.Overwrite(10, "Z", 1);
  });
  expected.replace(field, 8, "12345678");
  expected[10] = 'Z';
  EXPECT_EQ(dir.Listing(), "messung.xlsx\n");
  EXPECT_EQ(ReadFileBytes(target), expected);
}

// A workbook that is replaced keeps its mode; one without any write bit is
// refused by its mode alone, which holds for the superuser too, and stays
// as it was.
struct ModeCase {
  const char* name;
  mode_t mode;
  bool replaced;
};
void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }

class AtomicSaveOverAFileWithMode : public testing::TestWithParam<ModeCase> {};

mode_t ModeOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

TEST_P(AtomicSaveOverAFileWithMode, KeepsTheModeOrRefusesAWriteProtectedFile) {
  TempDir dir;
  const std::string target = dir.Write("messung.xlsx", kOldContent);
  ASSERT_EQ(::chmod(target.c_str(), GetParam().mode), 0);
  const auto save = [&] {
    SaveFileAtomically(target, [](FileWriter& file) { Write(file, "neu"); });
  };
  if (GetParam().replaced) {
    save();
    EXPECT_EQ(ReadFileBytes(target), "neu");
  } else {
    EXPECT_THROW_MESSAGE(save(), SaveError, SaveErrorText(target, kWriteProtectedReason));
    EXPECT_EQ(ReadFileBytes(target), kOldContent);
  }
  EXPECT_EQ(ModeOf(target), GetParam().mode);
  EXPECT_EQ(dir.Listing(), "messung.xlsx\n");
}

// A Windows file has one write bit, its read-only attribute, which the C
// runtime shows as 0666 or 0444.
#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(Modes, AtomicSaveOverAFileWithMode,
                         testing::Values(ModeCase{"Writable", 0666, true},
                                         ModeCase{"ReadOnly", 0444, false}),
                         [](const testing::TestParamInfo<ModeCase>& c) {
                           return std::string(c.param.name);
                         });
#else
INSTANTIATE_TEST_SUITE_P(Modes, AtomicSaveOverAFileWithMode,
                         testing::Values(ModeCase{"PrivateToItsOwner", 0600, true},
                                         ModeCase{"ReadableByItsGroup", 0640, true},
                                         ModeCase{"WritableByItsGroupOnly", 0060, true},
                                         ModeCase{"ReadOnlyForEveryone", 0444, false},
                                         ModeCase{"NoBitsAtAll", 0000, false}),
                         [](const testing::TestParamInfo<ModeCase>& c) {
                           return std::string(c.param.name);
                         });
#endif

// Where the contents fail: before anything is written, with the first
// buffer on disk, and after everything was written.
struct FailureCase {
  const char* name;
  std::size_t bytes_before;
};
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class AtomicSaveFailing : public testing::TestWithParam<FailureCase> {};

TEST_P(AtomicSaveFailing, PassesTheErrorOnAndLeavesTheOldFileAlone) {
  for (const bool old_file : {false, true}) {
    SCOPED_TRACE(old_file ? "over an old file" : "a first save");
    TempDir dir;
    const std::string target =
        old_file ? dir.Write("messung.xls", kOldContent) : dir.File("messung.xls");
    const std::string before = dir.Listing();
    EXPECT_THROW_MESSAGE(SaveFileAtomically(target,
                                            [&](FileWriter& file) {
                                              Write(file, Pattern(GetParam().bytes_before));
                                              throw std::runtime_error("Abbruch");
                                            }),
                         std::runtime_error, "Abbruch");
    EXPECT_EQ(dir.Listing(), before);
    if (old_file) {
      EXPECT_EQ(ReadFileBytes(target), kOldContent);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Points, AtomicSaveFailing,
    testing::Values(FailureCase{"BeforeTheFirstByte", 0},
                    FailureCase{"WithABufferOnDisk", FileWriter::kDefaultBufferSize + 1},
                    FailureCase{"AfterTheLastByte", 3 * FileWriter::kDefaultBufferSize}),
    [](const testing::TestParamInfo<FailureCase>& c) { return std::string(c.param.name); });

// A disk that fills up: below the writer's buffer the last flush fails,
// above it a flush in the middle of the contents, after a short write. The
// error is the save's text, once, with the system's reason.
struct SizeLimitCase {
  const char* name;
  tabwerk::test::FullDisk disk;
};
void PrintTo(const SizeLimitCase& c, std::ostream* out) { *out << c.name; }

class AtomicSaveFileSizeLimit : public testing::TestWithParam<SizeLimitCase> {};

TEST_P(AtomicSaveFileSizeLimit, RaisesTheSaveErrorAndLeavesTheOldFileAlone) {
  TempDir dir;
  const std::string target = dir.Write("messung.xls", kOldContent);
  const std::string contents = Pattern(3 * FileWriter::kDefaultBufferSize);
  EXPECT_EQ(
      tabwerk::test::SaveErrorOnFullDisk(
          GetParam().disk,
          [&] { SaveFileAtomically(target, [&](FileWriter& file) { Write(file, contents); }); }),
      "Datei \"" + target +
          "\" kann nicht gespeichert werden: " + std::strerror(tabwerk::test::kFullDiskError));
  EXPECT_EQ(dir.Listing(), "messung.xls\n");
  EXPECT_EQ(ReadFileBytes(target), kOldContent);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, AtomicSaveFileSizeLimit,
    // On Windows the one write of the contents fails in both.
    testing::Values(SizeLimitCase{"AtTheLastFlush", {1000, 1}},
                    SizeLimitCase{"InTheMiddle", {FileWriter::kDefaultBufferSize * 3 / 2, 1}}),
    [](const testing::TestParamInfo<SizeLimitCase>& c) { return std::string(c.param.name); });

// A place that refuses the new file when it is made (a folder that is a
// regular file) or when it is put in the target's place (a folder holding
// something): the save's text with the system's reason, and the folder as
// it was.
TEST(AtomicSave, ARefusedPlaceRaisesTheSaveErrorAndLeavesNothing) {
  TempDir dir;
  const std::string file = dir.Write("datei", kOldContent);
  const std::string folder = dir.File("messung.xls");
  std::filesystem::create_directory(folder);
  dir.Write("messung.xls/inhalt", kOldContent);
  bool wrote = false;
  const auto write = [&](FileWriter& out) {
    wrote = true;
    Write(out, "neu");
  };
  const std::string before = dir.Listing();
  EXPECT_THROW_MESSAGE(
      SaveFileAtomically(file + "/messung.xls", write), Error,
      SaveErrorText(file + "/messung.xls", std::strerror(tabwerk::test::kPathThroughAFileError)));
  EXPECT_FALSE(wrote);
  EXPECT_THROW_MESSAGE(SaveFileAtomically(folder, write), Error,
                       SaveErrorText(folder, std::strerror(EISDIR)));
  EXPECT_TRUE(wrote);
  EXPECT_EQ(dir.Listing(), before);
  EXPECT_EQ(ReadFileBytes(file), kOldContent);
  EXPECT_EQ(ReadFileBytes(folder + "/inhalt"), kOldContent);
}

#ifdef _WIN32
// A workbook another program holds open without sharing its removal, as
// the spreadsheet holds an open workbook: refused with the program's own
// reason once the new file is complete, the old file as it was and no
// temporary left.
TEST(AtomicSave, ATargetHeldOpenByAnotherProgramIsRefused) {
  TempDir dir;
  const std::string target = dir.Write("messung.xlsx", kOldContent);
  const HANDLE held =
      CreateFileW(platform::windows::Wide(target).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_THROW_MESSAGE(SaveFileAtomically(target, [](FileWriter& file) { Write(file, "neu"); }),
                       SaveError,
                       SaveErrorText(target, platform::SystemMessage(platform::kErrorHeldOpen)));
  CloseHandle(held);
  EXPECT_EQ(dir.Listing(), "messung.xlsx\n");
  EXPECT_EQ(ReadFileBytes(target), kOldContent);
}
#endif

}  // namespace
}  // namespace spreadsheet::save
