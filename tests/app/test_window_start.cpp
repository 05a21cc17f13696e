// Program start: the command-line argument, the first file selection before
// the window becomes visible, and that nothing converts by itself.

#include <QDir>
#include <QTest>
#include <QWindow>
#include <filesystem>

#include "tests/app/qt_test_main.h"
#include "tests/app/window_test_support.h"

using tabwerk::test::ScriptedPrompts;
using tabwerk::test::TempDir;
using tabwerk::test::WindowUnderTest;

class WindowStartTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    // Relative arguments are relative to the current directory.
    work_ = std::make_unique<TempDir>();
    before_ = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(work_->path().string()));
    work_->Write("messung.csv", "Logger-Export\r\n");
    // The dot makes the name look like a file with an extension, so only the file system can tell
    // that it is a directory.
    std::filesystem::create_directory(work_->File("daten.2024"));
  }
  void cleanup() {
    // Leaves the directory before the object that stands for it is destroyed, so the next test
    // starts from the original place.
    QDir::setCurrent(before_);
    work_.reset();
  }

  // Only the first argument counts: with {"fehlt.csv", "messung.csv"} the dialog opens although
  // the second file exists, and since it is cancelled the chosen name is empty. A name that is
  // accepted appears exactly as typed, "./" included.
  void firstArgumentPreselectsOnlyAnExistingFile_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("no argument") << QStringList() << true << "";
    QTest::newRow("existing file, relative path kept as typed")
        << QStringList{"./messung.csv"} << false << "./messung.csv";
    QTest::newRow("existing file, then a missing one")
        << QStringList{"messung.csv", "fehlt.csv"} << false << "messung.csv";
    QTest::newRow("missing file") << QStringList{"fehlt.csv"} << true << "";
    QTest::newRow("directory") << QStringList{"daten.2024"} << true << "";
    QTest::newRow("path through a regular file")
        << QStringList{"messung.csv/messung.csv"} << true << "";
    QTest::newRow("missing file, then an existing one")
        << QStringList{"fehlt.csv", "messung.csv"} << true << "";
    QTest::newRow("directory, then an existing one")
        << QStringList{"daten.2024", "messung.csv"} << true << "";
  }
  void firstArgumentPreselectsOnlyAnExistingFile() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, dialog);
    QFETCH(QString, chosen);
    std::vector<std::string> command_line;
    for (const QString& argument : arguments) command_line.push_back(argument.toStdString());
    int starts = 0;
    // Counts the starts but still returns the real application, so a conversion that began by
    // itself would show up in the count.
    WindowUnderTest under_test(command_line, [&starts] {
      ++starts;
      return spreadsheet::StartApplication();
    });

    under_test.window().show();

    QCOMPARE(under_test.prompts.open_dialog_runs, dialog ? 1 : 0);
    tabwerk::test::VerifySelectionLog(under_test.Log(), chosen);
    // A failed QCOMPARE inside the helper returns only from the helper, so the test has to ask for
    // itself whether to stop.
    if (QTest::currentTestFailed()) return;
    // Nothing converts until "Konvert" is clicked.
    QCOMPARE(starts, 0);
    QCOMPARE(under_test.target_dir.Listing(), std::string());
    QVERIFY(!std::filesystem::exists(work_->File("messung.xls")));
    QVERIFY(under_test.window().isVisible());
  }

  void withoutArgumentTheLogHasItsHeaderWhileTheDialogIsOpen() {
    WindowUnderTest under_test;
    // Starts as true so that the check below fails if the dialog hook never runs.
    bool mapped_during_dialog = true;
    QStringList log_during_dialog;
    under_test.prompts.on_open_dialog = [&](app::TOpenDialog&) {
      // Qt counts a widget as visible from its show event on; the screen
      // shows it once its native window is.
      const QWindow* native = under_test.window().windowHandle();
      mapped_during_dialog = native != nullptr && native->isVisible();
      log_during_dialog = under_test.Log();
    };
    QCOMPARE(under_test.Log(), QStringList{"mmo1"});

    under_test.window().show();

    QCOMPARE(under_test.prompts.open_dialog_runs, 1);
    QVERIFY(!mapped_during_dialog);
    // Two banner lines, the rule and an empty line; the two lines that name the file follow only
    // once the dialog has ended, making six.
    QCOMPARE(log_during_dialog.size(), 4);
    QCOMPARE(log_during_dialog.mid(2), (QStringList{QString(64, '-'), ""}));
    // Cancelled: the log ends with "Datei: " and an empty line.
    tabwerk::test::VerifySelectionLog(under_test.Log(), "");
    QVERIFY(under_test.window().windowHandle()->isVisible());
  }

  // The header's first line names the workbook format of the settings as
  // they stand when it is written.
  void theHeaderNamesTheFormatOfTheSettings_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("header");
    QTest::newRow("no settings file")
        << ""
        << "ZARN_Tabwerk \u2013 Logger-Export (CSV) nach Excel 97 (.xls)";
    QTest::newRow("xls") << "[Allgemein]\nDateiformat=xls\n"
                         << "ZARN_Tabwerk \u2013 Logger-Export (CSV) nach Excel 97 (.xls)";
    QTest::newRow("xlsx") << "[Allgemein]\nDateiformat=xlsx\n"
                          << "ZARN_Tabwerk \u2013 Logger-Export (CSV) nach "
                             "Excel-Arbeitsmappe (.xlsx)";
  }
  void theHeaderNamesTheFormatOfTheSettings() {
    QFETCH(QString, settings);
    QFETCH(QString, header);
    WindowUnderTest under_test({"messung.csv"});
    if (!settings.isEmpty()) {
      under_test.target_dir.Write("ZARN_Tabwerk.ini", settings.toStdString());
    }

    under_test.window().show();

    QCOMPARE(under_test.Log().value(0), header);
  }

  void aFileChosenAtStartIsTheOneConverted() {
    WindowUnderTest under_test;
    const std::string chosen = work_->File("messung.csv");
    under_test.prompts.confirmations = {chosen};

    under_test.window().show();
    tabwerk::test::VerifySelectionLog(under_test.Log(), QString::fromStdString(chosen));
    QCOMPARE(under_test.window().SourceFile(), chosen);
  }

  void anErrorInTheFirstSelectionIsShownAndTheWindowStillOpens() {
    WindowUnderTest under_test;
    under_test.prompts.on_open_dialog = [](app::TOpenDialog&) {
      throw std::runtime_error("Dialog nicht verfügbar");
    };

    under_test.window().show();

    QCOMPARE(under_test.prompts.errors.size(), std::size_t{1});
    QCOMPARE(under_test.prompts.errors[0].caption, QString("Zarn_tabwerk"));
    // The box shows the exception's text with a full stop added.
    QCOMPARE(under_test.prompts.errors[0].text, QString("Dialog nicht verfügbar."));
    QVERIFY(under_test.window().isVisible());
    QVERIFY(under_test.Button("btnKonv")->isEnabled());
  }

 private:
  std::unique_ptr<TempDir> work_;
  QString before_;
};

TABWERK_QTEST_MAIN(WindowStartTest)
#include "test_window_start.moc"
