#include "conversion/engine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "spreadsheet/cells/error.h"
#include "tests/conversion/recording_host.h"
#include "tests/support/expect_throw_message.h"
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
  EXPECT_EQ(host.log,
            (Log{"", "Start ...",
                 "Datenquelle kann nicht gelesen werden. (mit anderem Programm schon auf ?"}));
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

TEST_F(EngineTest, DirectoryOrEmptyPathAsInputIsUnreadable) {
  const std::string file = in.Write("datei", "Quelle: x.trep\r\n");
  for (const std::string& path : {in.path().string(), std::string(), file + "/messung.csv"}) {
    host.source_file = path;
    host.boxes.clear();
    engine.RunConversion();
    EXPECT_EQ(host.boxes, Log{kReadErrorBox}) << path;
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
  EXPECT_EQ(host.log, (Log{"", "Start ...", "xls-Datei nicht gespeichert.", "fertig."}));
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_FALSE(engine.last_run_saved());
  EXPECT_FALSE(engine.application_connected());
}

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

TEST_F(EngineTest, MoreSeriesThanColumnsIsASeriesError) {
  const std::string reading = "1,12/03/10,10:30:00,1";
  std::vector<std::string> lines = {"Quelle: x.trep"};
  for (int s = 1; s <= 255; ++s) {
    lines.push_back("Kanal " + std::to_string(s));
    lines.push_back(reading);
    lines.push_back(std::string());
  }
  Input(CrLf(lines));
  engine.RunConversion();
  EXPECT_EQ(host.boxes, Log{kSeriesErrorBox});
  EXPECT_FALSE(Saved());

  lines.resize(1 + 254 * 3);  // 254 series fill columns 3 to 256
  host.boxes.clear();
  Input(CrLf(lines));
  engine.RunConversion();
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_TRUE(Saved());
}

TEST_F(EngineTest, MoreTimePointsThanRowsIsASeriesError) {
  // With the separator line on line 3 the first data row is 6, which leaves
  // 65531 rows for the axis; the points come earliest first.
  auto input = [](int points) {
    std::string text = CrLf({"Quelle: x.trep", "Kanal 1:Temperatur"});
    for (int i = 0; i < points; ++i) {
      const int day = 1 + i / 1440;
      text += "1," + std::to_string(1 + (day - 1) % 28) + "/" + std::to_string(1 + (day - 1) / 28) +
              "/10," + std::to_string(i / 60 % 24) + ":" + std::to_string(i % 60) + ":00,1\r\n";
    }
    return text;
  };
  Input(input(65531));
  engine.RunConversion();
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_TRUE(Saved());

  Input(input(65532));
  engine.RunConversion();
  EXPECT_EQ(host.boxes, Log{kSeriesErrorBox});
}

}  // namespace
}  // namespace conversion
