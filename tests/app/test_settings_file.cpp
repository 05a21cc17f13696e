// The settings file beside the program: the two directories, the workbook
// format and the check boxes read when the window is first shown and written
// when it closes, the defaults, what the file's other content keeps, and a
// file that cannot be written.

#include <QTest>
#include <filesystem>
#include <string>

#include "app/OpenDialog.h"
#include "tests/app/qt_test_main.h"
#include "tests/app/window_test_support.h"

using tabwerk::test::ReadFileBytes;
using tabwerk::test::ScriptedPrompts;
using tabwerk::test::TempDir;
using tabwerk::test::WindowUnderTest;

namespace {

// The folder of the window's program file, as the default directory.
std::string ProgramFolder(const WindowUnderTest& under_test) {
  // The slash belongs to the expected value: the window reports its default directory with one,
  // and the tests compare whole strings. A folder /tmp/x is therefore expected as "/tmp/x/".
  return under_test.target_dir.path().string() + "/";
}

std::string SettingsFile(const WindowUnderTest& under_test) {
  // Lies in the same folder as ProgramFolder(), without using its trailing slash. The tests that
  // prepare a file write it under this same name, so the two spellings have to stay equal.
  return under_test.target_dir.File("ZARN_Tabwerk.ini");
}

// The source directory as the first file selection uses it.
std::string SourceDirAtStart(WindowUnderTest& under_test) {
  std::string initial_dir;
  // Has to be in place before show(), because the first file selection opens during that call and
  // is the only moment at which the source directory is looked at here.
  under_test.prompts.on_open_dialog = [&](app::TOpenDialog& dialog) {
    initial_dir = dialog.InitialDir();
  };
  under_test.window().show();
  // The hook holds a reference to the local initial_dir, which ends with this function. Left in
  // place, a later file selection in the same test would write to a dead variable.
  under_test.prompts.on_open_dialog = nullptr;
  return initial_dir;
}

}  // namespace

class SettingsFileTest : public QObject {
  Q_OBJECT

 private slots:
  void withoutAFileBothAreTheProgramFolderAndClosingCreatesIt() {
    WindowUnderTest under_test;
    const std::string folder = ProgramFolder(under_test);

    QCOMPARE(SourceDirAtStart(under_test), folder);
    QCOMPARE(under_test.window().TargetDir(), folder);
    QVERIFY(!std::filesystem::exists(SettingsFile(under_test)));

    under_test.window().close();

    QVERIFY(!under_test.window().isVisible());
    QCOMPARE(ReadFileBytes(SettingsFile(under_test)),
             "[Allgemein]\nDatenQuelle=" + folder + "\nDatenZiel=" + folder +
                 "\nDateiformat=xls\nNachkommastellen=0\nDiagramm=0\nFortsetzen=1\n");
  }

  void theFileIsReadAsWritten_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("source_dir");  // "*" for the program folder
    QTest::addColumn<QString>("target_dir");

    QTest::newRow("both keys as written") << "[Allgemein]\nDatenQuelle=/q\nDatenZiel=/z\n"
                                          << "/q"
                                          << "/z";
    // The keys fall back one by one: the source directory comes from the file although its key has
    // a small q, while the missing DatenZiel gives the program folder.
    QTest::newRow("the source key in the case it is looked up in")
        << "[Allgemein]\nDatenquelle=/q\n"
        << "/q"
        << "*";
    QTest::newRow("keys in upper case") << "[Allgemein]\nDATENQUELLE=/q\nDATENZIEL=/z\n"
                                        << "/q"
                                        << "/z";
    QTest::newRow("the section line in upper case") << "[ALLGEMEIN]\ndatenziel=/z\n"
                                                    << "*"
                                                    << "/z";
    // Only the quotation marks go; the blank inside the path and the slash at its end stay.
    QTest::newRow("a value in quotation marks") << "[Allgemein]\nDatenQuelle=\"/mit blank/\"\n"
                                                << "/mit blank/"
                                                << "*";
    // Blanks before the equals sign, blanks and a tab around the value and the \r of the line end
    // all go, which leaves "/z/".
    QTest::newRow("blanks around a value") << "[Allgemein]\nDatenZiel =  \t/z/  \r\n"
                                           << "*"
                                           << "/z/";
    // A key that is present without a value differs from a missing one: the expected directory is
    // the empty string, not the program folder.
    QTest::newRow("an empty value stays empty, no default")
        << "[Allgemein]\nDatenQuelle=\nDatenZiel=\n"
        << ""
        << "";
    QTest::newRow("the keys in another section do not count")
        << "[Andere]\nDatenQuelle=/q\nDatenZiel=/z\n"
        << "*"
        << "*";
    // The \r must not become part of the value. The backslash, doubled only for the C++ literal,
    // comes back as it stands in the file.
    QTest::newRow("Windows line ends") << "[Allgemein]\r\nDatenQuelle=C:\\Daten\r\n"
                                       << "C:\\Daten"
                                       << "*";
  }
  void theFileIsReadAsWritten() {
    QFETCH(QString, file);
    QFETCH(QString, source_dir);
    QFETCH(QString, target_dir);
    WindowUnderTest under_test;
    under_test.target_dir.Write("ZARN_Tabwerk.ini", file.toStdString());
    // The asterisk is resolved here and not in the rows, because the temporary folder exists only
    // once under_test has been built, after the rows were made.
    auto expected = [&](const QString& value) {
      return value == "*" ? ProgramFolder(under_test) : value.toStdString();
    };

    QCOMPARE(SourceDirAtStart(under_test), expected(source_dir));
    QCOMPARE(under_test.window().TargetDir(), expected(target_dir));
  }

  void aSaveChangesOnlyTheSettingsValues_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");  // "*" stands for the program folder

    QTest::newRow("a key in other case replaced in place, the others added after it")
        << "[allgemein]\ndatenziel=/alt\n"
        << "[allgemein]\ndatenziel=/neu\nDatenQuelle=*\nDateiformat=xls\nNachkommastellen=0\n"
           "Diagramm=0\nFortsetzen=1\n";
    QTest::newRow("other sections, keys, comments and line ends stay byte for byte")
        << "; Einstellungen\r\n[Fenster]\r\nLinks=10\r\n\r\n[Allgemein]\r\n"
           "Datenquelle = \"/q\"\r\nFarbe=blau ; Kommentar\r\nDatenZiel=/alt\r\n; Ende\r\n"
           "\r\n[Zuletzt]\r\nDatei=a.csv"
        << "; Einstellungen\r\n[Fenster]\r\nLinks=10\r\n\r\n[Allgemein]\r\n"
           "Datenquelle =/q\r\nFarbe=blau ; Kommentar\r\nDatenZiel=/neu\r\nDateiformat=xls\r\n"
           "Nachkommastellen=0\r\nDiagramm=0\r\nFortsetzen=1\r\n; Ende\r\n"
           "\r\n[Zuletzt]\r\nDatei=a.csv";
    QTest::newRow("a missing section added at the end")
        << "[Andere]\nx=1"
        << "[Andere]\nx=1\n[Allgemein]\nDatenQuelle=*\nDatenZiel=/neu\nDateiformat=xls\n"
           "Nachkommastellen=0\nDiagramm=0\nFortsetzen=1\n";
  }
  void aSaveChangesOnlyTheSettingsValues() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    WindowUnderTest under_test;
    under_test.target_dir.Write("ZARN_Tabwerk.ini", before.toStdString());
    under_test.window().show();
    under_test.window().SetTargetDir("/neu");

    under_test.window().close();

    QString expected = after;
    expected.replace("*", QString::fromStdString(ProgramFolder(under_test)));
    QCOMPARE(QString::fromStdString(ReadFileBytes(SettingsFile(under_test))), expected);
  }

  // "Nachkommastellen" and "Diagramm" are on only for "1" (once the INI
  // rules have taken blanks and quotes away); always written back after the
  // directories and the format, in this order, as the value the program has.
  void theCheckBoxSettingsAreOnOnlyForOne_data() {
    QTest::addColumn<bool>("chart");    // the key's setting: Diagramm, else Nachkommastellen
    QTest::addColumn<QString>("line");  // of [Allgemein], in the key's place; empty for none
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("saved");  // the line as saved

    for (const bool chart : {false, true}) {
      const QString key = chart ? "Diagramm" : "Nachkommastellen";
      const auto row = [&](const char* name) -> QTestData& {
        return QTest::newRow(qPrintable(key + ": " + name)) << chart;
      };
      row("missing, added at the end of its section") << "" << false << key + "=0";
      row("0") << key + "=0" << false << key + "=0";
      row("1") << key + "=1" << true << key + "=1";
      row("empty") << key + "=" << false << key + "=0";
      row("a word") << key + "=ja" << false << key + "=0";
      row("2") << key + "=2" << false << key + "=0";
      row("01") << key + "=01" << false << key + "=0";
      row("1 and a comment") << key + "=1 ; an" << false << key + "=0";
      row("1 and more") << key + "=1 x" << false << key + "=0";
      row("1 in blanks and quotes, the key in other case")
          << key.toUpper() + " = \"1\" " << true << key.toUpper() + " =1";
    }
  }
  void theCheckBoxSettingsAreOnOnlyForOne() {
    QFETCH(bool, chart);
    QFETCH(QString, line);
    QFETCH(bool, on);
    QFETCH(QString, saved);
    WindowUnderTest under_test;
    const std::string before = std::string("[Allgemein]\nDatenQuelle=/q\nDatenZiel=/z\n") +
                               "Dateiformat=xls\n" + (chart ? "Nachkommastellen=0\n" : "");
    const std::string after = std::string(chart ? "" : "Diagramm=0\n") + "Fortsetzen=1\n";
    const auto with = [&](const QString& text) {
      return before + (text.isEmpty() ? "" : text.toStdString() + "\n");
    };
    under_test.target_dir.Write("ZARN_Tabwerk.ini", with(line));

    under_test.window().show();
    const conversion::RunOptions options = under_test.window().Options();
    QCOMPARE(chart ? options.chart : options.decimals, on);

    under_test.window().close();
    QCOMPARE(ReadFileBytes(SettingsFile(under_test)), with(saved) + after);
  }

  // "Fortsetzen" is off only for "0" (once the INI rules have taken blanks
  // and quotes away), on by default; written back last, after "Diagramm".
  void theContinueSettingIsOffOnlyForZero_data() {
    QTest::addColumn<QString>("line");  // the last of [Allgemein]; empty for none
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("saved");  // the line as saved

    QTest::newRow("missing, added at the end of its section") << "" << true << "Fortsetzen=1";
    QTest::newRow("0") << "Fortsetzen=0" << false << "Fortsetzen=0";
    QTest::newRow("1") << "Fortsetzen=1" << true << "Fortsetzen=1";
    QTest::newRow("empty") << "Fortsetzen=" << true << "Fortsetzen=1";
    QTest::newRow("a word") << "Fortsetzen=nein" << true << "Fortsetzen=1";
    QTest::newRow("00") << "Fortsetzen=00" << true << "Fortsetzen=1";
    QTest::newRow("0 and a comment") << "Fortsetzen=0 ; aus" << true << "Fortsetzen=1";
    QTest::newRow("0 in blanks and quotes, the key in other case")
        << "FORTSETZEN = \"0\" " << false << "FORTSETZEN =0";
  }
  void theContinueSettingIsOffOnlyForZero() {
    QFETCH(QString, line);
    QFETCH(bool, on);
    QFETCH(QString, saved);
    WindowUnderTest under_test;
    const std::string before =
        "[Allgemein]\nDatenQuelle=/q\nDatenZiel=/z\nDateiformat=xls\nNachkommastellen=0\n"
        "Diagramm=0\n";
    const std::string other_section = "[Andere]\nFortsetzen=0\n";
    const auto with = [&](const QString& text) {
      return before + (text.isEmpty() ? "" : text.toStdString() + "\n") + other_section;
    };
    under_test.target_dir.Write("ZARN_Tabwerk.ini", with(line));

    under_test.window().show();
    QCOMPARE(under_test.window().Options().continue_series, on);

    under_test.window().close();
    QCOMPARE(ReadFileBytes(SettingsFile(under_test)), with(saved));
  }

  // The workbook format: read in any letter case, anything else is xls;
  // written back after the directories, in lower case, the decimals and the
  // chart after it.
  void theWorkbookFormat_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("xlsx");
    QTest::addColumn<QString>("saved");

    QTest::newRow("Dateiformat=XLSX")
        << "[Allgemein]\nDateiformat=XLSX\n"
        << true
        << "[Allgemein]\nDateiformat=xlsx\nDatenQuelle=*\n"
           "DatenZiel=*\nNachkommastellen=0\nDiagramm=0\nFortsetzen=1\n";
    QTest::newRow("Dateiformat=xls")
        << "[Allgemein]\nDatenZiel=/z\nDateiformat=xls\n"
        << false
        << "[Allgemein]\nDatenZiel=/z\nDateiformat=xls\n"
           "DatenQuelle=*\nNachkommastellen=0\nDiagramm=0\nFortsetzen=1\n";
    QTest::newRow("an empty value")
        << "[Allgemein]\nDateiformat=\n"
        << false
        << "[Allgemein]\nDateiformat=xls\nDatenQuelle=*\n"
           "DatenZiel=*\nNachkommastellen=0\nDiagramm=0\nFortsetzen=1\n";
    QTest::newRow("an unknown value")
        << "[Allgemein]\nDateiformat=ods\n"
        << false
        << "[Allgemein]\nDateiformat=xls\nDatenQuelle=*\n"
           "DatenZiel=*\nNachkommastellen=0\nDiagramm=0\nFortsetzen=1\n";
    QTest::newRow("blanks and quotes around the value")
        << "[Allgemein]\nDATEIFORMAT = \"Xlsx\" \n"
        << true
        << "[Allgemein]\nDATEIFORMAT =xlsx\nDatenQuelle=*\nDatenZiel=*\n"
           "Nachkommastellen=0\nDiagramm=0\nFortsetzen=1\n";
    QTest::newRow("missing: added at the end of its section")
        << "[Allgemein]\nDatenQuelle=/q\nDatenZiel=/z\n[Andere]\nDateiformat=xlsx\n"
        << false
        << "[Allgemein]\nDatenQuelle=/q\nDatenZiel=/z\nDateiformat=xls\n"
           "Nachkommastellen=0\nDiagramm=0\nFortsetzen=1\n[Andere]\nDateiformat=xlsx\n";
  }
  void theWorkbookFormat() {
    QFETCH(QString, file);
    QFETCH(bool, xlsx);
    QFETCH(QString, saved);
    WindowUnderTest under_test;
    under_test.target_dir.Write("ZARN_Tabwerk.ini", file.toStdString());
    under_test.window().show();
    QCOMPARE(under_test.window().Options().format == conversion::WorkbookFormat::Xlsx, xlsx);

    under_test.window().close();

    QString expected = saved;
    expected.replace("*", QString::fromStdString(ProgramFolder(under_test)));
    QCOMPARE(QString::fromStdString(ReadFileBytes(SettingsFile(under_test))), expected);
  }

  void aLongValueIsCutTo2047CharactersAndSavedSo() {
    WindowUnderTest under_test;
    // One slash and 2999 letters make 3000 characters, 953 more than are kept.
    const std::string long_dir = "/" + std::string(2999, 'v');
    under_test.target_dir.Write("ZARN_Tabwerk.ini", "[Allgemein]\nDatenZiel=" + long_dir + "\n");

    under_test.window().show();
    QCOMPARE(under_test.window().TargetDir(), long_dir.substr(0, 2047));

    under_test.window().close();
    const std::string saved = ReadFileBytes(SettingsFile(under_test));
    // The line end in the searched text shows that the saved value stops after exactly 2047
    // characters; the next check shows that no longer piece was written anywhere.
    QVERIFY(saved.find("DatenZiel=" + long_dir.substr(0, 2047) + "\n") != std::string::npos);
    QVERIFY(saved.find(long_dir.substr(0, 2048)) == std::string::npos);
  }

  // A directory in place of the file: refused even for root.
  void aSettingsFileThatCannotBeWrittenKeepsTheWindowOpen() {
    WindowUnderTest under_test;
    const std::string file = SettingsFile(under_test);
    // Has to exist before the window is shown and closed, so that the settings path is already
    // taken when saving tries to write there.
    std::filesystem::create_directory(file);
    under_test.window().show();

    under_test.window().close();

    QVERIFY(under_test.window().isVisible());
    QCOMPARE(under_test.prompts.errors.size(), std::size_t{1});
    // The caption is spelled differently from the window's title "ZARN_Tabwerk", and the
    // comparison heeds letter case.
    QCOMPARE(under_test.prompts.errors[0].caption, QString("Zarn_tabwerk"));
    QCOMPARE(under_test.prompts.errors[0].text,
             QString::fromStdString("nach " + file + " kann nicht geschrieben werden."));

    // Each further close tries again: once more refused, then, with the
    // file writable, granted.
    under_test.window().close();
    QVERIFY(under_test.window().isVisible());
    QCOMPARE(under_test.prompts.errors.size(), std::size_t{2});
    // Works because the directory is empty; the path is then free for a regular file.
    std::filesystem::remove(file);
    under_test.window().close();
    QVERIFY(!under_test.window().isVisible());
    // The count stays at two: a close that succeeds reports nothing.
    QCOMPARE(under_test.prompts.errors.size(), std::size_t{2});
    QVERIFY(ReadFileBytes(file).starts_with("[Allgemein]\nDatenQuelle="));
  }

  // The program file's path runs through a regular file: its folder cannot
  // exist, so the settings are the defaults and cannot be saved.
  void aProgramFolderThatCannotExistGivesDefaultsAndAnError() {
    const TempDir work;
    // An empty regular file that the program path below uses as if it were a folder.
    const std::string not_a_folder = work.Write("datei", "");
    ScriptedPrompts prompts;
    // Built directly, because this test needs a program path of its own choice. The prompts are
    // declared before the window and so outlive it.
    app::TfrmZarnKonv window({not_a_folder + "/ZARN_Tabwerk", {}}, prompts);
    window.show();
    // The default directory comes from the text of the program path alone; that no such folder
    // exists does not change it.
    QCOMPARE(window.TargetDir(), not_a_folder + "/");

    window.close();

    QVERIFY(window.isVisible());
    QCOMPARE(prompts.errors.size(), std::size_t{1});
    QCOMPARE(prompts.errors[0].text, QString::fromStdString("nach " + not_a_folder +
                                                            "/ZARN_Tabwerk.ini kann nicht "
                                                            "geschrieben werden."));
    // The failed save must leave the file that stands in the way as it was, which is empty.
    QCOMPARE(ReadFileBytes(not_a_folder), std::string());
  }
};

// The class with Q_OBJECT is declared in a .cpp file, so the generated .moc file has to be
// included after it; without that the program does not link.
TABWERK_QTEST_MAIN(SettingsFileTest)
#include "test_settings_file.moc"
