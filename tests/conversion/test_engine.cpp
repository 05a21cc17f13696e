#include "conversion/engine.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/path.h"
#include "spreadsheet/cells/error.h"
#include "structure_checks/zip_structure_check.h"
#include "tests/conversion/recording_host.h"
#include "tests/support/expect_throw_message.h"
#include "tests/support/logger_export.h"
#include "tests/support/path_errors.h"
#include "tests/support/scoped_lang.h"
#include "tests/support/temp_dir.h"

namespace conversion {
namespace {

using tabwerk::test::RecordingHost;
using tabwerk::test::TempDir;
using Log = std::vector<std::string>;

const char* const kSavedRun[] = {"", "Start ...", "xls-Datei gespeichert.", "fertig."};
const char* const kReadErrorBox =
    "Datenquelle kann nicht gelesen werden.\n\nIst sie durch ein anderes Programm schon auf ?";
const char* const kSeriesErrorBox =
    "Fehler beim Lesen einer Messwertreihe\n\noder\n\nExcel zusätzlich geöffnet.";

std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The small example export of the README: two series, ten lines, CR LF.
const std::string kWorkedExample =
    tabwerk::test::ReadFileBytes(TABWERK_SOURCE_DIR "/examples/beispiel.csv");

using tabwerk::test::ScopedLang;

// Names each row of a table for its case.
const auto kCaseName = [](const auto& row) { return std::string(row.param.name); };

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() { host.target_dir = out.path().string(); }

  // Writes the input and points the host at it.
  void Input(const std::string& bytes, const std::string& name = "messung.csv") {
    host.source_file = in.Write(name, bytes);
  }
  bool Saved(const std::string& name = "messung.xls") const {
    return std::filesystem::exists(out.path() / name);
  }

  TempDir in;
  TempDir out;
  RecordingHost host;
  ConversionEngine engine{host};
};

TEST_F(EngineTest, WorkedExampleIsSavedWithTheRunsLogAndState) {
  Input(kWorkedExample);
  engine.RunConversion();
  EXPECT_EQ(host.log, Log(std::begin(kSavedRun), std::end(kSavedRun)));
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_TRUE(Saved());
  EXPECT_TRUE(engine.last_run_saved());
  EXPECT_EQ(engine.state().FFirstDataRow, 9);
  EXPECT_EQ(engine.state().FSeriesNo, 3);
  EXPECT_EQ(engine.state().FLineNo, 11);
  EXPECT_EQ(engine.state().FSep, ',');
  EXPECT_FALSE(engine.application_connected());
  EXPECT_EQ(host.status, "");
}

TEST_F(EngineTest, UnreadableInputShowsTheBoxAndEndsTheRunAttached) {
  host.source_file = in.File("fehlt.csv");
  engine.RunConversion();
  const std::string reason =
      "Datei \"" + host.source_file + "\" kann nicht gelesen werden: " + std::strerror(ENOENT);
  EXPECT_EQ(host.log,
            (Log{"", "Start ...", reason,
                 "Datenquelle kann nicht gelesen werden. (mit anderem Programm schon auf ?"}));
  EXPECT_EQ(host.reason_lines, Log{reason});
  EXPECT_EQ(host.boxes, Log{kReadErrorBox});
  EXPECT_TRUE(engine.application_connected());
  EXPECT_TRUE(host.status_updates.empty());

  // The next run works in the same application and ends it.
  Input(kWorkedExample);
  host.log.clear();
  engine.RunConversion();
  EXPECT_EQ(host.log, Log(std::begin(kSavedRun), std::end(kSavedRun)));
  EXPECT_FALSE(engine.application_connected());
}

// The reason line names the path as the host gave it and the system's
// reason: opening it, or reading it (the process's memory file reads with
// an I/O error at its start; Windows has no such file).
TEST_F(EngineTest, UnreadableInputLogsWhyRightBeforeTheReadErrorLine) {
  const std::string file = in.Write("datei", "Quelle: x.trep\r\n");
  struct Unreadable {
    std::string path;
    std::string reason;
  };
  for (const Unreadable& c : {Unreadable{in.path().string(), "sie ist keine gewöhnliche Datei"},
                              Unreadable{"", std::strerror(ENOENT)},
                              Unreadable{platform::JoinWithSeparator(file, "messung.csv"),
                                         std::strerror(tabwerk::test::kPathThroughAFileError)},
#ifdef _WIN32
                              Unreadable{"NUL", "sie ist keine gewöhnliche Datei"}}) {
#else
                              Unreadable{"/dev/null", "sie ist keine gewöhnliche Datei"},
                              Unreadable{"/proc/self/mem", std::strerror(EIO)}}) {
#endif
    host.source_file = c.path;
    host.boxes.clear();
    host.log.clear();
    engine.RunConversion();
    EXPECT_EQ(host.boxes, Log{kReadErrorBox}) << c.path;
    EXPECT_EQ(host.log, (Log{"", "Start ...",
                             "Datei \"" + c.path + "\" kann nicht gelesen werden: " + c.reason,
                             "Datenquelle kann nicht gelesen werden. (mit anderem Programm schon "
                             "auf ?"}))
        << c.path;
  }
}

TEST_F(EngineTest, MarkerMissingFromFirstHundredLinesDiscardsWithoutBox) {
  std::vector<std::string> lines(100, "Vorspann");
  lines.push_back("Quelle: spaet.trep");  // line 101 is too late
  lines.push_back("1,12/03/10,10:30:00,215.0");
  Input(CrLf(lines));
  engine.RunConversion();
  EXPECT_EQ(host.log, (Log{"", "Start ...",
                           "Die Datenquelle scheint nicht korrekt lesbar zu sein. (zu viele Zeilen "
                           "vor den Daten)",
                           "xls-Datei wegen Fehler nicht gespeichert.", "fertig."}));
  EXPECT_FALSE(Saved());
  // The rest is read as a series; in the program's first run the first data
  // row is 0, so the header step fails with the series error.
  EXPECT_EQ(host.boxes, Log{kSeriesErrorBox});
}

TEST_F(EngineTest, MarkerOnLineHundredIsAccepted) {
  std::vector<std::string> lines(99, "Vorspann");
  lines.push_back("Quelle: x.trep");
  lines.push_back("Kanal 1:Temperatur");
  lines.push_back("1,12/03/10,10:30:00,215.0");
  Input(CrLf(lines));
  engine.RunConversion();
  EXPECT_EQ(host.log, Log(std::begin(kSavedRun), std::end(kSavedRun)));
  EXPECT_EQ(engine.state().FFirstDataRow, 103 + 2);
}

TEST_F(EngineTest, ShortInputWithoutMarkerReadsUpToLine101) {
  Input(CrLf({"nur", "drei", "Zeilen"}));
  engine.RunConversion();
  EXPECT_EQ(
      host.log[2],
      "Die Datenquelle scheint nicht korrekt lesbar zu sein. (zu viele Zeilen vor den Daten)");
  EXPECT_TRUE(host.boxes.empty());  // nothing follows line 101
  EXPECT_EQ(host.log.back(), "fertig.");
}

TEST_F(EngineTest, InputEndingBeforeASeparatorLineFindsNoReadings) {
  Input(CrLf({"Logger-Export", "Quelle: messung.trep", "Kanal 1 Temperatur"}));
  engine.RunConversion();
  EXPECT_EQ(host.log, (Log{"", "Start ...",
                           "Die Datenquelle scheint nicht korrekt lesbar zu sein. (keine Messwerte "
                           "gefunden)",
                           "xls-Datei wegen Fehler nicht gespeichert.", "fertig."}));
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_FALSE(Saved());
}

TEST_F(EngineTest, LineFeedOnlyFileIsOneLineWithoutSeparatorLine) {
  std::string text = kWorkedExample;
  std::erase(text, '\r');
  Input(text);
  engine.RunConversion();
  EXPECT_EQ(host.log[2],
            "Die Datenquelle scheint nicht korrekt lesbar zu sein. (keine Messwerte gefunden)");
  EXPECT_FALSE(Saved());
}

struct BadLineCase {
  const char* name;
  const char* line;
};

void PrintTo(const BadLineCase& c, std::ostream* os) {
  *os << c.name << ": " << ::testing::PrintToString(std::string(c.line));
}

class SeriesError : public EngineTest, public ::testing::WithParamInterface<BadLineCase> {};

TEST_P(SeriesError, InvalidDataLineShowsTheBoxAndDiscards) {
  Input(
      CrLf({"Quelle: x.trep", "Kanal 1:Temperatur", "1,12/03/10,10:30:00,215.0", GetParam().line}));
  engine.RunConversion();
  EXPECT_EQ(host.boxes, Log{kSeriesErrorBox});
  EXPECT_EQ(host.log,
            (Log{"", "Start ...", "xls-Datei wegen Fehler nicht gespeichert.", "fertig."}));
  EXPECT_TRUE(engine.state().FFailed);
  EXPECT_FALSE(Saved());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SeriesError,
    ::testing::Values(BadLineCase{"SeparatorAfterIntegerReading", "2,12/03/10,10:00:00,210,5"},
                      BadLineCase{"ReadingStartsWithDot", "2,12/03/10,10:00:00,.5"},
                      BadLineCase{"DateWithDots", "2,12.03.10,10:00:00,210.0"},
                      BadLineCase{"NoSuchDate", "2,30/02/10,10:00:00,210.0"},
                      BadLineCase{"YearAbove9999", "2,12/03/8000,10:00:00,210.0"},
                      BadLineCase{"TimeWithoutSeconds", "2,12/03/10,10:00,210.0"},
                      BadLineCase{"BlankBeforeSeparator", "2 ,12/03/10,10:00:00,210.0"},
                      BadLineCase{"OnlyQuotes", "\"\""},
                      BadLineCase{"Garbage", "\x01\x02\xff\xfe"}),
    kCaseName);

TEST_F(EngineTest, ProgressEveryTenthLineThenEmptyStatus) {
  std::vector<std::string> lines = {"Quelle: x.trep", "Kanal 1:Temperatur"};
  for (int i = 0; i < 25; ++i) {
    lines.push_back(std::to_string(i + 1) + ",12/03/10,10:" + (i < 10 ? "0" : "") +
                    std::to_string(i) + ":00,1.0");
  }
  Input(CrLf(lines), "lauf.csv");
  engine.RunConversion();
  // Lines 10 and 20 are data lines; line 28 is the read at the end.
  EXPECT_EQ(host.status_updates, (Log{"lauf.csv,  Zeile 10", "lauf.csv,  Zeile 20", ""}));
  EXPECT_EQ(host.processed, 2);
}

// The options are asked for once, when the run starts: decimals switched
// off while the run reads (through the options dialog) count from the next
// run, which then finds the decimal comma invalid.
TEST_F(EngineTest, OptionsChangedDuringTheRunCountFromTheNextRun) {
  std::vector<std::string> lines = {"Quelle: x.trep", "Kanal 1"};
  for (int i = 1; i <= 20; ++i) {
    lines.push_back(std::to_string(i) + ";12/03/10;10:" + std::to_string(10 + i) + ":00;21,7");
  }
  Input(CrLf(lines));
  host.options.decimals = true;
  host.on_process_messages = [this] { host.options.decimals = false; };
  engine.RunConversion();
  EXPECT_EQ(host.options_asked, 1);
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_TRUE(engine.last_run_saved());

  engine.RunConversion();
  EXPECT_EQ(host.options_asked, 2);
  EXPECT_EQ(host.boxes, Log{kSeriesErrorBox});
  EXPECT_FALSE(engine.last_run_saved());
}

TEST_F(EngineTest, TargetDirectoryChangedDuringTheRunIsTheOneSavedInto) {
  std::vector<std::string> lines = {"Quelle: x.trep", "Kanal 1:Temperatur"};
  for (int i = 0; i < 20; ++i) lines.push_back("1,12/03/10,10:" + std::to_string(10 + i) + ":00,1");
  Input(CrLf(lines));
  TempDir other;
  host.on_process_messages = [&] { host.target_dir = other.path().string(); };
  engine.RunConversion();
  EXPECT_TRUE(std::filesystem::exists(other.path() / "messung.xls"));
  EXPECT_FALSE(Saved());
}

// The user's locale changes within the process only where it comes from the
// environment; on Windows it is the system's, and tests/windows/ converts
// under a German and an English one.
#ifndef _WIN32
TEST_F(EngineTest, FallbackNumberFormatLeavesTheHint) {
  Input(kWorkedExample);
  {
    const ScopedLang english("en_US.UTF-8");
    engine.RunConversion();
  }
  EXPECT_EQ(host.log, (Log{"", "Start ...", "xls-Datei gespeichert.",
                           "Hinweis: Formatierung der Datumsangaben prüfen !", "fertig."}));
  host.log.clear();
  {
    const ScopedLang german("de_DE.UTF-8");
    engine.RunConversion();
  }
  EXPECT_EQ(host.log, Log(std::begin(kSavedRun), std::end(kSavedRun)));
}
#endif

TEST_F(EngineTest, ApplicationThatCannotStartEndsTheRunWithItsError) {
  ConversionEngine failing(host, []() -> std::unique_ptr<spreadsheet::Application> {
    throw spreadsheet::Error("Ungültige Klassenzeichenfolge");
  });
  Input(kWorkedExample);
  EXPECT_THROW_MESSAGE(failing.RunConversion(), spreadsheet::Error,
                       "Ungültige Klassenzeichenfolge");
  EXPECT_EQ(host.log, (Log{"", "Start ..."}));
  EXPECT_FALSE(failing.state().FFailed);
}

TEST_F(EngineTest, FailedSaveIsReportedInTheLogOnly) {
  host.target_dir = out.File("fehlt");
  Input(kWorkedExample);
  engine.RunConversion();
  const std::string reason = "Datei \"" +
                             platform::JoinWithSeparator(out.File("fehlt"), "messung.xls") +
                             "\" kann nicht gespeichert werden: " + std::strerror(ENOENT);
  EXPECT_EQ(host.log, (Log{"", "Start ...", reason, "xls-Datei nicht gespeichert.", "fertig."}));
  EXPECT_EQ(host.reason_lines, Log{reason});
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_FALSE(engine.last_run_saved());
  EXPECT_FALSE(engine.application_connected());
}

// An export whose name already ends in the workbook's extension, in the
// target folder: its workbook would replace it. Found by the file's
// identity, also through a symbolic link to the export or a second path to
// its folder; a name that differs in letter case only is another file here,
// and its workbook is saved beside it.
enum class Way { kDirect, kSymbolicLink, kSecondFolderPath };

struct OwnTargetCase {
  const char* name;
  const char* export_name;  // in the folder `in`
  WorkbookFormat format;
  Way source;         // the export itself, a link to it, or it in the folder's second path
  Way target_dir;     // `in` itself, or its second path
  const char* saved;  // the workbook saved beside the export; null: refused
};
void PrintTo(const OwnTargetCase& c, std::ostream* out) { *out << c.name; }

class OwnTargetTest : public EngineTest, public ::testing::WithParamInterface<OwnTargetCase> {
 protected:
  TempDir links;  // a symbolic link to the export, and "ordner", one to its folder
};

TEST_P(OwnTargetTest, NeverReplacesTheExport) {
  const OwnTargetCase& c = GetParam();
  const std::string export_path = in.Write(c.export_name, kWorkedExample);
  const std::string second_folder = links.File("ordner");
  if (c.source == Way::kSymbolicLink) {
    std::filesystem::create_symlink(export_path, links.File(c.export_name));
  }
  if (c.source == Way::kSecondFolderPath || c.target_dir == Way::kSecondFolderPath) {
    std::filesystem::create_directory_symlink(in.path(), second_folder);
  }
  host.source_file = c.source == Way::kSymbolicLink ? links.File(c.export_name)
                     : c.source == Way::kSecondFolderPath
                         ? platform::JoinWithSeparator(second_folder, c.export_name)
                         : export_path;
  host.target_dir = c.target_dir == Way::kSecondFolderPath ? second_folder : in.path().string();
  host.options.format = c.format;
  engine.RunConversion();

  EXPECT_EQ(tabwerk::test::ReadFileBytes(export_path), kWorkedExample);
  const std::string extension = c.format == WorkbookFormat::Xlsx ? "xlsx" : "xls";
  if (c.saved != nullptr) {
    EXPECT_TRUE(host.reason_lines.empty());
    EXPECT_EQ(host.log.at(2), extension + "-Datei gespeichert.");
    EXPECT_TRUE(std::filesystem::exists(in.path() / c.saved));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(in.path()),
                            std::filesystem::directory_iterator()),
              2);
    EXPECT_TRUE(engine.last_run_saved());
  } else {
    const std::string target = platform::JoinWithSeparator(
        host.target_dir,
        std::filesystem::path(c.export_name).replace_extension(extension).string());
    const std::string reason =
        "Datei \"" + target + "\" kann nicht gespeichert werden: sie ist die Datenquelle selbst";
    EXPECT_EQ(host.log,
              (Log{"", "Start ...", reason, extension + "-Datei nicht gespeichert.", "fertig."}));
    EXPECT_EQ(host.reason_lines, Log{reason});
    EXPECT_EQ(in.Listing(), std::string(c.export_name) + "\n");
    EXPECT_FALSE(engine.last_run_saved());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Exports, OwnTargetTest,
    ::testing::Values(OwnTargetCase{"XlsExportInTheDefaultFormat", "n.xls", WorkbookFormat::Xls,
                                    Way::kDirect, Way::kDirect, nullptr},
                      OwnTargetCase{"XlsxExportAsXlsx", "m.xlsx", WorkbookFormat::Xlsx,
                                    Way::kDirect, Way::kDirect, nullptr},
                      OwnTargetCase{"XlsxExportAsXls", "m.xlsx", WorkbookFormat::Xls, Way::kDirect,
                                    Way::kDirect, "m.xls"},
                      OwnTargetCase{"XlsExportAsXlsx", "n.xls", WorkbookFormat::Xlsx, Way::kDirect,
                                    Way::kDirect, "n.xlsx"}),
    kCaseName);

#ifdef _WIN32
// Windows's file names match in any letter case.
INSTANTIATE_TEST_SUITE_P(LetterCase, OwnTargetTest,
                         ::testing::Values(OwnTargetCase{"UpperCaseExtensionIsTheSameFile",
                                                         "m.XLSX", WorkbookFormat::Xlsx,
                                                         Way::kDirect, Way::kDirect, nullptr}),
                         kCaseName);
#else
// Symbolic links, which the Windows build's C++ library cannot make.
INSTANTIATE_TEST_SUITE_P(
    Links, OwnTargetTest,
    ::testing::Values(OwnTargetCase{"ThroughASymbolicLinkToTheExport", "n.xls", WorkbookFormat::Xls,
                                    Way::kSymbolicLink, Way::kDirect, nullptr},
                      OwnTargetCase{"ThroughASecondPathToItsFolder", "m.xlsx", WorkbookFormat::Xlsx,
                                    Way::kSecondFolderPath, Way::kDirect, nullptr},
                      OwnTargetCase{"IntoASecondPathToItsFolder", "m.xlsx", WorkbookFormat::Xlsx,
                                    Way::kDirect, Way::kSecondFolderPath, nullptr}),
    kCaseName);
INSTANTIATE_TEST_SUITE_P(LetterCase, OwnTargetTest,
                         ::testing::Values(OwnTargetCase{"UpperCaseExtensionIsAnotherFile",
                                                         "m.XLSX", WorkbookFormat::Xlsx,
                                                         Way::kDirect, Way::kDirect, "m.xlsx"}),
                         kCaseName);
#endif

TEST_F(EngineTest, SeparatorOfThePreviousRunAppliesWhenTheLeadingNumberIsZero) {
  const std::vector<std::string> zero = {"Quelle: x.trep", "Kanal 1:Temperatur",
                                         "0,12/03/10,10:30:00,215.0"};
  // In the program's first run the separator is still the character 0.
  Input(CrLf(zero), "null.csv");
  engine.RunConversion();
  EXPECT_EQ(host.boxes, Log{kSeriesErrorBox});
  EXPECT_EQ(engine.state().FSep, '\0');

  Input(kWorkedExample);
  engine.RunConversion();
  ASSERT_EQ(engine.state().FSep, ',');

  host.boxes.clear();
  Input(CrLf(zero), "null.csv");
  engine.RunConversion();
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_TRUE(Saved("null.xls"));
}

struct SeparatorCase {
  const char* name;
  const char* line;
  char before;
  char expected;
};

void PrintTo(const SeparatorCase& c, std::ostream* os) {
  *os << c.name << ": " << ::testing::PrintToString(std::string(c.line)) << " after "
      << ::testing::PrintToString(c.before);
}

class SeparatorDecision : public ::testing::TestWithParam<SeparatorCase> {};

TEST_P(SeparatorDecision, LeadingNumberDecides) {
  TempDir dir;
  RecordingHost host;
  host.target_dir = dir.path().string();
  ConversionEngine engine(host);
  if (GetParam().before != '\0') {
    // A first run leaves its separator behind.
    host.source_file = dir.Write(
        "vorher.csv", CrLf({"x.trep", std::string("1") + GetParam().before + "12/03/10"}));
    engine.RunConversion();
    ASSERT_EQ(engine.state().FSep, GetParam().before);
  }
  host.source_file = dir.Write("in.csv", CrLf({"Quelle: x.trep", GetParam().line}));
  engine.RunConversion();
  EXPECT_EQ(engine.state().FSep, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SeparatorDecision,
    ::testing::Values(SeparatorCase{"CommaAfterPositive", "1,12/03/10", ';', ','},
                      SeparatorCase{"CommaAfterZero", "0,12/03/10", ';', ';'},
                      SeparatorCase{"CommaAfterNegative", "-4,12/03/10", ';', ';'},
                      SeparatorCase{"CommaAfterText", "Kanal,x", ',', ';'},
                      SeparatorCase{"SemicolonAfterPositive", "7;12/03/10", ',', ';'},
                      SeparatorCase{"SemicolonAfterZero", "0;1", ',', ','},
                      SeparatorCase{"SemicolonAfterText", "Kanal 1;Temperatur;", ',', ';'},
                      SeparatorCase{"Both", "1,2;3", ',', ';'},
                      SeparatorCase{"QuotedIndex", "\"1\",\"12/03/10\"", ';', ','},
                      SeparatorCase{"LeadingBlanks", "  1,12/03/10", ';', ','},
                      SeparatorCase{"BlankBeforeComma", "1 ,12/03/10", ',', ';'},
                      SeparatorCase{"CommaFirst", ",1", ',', ';'}),
    kCaseName);

// ---- The workbook format ----

const char* const kXlsFull =
    "Das Arbeitsblatt ist voll: Excel 97 fasst 65.536 Zeilen und 256 Spalten. Größere Exporte "
    "als .xlsx speichern (Optionen, Dateiformat).";
const char* const kXlsxFull =
    "Das Arbeitsblatt ist voll: eine .xlsx-Arbeitsmappe fasst 1.048.576 Zeilen und 16.384 "
    "Spalten.";

struct FormatCase {
  const char* name;
  WorkbookFormat format;
  int rows;
  int columns;
  const char* file;       // the workbook of input messung.csv
  const char* saved;      // the save's log line
  const char* discarded;  // the failed run's last log line before "fertig."
  const char* full;       // the line before it when the sheet is full
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

const FormatCase kXls{"Xls",
                      WorkbookFormat::Xls,
                      65536,
                      256,
                      "messung.xls",
                      "xls-Datei gespeichert.",
                      "xls-Datei wegen Fehler nicht gespeichert.",
                      kXlsFull};
const FormatCase kXlsx{"Xlsx",
                       WorkbookFormat::Xlsx,
                       1048576,
                       16384,
                       "messung.xlsx",
                       "xlsx-Datei gespeichert.",
                       "xlsx-Datei wegen Fehler nicht gespeichert.",
                       kXlsxFull};

class FormatTest : public EngineTest, public ::testing::WithParamInterface<FormatCase> {
 protected:
  FormatTest() { host.options.format = GetParam().format; }

  void ExpectSaved() {
    EXPECT_EQ(host.log, (Log{"", "Start ...", GetParam().saved, "fertig."}));
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(out.Listing(), std::string(GetParam().file) + "\n");
    EXPECT_TRUE(engine.last_run_saved());
  }
  void ExpectSheetFull() {
    EXPECT_EQ(host.log, (Log{"", "Start ...", GetParam().full, GetParam().discarded, "fertig."}));
    EXPECT_EQ(host.boxes, Log{kSeriesErrorBox});
    EXPECT_EQ(out.Listing(), "");
    EXPECT_FALSE(engine.last_run_saved());
  }
  // Runs on `bytes` into an empty target directory.
  void Run(const std::string& bytes) {
    std::filesystem::remove(out.path() / GetParam().file);
    host.log.clear();
    host.boxes.clear();
    Input(bytes);
    engine.RunConversion();
  }
};

TEST_P(FormatTest, WorkedExampleGetsTheFormatsExtensionAndLogLine) {
  Run(kWorkedExample);
  ExpectSaved();
}

TEST_P(FormatTest, InvalidDataLineDiscardsWithoutTheSheetFullLine) {
  Run(CrLf({"Quelle: x.trep", "Kanal", "1,99/99/99,0:0:0,1"}));
  EXPECT_EQ(host.log, (Log{"", "Start ...", GetParam().discarded, "fertig."}));
  EXPECT_EQ(host.boxes, Log{kSeriesErrorBox});
}

// Series s has its readings in column s + 2: the last column takes the
// format's last series, one more finds the sheet full.
TEST_P(FormatTest, LastColumnTakesTheLastSeriesAndOneMoreFindsTheSheetFull) {
  const int last_series = GetParam().columns - 2;
  std::vector<std::string> lines = {"Quelle: x.trep"};
  for (int s = 1; s <= last_series + 1; ++s) {
    lines.push_back("Kanal " + std::to_string(s));
    lines.push_back("1,12/03/10,10:30:00," + std::to_string(s));
    lines.push_back(std::string());
  }
  Run(CrLf(lines));
  ExpectSheetFull();

  lines.resize(1 + static_cast<std::size_t>(last_series) * 3);
  Run(CrLf(lines));
  ExpectSaved();
  EXPECT_EQ(engine.state().FSeriesNo, last_series + 1);
}

// With the separator line on line 3 the one series' first data row is 6:
// 65,531 time points use exactly the Excel 97 sheet's 65,536 rows. Latest
// first, the next point is written below the last row; earliest first,
// every point is a row inserted above the others, which pushes the last.
TEST_P(FormatTest, RowsUsedUpToTheExcel97SheetsLastAndOneMore) {
  for (const bool latest_first : {true, false}) {
    SCOPED_TRACE(latest_first ? "latest first" : "earliest first");
    Run(tabwerk::test::LoggerExport(1, 65531, latest_first));
    ExpectSaved();
    Run(tabwerk::test::LoggerExport(1, 65532, latest_first));
    if (GetParam().format == WorkbookFormat::Xls) {
      ExpectSheetFull();
    } else {
      ExpectSaved();
    }
  }
}

// 70,000 time points of two series, a day and a half of readings once a
// second: too many rows for Excel 97, room to spare in .xlsx.
TEST_P(FormatTest, SeventyThousandTimePointsOfTwoSeries) {
  Run(tabwerk::test::LoggerExport(2, 70000));
  if (GetParam().format == WorkbookFormat::Xls) {
    ExpectSheetFull();
  } else {
    ExpectSaved();
    EXPECT_EQ(engine.state().FFirstDataRow, 7);
  }
}

// A preamble longer than the sheet ends in the read error, not in the
// sheet-full line: the preamble is copied before any series is read.
TEST_P(FormatTest, PreambleLongerThanTheSheetIsAReadError) {
  std::string text = "Quelle: x.trep\r\n";
  for (int i = 0; i < GetParam().rows; ++i) text += "Vorspann\r\n";
  Run(text + CrLf({"Kanal", "1,12/03/10,10:30:00,1"}));
  EXPECT_EQ(host.boxes, Log{kReadErrorBox});
  EXPECT_EQ(host.log,
            (Log{"", "Start ...",
                 "Datenquelle kann nicht gelesen werden. (mit anderem Programm schon auf ?"}));
  EXPECT_EQ(out.Listing(), "");
}

// A cell holds 32,767 characters in both formats: a longer preamble line
// is a read error.
TEST_P(FormatTest, PreambleLineOfTheLongestTextAndOneMore) {
  const auto input = [](std::size_t length) {
    return CrLf({std::string(length, 'x'), "Quelle: x.trep", "Kanal", "1,12/03/10,10:30:00,1"});
  };
  Run(input(32767));
  ExpectSaved();
  Run(input(32768));
  EXPECT_EQ(host.boxes, Log{kReadErrorBox});
  EXPECT_EQ(host.log,
            (Log{"", "Start ...",
                 "Datenquelle kann nicht gelesen werden. (mit anderem Programm schon auf ?"}));
  EXPECT_TRUE(host.reason_lines.empty());
  EXPECT_EQ(out.Listing(), "");
}

INSTANTIATE_TEST_SUITE_P(Formats, FormatTest, ::testing::Values(kXls, kXlsx), kCaseName);

// The .xlsx sheet's last row: 1,048,571 time points of one series fill it,
// one more finds it full.
TEST_F(EngineTest, XlsxSheetFullAtItsLastRow) {
  host.options.format = WorkbookFormat::Xlsx;
  Input(tabwerk::test::LoggerExport(1, 1048572));
  engine.RunConversion();
  EXPECT_EQ(host.log, (Log{"", "Start ...", kXlsxFull, "xlsx-Datei wegen Fehler nicht gespeichert.",
                           "fertig."}));
  EXPECT_EQ(host.boxes, Log{kSeriesErrorBox});
}

// A full Excel 97 sheet has no room for the row of a further series' header.
TEST_F(EngineTest, SeriesHeaderBelowAFullSheetFindsItFull) {
  Input(tabwerk::test::LoggerExport(1, 65531) + "\r\nKanal 2:Messung\r\n1,01/03/10,0:0:0,1\r\n");
  engine.RunConversion();
  EXPECT_EQ(host.log, (Log{"", "Start ...", kXlsFull, "xls-Datei wegen Fehler nicht gespeichert.",
                           "fertig."}));
  EXPECT_EQ(host.boxes, Log{kSeriesErrorBox});
  EXPECT_EQ(engine.state().FSeriesNo, 3);  // the run stopped in series 2
}

// The options count from the next run: a format switched while a run is
// under way leaves that run's format as it was.
TEST_F(EngineTest, FormatSwitchedDuringARunCountsFromTheNextRun) {
  Input(tabwerk::test::LoggerExport(2, 100));
  host.on_process_messages = [this] { host.options.format = WorkbookFormat::Xlsx; };
  engine.RunConversion();
  EXPECT_EQ(host.log, (Log{"", "Start ...", "xls-Datei gespeichert.", "fertig."}));
  EXPECT_EQ(out.Listing(), "messung.xls\n");

  host.on_process_messages = [this] { host.options.format = WorkbookFormat::Xls; };
  engine.RunConversion();
  EXPECT_EQ(host.log.back(), "fertig.");
  EXPECT_EQ(host.log[host.log.size() - 2], "xlsx-Datei gespeichert.");
  EXPECT_EQ(out.Listing(), "messung.xls\nmessung.xlsx\n");
}

// A host names its own way to the .xlsx format in the sheet-full line.
TEST_F(EngineTest, SheetFullLineNamesTheHostsFormatChoice) {
  struct ConverterHost : RecordingHost {
    std::string FormatChoice() const override { return "--format xlsx"; }
  } converter;
  converter.target_dir = out.path().string();
  converter.source_file = in.Write("messung.csv", tabwerk::test::LoggerExport(1, 65532));
  ConversionEngine own_engine(converter);
  own_engine.RunConversion();
  EXPECT_EQ(converter.log,
            (Log{"", "Start ...",
                 "Das Arbeitsblatt ist voll: Excel 97 fasst 65.536 Zeilen und 256 Spalten. "
                 "Größere Exporte als .xlsx speichern (--format xlsx).",
                 "xls-Datei wegen Fehler nicht gespeichert.", "fertig."}));
}

// ---- The chart ----

const char* const kChartCut = "Hinweis: das Diagramm zeigt die ersten 255 Messreihen.";
const char* const kChartXlsxOnly = "Hinweis: ein Diagramm gibt es nur in .xlsx-Arbeitsmappen.";
const char* const kDateHint = "Hinweis: Formatierung der Datumsangaben prüfen !";

// The chart part of the saved workbook, empty when it has none.
std::string ChartPart(const std::filesystem::path& workbook) {
  const tabwerk::zip_check::ZipReport report =
      tabwerk::zip_check::CheckZipArchive(tabwerk::test::ReadFileBytes(workbook.string()));
  EXPECT_TRUE(report.ok()) << report.Summary();
  const auto* chart = report.Find("xl/charts/chart1.xml");
  return chart ? chart->data : std::string();
}

std::size_t SeriesCount(const std::string& chart) {
  std::size_t count = 0;
  for (std::size_t at = chart.find("<c:ser>"); at != std::string::npos;
       at = chart.find("<c:ser>", at + 1)) {
    ++count;
  }
  return count;
}

// An export of `series` series with two time points each; the last series'
// second line is invalid when `fail`.
std::string ManySeries(int series, bool fail = false) {
  std::vector<std::string> lines = {"Quelle: x.trep"};
  for (int s = 1; s <= series; ++s) {
    lines.push_back("Kanal " + std::to_string(s));
    lines.push_back("1,12/03/10,10:30:00," + std::to_string(s));
    lines.push_back(fail && s == series ? "2,12/03/10,xx,1" : "2,12/03/10,10:00:00,1");
    lines.push_back(std::string());
  }
  return CrLf(lines);
}

// The series of the worked example as the chart refers to them: the title
// row 8 above the first data row 9, the time axis B9:B11, the readings in C
// and D over the same rows (D11 blank: Kanal 2 has no 10:00).
TEST_F(EngineTest, ChartRefersToTheTitleRowAndTheTimeAxisOfTheSheet) {
  host.options = {.format = WorkbookFormat::Xlsx, .chart = true};
  Input(kWorkedExample);
  engine.RunConversion();
  EXPECT_EQ(host.log, (Log{"", "Start ...", "xlsx-Datei gespeichert.", "fertig."}));
  const std::string chart = ChartPart(out.path() / "messung.xlsx");
  EXPECT_EQ(SeriesCount(chart), 2u);
  for (const char* reference :
       {"<c:tx><c:strRef><c:f>&apos;Tabelle3&apos;!$C$8</c:f>",
        "<c:xVal><c:numRef><c:f>&apos;Tabelle3&apos;!$B$9:$B$11</c:f>",
        "<c:yVal><c:numRef><c:f>&apos;Tabelle3&apos;!$C$9:$C$11</c:f>",
        "<c:tx><c:strRef><c:f>&apos;Tabelle3&apos;!$D$8</c:f>",
        "<c:yVal><c:numRef><c:f>&apos;Tabelle3&apos;!$D$9:$D$11</c:f>",
        "<c:numFmt formatCode=\"DD.MM.YYYY hh:mm:ss\" sourceLinked=\"0\"/>"}) {
    EXPECT_NE(chart.find(reference), std::string::npos) << reference;
  }
}

struct ChartCase {
  const char* name;
  WorkbookFormat format;
  bool chart;
  int series;
  bool fail;                      // the last series has an invalid line
  const char* lang;               // en_US: the date format's fallback and its hint
  std::size_t in_chart;           // series in the chart part
  std::vector<std::string> tail;  // the log after "Start ..."
};

void PrintTo(const ChartCase& c, std::ostream* os) { *os << c.name; }

class ChartTest : public EngineTest, public ::testing::WithParamInterface<ChartCase> {};

TEST_P(ChartTest, HintsStandBeforeTheEndOfARunThatSaved) {
  const ChartCase& c = GetParam();
  const ScopedLang lang(c.lang);
  host.options = {.format = c.format, .chart = c.chart};
  Input(ManySeries(c.series, c.fail));
  engine.RunConversion();
  Log expected = {"", "Start ..."};
  expected.insert(expected.end(), c.tail.begin(), c.tail.end());
  EXPECT_EQ(host.log, expected);
  const std::filesystem::path xlsx = out.path() / "messung.xlsx";
  if (std::filesystem::exists(xlsx)) {
    EXPECT_EQ(SeriesCount(ChartPart(xlsx)), c.in_chart);
  } else {
    EXPECT_EQ(c.in_chart, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChartTest,
    ::testing::Values(ChartCase{"OneSeries",
                                WorkbookFormat::Xlsx,
                                true,
                                1,
                                false,
                                "de_DE.UTF-8",
                                1,
                                {"xlsx-Datei gespeichert.", "fertig."}},
                      ChartCase{"TwoHundredFiftyFive",
                                WorkbookFormat::Xlsx,
                                true,
                                255,
                                false,
                                "de_DE.UTF-8",
                                255,
                                {"xlsx-Datei gespeichert.", "fertig."}},
                      ChartCase{"TwoHundredFiftySix",
                                WorkbookFormat::Xlsx,
                                true,
                                256,
                                false,
                                "de_DE.UTF-8",
                                255,
                                {"xlsx-Datei gespeichert.", kChartCut, "fertig."}},
                      ChartCase{"CutButDiscarded",
                                WorkbookFormat::Xlsx,
                                true,
                                256,
                                true,
                                "de_DE.UTF-8",
                                0,
                                {"xlsx-Datei wegen Fehler nicht gespeichert.", "fertig."}},
                      ChartCase{"ChartOff",
                                WorkbookFormat::Xlsx,
                                false,
                                256,
                                false,
                                "de_DE.UTF-8",
                                0,
                                {"xlsx-Datei gespeichert.", "fertig."}},
                      ChartCase{"Excel97",
                                WorkbookFormat::Xls,
                                true,
                                3,
                                false,
                                "de_DE.UTF-8",
                                0,
                                {"xls-Datei gespeichert.", kChartXlsxOnly, "fertig."}},
                      ChartCase{"Excel97Discarded",
                                WorkbookFormat::Xls,
                                true,
                                2,
                                true,
                                "de_DE.UTF-8",
                                0,
                                {"xls-Datei wegen Fehler nicht gespeichert.", "fertig."}}),
    kCaseName);

// After the date format's hint, in a locale of another language: only where
// a process can change its locale (see FallbackNumberFormatLeavesTheHint).
#ifndef _WIN32
INSTANTIATE_TEST_SUITE_P(
    DateFallback, ChartTest,
    ::testing::Values(ChartCase{"CutAfterTheDateHint",
                                WorkbookFormat::Xlsx,
                                true,
                                300,
                                false,
                                "en_US.UTF-8",
                                255,
                                {"xlsx-Datei gespeichert.", kDateHint, kChartCut, "fertig."}},
                      ChartCase{"Excel97AfterTheDateHint",
                                WorkbookFormat::Xls,
                                true,
                                256 - 2,
                                false,
                                "en_US.UTF-8",
                                0,
                                {"xls-Datei gespeichert.", kDateHint, kChartXlsxOnly, "fertig."}}),
    kCaseName);
#endif

// A save that fails leaves the hints out.
TEST_F(EngineTest, ChartHintsOnlyInARunThatSaved) {
  host.target_dir = in.Write("kein-verzeichnis", "");  // a file, not a folder
  const auto reason = [this](const char* name) {
    return "Datei \"" + platform::JoinWithSeparator(host.target_dir, name) +
           "\" kann nicht gespeichert werden: " +
           std::strerror(tabwerk::test::kPathThroughAFileError);
  };
  host.options = {.format = WorkbookFormat::Xls, .chart = true};
  Input(ManySeries(3));
  engine.RunConversion();
  EXPECT_EQ(host.log, (Log{"", "Start ...", reason("messung.xls"), "xls-Datei nicht gespeichert.",
                           "fertig."}));

  host.log.clear();
  host.options = {.format = WorkbookFormat::Xlsx, .chart = true};
  Input(ManySeries(256));
  engine.RunConversion();
  EXPECT_EQ(host.log, (Log{"", "Start ...", reason("messung.xlsx"), "xlsx-Datei nicht gespeichert.",
                           "fertig."}));
}

// Each run asks for the chart anew; a run without it writes no chart sheet.
TEST_F(EngineTest, ChartCountsFromTheNextRun) {
  Input(kWorkedExample);
  host.options = {.format = WorkbookFormat::Xlsx, .chart = true};
  host.on_process_messages = [this] { host.options.chart = false; };
  engine.RunConversion();
  EXPECT_EQ(SeriesCount(ChartPart(out.path() / "messung.xlsx")), 2u);
  engine.RunConversion();
  EXPECT_EQ(ChartPart(out.path() / "messung.xlsx"), "");
}

// ---- the hints for what the reading rules drop ----

const char* const kTooManyLines =
    "Die Datenquelle scheint nicht korrekt lesbar zu sein. (zu viele Zeilen vor den Daten)";
const char* const kNoReadings =
    "Die Datenquelle scheint nicht korrekt lesbar zu sein. (keine Messwerte gefunden)";
const char* const kDiscarded = "xls-Datei wegen Fehler nicht gespeichert.";
const char* const kEmptyHint = "Hinweis: die Datei ist leer.";
const char* const kUtf16Hint =
    "Hinweis: die Datei ist als UTF-16 (Unicode) gespeichert; gelesen werden Exporte in "
    "Windows-1252 (ANSI).";

std::string CtrlZHint(const std::string& line, const std::string& bytes_after) {
  return "Hinweis: die Datei endet in Zeile " + line + " an einem Strg-Z (Zeichen 26); " +
         (bytes_after == "1" ? "1 Byte danach wurde nicht gelesen."
                             : bytes_after + " Bytes danach wurden nicht gelesen.");
}

std::string ReplacedHint(const std::string& series, const std::string& count,
                         const std::string& time_point) {
  if (count == "1") {
    return "Hinweis: in Messreihe " + series +
           " wurde 1 Messwert durch einen später gelesenen mit demselben Zeitpunkt ersetzt (" +
           time_point + ").";
  }
  return "Hinweis: in Messreihe " + series + " wurden " + count +
         " Messwerte durch später gelesene mit demselben Zeitpunkt ersetzt (zuerst " + time_point +
         ").";
}

// `text` in UTF-16 with its byte order mark, little- or big-endian.
std::string Utf16(const std::string& text, bool little_endian) {
  std::string bytes = little_endian ? "\xFF\xFE" : "\xFE\xFF";
  for (const char c : text) {
    bytes += little_endian ? std::string{c, '\0'} : std::string{'\0', c};
  }
  return bytes;
}

// An export of one series "Kanal 1" with the data lines `data`.
std::string OneSeries(const std::vector<std::string>& data) {
  std::vector<std::string> lines = {"Quelle: x.trep", "Kanal 1:Temperatur"};
  lines.insert(lines.end(), data.begin(), data.end());
  return CrLf(lines);
}

struct HintCase {
  const char* name;
  std::string bytes;
  Log tail;  // the log after "Start ..."
};

void PrintTo(const HintCase& c, std::ostream* os) { *os << c.name; }

class Hints : public EngineTest, public ::testing::WithParamInterface<HintCase> {};

TEST_P(Hints, StandRightBeforeTheEndOfTheRun) {
  Input(GetParam().bytes);
  engine.RunConversion();
  Log expected = {"", "Start ..."};
  expected.insert(expected.end(), GetParam().tail.begin(), GetParam().tail.end());
  EXPECT_EQ(host.log, expected);
}

const std::string kA = "1,12/03/10,10:30:00,1";   // 12.03.2010 10:30:00
const std::string kB = "2,12/03/10,10:00:00,2";   // 12.03.2010 10:00:00
const std::string kA2 = "3,12/03/10,10:30:00,3";  // kA's time point again
const std::string kB2 = "4,12/03/10,10:00:00,2";  // kB's, the same reading

INSTANTIATE_TEST_SUITE_P(
    Table, Hints,
    ::testing::Values(
        // The file.
        HintCase{"EmptyFile", "", {kTooManyLines, kDiscarded, kEmptyHint, "fertig."}},
        HintCase{"Utf16LittleEndian",
                 Utf16(kWorkedExample, true),
                 {kTooManyLines, kDiscarded, kUtf16Hint, "fertig."}},
        HintCase{"Utf16BigEndian",
                 Utf16(kWorkedExample, false),
                 {kTooManyLines, kDiscarded, kUtf16Hint, "fertig."}},
        HintCase{
            "ByteOrderMarkAlone", "\xFF\xFE", {kTooManyLines, kDiscarded, kUtf16Hint, "fertig."}},
        HintCase{"HalfAByteOrderMark", "\xFF" + kWorkedExample, {kSavedRun[2], kSavedRun[3]}},
        HintCase{"ByteOrderMarkBeforeAnExport",
                 "\xFE\xFF" + kWorkedExample,
                 {kSavedRun[2], kUtf16Hint, kSavedRun[3]}},
        HintCase{"ByteOrderMarkOnTheSecondLine",
                 "\r\n\xFF\xFE" + kWorkedExample,
                 {kSavedRun[2], kSavedRun[3]}},
        // The Ctrl-Z.
        HintCase{"CtrlZFirst",
                 "\x1a" + kWorkedExample,
                 {kTooManyLines, kDiscarded, CtrlZHint("1", std::to_string(kWorkedExample.size())),
                  "fertig."}},
        HintCase{"CtrlZLast", kWorkedExample + "\x1a", {kSavedRun[2], kSavedRun[3]}},
        HintCase{"CtrlZWithOneByteAfterIt",
                 kWorkedExample + "\x1a\x1a",
                 {kSavedRun[2], CtrlZHint("11", "1"), kSavedRun[3]}},
        HintCase{"CtrlZInThePreamble",
                 "Quelle: x.trep\r\n\x1a" + kWorkedExample,
                 {kNoReadings, kDiscarded, CtrlZHint("2", std::to_string(kWorkedExample.size())),
                  "fertig."}},
        HintCase{"CtrlZInASeries",
                 OneSeries({kA, kB + "\x1a", "3,12/03/10,09:30:00,3"}),
                 {kSavedRun[2], CtrlZHint("4", "25"), kSavedRun[3]}},
        HintCase{"CtrlZAfterASeriesError",
                 OneSeries({kA, "2,12/03/10,xx,1", kB}) + "\x1a" + "x",
                 {kDiscarded, "fertig."}},
        HintCase{"CtrlZCountsGrouped",
                 OneSeries(std::vector<std::string>(1000, kA)) + "\x1a" + std::string(1234, 'x'),
                 {kSavedRun[2], CtrlZHint("1.003", "1.234"),
                  ReplacedHint("1 (Kanal 1)", "999", "12.03.2010 10:30:00"), kSavedRun[3]}},
        // The readings replaced.
        HintCase{
            "OneReplaced",
            OneSeries({kA, kB, kA2}),
            {kSavedRun[2], ReplacedHint("1 (Kanal 1)", "1", "12.03.2010 10:30:00"), kSavedRun[3]}},
        HintCase{
            "ReplacedByAnEqualReading",
            OneSeries({kB, kB2}),
            {kSavedRun[2], ReplacedHint("1 (Kanal 1)", "1", "12.03.2010 10:00:00"), kSavedRun[3]}},
        HintCase{
            "ThreeReadingsOfOneTimePoint",
            OneSeries({kA, kA2, kA}),
            {kSavedRun[2], ReplacedHint("1 (Kanal 1)", "2", "12.03.2010 10:30:00"), kSavedRun[3]}},
        HintCase{
            "FirstReplacedInReadingOrder",
            OneSeries({kA, kB, kB2, kA2}),
            {kSavedRun[2], ReplacedHint("1 (Kanal 1)", "2", "12.03.2010 10:00:00"), kSavedRun[3]}},
        HintCase{"ThousandReplacedGrouped",
                 OneSeries(std::vector<std::string>(1001, kB)),
                 {kSavedRun[2], ReplacedHint("1 (Kanal 1)", "1.000", "12.03.2010 10:00:00"),
                  kSavedRun[3]}},
        HintCase{"SameTimeInDifferentSeries",
                 CrLf({"Quelle: x.trep", "Kanal 1", kA, kB, "", "Kanal 2", kA, kB}),
                 {kSavedRun[2], kSavedRun[3]}},
        HintCase{"InTwoSeriesInSeriesOrder",
                 CrLf({"Quelle: x.trep", "Kanal 1", kB, kB2, "", "Kanal 2", kA, "", "Kanal 3",
                       "1,05/01/-1001,01:02:03,1", "2,05/01/-1001,01:02:03,2", kA, kA}),
                 {kSavedRun[2], ReplacedHint("1 (Kanal 1)", "1", "12.03.2010 10:00:00"),
                  ReplacedHint("3 (Kanal 3)", "2", "05.01.0999 01:02:03"), kSavedRun[3]}},
        HintCase{"NameAsTheTitleRowShowsIt",
                 CrLf({"Quelle: x.trep",
                       "Temp \xB0"
                       "C:Halle",
                       kA, kA, "", ":ohne Namen", kB, kB}),
                 {kSavedRun[2], ReplacedHint("1 (Temp °C)", "1", "12.03.2010 10:30:00"),
                  ReplacedHint("2", "1", "12.03.2010 10:00:00"), kSavedRun[3]}},
        HintCase{"ReplacedButDiscarded",
                 OneSeries({kA, kA2, "3,12/03/10,xx,1"}),
                 {kDiscarded, "fertig."}},
        // All of them, in their order.
        HintCase{"Utf16ThenCtrlZ",
                 Utf16("Quelle: x.trep\r\n", true) + "\x1a" + "x",
                 {kTooManyLines, kDiscarded, kUtf16Hint, CtrlZHint("2", "1"), "fertig."}},
        HintCase{"CtrlZThenReplaced",
                 OneSeries({kA, kA2}) + "\x1a\r\n",
                 {kSavedRun[2], CtrlZHint("5", "2"),
                  ReplacedHint("1 (Kanal 1)", "1", "12.03.2010 10:30:00"), kSavedRun[3]}}),
    kCaseName);

// The hints come after those there are already: the date format's and the
// chart's.
#ifndef _WIN32
TEST_F(EngineTest, HintsForWhatTheRulesDropFollowTheOtherHints) {
  const ScopedLang english("en_US.UTF-8");
  host.options = {.format = WorkbookFormat::Xls, .chart = true};
  Input(OneSeries({kA, kA2}) + "\x1a" + "x");
  engine.RunConversion();
  EXPECT_EQ(host.log, (Log{"", "Start ...", "xls-Datei gespeichert.", kDateHint, kChartXlsxOnly,
                           CtrlZHint("5", "1"),
                           ReplacedHint("1 (Kanal 1)", "1", "12.03.2010 10:30:00"), "fertig."}));
}
#endif

// A save that fails drops the readings' hint, not those of the file; the
// next run starts without the last run's hints.
TEST_F(EngineTest, ReplacedReadingsHintOnlyInARunThatSaved) {
  host.target_dir = out.File("fehlt");
  Input(OneSeries({kA, kA2}) + "\x1a" + "x");
  engine.RunConversion();
  EXPECT_EQ(host.log, (Log{"", "Start ...", host.reason_lines.at(0), "xls-Datei nicht gespeichert.",
                           CtrlZHint("5", "1"), "fertig."}));
  host.log.clear();
  host.target_dir = out.path().string();
  Input(kWorkedExample);
  engine.RunConversion();
  EXPECT_EQ(host.log, Log(std::begin(kSavedRun), std::end(kSavedRun)));
}

}  // namespace
}  // namespace conversion
