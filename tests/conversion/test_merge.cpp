// Several exports merged into one workbook: the rows above the time axis,
// which series continue which column, the overlaps between files and their
// hints, the failures of one file, and the merge of an export split by
// time against the export converted whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "conversion/engine.h"
#include "platform/utf8.h"
#include "structure_checks/check_support.h"
#include "structure_checks/compound_document_check.h"
#include "structure_checks/xls_structure_check.h"
#include "structure_checks/zip_structure_check.h"
#include "tests/conversion/recording_host.h"
#include "tests/support/logger_export.h"
#include "tests/support/temp_dir.h"

namespace conversion {
namespace {

using tabwerk::test::RecordingHost;
using tabwerk::test::TempDir;
using Log = std::vector<std::string>;
namespace xls_check = tabwerk::xls_check;

std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A cell as the sheet's rows below show it: a text as it is, a date-time
// as its time of day hh:mm:ss, a number as the shortest text that reads
// back as it.
std::string CellText(const xls_check::SheetCell& cell, const std::vector<std::u16string>& strings) {
  char text[40];
  if (cell.type == xls_check::CellType::Text) {
    return platform::Utf16ToUtf8(strings.at(cell.string_index));
  }
  if (cell.date) {
    const auto seconds =
        static_cast<long>(std::lround((cell.number - std::floor(cell.number)) * 86400.0));
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return text;
  }
  if (cell.number == std::trunc(cell.number) && std::fabs(cell.number) < 1e15) {
    std::snprintf(text, sizeof text, "%.0f", cell.number);
    return text;
  }
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, cell.number);
    if (std::strtod(text, nullptr) == cell.number) break;
  }
  return text;
}

// The saved .xls sheet, read back without the writer, one line a row from
// row 1 to its last, the cells of a row up to its last joined by "|".
std::vector<std::string> SheetRows(const std::string& path) {
  const std::string bytes = tabwerk::test::ReadFileBytes(path);
  const std::span<const std::uint8_t> file(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                           bytes.size());
  const xls_check::XlsReport report = xls_check::CheckXlsFile(file);
  EXPECT_TRUE(report.ok()) << report.Summary();
  std::vector<std::string> found;
  xls_check::detail::Problems problems(found);
  const auto stream = xls_check::detail::ReadWorkbookStream(file, problems);
  if (!stream) return {"unreadable"};
  const xls_check::RecordList records = xls_check::ReadRecords(*stream);
  constexpr std::uint16_t kSst = 0x00FC;
  const auto sst = std::find_if(records.records.begin(), records.records.end(),
                                [](const xls_check::BiffRecord& r) { return r.id == kSst; });
  const xls_check::SharedStrings strings = xls_check::ReadSharedStrings(
      records.records, static_cast<std::size_t>(sst - records.records.begin()));

  std::map<std::uint32_t, std::map<std::uint32_t, std::string>> cells;
  for (const xls_check::SheetCell& cell : report.cells) {
    if (cell.type == xls_check::CellType::Blank) continue;
    cells[cell.row][cell.column] = CellText(cell, strings.strings);
  }
  std::vector<std::string> rows;
  for (const auto& [row, columns] : cells) {
    rows.resize(row + 1);
    std::string& line = rows[row];
    for (std::uint32_t column = 0; column <= columns.rbegin()->first; ++column) {
      if (column > 0) line += "|";
      const auto cell = columns.find(column);
      if (cell != columns.end()) line += cell->second;
    }
  }
  return rows;
}

// The rows from the title row ("|Zeitpunkt|...") down.
std::vector<std::string> FromTitleRow(const std::vector<std::string>& rows) {
  const auto title = std::find_if(rows.begin(), rows.end(), [](const std::string& row) {
    return row.starts_with("|Zeitpunkt");
  });
  return {title, rows.end()};
}

class MergeTest : public ::testing::Test {
 protected:
  MergeTest() { host.target_dir = out.path().string(); }

  // Merges the files, each a name and its lines, into gesamt.xls(x).
  void Merge(const std::vector<std::pair<std::string, std::string>>& files) {
    MergeRequest merge{{}, "gesamt"};
    for (const auto& [name, bytes] : files) merge.source_files.push_back(in.Write(name, bytes));
    host.merge = merge;
    engine.RunConversion();
  }
  std::string Path(std::size_t file) const { return host.merge->source_files.at(file); }
  std::vector<std::string> Rows() const { return SheetRows(out.File("gesamt.xls")); }
  // The log from "Start ..." on, without its "Datei I von N" lines.
  Log LogWithoutFileLines() const {
    Log log;
    for (const std::string& line : host.log) {
      if (!line.starts_with("Datei ")) log.push_back(line);
    }
    return log;
  }

  TempDir in;
  TempDir out;
  RecordingHost host;
  ConversionEngine engine{host};
};

const std::string kLoggerA =
    CrLf({"Logger A", "Quelle: a.trep", "Kanal 1:Temp.", "1,12/03/10,10:30:00,215",
          "2,12/03/10,10:00:00,210", "", "Kanal 2:Feuchte.", "1,12/03/10,10:30:00,45"});
const std::string kLoggerB = CrLf({"Logger B", "Ger\xE4t: Typ B", "Quelle: b.trep", "Kanal 1:Temp.",
                                   "1,12/03/10,11:00:00,220", "2,12/03/10,10:30:00,215", "",
                                   "Kanal 2:Druck.", "1,12/03/10,10:45:00,1000"});

// The first file's preamble rows, the second's name and preamble rows, the
// info rows with their files in column 3, a later file's column with a
// title already taken suffixed by its file's name, and one time axis of
// every time point.
TEST_F(MergeTest, RowsAboveTheAxisAndTheUnionOfTimePoints) {
  Merge({{"a.csv", kLoggerA}, {"b.csv", kLoggerB}});
  EXPECT_EQ(host.log, (Log{"", "Start ...", "Datei 1 von 2: " + Path(0),
                           "Datei 2 von 2: " + Path(1), "xls-Datei gespeichert.",
                           "Hinweis: b.csv überschneidet sich mit früheren Dateien: 1 Messwert "
                           "gleich.",
                           "fertig."}));
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        "Logger A", "Quelle: a.trep", "Datei 2: b.csv", "Logger B", "Gerät: Typ B",
                        "Quelle: b.trep", "", "Kanal 1|Temp|a.csv", "Kanal 2|Feuchte|a.csv",
                        "Kanal 2|Druck|b.csv", "", "|Zeitpunkt|Kanal 1|Kanal 2|Kanal 2 (b)",
                        "|11:00:00|220", "|10:45:00|||1000", "|10:30:00|215|45", "|10:00:00|210"}));
  EXPECT_TRUE(engine.last_run_saved());
}

// One file is a merge too: its name and its file in the info rows.
TEST_F(MergeTest, OneFileHasTheMergesRows) {
  Merge({{"a.csv", kLoggerA}});
  EXPECT_EQ(host.log, (Log{"", "Start ...", "Datei 1 von 1: " + Path(0), "xls-Datei gespeichert.",
                           "fertig."}));
  EXPECT_EQ(Rows(),
            (std::vector<std::string>{"Logger A", "Quelle: a.trep", "", "Kanal 1|Temp|a.csv",
                                      "Kanal 2|Feuchte|a.csv", "", "|Zeitpunkt|Kanal 1|Kanal 2",
                                      "|10:30:00|215|45", "|10:00:00|210"}));
}

// The progress of a merge is the share of all its files' bytes: its total
// stays the files' sizes together, and what is read only grows, up to it.
TEST_F(MergeTest, ProgressCountsTheBytesOfAllFiles) {
  Merge({{"a.csv", kLoggerA}, {"b.csv", kLoggerB}, {"c.csv", kLoggerA}});
  const std::uint64_t total = 2 * kLoggerA.size() + kLoggerB.size();
  ASSERT_FALSE(host.progress.empty());
  std::uint64_t read = 0;
  for (const auto& [bytes_read, bytes_total] : host.progress) {
    EXPECT_EQ(bytes_total, total);
    EXPECT_GE(bytes_read, read);
    read = bytes_read;
  }
  EXPECT_EQ(host.progress.back(), std::make_pair(total, total));
}

// Which column each series goes on in: the files' headers, the option, and
// the title row and readings that follow.
struct Continuation {
  const char* name;
  std::vector<std::vector<std::string>> files;  // each file's headers and readings
  bool continue_series;
  std::vector<std::string> rows;  // from the title row down
};
void PrintTo(const Continuation& c, std::ostream* out) { *out << c.name; }

class ContinuationTest : public MergeTest, public ::testing::WithParamInterface<Continuation> {};

TEST_P(ContinuationTest, SeriesGoOnInTheirColumns) {
  std::vector<std::pair<std::string, std::string>> files;
  char name = 'a';
  for (const std::vector<std::string>& lines : GetParam().files) {
    std::vector<std::string> text = {std::string("Quelle: ") + name + ".trep"};
    text.insert(text.end(), lines.begin(), lines.end());
    files.push_back({std::string(1, name++) + ".csv", CrLf(text)});
  }
  host.options.continue_series = GetParam().continue_series;
  Merge(files);
  EXPECT_TRUE(engine.last_run_saved()) << ::testing::PrintToString(host.log);
  EXPECT_EQ(FromTitleRow(Rows()), GetParam().rows);
}

const std::string k1030 = "1,12/03/10,10:30:00,";
const std::string k1000 = "2,12/03/10,10:00:00,";
const std::string k0930 = "3,12/03/10,09:30:00,";

INSTANTIATE_TEST_SUITE_P(
    Headers, ContinuationTest,
    ::testing::Values(
        // Another marker line and preamble: the header alone decides.
        Continuation{"EqualHeadersWithAnotherMarkerLine",
                     {{"T:Temp.", k1030 + "1"}, {"Logger 2", "T:Temp.", k1000 + "2"}},
                     true,
                     {"|Zeitpunkt|T", "|10:30:00|1", "|10:00:00|2"}},
        // Two equal series of one file stay two columns, and a later file's
        // k-th such series continues the k-th.
        Continuation{"TwoEqualSeriesInOneFile",
                     {{"T:Temp.", k1030 + "1", "", "T:Temp.", k1030 + "2"},
                      {"T:Temp.", k1000 + "3", "", "T:Temp.", k1000 + "4"}},
                     true,
                     {"|Zeitpunkt|T|T", "|10:30:00|1|2", "|10:00:00|3|4"}},
        // More equal series than earlier columns: the one left opens its own.
        Continuation{
            "MoreEqualSeriesThanColumns",
            {{"T:Temp.", k1030 + "1"}, {"T:Temp.", k1000 + "3", "", "T:Temp.", k1000 + "4"}},
            true,
            {"|Zeitpunkt|T|T (b)", "|10:30:00|1", "|10:00:00|3|4"}},
        // A third file continues the first file's column past the second's.
        Continuation{
            "ThirdFileContinuesTheFirstFilesColumn",
            {{"T:Temp.", k1030 + "1"}, {"H:Feuchte.", k1000 + "2"}, {"T:Temp.", k0930 + "3"}},
            true,
            {"|Zeitpunkt|T|H", "|10:30:00|1", "|10:00:00||2", "|09:30:00|3"}},
        // Name and description both, byte for byte.
        Continuation{"AnotherDescription",
                     {{"T:Temp.", k1030 + "1"}, {"T:Tmp.", k1000 + "2"}},
                     true,
                     {"|Zeitpunkt|T|T (b)", "|10:30:00|1", "|10:00:00||2"}},
        Continuation{"AnotherLetterCase",
                     {{"T:Temp.", k1030 + "1"}, {"t:Temp.", k1000 + "2"}},
                     true,
                     {"|Zeitpunkt|T|t", "|10:30:00|1", "|10:00:00||2"}},
        // Side by side: every series its own column, titles suffixed.
        Continuation{"SideBySide",
                     {{"T:Temp.", k1030 + "1"}, {"T:Temp.", k1030 + "2"}, {"T:Temp.", k1000 + "3"}},
                     false,
                     {"|Zeitpunkt|T|T (b)|T (c)", "|10:30:00|1|2", "|10:00:00|||3"}}),
    [](const auto& row) { return std::string(row.param.name); });

// A merge leaves the engine to convert one file as a fresh engine does.
TEST_F(MergeTest, OneFileAfterAMergeConvertsAsBefore) {
  host.source_file = in.Write("messung.csv", kLoggerB);
  ConversionEngine fresh(host);
  fresh.RunConversion();
  const std::string reference = tabwerk::test::ReadFileBytes(out.File("messung.xls"));
  Merge({{"a.csv", kLoggerA}, {"b.csv", kLoggerB}});
  host.merge.reset();
  host.log.clear();
  engine.RunConversion();
  EXPECT_EQ(host.log, (Log{"", "Start ...", "xls-Datei gespeichert.", "fertig."}));
  EXPECT_EQ(tabwerk::test::ReadFileBytes(out.File("messung.xls")), reference);
}

// ---- overlaps ----

// A later file's readings at time points its column held already: equal
// ones change nothing, different ones replace the earlier file's; a
// reading that replaces one of its own file is a repeat within that file.
struct Overlap {
  const char* name;
  std::vector<std::vector<std::string>> files;  // each file's data lines of one series "T"
  bool decimals;
  std::vector<std::string> hints;  // between the saved line and "fertig."
  std::vector<std::string> rows;   // below the title row; none: not compared
};
void PrintTo(const Overlap& c, std::ostream* out) { *out << c.name; }

class OverlapTest : public MergeTest, public ::testing::WithParamInterface<Overlap> {};

TEST_P(OverlapTest, CountsEqualAndDifferentReadingsPerLaterFile) {
  std::vector<std::pair<std::string, std::string>> files;
  char name = 'a';
  for (const std::vector<std::string>& lines : GetParam().files) {
    std::vector<std::string> text = {"Quelle: x.trep", "T"};
    text.insert(text.end(), lines.begin(), lines.end());
    files.push_back({std::string(1, name++) + ".csv", CrLf(text)});
  }
  host.options.decimals = GetParam().decimals;
  Merge(files);
  Log log = {"", "Start ...", "xls-Datei gespeichert."};
  log.insert(log.end(), GetParam().hints.begin(), GetParam().hints.end());
  log.push_back("fertig.");
  EXPECT_EQ(LogWithoutFileLines(), log);
  if (GetParam().rows.empty()) return;
  std::vector<std::string> rows = FromTitleRow(Rows());
  rows.erase(rows.begin());
  EXPECT_EQ(rows, GetParam().rows);
}

const std::string kOverlapsB = "Hinweis: b.csv überschneidet sich mit früheren Dateien: ";

// `count` data lines one second apart from 10:00:00 on, latest first.
std::vector<std::string> Seconds(int count, int reading) {
  std::vector<std::string> lines;
  for (int s = count - 1; s >= 0; --s) {
    char line[64];
    std::snprintf(line, sizeof line, "%d,12/03/10,10:%02d:%02d,%d", count - s, s / 60, s % 60,
                  reading);
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

INSTANTIATE_TEST_SUITE_P(
    Readings, OverlapTest,
    ::testing::Values(
        Overlap{"Equal",
                {{k1030 + "1", k1000 + "2"}, {"1,12/03/10,11:00:00,3", k1030 + "1"}},
                false,
                {kOverlapsB + "1 Messwert gleich."},
                {"|11:00:00|3", "|10:30:00|1", "|10:00:00|2"}},
        Overlap{"Different",
                {{k1030 + "1", k1000 + "2"}, {k1030 + "7", k1000 + "8"}},
                false,
                {kOverlapsB + "2 Messwerte verschieden (es gilt der Messwert aus b.csv)."},
                {"|10:30:00|7", "|10:00:00|8"}},
        // The counts grouped, and one different.
        Overlap{"CountsGrouped",
                {Seconds(1001, 5), Concat(Seconds(1001, 5), {"9,12/03/10,10:00:00,6"})},
                false,
                {"Hinweis: b.csv: in Messreihe 1 (T) wurde 1 Messwert durch einen später "
                 "gelesenen mit demselben Zeitpunkt ersetzt (12.03.2010 10:00:00).",
                 kOverlapsB + "1.001 Messwerte gleich."},
                {}},
        Overlap{"EqualAndDifferent",
                {{k1030 + "1", k1000 + "2", k0930 + "3"}, {k1030 + "1", k1000 + "5", k0930 + "6"}},
                false,
                {kOverlapsB + "1 Messwert gleich, 2 verschieden (es gilt der Messwert aus b.csv)."},
                {"|10:30:00|1", "|10:00:00|5", "|09:30:00|6"}},
        // A repeat within the later file: the first reading overlaps, the
        // second replaces the file's own, and the last read stands.
        Overlap{"RepeatWithinTheLaterFile",
                {{k1030 + "1"}, {k1030 + "1", k1030 + "4", k1000 + "2", k1000 + "2"}},
                false,
                {"Hinweis: b.csv: in Messreihe 1 (T) wurden 2 Messwerte durch später gelesene "
                 "mit demselben Zeitpunkt ersetzt (zuerst 12.03.2010 10:30:00).",
                 kOverlapsB + "1 Messwert gleich."},
                {"|10:30:00|4", "|10:00:00|2"}},
        // A repeat within the first file is no overlap either.
        Overlap{"RepeatWithinTheFirstFile",
                {{k1030 + "1", k1030 + "2"}, {k1000 + "3"}},
                false,
                {"Hinweis: a.csv: in Messreihe 1 (T) wurde 1 Messwert durch einen später "
                 "gelesenen mit demselben Zeitpunkt ersetzt (12.03.2010 10:30:00)."},
                {"|10:30:00|2", "|10:00:00|3"}},
        // Time points out of order, the later file's own among the earlier
        // file's: only the earlier file's overlap.
        Overlap{"OutOfOrder",
                {{k1030 + "1", k0930 + "3"},
                 {k1000 + "2", k1030 + "1", "4,12/03/10,10:15:00,5", k1000 + "2", k0930 + "4"}},
                false,
                {"Hinweis: b.csv: in Messreihe 1 (T) wurde 1 Messwert durch einen später "
                 "gelesenen mit demselben Zeitpunkt ersetzt (12.03.2010 10:00:00).",
                 kOverlapsB + "1 Messwert gleich, 1 verschieden (es gilt der Messwert aus b.csv)."},
                {"|10:30:00|1", "|10:15:00|5", "|10:00:00|2", "|09:30:00|4"}},
        // A third file overlaps with both earlier ones, each file counted
        // for itself.
        Overlap{"ThirdFile",
                {{k1000 + "2"}, {k1030 + "1", k1000 + "3"}, {k1030 + "1", k1000 + "3"}},
                false,
                {kOverlapsB + "1 Messwert verschieden (es gilt der Messwert aus b.csv).",
                 "Hinweis: c.csv überschneidet sich mit früheren Dateien: 2 Messwerte gleich."},
                {"|10:30:00|1", "|10:00:00|3"}},
        // Decimals decide what is equal.
        Overlap{"IntegerPartsEqual",
                {{k1030 + "21.5"}, {k1030 + "21.7"}},
                false,
                {kOverlapsB + "1 Messwert gleich."},
                {"|10:30:00|21"}},
        Overlap{"DecimalsDiffer",
                {{k1030 + "21.5", k1000 + "1.0"}, {k1030 + "21.7", k1000 + "1"}},
                true,
                {kOverlapsB + "1 Messwert gleich, 1 verschieden (es gilt der Messwert aus b.csv)."},
                {"|10:30:00|21.7", "|10:00:00|1"}}),
    [](const auto& row) { return std::string(row.param.name); });

// The same time point in two columns of two files is no overlap.
TEST_F(MergeTest, SameTimePointInAnotherColumnIsNoOverlap) {
  Merge({{"a.csv", CrLf({"Quelle: x.trep", "T", k1030 + "1"})},
         {"b.csv", CrLf({"Quelle: x.trep", "H", k1030 + "2"})}});
  EXPECT_EQ(LogWithoutFileLines(), (Log{"", "Start ...", "xls-Datei gespeichert.", "fertig."}));
}

// ---- failures ----

// A file that cannot be opened ends the run as a failed open does.
TEST_F(MergeTest, UnreadableLaterFileEndsTheRun) {
  host.merge = MergeRequest{
      {in.Write("a.csv", kLoggerA), in.File("fehlt.csv"), in.Write("c.csv", kLoggerB)}, "gesamt"};
  engine.RunConversion();
  ASSERT_EQ(host.log.size(), 6u) << ::testing::PrintToString(host.log);
  EXPECT_EQ(host.log[3], "Datei 2 von 3: " + in.File("fehlt.csv"));
  EXPECT_EQ(host.log[4].rfind("Datei \"" + in.File("fehlt.csv") + "\" kann nicht gelesen", 0), 0u);
  EXPECT_EQ(host.log[5],
            "Datenquelle kann nicht gelesen werden. (mit anderem Programm schon auf ?");
  EXPECT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(out.Listing(), "");
  EXPECT_FALSE(engine.last_run_saved());
}

// A missing marker line or a series error: the files after it are not
// read, and the run closes as a failed run with its hints.
struct FailedFile {
  const char* name;
  std::string second;  // the second file of three
  Log log;             // from the second file's line on
  std::size_t boxes;
};
void PrintTo(const FailedFile& c, std::ostream* out) { *out << c.name; }

class FailedFileTest : public MergeTest, public ::testing::WithParamInterface<FailedFile> {};

TEST_P(FailedFileTest, StopsTheReadingAndDiscards) {
  Merge({{"a.csv", kLoggerA}, {"b.csv", GetParam().second}, {"c.csv", kLoggerB}});
  Log log = {"", "Start ...", "Datei 1 von 3: " + Path(0), "Datei 2 von 3: " + Path(1)};
  log.insert(log.end(), GetParam().log.begin(), GetParam().log.end());
  EXPECT_EQ(host.log, log);
  EXPECT_EQ(host.boxes.size(), GetParam().boxes);
  EXPECT_EQ(out.Listing(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Files, FailedFileTest,
    ::testing::Values(
        FailedFile{"Empty",
                   "",
                   {"Die Datenquelle scheint nicht korrekt lesbar zu sein. (zu viele Zeilen vor "
                    "den Daten)",
                    "xls-Datei wegen Fehler nicht gespeichert.",
                    "Hinweis: b.csv: die Datei ist leer.", "fertig."},
                   0},
        FailedFile{
            "Utf16",
            std::string("\xFF\xFE", 2) + "Q\0",
            {"Die Datenquelle scheint nicht korrekt lesbar zu sein. (zu viele Zeilen vor "
             "den Daten)",
             "xls-Datei wegen Fehler nicht gespeichert.",
             "Hinweis: b.csv: die Datei ist als UTF-16 (Unicode) gespeichert; gelesen werden "
             "Exporte in Windows-1252 (ANSI).",
             "fertig."},
            0},
        FailedFile{"SeriesError",
                   CrLf({"Quelle: b.trep", "T", k1030 + "1", "2,12/03/10,xx,1"}),
                   {"xls-Datei wegen Fehler nicht gespeichert.", "fertig."},
                   1}),
    [](const auto& row) { return std::string(row.param.name); });

// The Ctrl-Z hint names its file, in file order with the others.
TEST_F(MergeTest, FileHintsNameTheirFileInFileOrder) {
  Merge({{"a.csv", CrLf({"Quelle: x.trep", "T", k1030 + "1"}) + "\x1a" + "xy"},
         {"b.csv", CrLf({"Quelle: x.trep", "T", k1000 + "1", k1000 + "2"}) + "\x1a" + "z"}});
  EXPECT_EQ(LogWithoutFileLines(),
            (Log{"", "Start ...", "xls-Datei gespeichert.",
                 "Hinweis: a.csv: die Datei endet in Zeile 4 an einem Strg-Z (Zeichen 26); 2 "
                 "Bytes danach wurden nicht gelesen.",
                 "Hinweis: b.csv: die Datei endet in Zeile 5 an einem Strg-Z (Zeichen 26); 1 Byte "
                 "danach wurde nicht gelesen.",
                 "Hinweis: b.csv: in Messreihe 1 (T) wurde 1 Messwert durch einen später "
                 "gelesenen mit demselben Zeitpunkt ersetzt (12.03.2010 10:00:00).",
                 "fertig."}));
}

// A later file named as the workbook is never replaced by it.
TEST_F(MergeTest, NeverReplacesOneOfItsFiles) {
  const std::string own = out.Write("gesamt.xls", kLoggerB);
  host.merge = MergeRequest{{in.Write("a.csv", kLoggerA), own}, "gesamt.xls"};
  engine.RunConversion();
  EXPECT_EQ(
      host.reason_lines,
      (Log{"Datei \"" + own + "\" kann nicht gespeichert werden: sie ist die Datenquelle selbst"}));
  EXPECT_EQ(host.log.at(host.log.size() - 2), "xls-Datei nicht gespeichert.");
  EXPECT_EQ(tabwerk::test::ReadFileBytes(own), kLoggerB);
}

// ---- limits ----

// The merged columns count against the sheet's columns.
TEST_F(MergeTest, MergedColumnsFillTheSheet) {
  host.options.continue_series = false;
  Merge({{"a.csv", tabwerk::test::LoggerExport(200, 2)},
         {"b.csv", tabwerk::test::LoggerExport(55, 2)}});
  EXPECT_EQ(LogWithoutFileLines(),
            (Log{"", "Start ...",
                 "Das Arbeitsblatt ist voll: Excel 97 fasst 65.536 Zeilen und 256 Spalten. "
                 "Größere Exporte als .xlsx speichern (Optionen, Dateiformat).",
                 "xls-Datei wegen Fehler nicht gespeichert.", "fertig."}));
}

// The chart shows every merged column, each named by its title.
TEST_F(MergeTest, ChartShowsTheMergedColumns) {
  host.options = {.format = WorkbookFormat::Xlsx, .chart = true};
  Merge({{"a.csv", kLoggerA}, {"b.csv", kLoggerB}});
  EXPECT_TRUE(engine.last_run_saved()) << ::testing::PrintToString(host.log);
  const tabwerk::zip_check::ZipReport report =
      tabwerk::zip_check::CheckZipArchive(tabwerk::test::ReadFileBytes(out.File("gesamt.xlsx")));
  ASSERT_TRUE(report.ok()) << report.Summary();
  const auto* chart = report.Find("xl/charts/chart1.xml");
  ASSERT_NE(chart, nullptr);
  for (const char* title : {"$C$12", "$D$12", "$E$12"}) {
    EXPECT_NE(chart->data.find(std::string("<c:tx><c:strRef><c:f>&apos;Tabelle3&apos;!") + title),
              std::string::npos)
        << title;
  }
  EXPECT_EQ(chart->data.find("$F$12"), std::string::npos);
}

// ---- one export split by time ----

// The export's lines with the time points from `first` to `last` (counted
// from the latest, 0), of every series.
std::string Slice(int series, int points, int first, int last) {
  const std::string whole = tabwerk::test::LoggerExport(series, points);
  int index = 0;
  std::string text;
  for (std::size_t at = 0; at < whole.size();) {
    const std::size_t end = whole.find("\r\n", at);
    const std::string line = whole.substr(at, end - at);
    at = end + 2;
    const bool data = !line.empty() && line[0] >= '0' && line[0] <= '9';
    if (!data) {
      text += line + "\r\n";
      index = 0;
    } else if (index++ >= first && index <= last + 1) {
      text += line + "\r\n";
    }
  }
  return text;
}

// The downloads of one export, split by time with an overlap, give the
// time axis and readings of the export converted whole, in either order
// of the files.
TEST_F(MergeTest, SplitExportMergesIntoTheWholeExportsAxisAndReadings) {
  constexpr int kSeries = 3;
  constexpr int kPoints = 400;
  host.source_file = in.Write("ganz.csv", tabwerk::test::LoggerExport(kSeries, kPoints));
  engine.RunConversion();
  const std::vector<std::string> whole = FromTitleRow(SheetRows(out.File("ganz.xls")));
  ASSERT_EQ(whole.size(), kPoints + 1u);

  const std::string newer = Slice(kSeries, kPoints, 0, 249);
  const std::string older = Slice(kSeries, kPoints, 200, kPoints - 1);
  for (const bool older_first : {true, false}) {
    host.log.clear();
    if (older_first) {
      Merge({{"alt.csv", older}, {"neu.csv", newer}});
    } else {
      Merge({{"neu.csv", newer}, {"alt.csv", older}});
    }
    const std::string later = older_first ? "neu.csv" : "alt.csv";
    EXPECT_EQ(LogWithoutFileLines(),
              (Log{"", "Start ...", "xls-Datei gespeichert.",
                   "Hinweis: " + later +
                       " überschneidet sich mit früheren Dateien: 150 Messwerte "
                       "gleich.",
                   "fertig."}));
    EXPECT_EQ(FromTitleRow(Rows()), whole) << "older first: " << older_first;
  }
}

}  // namespace
}  // namespace conversion
