#include "cli/convert_command.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/logger_export.h"
#include "tests/support/temp_dir.h"

namespace cli {
namespace {

using tabwerk::test::ReadFileBytes;
using tabwerk::test::TempDir;

const std::string kExample = TABWERK_SOURCE_DIR "/examples/beispiel.csv";
// The log of one input saved as .xls. An input writes its own block, so two inputs are expected to
// give it twice.
const std::string kSavedLog = "\nStart ...\nxls-Datei gespeichert.\nfertig.\n";

struct Result {
  int status;
  std::string out;
  std::string err;
};

Result Convert(const std::vector<std::string>& arguments) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunConvertCommand(arguments, {out, err, false});
  return {status, out.str(), err.str()};
}

TEST(ConvertCommand, ConvertsIntoTheTargetDirectoryWithTheLogOnStdout) {
  TempDir out;
  const Result result = Convert({"-o", out.path().string(), kExample});
  EXPECT_EQ(result.status, kExitAllSaved);
  EXPECT_EQ(result.out, kSavedLog);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(out.Listing(), "beispiel.xls\n");
}

TEST(ConvertCommand, UsageErrorsExitWithTwo) {
  // The first element names its type so that the bare braces after it can be read as argument
  // lists. The cases are a missing file, a missing or empty value, an unknown option and an
  // unknown format; "xl" and "xlsxx" show that the format must match as a whole.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{},
                                                    {"-o"},
                                                    {"--gibt-es-nicht", kExample},
                                                    {"-o", "x"},
                                                    {"-o", "", kExample},
                                                    {"-f"},
                                                    {"--format"},
                                                    {"-f", "ods", kExample},
                                                    {"--format", "", kExample},
                                                    {"--format=", kExample},
                                                    {"--format=xlsxx", kExample},
                                                    {"-fxl", kExample}}) {
    const Result result = Convert(arguments);
    EXPECT_EQ(result.status, kExitUsage);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("Aufruf: tabwerk-convert [-f xls|xlsx] [-d] [--chart] [-o "
                              "VERZEICHNIS] [--] DATEI..."),
              std::string::npos)
        << result.err;
  }
}

TEST(ConvertCommand, HelpAndVersion) {
  const Result help = Convert({"--help"});
  EXPECT_EQ(help.status, kExitAllSaved);
  EXPECT_EQ(help.out.rfind("Aufruf: tabwerk-convert", 0), 0u);
  EXPECT_NE(help.out.find("Exit-Status"), std::string::npos);
  EXPECT_NE(help.out.find("-f, --format FORMAT"), std::string::npos);
  EXPECT_NE(help.out.find("-d, --decimals"), std::string::npos);
  EXPECT_NE(help.out.find("--chart"), std::string::npos);
  EXPECT_NE(help.out.find("--merge NAME"), std::string::npos);
  EXPECT_NE(help.out.find("--side-by-side"), std::string::npos);
  const Result version = Convert({"--version"});
  EXPECT_EQ(version.out, "tabwerk-convert (ZARN_Tabwerk) 1.2.1.0\n");
}

// A decimal comma in a ";" export is read only with decimals: without the
// option the line is invalid and nothing is saved, with it (in either
// spelling, before or after the files) every file is converted.
TEST(ConvertCommand, DecimalsOptionReadsTheDecimalComma) {
  TempDir dir;
  const std::string input =
      dir.Write("komma.csv", "Quelle: x.trep\r\nKanal 1\r\n1;12/03/10;10:30:00;21,7\r\n");
  const std::string target = dir.path().string();
  const Result plain = Convert({"-o", target, input});
  EXPECT_EQ(plain.status, kExitNotSaved);
  EXPECT_EQ(dir.Listing(), "komma.csv\n");
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-d", "-o", target, input, kExample},
        {"-o", target, input, kExample, "--decimals"}}) {
    const Result result = Convert(arguments);
    EXPECT_EQ(result.status, kExitAllSaved) << result.err;
    EXPECT_EQ(result.out, kSavedLog + kSavedLog);
    // The second round finds both workbooks from the first and replaces them, so the listing is
    // the same in both.
    EXPECT_EQ(dir.Listing(), "beispiel.xls\nkomma.csv\nkomma.xls\n");
  }
  // With the format beside it, in either order.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-f", "xlsx", "-d", "-o", target, input},
        {"-d", "--format=xlsx", "-o", target, input}}) {
    EXPECT_EQ(Convert(arguments).status, kExitAllSaved);
    EXPECT_EQ(dir.Listing(), "beispiel.xls\nkomma.csv\nkomma.xls\nkomma.xlsx\n");
  }
  EXPECT_EQ(Convert({"--", "-d"}).status, kExitNotSaved);  // a file named "-d"
}

TEST(ConvertCommand, DoubleDashEndsOptions) {
  TempDir dir;
  const std::string file = dir.Write("-o.csv", ReadFileBytes(kExample));
  // The name must be given relative to the directory: with a path in front it would no longer
  // begin with a dash.
  std::filesystem::current_path(dir.path());
  const Result result = Convert({"--", "-o.csv"});
  EXPECT_EQ(result.status, kExitAllSaved) << result.err;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "-o.xls"));
}

// A target that cannot take the file: nothing is written and nothing is
// left behind, an existing workbook of the same name stays as it was. The
// log says why right before the line that reports the failed save.
TEST(ConvertCommand, UnwritableTargetSavesNothing) {
  TempDir dir;
  dir.Write("datei", "keine Mappe");
  for (const auto& [target, error] :
       {std::pair{dir.File("fehlt"), ENOENT}, std::pair{dir.File("datei"), ENOTDIR}}) {
    const Result result = Convert({"-o", target, kExample});
    EXPECT_EQ(result.status, kExitNotSaved) << target;
    const std::string reason =
        "Datei \"" + target +
        "/beispiel.xls\" kann nicht gespeichert werden: " + std::strerror(error);
    EXPECT_EQ(result.out, "\nStart ...\n" + reason + "\nxls-Datei nicht gespeichert.\nfertig.\n");
    EXPECT_EQ(result.err, reason + "\n");
  }
  EXPECT_EQ(dir.Listing(), "datei\n");
  EXPECT_EQ(ReadFileBytes(dir.File("datei")), "keine Mappe");
}

TEST(ConvertCommand, FailedRunLeavesAnExistingWorkbookUntouched) {
  TempDir dir;
  // There is no day or month 99, so the data line is invalid and the run fails before it replaces
  // the workbook.
  const std::string input =
      dir.Write("messung.csv", "Quelle: x.trep\r\nKanal\r\n1,99/99/99,0:0:0,1\r\n");
  dir.Write("messung.xls", "alte Mappe");
  const Result result = Convert({"-o", dir.path().string(), input});
  EXPECT_EQ(result.status, kExitNotSaved);
  EXPECT_EQ(ReadFileBytes(dir.File("messung.xls")), "alte Mappe");
  EXPECT_EQ(dir.Listing(), "messung.csv\nmessung.xls\n");
}

TEST(ConvertCommand, SuccessfulRunReplacesAnExistingWorkbook) {
  TempDir dir;
  dir.Write("beispiel.xls", "alte Mappe");
  EXPECT_EQ(Convert({"-o", dir.path().string(), kExample}).status, kExitAllSaved);
  // These eight bytes open a compound document, the container of an .xls workbook. The old content
  // was plain text, so they prove that it was replaced.
  EXPECT_EQ(ReadFileBytes(dir.File("beispiel.xls")).substr(0, 8),
            std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
  EXPECT_EQ(dir.Listing(), "beispiel.xls\n");
}

// One way to ask for a format. The name becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores.
struct FormatOption {
  const char* name;
  std::vector<std::string> arguments;
  const char* file;
  const char* saved;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type; without it a failure prints raw bytes.
void PrintTo(const FormatOption& c, std::ostream* out) { *out << c.name; }

class FormatOptionTest : public ::testing::TestWithParam<FormatOption> {};

TEST_P(FormatOptionTest, ChoosesTheWorkbookFormat) {
  TempDir out;
  std::vector<std::string> arguments = GetParam().arguments;
  arguments.insert(arguments.end(), {"-o", out.path().string(), kExample});
  const Result result = Convert(arguments);
  EXPECT_EQ(result.status, kExitAllSaved) << result.err;
  EXPECT_EQ(result.out, std::string("\nStart ...\n") + GetParam().saved + "\nfertig.\n");
  EXPECT_EQ(out.Listing(), std::string(GetParam().file) + "\n");
}

// Upper and mixed case, attached and "=" forms all select a format, and of several the last
// decides: "-f xlsx --format xls" saves beispiel.xls.
INSTANTIATE_TEST_SUITE_P(
    Arguments, FormatOptionTest,
    ::testing::Values(
        FormatOption{"Default", {}, "beispiel.xls", "xls-Datei gespeichert."},
        FormatOption{"ShortXlsx", {"-f", "xlsx"}, "beispiel.xlsx", "xlsx-Datei gespeichert."},
        FormatOption{"ShortAttached", {"-fxlsx"}, "beispiel.xlsx", "xlsx-Datei gespeichert."},
        FormatOption{"ShortXls", {"-f", "xls"}, "beispiel.xls", "xls-Datei gespeichert."},
        FormatOption{
            "LongUpperCase", {"--format", "XLSX"}, "beispiel.xlsx", "xlsx-Datei gespeichert."},
        FormatOption{
            "LongWithEquals", {"--format=XlSx"}, "beispiel.xlsx", "xlsx-Datei gespeichert."},
        FormatOption{
            "LongXlsUpperCase", {"--format=XLS"}, "beispiel.xls", "xls-Datei gespeichert."},
        FormatOption{"LastOneCounts",
                     {"-f", "xlsx", "--format", "xls"},
                     "beispiel.xls",
                     "xls-Datei gespeichert."}),
    [](const auto& row) { return std::string(row.param.name); });

// --merge puts every file into one workbook NAME.xls(x): the name's own
// extension counts when it is the format's, in any letter case; one file
// is a merge too.
struct MergeOption {
  const char* name;
  std::vector<std::string> arguments;  // before the files
  std::vector<std::string> files;
  const char* file;
};
void PrintTo(const MergeOption& c, std::ostream* out) { *out << c.name; }

class MergeOptionTest : public ::testing::TestWithParam<MergeOption> {};

const std::string kMessung = TABWERK_SOURCE_DIR "/examples/messung.csv";

TEST_P(MergeOptionTest, SavesOneWorkbookOfTheName) {
  TempDir out;
  std::vector<std::string> arguments = GetParam().arguments;
  arguments.insert(arguments.end(), {"-o", out.path().string(), "--"});
  arguments.insert(arguments.end(), GetParam().files.begin(), GetParam().files.end());
  const Result result = Convert(arguments);
  EXPECT_EQ(result.status, kExitAllSaved) << result.err;
  std::string log = "\nStart ...\n";
  for (std::size_t i = 0; i < GetParam().files.size(); ++i) {
    log += "Datei " + std::to_string(i + 1) + " von " + std::to_string(GetParam().files.size()) +
           ": " + GetParam().files[i] + "\n";
  }
  const bool xlsx = std::string(GetParam().file).ends_with(".xlsx");
  EXPECT_EQ(result.out, log + (xlsx ? "xlsx" : "xls") + "-Datei gespeichert.\nfertig.\n");
  EXPECT_EQ(out.Listing(), std::string(GetParam().file) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, MergeOptionTest,
    ::testing::Values(
        MergeOption{"Separate", {"--merge", "gesamt"}, {kExample, kMessung}, "gesamt.xls"},
        MergeOption{"WithEquals", {"--merge=gesamt"}, {kMessung, kExample}, "gesamt.xls"},
        MergeOption{"OneFile", {"--merge", "eine"}, {kExample}, "eine.xls"},
        MergeOption{"OwnExtension", {"--merge", "g.xls"}, {kExample, kMessung}, "g.xls"},
        MergeOption{"OwnExtensionUpperCase", {"--merge", "g.XLS"}, {kExample}, "g.XLS"},
        MergeOption{"Xlsx", {"-f", "xlsx", "--merge=g.xlsx"}, {kExample, kMessung}, "g.xlsx"},
        MergeOption{
            "OtherFormatsExtension", {"--merge", "g.xls", "-f", "xlsx"}, {kExample}, "g.xls.xlsx"},
        MergeOption{
            "SideBySide", {"--side-by-side", "--merge", "g"}, {kExample, kMessung}, "g.xls"},
        MergeOption{"DashedName", {"--merge", "-g"}, {kExample}, "-g.xls"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ConvertCommand, MergeUsageErrorsExitWithTwo) {
  TempDir dir;
  const std::string link = (dir.path() / "link.csv").string();
  std::filesystem::create_symlink(kExample, link);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--merge"},
        {"--merge", "", kExample},
        {"--merge=", kExample},
        {kExample, "--merge"},
        {"--merge", "ordner/gesamt", kExample},
        {"--merge=" + dir.File("gesamt"), kExample},
        {"--merge", "gesamt"},
        {"--merge", "gesamt", kExample, kMessung, kExample},
        {"--merge", "gesamt", kExample, link},
        {"--merge", "gesamt", kExample, TABWERK_SOURCE_DIR "/examples/../examples/beispiel.csv"},
        {"--merge", "gesamt", "fehlt.csv", "fehlt.csv"},
        {"--side-by-side", kExample},
        {"--side-by-side", kExample, kMessung}}) {
    const Result result = Convert(arguments);
    EXPECT_EQ(result.status, kExitUsage) << ::testing::PrintToString(arguments);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("tabwerk-convert --merge NAME [--side-by-side]"), std::string::npos)
        << result.err;
  }
  EXPECT_EQ(dir.Listing(), "link.csv\n");
}

// A merge that fails saves nothing and exits with one.
TEST(ConvertCommand, FailedMergeSavesNothing) {
  TempDir out;
  const Result result =
      Convert({"--merge", "gesamt", "-o", out.path().string(), kExample, out.File("fehlt.csv")});
  EXPECT_EQ(result.status, kExitNotSaved);
  EXPECT_NE(result.out.find("Datei 2 von 2: " + out.File("fehlt.csv") + "\n"), std::string::npos);
  EXPECT_EQ(out.Listing(), "");
}

// 70,000 time points of two series: saved as .xlsx; as .xls the sheet is
// full, and the log says how to choose .xlsx here.
TEST(ConvertCommand, SeventyThousandTimePointsNeedTheXlsxFormat) {
  TempDir dir;
  // 65,536 rows are the limit of an .xls sheet, so 70,000 time points exceed it by at least 4,464,
  // while an .xlsx sheet holds 1,048,576.
  const std::string input = dir.Write("messung.csv", tabwerk::test::LoggerExport(2, 70000));
  const Result xls = Convert({"-o", dir.path().string(), input});
  EXPECT_EQ(xls.status, kExitNotSaved);
  EXPECT_EQ(xls.out,
            "\nStart ...\nDas Arbeitsblatt ist voll: Excel 97 fasst 65.536 Zeilen und 256 "
            "Spalten. Größere Exporte als .xlsx speichern (--format xlsx).\nxls-Datei wegen "
            "Fehler nicht gespeichert.\nfertig.\n");
  EXPECT_EQ(xls.err,
            "Fehler beim Lesen einer Messwertreihe\n\noder\n\nExcel zusätzlich geöffnet.\n");
  EXPECT_EQ(dir.Listing(), "messung.csv\n");

  const Result xlsx = Convert({"--format", "xlsx", "-o", dir.path().string(), input});
  EXPECT_EQ(xlsx.status, kExitAllSaved) << xlsx.err;
  EXPECT_EQ(xlsx.out, "\nStart ...\nxlsx-Datei gespeichert.\nfertig.\n");
  EXPECT_EQ(dir.Listing(), "messung.csv\nmessung.xlsx\n");
  // An .xlsx workbook is a ZIP archive, which begins with these four bytes.
  EXPECT_EQ(ReadFileBytes(dir.File("messung.xlsx")).substr(0, 4), std::string("PK\x03\x04", 4));
}

// The bytes are a std::string because they may hold a NUL, which would end a C string.
struct BadInput {
  const char* name;
  std::string bytes;
  const char* last_log_line;
};
void PrintTo(const BadInput& c, std::ostream* out) { *out << c.name; }

std::string RandomBytes(std::size_t size) {
  // The fixed seed and the generator's standardized sequence give the same bytes on each run, so a
  // failure can be repeated.
  std::mt19937 random(4711);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

class BadInputTest : public ::testing::TestWithParam<BadInput> {};

// Bad input ends in a report, never in a crash or a hang, and saves nothing.
TEST_P(BadInputTest, IsReportedAndSavesNothing) {
  TempDir dir;
  const std::string input = dir.Write("eingabe.csv", GetParam().bytes);
  const Result result = Convert({"-o", dir.path().string(), input});
  EXPECT_EQ(result.status, kExitNotSaved);
  // Keeps size() - 2 from wrapping around on a log shorter than two characters.
  ASSERT_GE(result.out.size(), 2u);
  // The log ends with a line feed, so the search starts one character before it and finds the end
  // of the line before the last. In "\nStart ...\nfertig.\n", 19 characters, it starts at 17,
  // finds 10 and takes "fertig.\n" from 11 on. Without an earlier line feed, npos + 1 is 0 and the
  // whole log is taken.
  const std::string last = result.out.substr(result.out.rfind('\n', result.out.size() - 2) + 1);
  EXPECT_EQ(last, std::string(GetParam().last_log_line) + "\n");
  EXPECT_EQ(dir.Listing(), "eingabe.csv\n");
}

const std::string kFiftyMegabytes(50 << 20, 'x');

// The marker line of 50 MB is the one case that ends as an unreadable source; the others still
// reach "fertig.", although nothing is saved. The NUL is appended as a character because a string
// literal would be cut off at it.
INSTANTIATE_TEST_SUITE_P(
    Inputs, BadInputTest,
    ::testing::Values(
        BadInput{"BinaryGarbage", RandomBytes(1 << 20), "fertig."},
        BadInput{
            "NulBytesInADataLine",
            std::string("Quelle: x.trep\r\nKanal\r\n1,12/03/10,10:30:00,2") + '\0' + "15.0\r\n",
            "fertig."},
        BadInput{"SingleLineOf50MB", kFiftyMegabytes, "fertig."},
        BadInput{"MarkerLineOf50MB",
                 ".trep" + kFiftyMegabytes + "\r\nKanal\r\n1,12/03/10,10:30:00,1\r\n",
                 "Datenquelle kann nicht gelesen werden. (mit anderem Programm schon auf ?"},
        BadInput{"DataLineOf50MB",
                 "Quelle: x.trep\r\nKanal\r\n1,12/03/10,10:30:00,1" + kFiftyMegabytes + "\r\n",
                 "fertig."},
        BadInput{"LineFeedsOnly", "Quelle: x.trep\nKanal\n1,12/03/10,10:30:00,1\n", "fertig."},
        BadInput{"CtrlZBeforeTheData", "Quelle: x.trep\r\nKanal\x1a\r\n1,12/03/10,10:30:00,1\r\n",
                 "fertig."}),
    [](const auto& row) { return row.param.name; });

// The built program, as a script calls it.
TEST(ConvertProgram, RunsFromTheCommandLine) {
  TempDir out;
  // Stderr joins the pipe, so the comparison with the saved log also shows that nothing was
  // written to it.
  const std::string command = std::string(TABWERK_BIN_DIR "/tabwerk-convert -o ") +
                              out.path().string() + " " + kExample + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  const int status = pclose(pipe);
  // pclose returns a wait status, whose exit code is defined only if the program ended by itself
  // and not by a signal.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(output, kSavedLog);
  EXPECT_EQ(out.Listing(), "beispiel.xls\n");
}

// The built program with `arguments`, the system's texts pinned to English
// (LC_MESSAGES=C); a run that does not end within the time limit is killed.
tabwerk::test::ChildOutcome RunProgram(const std::vector<std::string>& arguments) {
  return tabwerk::test::RunInChild([&arguments] {
    unsetenv("LC_ALL");
    setenv("LC_MESSAGES", "C", 1);
    std::string program = TABWERK_BIN_DIR "/tabwerk-convert";
    std::vector<std::string> words = arguments;
    words.insert(words.begin(), program);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    return 127;
  });
}

// An input the converter cannot read: the message's text on standard error
// is followed by the reason, which the log has right before its read error
// line; nothing blocks, not even a FIFO.
TEST(ConvertProgram, UnreadableInputsGiveTheReasonOnStandardError) {
  TempDir dir;
  const std::string without_writer = dir.File("ohne-schreiber.csv");
  const std::string with_writer = dir.File("mit-schreiber.csv");
  ASSERT_EQ(::mkfifo(without_writer.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(with_writer.c_str(), 0600), 0);
  const int writer = ::open(with_writer.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, "Quelle: x.trep\r\n", 16), 16);
  const std::string folder = dir.path().string() + "/ordner.csv";
  std::filesystem::create_directory(folder);
  struct Unreadable {
    std::string path;
    const char* reason;
  };
  for (const Unreadable& c : {Unreadable{dir.File("fehlt.csv"), "No such file or directory"},
                              Unreadable{folder, "sie ist keine gewöhnliche Datei"},
                              Unreadable{without_writer, "sie ist keine gewöhnliche Datei"},
                              Unreadable{with_writer, "sie ist keine gewöhnliche Datei"},
                              Unreadable{"/dev/zero", "sie ist keine gewöhnliche Datei"}}) {
    SCOPED_TRACE(c.path);
    const tabwerk::test::ChildOutcome run = RunProgram({"-o", dir.path().string(), c.path});
    ASSERT_TRUE(run.finished) << "the converter blocked";
    EXPECT_EQ(run.exit_status, kExitNotSaved);
    const std::string reason = "Datei \"" + c.path + "\" kann nicht gelesen werden: " + c.reason;
    EXPECT_EQ(run.out, "\nStart ...\n" + reason +
                           "\nDatenquelle kann nicht gelesen werden. (mit anderem Programm schon "
                           "auf ?\n");
    EXPECT_EQ(run.err,
              "Datenquelle kann nicht gelesen werden.\n\nIst sie durch ein anderes Programm schon "
              "auf ?\n" +
                  reason + "\n");
  }
  ::close(writer);
  EXPECT_EQ(dir.Listing(), "mit-schreiber.csv\nohne-schreiber.csv\nordner.csv\n");
}

// The built program refusing to save: over a workbook that no one may write
// (the superuser neither, who could), and over the export itself, named
// like its workbook. The export and the old workbook stay as they were; the
// reason stands in the log and on standard error.
TEST(ConvertProgram, RefusedSavesGiveTheReasonOnStandardError) {
  TempDir dir;
  const std::string example = ReadFileBytes(kExample);
  const std::string protected_book = dir.Write("beispiel.xls", "alte Mappe");
  ASSERT_EQ(::chmod(protected_book.c_str(), 0444), 0);
  const std::string export_as_book = dir.Write("m.xlsx", example);
  struct Refused {
    std::vector<std::string> arguments;
    std::string target;
    const char* reason;
    const char* not_saved;
  };
  for (const Refused& c : {Refused{{"-o", dir.path().string(), kExample},
                                   protected_book,
                                   "sie ist schreibgeschützt",
                                   "xls-Datei nicht gespeichert."},
                           Refused{{"-f", "xlsx", "-o", dir.path().string(), export_as_book},
                                   export_as_book,
                                   "sie ist die Datenquelle selbst",
                                   "xlsx-Datei nicht gespeichert."}}) {
    SCOPED_TRACE(c.reason);
    const tabwerk::test::ChildOutcome run = RunProgram(c.arguments);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exit_status, kExitNotSaved);
    const std::string reason =
        "Datei \"" + c.target + "\" kann nicht gespeichert werden: " + c.reason;
    EXPECT_EQ(run.out, "\nStart ...\n" + reason + "\n" + c.not_saved + "\nfertig.\n");
    EXPECT_EQ(run.err, reason + "\n");
  }
  EXPECT_EQ(dir.Listing(), "beispiel.xls\nm.xlsx\n");
  EXPECT_EQ(ReadFileBytes(protected_book), "alte Mappe");
  EXPECT_EQ(ReadFileBytes(export_as_book), example);
}

}  // namespace
}  // namespace cli
