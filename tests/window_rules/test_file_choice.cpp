// The files a run converts: the one question about other extensions, the
// order and uniqueness of several files, the log's header and file lines,
// the merge into "<first name>_gesamt", the file named at start and the
// default extension of a confirmed name.

#include "window_rules/file_choice.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ascii.h"
#include "tests/platform/case_name.h"
#include "tests/support/temp_dir.h"

namespace window_rules {
namespace {

using Files = std::vector<std::string>;

const std::string kOneOther =
    "Die ausgewählte Datei hat nicht die Endung \".csv\".\n\nDie Datei trotzdem auswählen ?";

std::string SeveralOther(int count) {
  return std::to_string(count) +
         " der ausgewählten Dateien haben nicht die Endung \".csv\".\n\nDie Dateien trotzdem "
         "auswählen ?";
}

// Letter case ignored for ASCII letters, as every toolkit does at least.
int AsciiCaseBlind(const std::string& a, const std::string& b) {
  return platform::AsciiLowerCase(a).compare(platform::AsciiLowerCase(b));
}

struct QuestionCase {
  const char* what;
  Files files;
  std::optional<std::string> question;
};

void PrintTo(const QuestionCase& c, std::ostream* os) { *os << c.what; }

class OtherExtensionsQuestionTest : public ::testing::TestWithParam<QuestionCase> {};

TEST_P(OtherExtensionsQuestionTest, IsAskedOnceWithTheTextForOneOrForSeveral) {
  EXPECT_EQ(OtherExtensionsQuestion(GetParam().files), GetParam().question);
}

INSTANTIATE_TEST_SUITE_P(
    Selections, OtherExtensionsQuestionTest,
    ::testing::Values(
        QuestionCase{"one csv file", {"/d/messung.csv"}, std::nullopt},
        QuestionCase{"csv in any letter case", {"/d/a.CSV", "/d/b.Csv", "/d/c.csv"}, std::nullopt},
        QuestionCase{"one other file", {"/d/messung.txt"}, kOneOther},
        QuestionCase{"a file without extension", {"/d/messung"}, kOneOther},
        QuestionCase{"csv only in the folder's name", {"/d.csv/messung"}, kOneOther},
        QuestionCase{"a name ending in csv without its dot", {"/d/messungcsv"}, kOneOther},
        QuestionCase{"csv before another extension", {"/d/messung.csv.txt"}, kOneOther},
        QuestionCase{"one other among several", {"/d/a.csv", "/d/b.txt", "/d/c.csv"}, kOneOther},
        QuestionCase{
            "two others among three", {"/d/a.txt", "/d/b.csv", "/d/c.xls"}, SeveralOther(2)},
        QuestionCase{"all twelve others", Files(12, "/d/a.txt"), SeveralOther(12)}),
    tabwerk::test::NameFromWhat{});

// The default extension goes only onto a name that has none and names no
// existing file, so that an existing file is taken by its real name.
TEST(WithDefaultExtTest, GoesOnlyOntoANewNameWithoutExtension) {
  const tabwerk::test::TempDir dir;
  const std::string existing = dir.Write("messung", "x");
  const struct {
    std::string path;
    std::string ext;
    std::string expected;
  } cases[] = {
      {dir.File("neu"), "csv", dir.File("neu.csv")},
      {existing, "csv", existing},
      {dir.File("neu.txt"), "csv", dir.File("neu.txt")},
      {dir.File("neu.CSV"), "csv", dir.File("neu.CSV")},
      {dir.File("neu"), "", dir.File("neu")},
  };
  for (const auto& c : cases) EXPECT_EQ(WithDefaultExt(c.path, c.ext), c.expected) << c.path;
}

TEST(LogHeaderTest, NamesTheWorkbookFormatThenHelpRuleAndAnEmptyLine) {
  const std::string rule(64, '-');
  EXPECT_EQ(LogHeader(conversion::WorkbookFormat::Xls),
            (Files{"ZARN_Tabwerk \u2013 Logger-Export (CSV) nach Excel 97 (.xls)",
                   "Hilfe und Beschreibung: README.md des Programms", rule, ""}));
  EXPECT_EQ(LogHeader(conversion::WorkbookFormat::Xlsx).front(),
            "ZARN_Tabwerk \u2013 Logger-Export (CSV) nach Excel-Arbeitsmappe (.xlsx)");
}

struct OrderCase {
  const char* what;
  Files chosen;
  Files in_order;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.what; }

class ChosenOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(ChosenOrderTest, SeveralFilesComeInTheOrderOfTheirNamesEachOnceAndAreMerged) {
  ChosenFiles chosen(AsciiCaseBlind);
  chosen.Choose(GetParam().chosen);
  const Files& in_order = GetParam().in_order;

  EXPECT_EQ(chosen.FSourceFile, in_order.front());
  Files log = {"Dateien: "};
  log.insert(log.end(), in_order.begin(), in_order.end());
  EXPECT_EQ(chosen.LogLines(), log);
  const std::optional<conversion::MergeRequest> merge = chosen.Merge();
  ASSERT_TRUE(merge.has_value());
  EXPECT_EQ(merge->source_files, in_order);
}

INSTANTIATE_TEST_SUITE_P(
    Selections, ChosenOrderTest,
    ::testing::Values(
        OrderCase{"letter case ignored",
                  {"/d/zweite.csv", "/d/Tag2.csv", "/d/MESSUNG.CSV"},
                  {"/d/MESSUNG.CSV", "/d/Tag2.csv", "/d/zweite.csv"}},
        OrderCase{"dated downloads in time order",
                  {"/d/2024-03-02.csv", "/d/2024-01-15.csv", "/d/2024-02-01.csv"},
                  {"/d/2024-01-15.csv", "/d/2024-02-01.csv", "/d/2024-03-02.csv"}},
        OrderCase{"by the name not the folder", {"/a/z.csv", "/z/a.csv"}, {"/z/a.csv", "/a/z.csv"}},
        OrderCase{"names equal but for case by their paths",
                  {"/d/b/M.csv", "/d/a/m.csv", "/d/a/M.csv"},
                  {"/d/a/M.csv", "/d/a/m.csv", "/d/b/M.csv"}},
        OrderCase{"a file given twice counts once",
                  {"/d/b.csv", "/d/a.csv", "/d/b.csv", "/d/a.csv", "/d/c.csv"},
                  {"/d/a.csv", "/d/b.csv", "/d/c.csv"}}),
    tabwerk::test::NameFromWhat{});

TEST(ChosenFilesTest, TheMergeIsNamedAfterTheFirstFileWithoutItsExtension) {
  ChosenFiles chosen(AsciiCaseBlind);
  chosen.Choose({"/d/tag.2.CSV", "/d/Zweite.csv"});
  EXPECT_EQ(chosen.Merge()->workbook_name, "tag.2_gesamt");
}

TEST(ChosenFilesTest, OneFileIsConvertedAloneAlsoWhenGivenTwiceOrAfterSeveral) {
  ChosenFiles chosen(AsciiCaseBlind);
  chosen.Choose({"/d/a.csv", "/d/b.csv"});
  chosen.Choose({"/d/b.csv", "/d/b.csv"});
  EXPECT_EQ(chosen.FSourceFile, "/d/b.csv");
  EXPECT_FALSE(chosen.Merge());
  EXPECT_EQ(chosen.LogLines(), (Files{"Datei: ", "/d/b.csv"}));
}

TEST(ChosenFilesTest, TheOrderIsTheGivenComparisonsOfTheNamesAlone) {
  // A comparison that knows more letters than ASCII decides their order.
  Files compared;
  ChosenFiles chosen([&](const std::string& a, const std::string& b) {
    compared.push_back(a);
    compared.push_back(b);
    return a == "\xC3\x84.csv" ? -1 : (b == "\xC3\x84.csv" ? 1 : a.compare(b));
  });
  chosen.Choose({"/d/a.csv", "/e/\xC3\x84.csv"});
  EXPECT_EQ(chosen.FSourceFile, "/e/\xC3\x84.csv");
  for (const std::string& name : compared) EXPECT_EQ(name.find('/'), std::string::npos) << name;
}

TEST(ChosenFilesTest, AtStartOnlyAnExistingFileNamedFirstIsChosenExactlyAsTyped) {
  const tabwerk::test::TempDir dir;
  const std::string file = dir.Write("messung.csv", "x");
  const std::string other = dir.Write("zweite.csv", "x");
  ChosenFiles chosen(AsciiCaseBlind);

  chosen.Preselect({file, other});
  EXPECT_EQ(chosen.FSourceFile, file);
  EXPECT_FALSE(chosen.ShowsOpenDialog(false));  // the first showing takes it
  EXPECT_TRUE(chosen.ShowsOpenDialog(true));    // a click on "Datei" asks anew

  chosen.Preselect({dir.File("fehlt.csv"), other});
  EXPECT_EQ(chosen.FSourceFile, "");
  EXPECT_TRUE(chosen.ShowsOpenDialog(false));

  chosen.Preselect({dir.path().string()});  // a folder is no file
  EXPECT_EQ(chosen.FSourceFile, "");
  chosen.Preselect({});
  EXPECT_EQ(chosen.FSourceFile, "");
}

}  // namespace
}  // namespace window_rules
