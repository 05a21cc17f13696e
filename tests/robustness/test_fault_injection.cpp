// Faults injected where a conversion meets what can fail: every cell
// operation of a run in turn, both number formats, the creation of the
// saved file, the input changed between its scan and the preamble copy, and
// a full disk. After every fault: the reports the run gives for it, no
// crash, no half-saved file and no temporary, an existing workbook intact
// where nothing is saved, and the same engine converts the next run as if
// nothing had happened.
//
// The engine's plain failure paths (a missing input, a bad data line, a
// missing target folder, an application that cannot start) are proven in
// tests/conversion/test_engine.cpp; the writer's own refusals in
// tests/spreadsheet/xls/test_xls_file.cpp.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "conversion/engine.h"
#include "platform/fail_points.h"
#include "platform/ini_profile.h"
#include "spreadsheet/cells/error.h"
#include "spreadsheet/cells/workbook_content.h"
#include "spreadsheet/xls/xls_file.h"
#include "tests/conversion/recording_host.h"
#include "tests/support/expect_throw_message.h"
#include "tests/support/scoped_lang.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fp = platform::fail_points;
using conversion::ConversionEngine;
using tabwerk::test::ReadFileBytes;
using tabwerk::test::RecordingHost;
using tabwerk::test::TempDir;
using Log = std::vector<std::string>;

const char* const kReadErrorBox =
    "Datenquelle kann nicht gelesen werden.\n\nIst sie durch ein anderes Programm schon auf ?";
const char* const kReadErrorLine =
    "Datenquelle kann nicht gelesen werden. (mit anderem Programm schon auf ?";
const char* const kSeriesErrorBox =
    "Fehler beim Lesen einer Messwertreihe\n\noder\n\nExcel zusätzlich geöffnet.";
const char* const kSaved = "xls-Datei gespeichert.";
const char* const kNotSaved = "xls-Datei nicht gespeichert.";
const char* const kDiscarded = "xls-Datei wegen Fehler nicht gespeichert.";
const char* const kDateHint = "Hinweis: Formatierung der Datumsangaben prüfen !";
const Log kSavedRun = {"", "Start ...", kSaved, "fertig."};
const Log kReadErrorRun = {"", "Start ...", kReadErrorLine};
const Log kSeriesErrorRun = {"", "Start ...", kDiscarded, "fertig."};

const std::string kOldWorkbook = "alte Mappe";
const std::string kSignature = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// Two series on one axis: line 4 is the separator line, so lines 1 and 2
// are the preamble, lines 3 and 7 the headers. The second series reuses
// the row of 10:30 and adds 10:00 below the axis.
const std::string kSmallExport =
    "Logger-Export\r\n"
    "Quelle: x.trep\r\n"
    "Kanal 1:Temperatur\r\n"
    "1,12/03/10,10:30:00,215.0\r\n"
    "2,12/03/10,10:15:00,210.0\r\n"
    "\r\n"
    "Kanal 2;Feuchte\r\n"
    "1,12/03/10,10:30:00,45.0\r\n"
    "2,12/03/10,10:00:00,47.0\r\n";
constexpr int kLastPreambleLine = 2;
constexpr int kHeaderLines[] = {3, 7};

using tabwerk::test::ScopedLang;

class FaultTest : public ::testing::Test {
 protected:
  FaultTest() {
    host.target_dir = out.path().string();
    host.source_file = in.Write("messung.csv", kSmallExport);
  }
  ~FaultTest() override { fp::DisarmAll(); }

  std::string Target() const { return out.File("messung.xls"); }

  // Runs one conversion over an existing workbook, with fresh reports.
  void RunOverOldWorkbook() {
    out.Write("messung.xls", kOldWorkbook);
    host.log.clear();
    host.boxes.clear();
    EXPECT_NO_THROW(engine.RunConversion());
  }

  // The run saved nothing: the old workbook and nothing beside it.
  void ExpectOldWorkbookOnly() const {
    EXPECT_EQ(out.Listing(), "messung.xls\n");
    EXPECT_EQ(ReadFileBytes(Target()), kOldWorkbook);
  }

  // The run saved a whole workbook in place of the old one.
  void ExpectNewWorkbookOnly() const {
    EXPECT_EQ(out.Listing(), "messung.xls\n");
    EXPECT_EQ(ReadFileBytes(Target()).substr(0, 8), kSignature);
  }

  // With every fault disarmed, the same engine converts as it always does.
  void ExpectTheNextRunConverts(const std::string& reference) {
    fp::DisarmAll();
    RunOverOldWorkbook();
    EXPECT_EQ(host.log, clean_run);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_FALSE(engine.application_connected());
    EXPECT_EQ(out.Listing(), "messung.xls\n");
    EXPECT_EQ(ReadFileBytes(Target()), reference) << "the next run saved another workbook";
  }

  // A clean conversion's workbook.
  std::string Reference() {
    RunOverOldWorkbook();
    EXPECT_EQ(host.log, clean_run);
    return ReadFileBytes(Target());
  }

  // The log of a clean conversion of the small export.
  Log clean_run = kSavedRun;

  TempDir in;
  TempDir out;
  RecordingHost host;
  ConversionEngine engine{host};
};

// ---------------------------------------------------------------- cell operations

// One pass of the cell operations' fail point in a clean run: what it did
// and on which input line.
struct Pass {
  std::string what;
  int line = 0;
};

// What a run must do when the cell operation of one pass fails.
enum class Outcome {
  kReadError,    // the preamble copy: the guarded open-and-scan step
  kSeriesError,  // a header step or a placement
  kVacant,       // the placement's entry test: the cell counts as vacant
  kFallback,     // the first number format: counts as refused
};

const char* Name(Outcome outcome) {
  switch (outcome) {
    case Outcome::kReadError:
      return "read error";
    case Outcome::kSeriesError:
      return "series error";
    case Outcome::kVacant:
      return "entry test taken as vacant";
    case Outcome::kFallback:
      return "first format taken as refused";
  }
  return "?";
}

// The outcome the run's procedures give for a failure at passes[index].
Outcome Expected(const std::vector<Pass>& passes, std::size_t index) {
  const Pass& pass = passes[index];
  if (pass.line <= kLastPreambleLine) return Outcome::kReadError;
  for (const int header : kHeaderLines) {
    if (pass.line == header) return Outcome::kSeriesError;
  }
  // A data line starts with the entry test: the time axis cell's Item and
  // Value, under their own guard.
  std::size_t first = index;
  while (first > 0 && passes[first - 1].line == pass.line) --first;
  if (index - first < 2) return Outcome::kVacant;
  if (pass.what == "NumberFormat") return Outcome::kFallback;
  return Outcome::kSeriesError;
}

// Every cell operation of a run fails once, n = 1 .. N, on one engine.
TEST_F(FaultTest, EveryCellOperationOfARunFailsOnceAndTheProgramGoesOn) {
  std::vector<Pass> passes;
  fp::Arm(fp::Site::kCellOperation, {.observer = [&](const char* what) {
            passes.push_back({what, engine.state().FLineNo});
          }});
  const std::string reference = Reference();
  ASSERT_EQ(Reference(), reference) << "the writer is not deterministic";
  passes.resize(passes.size() / 2);  // the census saw both runs
  ASSERT_GT(passes.size(), 30u);
  for (const char* what :
       {"Item", "Value", "SetValue", "NumberFormat", "EntireRow", "Select", "Insert"}) {
    EXPECT_TRUE(std::any_of(passes.begin(), passes.end(),
                            [&](const Pass& pass) { return pass.what == what; }))
        << what << " never ran";
  }

  std::map<Outcome, int> outcomes;
  int survived = 0;
  int vacant_changed_the_workbook = 0;
  for (std::size_t i = 0; i < passes.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    SCOPED_TRACE("fault at pass " + std::to_string(n) + ": " + passes[i].what + " on line " +
                 std::to_string(passes[i].line));
    const Outcome outcome = Expected(passes, i);
    int strikes = 0;
    fp::Arm(fp::Site::kCellOperation, {.on_pass = n, .action = [&](const char*) { ++strikes; }});
    RunOverOldWorkbook();
    EXPECT_EQ(strikes, 1);
    switch (outcome) {
      case Outcome::kReadError:
        EXPECT_EQ(host.boxes, Log{kReadErrorBox});
        EXPECT_EQ(host.log, kReadErrorRun);
        EXPECT_TRUE(engine.application_connected());
        ExpectOldWorkbookOnly();
        break;
      case Outcome::kSeriesError:
        EXPECT_EQ(host.boxes, Log{kSeriesErrorBox});
        EXPECT_EQ(host.log, kSeriesErrorRun);
        EXPECT_FALSE(engine.application_connected());
        ExpectOldWorkbookOnly();
        break;
      case Outcome::kVacant:
        EXPECT_TRUE(host.boxes.empty());
        EXPECT_EQ(host.log, kSavedRun);
        ExpectNewWorkbookOnly();
        if (ReadFileBytes(Target()) != reference) ++vacant_changed_the_workbook;
        break;
      case Outcome::kFallback:
        EXPECT_TRUE(host.boxes.empty());
        EXPECT_EQ(host.log, (Log{"", "Start ...", kSaved, kDateHint, "fertig."}));
        ExpectNewWorkbookOnly();
        break;
    }
    ExpectTheNextRunConverts(reference);
    if (!HasFailure()) ++survived;
    ++outcomes[outcome];
  }

  std::printf("[ faults   ] %zu cell operation faults injected, %d survived:", passes.size(),
              survived);
  for (const auto& [outcome, count] : outcomes) std::printf(" %d %s,", count, Name(outcome));
  std::printf(" %d of the vacant entry tests saved another workbook\n",
              vacant_changed_the_workbook);
  EXPECT_EQ(survived, static_cast<int>(passes.size()));
}

// Every cell operation of a merge of two exports fails once: the run ends
// as a read error, as a discarded run or, where the failure is absorbed,
// saved; nothing escapes, only a saved run leaves a workbook, and the next
// clean merge on the same engine saves the same workbook as the first.
TEST_F(FaultTest, EveryCellOperationOfAMergeFailsOnceAndTheProgramGoesOn) {
  const std::string later =
      "Logger-Export 2\r\nQuelle: y.trep\r\nKanal 1:Temperatur\r\n"
      "1,12/03/10,11:00:00,220.0\r\n2,12/03/10,10:30:00,216.0\r\n\r\n"
      "Kanal 3:Druck\r\n1,12/03/10,10:45:00,1000\r\n";
  host.merge = conversion::MergeRequest{{host.source_file, in.Write("b.csv", later)}, "gesamt"};
  const std::string target = out.File("gesamt.xls");
  const auto merge = [&] {
    std::filesystem::remove(target);
    host.log.clear();
    host.boxes.clear();
    EXPECT_NO_THROW(engine.RunConversion());
  };
  int passes = 0;
  fp::Arm(fp::Site::kCellOperation, {.observer = [&](const char*) { ++passes; }});
  merge();
  ASSERT_TRUE(engine.last_run_saved()) << ::testing::PrintToString(host.log);
  const std::string reference = ReadFileBytes(target);
  ASSERT_GT(passes, 40);

  int saved = 0;
  for (int n = 1; n <= passes; ++n) {
    SCOPED_TRACE("fault at pass " + std::to_string(n));
    fp::Arm(fp::Site::kCellOperation, {.on_pass = n, .action = [](const char*) {}});
    merge();
    const bool read_error = host.log.back() == kReadErrorLine;
    EXPECT_TRUE(read_error || host.log.back() == "fertig.") << ::testing::PrintToString(host.log);
    EXPECT_EQ(std::filesystem::exists(target), engine.last_run_saved());
    saved += engine.last_run_saved();
    fp::DisarmAll();
    merge();
    EXPECT_EQ(ReadFileBytes(target), reference) << "the next merge saved another workbook";
  }
  std::printf("[ faults   ] %d cell operation faults injected into a merge, %d saved\n", passes,
              saved);
}

// The first number format refused and then the fallback too: the fallback's
// refusal is the series error, and the hint still stands before "fertig.".
// The refusal of the first format alone: FallbackNumberFormatLeavesTheHint
// in tests/conversion/test_engine.cpp.
TEST_F(FaultTest, BothNumberFormatsRefusedIsASeriesErrorWithTheHint) {
  struct Case {
    const char* lang;
    int strikes;  // the first format fails by a fault too, or for real
  };
  for (const Case c : {Case{"de_DE.UTF-8", 2}, Case{"en_US.UTF-8", 1}}) {
    SCOPED_TRACE(c.lang);
    const ScopedLang lang(c.lang);
    if (c.strikes == 1) clean_run = {"", "Start ...", kSaved, kDateHint, "fertig."};
    const std::string reference = Reference();
    // The pass of the first number format; in English it is refused for
    // real, and the fallback's pass follows it.
    int first = 0;
    fp::Arm(fp::Site::kCellOperation, {.observer = [&](const char* what) {
              if (first == 0 && std::strcmp(what, "NumberFormat") == 0) {
                first = fp::Passes(fp::Site::kCellOperation);
              }
            }});
    Reference();
    ASSERT_GT(first, 0);
    fp::Arm(fp::Site::kCellOperation,
            {.on_pass = first + 2 - c.strikes,
             .strikes = c.strikes,
             .action = [](const char* what) { EXPECT_STREQ(what, "NumberFormat"); }});
    RunOverOldWorkbook();
    EXPECT_EQ(host.boxes, Log{kSeriesErrorBox});
    EXPECT_EQ(host.log, (Log{"", "Start ...", kDiscarded, kDateHint, "fertig."}));
    EXPECT_TRUE(engine.state().FDateFallback);
    ExpectOldWorkbookOnly();
    ExpectTheNextRunConverts(reference);
  }
}

// ---------------------------------------------------------------- the application

// The application cannot start: nothing of the input is read, nothing is
// written, and once it starts again the same engine converts. The error
// text and the log: ApplicationThatCannotStartEndsTheRunWithItsError in
// tests/conversion/test_engine.cpp.
TEST_F(FaultTest, ApplicationThatCannotStartTouchesNothing) {
  const std::string reference = Reference();
  int failures = 3;
  ConversionEngine starting_late(host, [&failures]() -> std::unique_ptr<spreadsheet::Application> {
    if (failures-- > 0) throw spreadsheet::Error("Die Anwendung kann nicht gestartet werden");
    return spreadsheet::StartApplication();
  });
  fp::Arm(fp::Site::kCellOperation, {});
  fp::Arm(fp::Site::kInputReopen, {});
  for (int run = 0; run < 3; ++run) {
    out.Write("messung.xls", kOldWorkbook);
    host.log.clear();
    EXPECT_THROW(starting_late.RunConversion(), spreadsheet::Error);
    EXPECT_EQ(host.log, (Log{"", "Start ..."}));
    EXPECT_FALSE(starting_late.application_connected());
    ExpectOldWorkbookOnly();
  }
  EXPECT_EQ(fp::Passes(fp::Site::kCellOperation), 0);
  EXPECT_EQ(fp::Passes(fp::Site::kInputReopen), 0);
  host.log.clear();
  starting_late.RunConversion();
  EXPECT_EQ(host.log, kSavedRun);
  EXPECT_EQ(ReadFileBytes(Target()), reference);
}

// ---------------------------------------------------------------- the save

// A folder that refuses the new file (read-only, or not the user's): the
// run logs that nothing was saved, the old workbook stays, and the writer's
// error names the system's reason and the path. A missing folder:
// FailedSaveIsReportedInTheLogOnly in tests/conversion/test_engine.cpp.
TEST_F(FaultTest, FolderRefusingTheNewFileSavesNothing) {
  const std::string reference = Reference();
  for (const int error : {EROFS, EACCES}) {
    SCOPED_TRACE(std::strerror(error));
    fp::Arm(fp::Site::kFileCreation, {.on_pass = 1, .error_number = error});
    RunOverOldWorkbook();
    const std::string reason =
        "Datei \"" + Target() + "\" kann nicht gespeichert werden: " + std::strerror(error);
    EXPECT_EQ(host.log, (Log{"", "Start ...", reason, kNotSaved, "fertig."}));
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_FALSE(engine.last_run_saved());
    EXPECT_FALSE(engine.application_connected());
    ExpectOldWorkbookOnly();

    fp::Arm(fp::Site::kFileCreation, {.on_pass = 1, .error_number = error});
    const std::vector<std::string> names{"General"};
    spreadsheet::CellGrid grid(spreadsheet::kExcel97SheetLimits);
    spreadsheet::WorkbookContent content;
    content.number_formats = &names;
    content.sheets.push_back({u"Tabelle1", &grid});
    EXPECT_THROW_MESSAGE(
        spreadsheet::SaveXlsFile(content, Target()), spreadsheet::Error,
        "Datei \"" + Target() + "\" kann nicht gespeichert werden: " + std::strerror(error));
    ExpectOldWorkbookOnly();
    ExpectTheNextRunConverts(reference);
  }
}

// The settings file's folder refusing the new file: the write fails with
// the reason and the file stays as it was.
TEST(SettingsFault, FolderRefusingTheNewFileLeavesTheSettings) {
  const TempDir dir;
  const std::string old_settings = "[Allgemein]\nDatenZiel=/alt\n";
  const std::string file = dir.Write("ZARN_Tabwerk.ini", old_settings);
  for (const int error : {EROFS, EACCES}) {
    fp::Arm(fp::Site::kFileCreation, {.on_pass = 1, .error_number = error});
    errno = 0;
    EXPECT_FALSE(platform::WritePrivateProfileStringA("Allgemein", "DatenZiel", "/neu", file));
    EXPECT_EQ(errno, error);
    EXPECT_EQ(ReadFileBytes(file), old_settings);
    EXPECT_EQ(dir.Listing(), "ZARN_Tabwerk.ini\n");
  }
  fp::DisarmAll();
  EXPECT_TRUE(platform::WritePrivateProfileStringA("Allgemein", "DatenZiel", "/neu", file));
}

// A full disk, as a file size limit below the workbook's size, on the
// program as shipped: it ignores SIGXFSZ, so the write fails with EFBIG,
// and it logs that nothing was saved. The writer's own EFBIG:
// XlsSaveFileSizeLimit in tests/spreadsheet/xls/test_xls_file.cpp.
TEST(FullDisk, FileSizeLimitSavesNothingAndExitsWithOne) {
  const TempDir in;
  const TempDir out;
  const std::string input = in.Write("messung.csv", kSmallExport);
  const std::string target = out.Write("messung.xls", kOldWorkbook);
  const std::string log = in.File("log.txt");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    // Below the smallest workbook (a 4096-byte stream in its container),
    // above the log.
    const rlimit file_size{4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &file_size) != 0) ::_exit(126);
    if (std::freopen(log.c_str(), "w", stdout) == nullptr) ::_exit(126);
    ::unsetenv("LC_ALL");
    ::setenv("LC_MESSAGES", "C", 1);
    const std::string program = TABWERK_BIN_DIR "/tabwerk-convert";
    ::execl(program.c_str(), program.c_str(), "-o", out.path().c_str(), input.c_str(), nullptr);
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadFileBytes(log), "\nStart ...\nDatei \"" + target +
                                    "\" kann nicht gespeichert werden: File too large\n" +
                                    kNotSaved + "\nfertig.\n");
  EXPECT_EQ(out.Listing(), "messung.xls\n");
  EXPECT_EQ(ReadFileBytes(target), kOldWorkbook);
}

// ---------------------------------------------------------------- the input

// The input removed between the scan and the preamble copy: reopening it
// fails, which is the read error of the guarded step.
TEST_F(FaultTest, InputRemovedBeforeThePreambleCopyIsTheReadError) {
  const std::string reference = Reference();
  fp::Arm(fp::Site::kInputReopen, {.on_pass = 1, .action = [&](const char*) {
                                     std::filesystem::remove(host.source_file);
                                   }});
  RunOverOldWorkbook();
  EXPECT_EQ(host.boxes, Log{kReadErrorBox});
  EXPECT_EQ(host.log, (Log{"", "Start ...",
                           "Datei \"" + host.source_file +
                               "\" kann nicht gelesen werden: " + std::strerror(ENOENT),
                           kReadErrorLine}));
  ExpectOldWorkbookOnly();
  in.Write("messung.csv", kSmallExport);
  ExpectTheNextRunConverts(reference);
}

// The input shrunk between the scan and the preamble copy: the copy and the
// series reader read what the file now holds, and only that. A cut after
// the separator line gives what a conversion of the shorter file gives (a
// cut data line is a bad line); a file emptied gives a sheet without
// cells. Nothing of the former contents survives in the reader's buffers.
TEST_F(FaultTest, InputShrunkBeforeThePreambleCopyGivesTheWorkbookOfWhatIsLeft) {
  const std::string reference = Reference();
  struct Cut {
    const char* name;
    std::size_t length;
  };
  const std::size_t after_first_series = kSmallExport.find("\r\n\r\n") + 4;
  const std::size_t in_a_reading = kSmallExport.rfind("47.0") + 1;
  const std::size_t in_a_time = kSmallExport.rfind("10:00");
  for (const Cut cut : {Cut{"after the first series", after_first_series},
                        Cut{"inside the last reading", in_a_reading},
                        Cut{"inside the last time", in_a_time}, Cut{"emptied", 0}}) {
    SCOPED_TRACE(cut.name);
    const std::string shorter = kSmallExport.substr(0, cut.length);
    Log expected_log = kSavedRun;
    Log expected_boxes;
    std::string expected_workbook;
    if (cut.length > 0) {
      in.Write("messung.csv", shorter);
      RunOverOldWorkbook();
      expected_log = host.log;
      expected_boxes = host.boxes;
      expected_workbook = ReadFileBytes(Target());
    } else {
      // An emptied file has no marker line to convert on its own: its
      // workbook is the run's one sheet saved untouched, and the log says
      // that the file read was empty.
      expected_log = {"", "Start ...", kSaved, "Hinweis: die Datei ist leer.", "fertig."};
      spreadsheet::Application app(platform::GetUserDefaultLCID());
      spreadsheet::Workbook& book = app.AddWorkbook(0);
      book.ActiveSheet(0).Delete(0);
      book.ActiveSheet(0).Delete(0);
      spreadsheet::SaveAsArguments arguments;
      arguments.filename = in.File("leer.xls");
      book.SaveAs(arguments, 0);
      expected_workbook = ReadFileBytes(arguments.filename);
      std::filesystem::remove(arguments.filename);
    }
    in.Write("messung.csv", kSmallExport);
    fp::Arm(fp::Site::kInputReopen,
            {.on_pass = 1, .action = [&](const char*) { in.Write("messung.csv", shorter); }});
    RunOverOldWorkbook();
    EXPECT_EQ(host.boxes, expected_boxes);
    EXPECT_EQ(host.log, expected_log);
    EXPECT_EQ(out.Listing(), "messung.xls\n");
    EXPECT_EQ(ReadFileBytes(Target()), expected_workbook);
    in.Write("messung.csv", kSmallExport);
    ExpectTheNextRunConverts(reference);
  }
}

}  // namespace
