// The file selection: the close check of the open-file dialog and its
// warning, the default extension, cancelling, the name that presets the
// next dialog, several files at once and their order, and the real dialog
// and warning box.

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <filesystem>

#include "app/OpenDialog.h"
#include "tests/app/modal_driver.h"
#include "tests/app/qt_test_main.h"
#include "tests/app/window_test_support.h"

using tabwerk::test::ModalDriver;
using tabwerk::test::TempDir;
using tabwerk::test::WindowUnderTest;

namespace {

// Types `name` into the real open-file dialog and confirms it. The field
// has the focus, as it has for a user who types: only then does the name
// typed replace a file that an earlier name selected in the list.
void TypeAndOpen(QFileDialog& dialog, const QString& name) {
  auto* field = dialog.findChild<QLineEdit*>("fileNameEdit");
  QVERIFY(field->hasFocus());
  field->setText(name);
  dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Open)->click();
}

// The text is compared with its "&", so "&Ja" finds the button and "Ja" does not. Without a match
// the result is nullptr; callers that click at once rely on the button being there.
QAbstractButton* ButtonWithText(QMessageBox& box, const QString& text) {
  for (QAbstractButton* button : box.buttons()) {
    if (button->text() == text) return button;
  }
  return nullptr;
}

}  // namespace

class FileSelectionTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    work_ = std::make_unique<TempDir>();
    before_ = QDir::currentPath();
    QDir::setCurrent(Path(""));
    for (const char* name :
         {"MESSUNG.CSV", "messung.Csv", "messung.txt", "messung", "messung.csv.bak", "messung.",
          "zweite.csv", "Tag2.csv", "daten.2024/messung"}) {
      std::filesystem::create_directories(std::filesystem::path(work_->File(name)).parent_path());
      work_->Write(name, "Logger-Export\r\n");
    }
  }
  void cleanup() {
    QDir::setCurrent(before_);
    work_.reset();
  }

  void closeCheckAsksBeforeANameWithoutCsv_data() {
    QTest::addColumn<QString>("confirmed");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("answer");     // "&Ja" when true
    QTest::addColumn<QString>("chosen");  // empty: the dialog stayed open and was cancelled
    QTest::newRow("MESSUNG.CSV, no question") << "MESSUNG.CSV" << false << false << "MESSUNG.CSV";
    QTest::newRow("messung.Csv, no question") << "messung.Csv" << false << false << "messung.Csv";
    QTest::newRow("messung.txt, Ja takes it") << "messung.txt" << true << true << "messung.txt";
    QTest::newRow("messung.txt, Nein keeps the dialog open")
        << "messung.txt" << true << false << "";
    QTest::newRow("existing messung without extension keeps its name")
        << "messung" << true << true << "messung";
    QTest::newRow("messung.csv.bak") << "messung.csv.bak" << true << true << "messung.csv.bak";
    QTest::newRow("messung. ending in a dot") << "messung." << true << true << "messung.";
    QTest::newRow("no extension in a folder whose name holds a dot")
        << "daten.2024/messung" << true << true << "daten.2024/messung";
    QTest::newRow("a new name without extension gets .csv, no question")
        << "neu" << false << false << "neu.csv";
    QTest::newRow("a new name ending in a dot gets nothing") << "neu." << true << true << "neu.";
  }
  void closeCheckAsksBeforeANameWithoutCsv() {
    QFETCH(QString, confirmed);
    QFETCH(bool, asks);
    QFETCH(bool, answer);
    QFETCH(QString, chosen);
    WindowUnderTest under_test;
    under_test.prompts.confirmations = {work_->File(confirmed.toStdString())};
    under_test.prompts.warning_answers = {answer};

    under_test.window().show();

    tabwerk::test::VerifyOtherExtensionWarning(under_test.prompts, asks ? 1 : 0);
    if (QTest::currentTestFailed()) return;
    const QString expected = chosen.isEmpty() ? QString() : Path(chosen);
    tabwerk::test::VerifySelectionLog(under_test.Log(), expected);
    QCOMPARE(QString::fromStdString(under_test.window().SourceFile()), expected);
    QVERIFY(!under_test.window().Merge());  // one file is converted alone
  }

  // Several files confirmed at once are taken in the order of their names,
  // letter case ignored, and merged into the first one's "_gesamt".
  void severalFilesAreTakenInTheOrderOfTheirNames() {
    WindowUnderTest under_test;
    under_test.prompts.confirmations = {std::vector<std::string>{
        work_->File("zweite.csv"), work_->File("Tag2.csv"), work_->File("MESSUNG.CSV")}};

    under_test.window().show();

    QCOMPARE(under_test.prompts.warnings.size(), std::size_t{0});
    const QStringList files = {Path("MESSUNG.CSV"), Path("Tag2.csv"), Path("zweite.csv")};
    tabwerk::test::VerifySeveralFilesLog(under_test.Log(), files);
    QCOMPARE(QString::fromStdString(under_test.window().SourceFile()), files.front());
    const std::optional<conversion::MergeRequest> merge = under_test.window().Merge();
    QVERIFY(merge.has_value());
    QStringList merged;
    for (const std::string& file : merge->source_files) merged << QString::fromStdString(file);
    QCOMPARE(merged, files);
    QCOMPARE(merge->workbook_name, std::string("MESSUNG_gesamt"));

    // Cancelled, the dialog leaves them chosen; the log names them again.
    QTest::mouseClick(under_test.Button("btnLoad"), Qt::LeftButton);
    tabwerk::test::VerifySeveralFilesLog(under_test.Log(), files);
    QVERIFY(under_test.window().Merge().has_value());

    // One file chosen after them is converted alone.
    under_test.prompts.confirmations = {work_->File("Tag2.csv")};
    QTest::mouseClick(under_test.Button("btnLoad"), Qt::LeftButton);
    tabwerk::test::VerifySelectionLog(under_test.Log(), Path("Tag2.csv"));
    QVERIFY(!under_test.window().Merge());
  }

  // One question for all files confirmed together: today's for one file
  // with another extension, one that counts them for several. "&Nein" keeps
  // the dialog open, and the user confirms zweite.csv instead.
  void theCloseCheckAsksOnceForSeveralFiles_data() {
    QTest::addColumn<QStringList>("confirmed");
    QTest::addColumn<int>("other_extensions");
    QTest::addColumn<bool>("answer");        // "&Ja" when true
    QTest::addColumn<QStringList>("taken");  // in the log's order
    QTest::newRow("one of two, Ja") << QStringList{"messung.txt", "Tag2.csv"} << 1 << true
                                    << QStringList{"messung.txt", "Tag2.csv"};
    QTest::newRow("one of two, Nein")
        << QStringList{"messung.txt", "Tag2.csv"} << 1 << false << QStringList{"zweite.csv"};
    QTest::newRow("two of three, Ja") << QStringList{"messung.txt", "messung", "Tag2.csv"} << 2
                                      << true << QStringList{"messung", "messung.txt", "Tag2.csv"};
    QTest::newRow("three of three, Nein") << QStringList{"messung.txt", "messung", "messung."} << 3
                                          << false << QStringList{"zweite.csv"};
    QTest::newRow("a new name without extension gets .csv, no question")
        << QStringList{"neu", "Tag2.csv"} << 0 << false << QStringList{"neu.csv", "Tag2.csv"};
  }
  void theCloseCheckAsksOnceForSeveralFiles() {
    QFETCH(QStringList, confirmed);
    QFETCH(int, other_extensions);
    QFETCH(bool, answer);
    QFETCH(QStringList, taken);
    WindowUnderTest under_test;
    std::vector<std::string> names;
    for (const QString& name : confirmed) names.push_back(work_->File(name.toStdString()));
    under_test.prompts.confirmations = {names, work_->File("zweite.csv")};
    under_test.prompts.warning_answers = {answer};

    under_test.window().show();

    QCOMPARE(under_test.prompts.open_dialog_runs, 1);
    tabwerk::test::VerifyOtherExtensionWarning(under_test.prompts, other_extensions);
    if (QTest::currentTestFailed()) return;
    QStringList files;
    for (const QString& name : taken) files << Path(name);
    if (files.size() == 1) {
      tabwerk::test::VerifySelectionLog(under_test.Log(), files.front());
    } else {
      tabwerk::test::VerifySeveralFilesLog(under_test.Log(), files);
    }
  }

  void neinLetsTheUserConfirmAnotherFile() {
    WindowUnderTest under_test;
    // Both names are confirmed in the same run of the dialog: the first is refused, the second
    // needs no question. That is why one run and one warning are expected below.
    under_test.prompts.confirmations = {work_->File("messung.txt"), work_->File("MESSUNG.CSV")};
    under_test.prompts.warning_answers = {false};

    under_test.window().show();

    QCOMPARE(under_test.prompts.open_dialog_runs, 1);
    QCOMPARE(under_test.prompts.warnings.size(), std::size_t{1});
    tabwerk::test::VerifySelectionLog(under_test.Log(), Path("MESSUNG.CSV"));
  }

  void dateiOpensTheDialogAgainAndCancellingLogsTheEarlierFile() {
    const std::string earlier = work_->File("MESSUNG.CSV");
    // A window that starts with a file does not ask for one when shown; the count goes from 0 to 1
    // with the click alone.
    WindowUnderTest under_test({earlier});
    under_test.window().show();
    QCOMPARE(under_test.prompts.open_dialog_runs, 0);

    // No confirmation is scripted, so this dialog is cancelled.
    QTest::mouseClick(under_test.Button("btnLoad"), Qt::LeftButton);

    QCOMPARE(under_test.prompts.open_dialog_runs, 1);
    tabwerk::test::VerifySelectionLog(under_test.Log(), QString::fromStdString(earlier));
    QCOMPARE(under_test.window().SourceFile(), earlier);
  }

  void theLastConfirmedNameAlsoARefusedOnePresetsTheNextDialog() {
    WindowUnderTest under_test;
    under_test.prompts.confirmations = {work_->File("messung.txt")};  // then cancelled
    under_test.prompts.warning_answers = {false};
    under_test.window().show();
    std::string preset;
    // Set after show(), so it records the name found at the second opening and not at the first.
    under_test.prompts.on_open_dialog = [&](app::TOpenDialog& dialog) {
      preset = dialog.FileName();
    };

    QTest::mouseClick(under_test.Button("btnLoad"), Qt::LeftButton);

    // The refused name comes back as the preset although it did not become the source file, which
    // is still empty.
    QCOMPARE(preset, work_->File("messung.txt"));
    QCOMPARE(under_test.window().SourceFile(), std::string());
  }

  void theRealDialogAndWarningBox() {
    app::DialogPrompts real;
    WindowUnderTest under_test({}, spreadsheet::StartApplication, &real);
    {
      // Gone before the next driver's dialogs show: a driver whose steps are
      // done takes a dialog that shows for one that no step expected.
      ModalDriver user;
      user.Then<QFileDialog>([this](QFileDialog& dialog) {
            QCOMPARE(dialog.objectName(), QString("dlgOpen"));
            QCOMPARE(dialog.windowTitle(), QString("zu konvertierende Datei auswählen"));
            QCOMPARE(dialog.findChild<QComboBox*>("fileTypeCombo")->currentText(),
                     QString("CSV-Dateien"));
            // An empty source directory gives no initial directory: the current one.
            QCOMPARE(dialog.directory().absolutePath(), Path(""));
            QVERIFY(WatchesFolder(dialog));
            TypeAndOpen(dialog, "messung");  // an existing file without extension
          })
          .Then<QMessageBox>([](QMessageBox& box) {
            QCOMPARE(box.windowTitle(), QString("Warnung"));
            QCOMPARE(box.icon(), QMessageBox::Warning);
            QCOMPARE(box.text(), tabwerk::test::kOtherExtensionWarning);
            QCOMPARE(box.textFormat(), Qt::PlainText);
            QCOMPARE(box.buttons().size(), 2);
            QVERIFY(ButtonWithText(box, "&Ja") != nullptr);
            QVERIFY(ButtonWithText(box, "&Nein") != nullptr);
            box.close();  // the close box counts as "&Nein"
          })
          .Then<QFileDialog>([](QFileDialog& dialog) { TypeAndOpen(dialog, "messung.txt"); })
          .Then<QMessageBox>([](QMessageBox& box) { ButtonWithText(box, "&Nein")->click(); })
          .Then<QFileDialog>([](QFileDialog& dialog) {
            TypeAndOpen(dialog, "fehlt/neu");  // neither the file nor its folder exists
          });
      under_test.target_dir.Write("ZARN_Tabwerk.ini", "[Allgemein]\nDatenQuelle=\n");

      under_test.window().show();

      QVERIFY2(user.Done() && user.Failure().isEmpty(), qPrintable(user.Failure()));
      tabwerk::test::VerifySelectionLog(under_test.Log(), Path("fehlt/neu.csv"));
      // Closed, it no longer follows its folder: a run saving there costs nothing.
      QVERIFY(!WatchesFolder(*under_test.window().findChild<QFileDialog*>("dlgOpen")));
    }

    ModalDriver again;
    again
        .Then<QFileDialog>([this](QFileDialog& dialog) {
          // The field holds the last confirmed path, as seen from the folder shown.
          const QString field = dialog.findChild<QLineEdit*>("fileNameEdit")->text();
          QCOMPARE(dialog.directory().absoluteFilePath(field), Path("fehlt/neu.csv"));
          TypeAndOpen(dialog, Path("messung.txt"));
        })
        .Then<QMessageBox>([](QMessageBox& box) { ButtonWithText(box, "&Ja")->click(); });

    QTest::mouseClick(under_test.Button("btnLoad"), Qt::LeftButton);

    QVERIFY2(again.Done() && again.Failure().isEmpty(), qPrintable(again.Failure()));
    tabwerk::test::VerifySelectionLog(under_test.Log(), Path("messung.txt"));
  }

  // Several files in the real dialog: typed in quotes, with the warning
  // box that counts them, whose "&Nein" keeps the dialog open; then all of
  // the folder's exports selected in the list.
  void theRealDialogTakesSeveralFiles() {
    app::DialogPrompts real;
    WindowUnderTest under_test({}, spreadsheet::StartApplication, &real);
    under_test.target_dir.Write("ZARN_Tabwerk.ini", "[Allgemein]\nDatenQuelle=\n");
    ModalDriver user;
    user.Then<QFileDialog>([](QFileDialog& dialog) {
          TypeAndOpen(dialog, "\"messung.txt\" \"messung\" \"Tag2.csv\"");
        })
        .Then<QMessageBox>([](QMessageBox& box) {
          QCOMPARE(box.windowTitle(), QString("Warnung"));
          QCOMPARE(box.icon(), QMessageBox::Warning);
          QCOMPARE(box.text(), tabwerk::test::OtherExtensionsWarning(2));
          QCOMPARE(box.buttons().size(), 2);
          QVERIFY(ButtonWithText(box, "&Ja") != nullptr);
          ButtonWithText(box, "&Nein")->click();
        })
        .Then<QFileDialog>([](QFileDialog& dialog) {
          // The folder daten.2024 and the four exports the filter shows, in
          // the view the dialog shows, its list or its details.
          QAbstractItemView* view = dialog.findChild<QListView*>("listView");
          if (!view->isVisible()) view = dialog.findChild<QTreeView*>("treeView");
          QVERIFY(view->isVisible());
          QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 5);
          view->setFocus();
          QTRY_VERIFY(view->hasFocus());
          QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
          dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Open)->click();
        });

    under_test.window().show();

    QVERIFY2(user.Done() && user.Failure().isEmpty(), qPrintable(user.Failure()));
    // The folder selected with them is passed over.
    tabwerk::test::VerifySeveralFilesLog(
        under_test.Log(),
        {Path("MESSUNG.CSV"), Path("messung.Csv"), Path("Tag2.csv"), Path("zweite.csv")});
  }

 private:
  // The dialog lists its folder through a QFileSystemModel. No model counts as not watching, the
  // same as a model with the option DontWatchForChanges.
  static bool WatchesFolder(const QFileDialog& dialog) {
    const auto* model = dialog.findChild<QFileSystemModel*>();
    return model != nullptr && !model->testOption(QFileSystemModel::DontWatchForChanges);
  }

  // cleanPath drops a trailing slash and doubled ones, so Path("") is the work folder without a
  // final "/" and compares equal to what QDir::absolutePath gives.
  QString Path(const QString& name) const {
    return QDir::cleanPath(QString::fromStdString(work_->path().string()) + "/" + name);
  }

  std::unique_ptr<TempDir> work_;
  // The current directory as it was before init() changed it; cleanup() goes back to it.
  QString before_;
};

TABWERK_QTEST_MAIN(FileSelectionTest)
#include "test_file_selection.moc"
