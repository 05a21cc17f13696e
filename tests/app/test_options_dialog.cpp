// The options dialog: its look, what each way of closing takes from the
// fields, the open-file dialog's initial directory following the source
// directory, the folder button's rules with scripted and with the real
// chooser, the dialog used during a run, and the workbook format's box: its
// access key, the setting and the runs it counts for.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <functional>
#include <optional>

#include "app/DirectoryEdit.h"
#include "app/OpenDialog.h"
#include "app/Optionen.h"
#include "tests/app/modal_driver.h"
#include "tests/app/qt_test_main.h"
#include "tests/app/window_test_support.h"

using tabwerk::test::CopyExample;
using tabwerk::test::DuringRun;
using tabwerk::test::ModalDriver;
using tabwerk::test::ReadFileBytes;
using tabwerk::test::TempDir;
using tabwerk::test::WindowUnderTest;

namespace {

using DialogAction = std::function<void(app::TfrmOptionen&)>;

// The window shown with the settings "/quelle/" and "/ziel/".
void ShowWithSettings(WindowUnderTest& under_test) {
  // The file is written before the window is shown, so the tests see these values from the start.
  // It names neither format, decimals nor chart; those take their defaults.
  under_test.target_dir.Write("ZARN_Tabwerk.ini",
                              "[Allgemein]\nDatenQuelle=/quelle/\nDatenZiel=/ziel/\n");
  under_test.window().show();
}

// Clicks "Optionen" and lets `action` act on the dialog, which it must close.
void UseOptions(WindowUnderTest& under_test, DialogAction action) {
  // The step has to be queued before the click: the click runs the dialog's modal loop and comes
  // back after the dialog is closed. For the same reason an action may capture the caller's locals
  // by reference.
  ModalDriver user;
  user.Then<app::TfrmOptionen>(std::move(action));
  QTest::mouseClick(under_test.Button("btnOptionen"), Qt::LeftButton);
  // Checked after the click, so a dialog that did not appear makes the test fail instead of
  // passing with its checks unmade.
  QVERIFY2(user.Done() && user.Failure().isEmpty(), qPrintable(user.Failure()));
}

// Closes the window and returns the two settings as it saved them.
std::string SavedSettings(WindowUnderTest& under_test) {
  // Closing is what writes the file, so tests call this last, after their checks on the open
  // window.
  under_test.window().close();
  return ReadFileBytes(under_test.target_dir.File("ZARN_Tabwerk.ini"));
}

// The settings file as the window saves it, the format .xls.
std::string Settings(const std::string& source, const std::string& target,
                     const std::string& decimals = "0", const std::string& chart = "0",
                     const std::string& continue_series = "1") {
  return "[Allgemein]\nDatenQuelle=" + source + "\nDatenZiel=" + target +
         "\nDateiformat=xls\nNachkommastellen=" + decimals + "\nDiagramm=" + chart +
         "\nFortsetzen=" + continue_series + "\n";
}

// Reads the directory from the window's own dialog object without opening it, so it shows what the
// next opening would start with.
std::string OpenDialogInitialDir(WindowUnderTest& under_test) {
  return under_test.window().findChild<app::TOpenDialog*>("dlgOpen")->InitialDir();
}

// The ways the user can close the dialog; all end its modal run alike.
enum class Closing { Zurueck, AccessKey, CloseBox };

// To be called from inside an action, as its last step: the dialog is then on its way out and the
// modal run ends.
void CloseBy(app::TfrmOptionen& dialog, Closing closing) {
  switch (closing) {
    case Closing::Zurueck:
      QTest::mouseClick(dialog.btnBack, Qt::LeftButton);
      break;
    case Closing::AccessKey:
      // The key goes to the dialog and not to the button, so it arrives by way of the access key
      // in "&Zurück".
      QTest::keyClick(&dialog, Qt::Key_Z, Qt::AltModifier);
      break;
    case Closing::CloseBox:
      // close() sends the same close event as the box in the window's frame.
      dialog.close();
      break;
  }
}

// Takes the first tool button inside the field, or nullptr if it has none; the look test checks
// that both fields have one.
QToolButton* FolderButton(app::TDirectoryEdit* field) { return field->findChild<QToolButton*>(); }

}  // namespace

// The macro has to stand outside any namespace and before the first addColumn<Closing> or QFETCH,
// so the unnamed namespace is closed for it and opened again below.
Q_DECLARE_METATYPE(Closing)

namespace {

// One row for each way of closing, in the column "closing".
void AddClosingRows() {
  // Qt Test wants the columns declared before the first row. The type must match the one QFETCH
  // names in the test.
  QTest::addColumn<Closing>("closing");
  QTest::newRow("Zurück") << Closing::Zurueck;
  QTest::newRow("Alt+Z") << Closing::AccessKey;
  QTest::newRow("the close box") << Closing::CloseBox;
}

}  // namespace

class OptionsDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void theDialogLooksAsDesigned() {
    WindowUnderTest under_test;
    ShowWithSettings(under_test);
    UseOptions(under_test, [](app::TfrmOptionen& dialog) {
      QCOMPARE(dialog.objectName(), QString("frmOptionen"));
      QCOMPARE(dialog.windowTitle(), QString("Optionen"));
      QCOMPARE(dialog.pos(), QPoint(595, 281));
      // A fixed frame: the client area 349 by 177, a close box, no
      // minimize or maximize box.
      QCOMPARE(dialog.size(), QSize(349, 177));
      QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
      QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
      QVERIFY(!(dialog.windowFlags() & Qt::WindowMinMaxButtonsHint));

      QCOMPARE(dialog.edDatenQuelle->geometry(), QRect(76, 8, 271, 21));
      QCOMPARE(dialog.edDatenZiel->geometry(), QRect(76, 40, 271, 21));
      // At the bottom right corner, as the design anchors it.
      QCOMPARE(dialog.btnBack->geometry(), QRect(286, 147, 60, 25));
      QCOMPARE(dialog.btnBack->text(), QString("&Zurück"));
      for (QLabel* label : {dialog.lbl1, dialog.lbl2, dialog.format_label_}) {
        // As wide as its text, which the design width cuts off.
        QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(label->text()));
        QCOMPARE(label->height(), 13);
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
      }
      QCOMPARE(dialog.lbl1->text(), QString("Datenquelle"));
      QCOMPARE(dialog.lbl1->pos(), QPoint(12, 12));
      QCOMPARE(dialog.lbl2->text(), QString("Datenziel"));
      QCOMPARE(dialog.lbl2->pos(), QPoint(12, 44));
      // The chart's check box below the decimals', the one for continued
      // series in the button's row; both in line with the labels, as wide
      // as their captions.
      QCOMPARE(dialog.chart_check_->text(), QString("Dia&gramm einfügen"));
      QCOMPARE(dialog.chart_check_->geometry(), QRect(12, 127, 265, 17));
      QCOMPARE(dialog.continue_series_check_->text(),
               QString("Gleichnamige &Messreihen fortsetzen"));
      QCOMPARE(dialog.continue_series_check_->x(), dialog.lbl1->x());
      QCOMPARE(dialog.continue_series_check_->y(), dialog.btnBack->y() + 4);
      for (QCheckBox* check : {dialog.chart_check_, dialog.continue_series_check_}) {
        QVERIFY(check->width() >= check->sizeHint().width());
      }
      // Every control inside the dialog, none over another; a label counts
      // as far as its text reaches.
      const auto drawn = [](QWidget* control) {
        auto* label = qobject_cast<QLabel*>(control);
        if (label == nullptr) return control->geometry();
        const QString text = QString(label->text()).remove('&');
        return QRect(label->pos(),
                     QSize(label->fontMetrics().horizontalAdvance(text), label->height()));
      };
      const QList<QWidget*> controls = dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
      // The design's controls by their design names, those added since by
      // names that say what they are.
      QStringList names;
      for (const QWidget* control : controls) names << control->objectName();
      QCOMPARE(names, QStringList({"lbl1", "btnBack", "lbl2", "edDatenZiel", "edDatenQuelle",
                                   "formatLabel", "formatBox", "decimalsCheck", "chartCheck",
                                   "continueSeriesCheck"}));
      for (QWidget* control : controls) {
        QVERIFY2(dialog.rect().contains(control->geometry()), qPrintable(control->objectName()));
        for (QWidget* other : controls) {
          QVERIFY2(control == other || !drawn(control).intersects(drawn(other)),
                   qPrintable(control->objectName() + " over " + other->objectName()));
        }
      }
      for (app::TDirectoryEdit* field : {dialog.edDatenQuelle, dialog.edDatenZiel}) {
        QVERIFY(FolderButton(field) != nullptr);
        QVERIFY(!FolderButton(field)->icon().isNull());
      }

      // The decimals' check box below the format row, in line with the
      // labels, above the chart's.
      QCOMPARE(dialog.decimals_check_->text(), QString("Messwerte mit &Nachkommastellen"));
      QCOMPARE(dialog.decimals_check_->geometry(), QRect(12, 103, 265, 17));
      QVERIFY(dialog.decimals_check_->width() >= dialog.decimals_check_->sizeHint().width());
      // Every access key of the dialog (the button, the check boxes, the
      // format box's label) is its control's own.
      QStringList keys;
      const auto add_key = [&keys](const QString& text) {
        const qsizetype amp = text.indexOf('&');
        if (amp >= 0) keys << text.mid(amp + 1, 1).toUpper();
      };
      for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        add_key(button->text());
      for (const QLabel* label : dialog.findChildren<QLabel*>()) add_key(label->text());
      keys.sort();
      QCOMPARE(keys, QStringList({"F", "G", "M", "N", "Z"}));

      // Neither a default nor a cancel button; the button has the focus,
      // then Tab goes to the target and on to the source field, the format
      // box and the three check boxes.
      QVERIFY(!dialog.btnBack->isDefault());
      QVERIFY(!dialog.btnBack->autoDefault());
      QCOMPARE(QApplication::focusWidget(), dialog.btnBack);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), dialog.edDatenZiel);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), dialog.edDatenQuelle);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), dialog.format_box_);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), dialog.decimals_check_);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), dialog.chart_check_);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), dialog.continue_series_check_);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), dialog.btnBack);
      dialog.close();
    });
  }

  // Every control's access key is its own: Alt and the key reach that
  // control and no other.
  void noTwoControlsShareAnAccessKey() {
    WindowUnderTest under_test;
    ShowWithSettings(under_test);
    UseOptions(under_test, [](app::TfrmOptionen& dialog) {
      QMap<QChar, QString> owners;
      for (QWidget* control : dialog.findChildren<QWidget*>()) {
        QString text;
        if (auto* button = qobject_cast<QAbstractButton*>(control)) text = button->text();
        if (auto* label = qobject_cast<QLabel*>(control)) text = label->text();
        const qsizetype at = text.indexOf(QRegularExpression("&[^&]"));
        if (at < 0) continue;
        const QChar key = text.at(at + 1).toLower();
        QVERIFY2(
            !owners.contains(key),
            qPrintable(QString("Alt+%1: \"%2\" and \"%3\"").arg(key, owners.value(key), text)));
        owners.insert(key, text);
      }
      QCOMPARE(owners.value('g'), QString("Dia&gramm einfügen"));
      QCOMPARE(owners.value('m'), QString("Gleichnamige &Messreihen fortsetzen"));
      QCOMPARE(owners.value('z'), QString("&Zurück"));
      dialog.close();
    });
  }

  // The check box shows the setting and gives its state however the dialog
  // closes; Alt+G toggles it. The settings file holds it as 0 or 1.
  void theChartCheckBoxEditsTheSetting_data() {
    QTest::addColumn<Closing>("closing");
    QTest::newRow("Zurück") << Closing::Zurueck;
    QTest::newRow("the close box") << Closing::CloseBox;
  }
  void theChartCheckBoxEditsTheSetting() {
    QFETCH(Closing, closing);
    WindowUnderTest under_test;
    ShowWithSettings(under_test);
    QVERIFY(!under_test.window().Options().chart);
    UseOptions(under_test, [closing](app::TfrmOptionen& dialog) {
      QVERIFY(!dialog.chart_check_->isChecked());
      QTest::keyClick(&dialog, Qt::Key_G, Qt::AltModifier);
      // The access key clicks the box after a short animation.
      QTRY_VERIFY(dialog.chart_check_->isChecked());
      CloseBy(dialog, closing);
    });
    QVERIFY(under_test.window().Options().chart);
    UseOptions(under_test, [](app::TfrmOptionen& dialog) {
      QVERIFY(dialog.chart_check_->isChecked());
      dialog.close();
    });
    QCOMPARE(SavedSettings(under_test), Settings("/quelle/", "/ziel/", "0", "1"));
  }

  void escapeAndEnterDoNotCloseTheDialog() {
    WindowUnderTest under_test;
    ShowWithSettings(under_test);
    UseOptions(under_test, [](app::TfrmOptionen& dialog) {
      // The typed text is there to be checked at the end: the keys must neither close the dialog
      // nor bring back the old text.
      dialog.edDatenZiel->setText("/getippt");
      // A QDialog normally rejects itself on Escape and presses its default button on Enter. The
      // keys go to the field first, then Escape to the dialog directly, so neither path closes it.
      QTest::keyClick(dialog.edDatenZiel, Qt::Key_Escape);
      QTest::keyClick(dialog.edDatenZiel, Qt::Key_Return);
      QTest::keyClick(&dialog, Qt::Key_Escape);
      QVERIFY(dialog.isVisible());
      dialog.close();
    });
    // Closing afterwards takes "/getippt", so Escape did not discard it.
    QCOMPARE(under_test.window().TargetDir(), std::string("/getippt"));
  }

  void theDialogOpensWithTheSettingsAndClosingUnchangedChangesNothing_data() { AddClosingRows(); }
  void theDialogOpensWithTheSettingsAndClosingUnchangedChangesNothing() {
    QFETCH(Closing, closing);
    WindowUnderTest under_test;
    ShowWithSettings(under_test);
    UseOptions(under_test, [closing](app::TfrmOptionen& dialog) {
      // The trailing slashes are shown as they stand in the file; a field that trimmed them would
      // turn an unchanged dialog into a change.
      QCOMPARE(dialog.edDatenQuelle->text(), QString("/quelle/"));
      QCOMPARE(dialog.edDatenZiel->text(), QString("/ziel/"));
      CloseBy(dialog, closing);
    });
    QCOMPARE(OpenDialogInitialDir(under_test), std::string("/quelle/"));
    // The saved file has three keys more than the one written at the start: the format, the
    // decimals and the chart with their defaults.
    QCOMPARE(SavedSettings(under_test), Settings("/quelle/", "/ziel/"));
  }

  void everyWayOfClosingTakesTheTextsExactly_data() {
    QTest::addColumn<Closing>("closing");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::newRow("Zurück, new folders") << Closing::Zurueck << "/neu/quelle"
                                         << "/neu/ziel";
    QTest::newRow("the close box, new folders") << Closing::CloseBox << "/neu/quelle"
                                                << "/neu/ziel";
    // The texts are taken as plain strings: "/Quelle/" is a new value, even where the file system
    // would see the same folder.
    QTest::newRow("Alt+Z, only a letter's case changed") << Closing::AccessKey << "/Quelle/"
                                                         << "/ZIEL/";
    QTest::newRow("the trailing slash removed") << Closing::Zurueck << "/quelle"
                                                << "/ziel";
    // A doubled slash is kept as typed; the path is not normalized.
    QTest::newRow("a trailing slash added") << Closing::CloseBox << "/quelle//"
                                            << "/ziel//";
    // The blanks at both ends must survive the way into the settings file. Neither path has to
    // exist, and a relative one is not made absolute.
    QTest::newRow("blanks kept, missing folders taken") << Closing::Zurueck << " /gibt/es nicht "
                                                        << "relativ/ziel";
  }
  void everyWayOfClosingTakesTheTextsExactly() {
    QFETCH(Closing, closing);
    QFETCH(QString, source);
    QFETCH(QString, target);
    WindowUnderTest under_test;
    ShowWithSettings(under_test);
    UseOptions(under_test, [&](app::TfrmOptionen& dialog) {
      dialog.edDatenQuelle->setText(source);
      dialog.edDatenZiel->setText(target);
      CloseBy(dialog, closing);
    });
    // The open-file dialog starts in the new source directory at once.
    QCOMPARE(OpenDialogInitialDir(under_test), source.toStdString());
    QCOMPARE(under_test.window().TargetDir(), target.toStdString());
    // This closes the window, so it comes after the two checks on its current state.
    QCOMPARE(SavedSettings(under_test), Settings(source.toStdString(), target.toStdString()));
  }

  void anEmptiedSourceLeavesTheOpenDialogWithoutInitialDirectory() {
    WindowUnderTest under_test;
    ShowWithSettings(under_test);
    UseOptions(under_test, [](app::TfrmOptionen& dialog) {
      dialog.edDatenQuelle->clear();
      dialog.close();
    });
    std::vector<std::string> initial_dirs;
    // Called once for each opening of the scripted dialog, so the vector ends up with one entry
    // per click on "btnLoad".
    under_test.prompts.on_open_dialog = [&](app::TOpenDialog& dialog) {
      initial_dirs.push_back(dialog.InitialDir());
    };
    // Nothing is confirmed in the script, so the dialog is cancelled and the click returns.
    QTest::mouseClick(under_test.Button("btnLoad"), Qt::LeftButton);
    UseOptions(under_test, [](app::TfrmOptionen& dialog) {
      // The emptied source is a setting of its own: the dialog shows it as empty and does not put
      // a default in its place.
      QCOMPARE(dialog.edDatenQuelle->text(), QString());
      dialog.edDatenQuelle->setText("/wieder");
      dialog.close();
    });
    QTest::mouseClick(under_test.Button("btnLoad"), Qt::LeftButton);

    // The vector stands in parentheses because the preprocessor would take the comma between the
    // braces for one between the macro's arguments.
    QCOMPARE(initial_dirs, (std::vector<std::string>{"", "/wieder"}));
  }

  void theDialogOpenedAgainShowsTheSettingsNotTheTextsLeftInIt() {
    WindowUnderTest under_test;
    ShowWithSettings(under_test);
    UseOptions(under_test, [](app::TfrmOptionen& dialog) {
      dialog.edDatenZiel->setText("/erst");
      dialog.close();
    });
    // Changes the setting between two openings, so the text left in the field, "/erst", and the
    // setting, "/dann", differ.
    under_test.window().SetTargetDir("/dann");
    UseOptions(under_test, [](app::TfrmOptionen& dialog) {
      QCOMPARE(dialog.edDatenZiel->text(), QString("/dann"));
      // The field's InitialDir has to follow as well, as the folder button starts there when the
      // text is empty.
      QCOMPARE(dialog.edDatenZiel->InitialDir(), std::string("/dann"));
      QCOMPARE(dialog.edDatenQuelle->text(), QString("/quelle/"));
      dialog.close();
    });
  }

  void whereTheUserMovesItItStays() {
    WindowUnderTest under_test;
    ShowWithSettings(under_test);
    UseOptions(under_test, [](app::TfrmOptionen& dialog) {
      // Differs from the design position (595, 281), so the second opening shows that the position
      // is not set anew each time.
      dialog.move(100, 50);
      dialog.close();
    });
    UseOptions(under_test, [](app::TfrmOptionen& dialog) {
      QCOMPARE(dialog.pos(), QPoint(100, 50));
      dialog.close();
    });
  }

  void theFolderButton_data() {
    QTest::addColumn<QString>("text");         // typed into the field; "~" the temp folder
    QTest::addColumn<QString>("start");        // where the chooser starts
    QTest::addColumn<QString>("answer");       // the chooser's answer; "-" cancels
    QTest::addColumn<QString>("taken");        // the field's text afterwards
    QTest::addColumn<QString>("initial_dir");  // its InitialDir afterwards

    // In every row the field's InitialDir is the temp folder before the click. The chosen folder
    // "a" exists, so InitialDir moves along with the text.
    QTest::newRow("starts in the folder the text names") << "~"
                                                         << "~"
                                                         << "~/a"
                                                         << "~/a"
                                                         << "~/a";
    // The text wins over InitialDir even when its folder is missing: the chooser starts at "/" and
    // not in the temp folder.
    QTest::newRow("a missing folder in the text starts at the root") << "/gibt/es/nicht"
                                                                     << "/"
                                                                     << "~"
                                                                     << "~"
                                                                     << "~";
    QTest::newRow("an empty text starts in InitialDir") << ""
                                                        << "~"
                                                        << "~"
                                                        << "~"
                                                        << "~";
    QTest::newRow("a chosen folder loses its trailing slash") << "~"
                                                              << "~"
                                                              << "~/a/"
                                                              << "~/a"
                                                              << "~/a";
    // Removing the trailing slash from "/" would leave an empty text, so the root is the exception
    // to the row above.
    QTest::newRow("the root keeps its slash") << "~"
                                              << "~"
                                              << "/"
                                              << "/"
                                              << "/";
    // The text takes the answer as it is, while InitialDir moves only to a folder that exists. The
    // two differ afterwards.
    QTest::newRow("a chosen folder that does not exist leaves InitialDir") << "~"
                                                                           << "~"
                                                                           << "~/fehlt"
                                                                           << "~/fehlt"
                                                                           << "~";
    // The chooser did start at "/", but that start leaves no trace in the text or in InitialDir.
    QTest::newRow("cancelling changes nothing") << "/gibt/es/nicht"
                                                << "/"
                                                << "-"
                                                << "/gibt/es/nicht"
                                                << "~";
  }
  void theFolderButton() {
    QFETCH(QString, text);
    QFETCH(QString, start);
    QFETCH(QString, answer);
    QFETCH(QString, taken);
    QFETCH(QString, initial_dir);
    WindowUnderTest under_test;
    const TempDir folders;
    // Of the folders the rows name below the temp folder, "a" is the one that exists; "fehlt" is
    // left out on purpose.
    std::filesystem::create_directory(folders.File("a"));
    const QString temp = QString::fromStdString(folders.path().string());
    // Takes its argument by value because QString::replace changes the string it is called on.
    // "~/a/" becomes the temp path followed by "/a/"; a text without "~" comes back unchanged.
    auto in_temp = [&](QString value) { return value.replace("~", temp); };
    under_test.window().show();
    // The target setting gives the field its InitialDir when the dialog opens, so each row starts
    // with the temp folder there.
    under_test.window().SetTargetDir(folders.path().string());
    // An answer without a value stands for cancelling. It must be queued before the button is
    // clicked, as the click asks for it at once.
    under_test.prompts.folder_answers.push_back(
        answer == "-" ? std::nullopt : std::optional(in_temp(answer).toStdString()));

    UseOptions(under_test, [&](app::TfrmOptionen& dialog) {
      // Setting the text does not touch InitialDir; the cancelled row shows it, with
      // "/gibt/es/nicht" in the field and the temp folder still in InitialDir.
      dialog.edDatenZiel->setText(in_temp(text));
      QTest::mouseClick(FolderButton(dialog.edDatenZiel), Qt::LeftButton);
      QCOMPARE(dialog.edDatenZiel->text(), in_temp(taken));
      QCOMPARE(QString::fromStdString(dialog.edDatenZiel->InitialDir()), in_temp(initial_dir));
      // The click on the button must hand the focus on to the field.
      QCOMPARE(QApplication::focusWidget(), dialog.edDatenZiel);
      dialog.close();
    });
    // One entry also means that the chooser was asked for exactly once.
    QCOMPARE(under_test.prompts.folder_starts,
             std::vector<std::string>{in_temp(start).toStdString()});
    // The text left by the button becomes the target directory on closing, like a typed one, even
    // where the folder does not exist.
    QCOMPARE(QString::fromStdString(under_test.window().TargetDir()), in_temp(taken));
  }

  // The default has a trailing "/", a chosen folder none: a change.
  void pickingTheDefaultFolderItselfCountsAsAChange() {
    WindowUnderTest under_test;
    under_test.window().show();
    // The path has no trailing slash, whereas the default setting for the same folder has one.
    const std::string folder = under_test.target_dir.path().string();
    under_test.prompts.folder_answers.push_back(folder);
    UseOptions(under_test, [](app::TfrmOptionen& dialog) {
      QTest::mouseClick(FolderButton(dialog.edDatenQuelle), Qt::LeftButton);
      dialog.close();
    });
    // The chooser is started with the field's text as it stands, including the slash.
    QCOMPARE(under_test.prompts.folder_starts, std::vector<std::string>{folder + "/"});
    QCOMPARE(OpenDialogInitialDir(under_test), folder);
    // The source has lost its slash through the choice; the target was not touched and keeps the
    // one from its default.
    QCOMPARE(SavedSettings(under_test), Settings(folder, folder + "/"));
  }

  void theRealFolderChooser() {
    app::DialogPrompts real;
    WindowUnderTest under_test({}, spreadsheet::StartApplication, &real);
    const TempDir folders;
    std::filesystem::create_directory(folders.File("gewählt"));
    const QString chosen = QString::fromStdString(folders.File("gewählt"));
    under_test.target_dir.Write("ZARN_Tabwerk.ini", "[Allgemein]\nDatenQuelle=\n");
    ModalDriver user;
    // The window has no source file, so show() brings up the open-file dialog first. It is
    // dismissed to get to the main window. The other three steps belong to the click on
    // "btnOptionen".
    user.Then<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); })  // the open-file dialog
        .Then<app::TfrmOptionen>([](app::TfrmOptionen& dialog) {
          dialog.edDatenZiel->setText("/gibt/es/nicht");
          // The click opens the chooser on top of the options dialog. The next step deals with it,
          // and the options dialog is served again once the chooser has closed.
          QTest::mouseClick(FolderButton(dialog.edDatenZiel), Qt::LeftButton);
        })
        .Then<QFileDialog>([&](QFileDialog& chooser) {
          QCOMPARE(chooser.directory().absolutePath(), QString("/"));
          QCOMPARE(chooser.fileMode(), QFileDialog::Directory);
          // Without this option the platform's dialog could appear, and the searches for children
          // below would find nothing.
          QVERIFY(chooser.testOption(QFileDialog::DontUseNativeDialog));
          auto* new_folder = chooser.findChild<QToolButton*>("newFolderButton");
          QVERIFY(new_folder != nullptr && new_folder->isVisible() && new_folder->isEnabled());
          // The user opens the folder and chooses it.
          chooser.setDirectory(chosen);
          chooser.findChild<QDialogButtonBox*>("buttonBox")
              ->button(QDialogButtonBox::Open)
              ->click();
        })
        .Then<app::TfrmOptionen>([&](app::TfrmOptionen& dialog) {
          // The chosen name has an "ä", so this also checks that the path keeps it on its way
          // through std::string and back.
          QCOMPARE(dialog.edDatenZiel->text(), chosen);
          dialog.close();
        });

    under_test.window().show();
    QTest::mouseClick(under_test.Button("btnOptionen"), Qt::LeftButton);

    QVERIFY2(user.Done() && user.Failure().isEmpty(), qPrintable(user.Failure()));
    QCOMPARE(QString::fromStdString(under_test.window().TargetDir()), chosen);
  }

  // The check box shows the setting, Alt+N or a click changes it, and
  // however the dialog closes its state is the setting, which the next run
  // asks for and the settings file keeps.
  void theDecimalsCheckBoxIsTheSetting_data() {
    QTest::addColumn<QString>("stored");  // the value in the file; "-" for no key
    QTest::addColumn<bool>("shown");
    QTest::addColumn<Closing>("closing");
    QTest::addColumn<QString>("saved");
    QTest::newRow("off without a key, switched on, Zurück")
        << "-" << false << Closing::Zurueck << "1";
    QTest::newRow("on, switched off, the close box") << "1" << true << Closing::CloseBox << "0";
    QTest::newRow("anything else is off, switched on, Alt+Z")
        << "ja" << false << Closing::AccessKey << "1";
  }
  void theDecimalsCheckBoxIsTheSetting() {
    QFETCH(QString, stored);
    QFETCH(bool, shown);
    QFETCH(Closing, closing);
    QFETCH(QString, saved);
    WindowUnderTest under_test;
    const std::string key = stored == "-" ? "" : "Nachkommastellen=" + stored.toStdString() + "\n";
    under_test.target_dir.Write("ZARN_Tabwerk.ini",
                                "[Allgemein]\nDatenQuelle=/quelle/\nDatenZiel=/ziel/\n"
                                "Dateiformat=xls\n" +
                                    key);
    under_test.window().show();
    QCOMPARE(under_test.window().Options().decimals, shown);
    UseOptions(under_test, [&](app::TfrmOptionen& dialog) {
      QCOMPARE(dialog.decimals_check_->isChecked(), shown);
      // An access key clicks its button a moment later, as a seen click.
      QTest::keyClick(&dialog, Qt::Key_N, Qt::AltModifier);
      QTRY_COMPARE(dialog.decimals_check_->isChecked(), !shown);
      CloseBy(dialog, closing);
    });
    QCOMPARE(under_test.window().Options().decimals, !shown);
    QCOMPARE(SavedSettings(under_test), Settings("/quelle/", "/ziel/", saved.toStdString()));
  }

  // The same for continued series, on unless the file holds 0; Alt+M
  // changes it.
  void theContinueSeriesCheckBoxIsTheSetting_data() {
    QTest::addColumn<QString>("stored");  // the value in the file; "-" for no key
    QTest::addColumn<bool>("shown");
    QTest::addColumn<Closing>("closing");
    QTest::addColumn<QString>("saved");
    QTest::newRow("on without a key, switched off, Zurück")
        << "-" << true << Closing::Zurueck << "0";
    QTest::newRow("off, switched on, the close box") << "0" << false << Closing::CloseBox << "1";
    QTest::newRow("anything else is on, switched off, Alt+Z")
        << "nein" << true << Closing::AccessKey << "0";
  }
  void theContinueSeriesCheckBoxIsTheSetting() {
    QFETCH(QString, stored);
    QFETCH(bool, shown);
    QFETCH(Closing, closing);
    QFETCH(QString, saved);
    WindowUnderTest under_test;
    const std::string key = stored == "-" ? "" : "Fortsetzen=" + stored.toStdString() + "\n";
    under_test.target_dir.Write("ZARN_Tabwerk.ini",
                                "[Allgemein]\nDatenQuelle=/quelle/\nDatenZiel=/ziel/\n"
                                "Dateiformat=xls\nNachkommastellen=0\nDiagramm=0\n" +
                                    key);
    under_test.window().show();
    QCOMPARE(under_test.window().Options().continue_series, shown);
    UseOptions(under_test, [&](app::TfrmOptionen& dialog) {
      QCOMPARE(dialog.continue_series_check_->isChecked(), shown);
      QTest::keyClick(&dialog, Qt::Key_M, Qt::AltModifier);
      QTRY_COMPARE(dialog.continue_series_check_->isChecked(), !shown);
      CloseBy(dialog, closing);
    });
    QCOMPARE(under_test.window().Options().continue_series, !shown);
    QCOMPARE(SavedSettings(under_test),
             Settings("/quelle/", "/ziel/", "0", "0", saved.toStdString()));
  }

  // Switched on and off again in one opening: the setting stays off and is
  // written as such.
  void theDecimalsCheckBoxSwitchedOnAndOffStaysOff() {
    WindowUnderTest under_test;
    ShowWithSettings(under_test);
    UseOptions(under_test, [](app::TfrmOptionen& dialog) {
      QTest::mouseClick(dialog.decimals_check_, Qt::LeftButton);
      QTest::mouseClick(dialog.decimals_check_, Qt::LeftButton);
      dialog.close();
    });
    QVERIFY(!under_test.window().Options().decimals);
    QCOMPARE(SavedSettings(under_test), Settings("/quelle/", "/ziel/"));
  }

  void aTargetChangedInTheDialogDuringARunIsTheOneThatRunSavesInto() {
    const TempDir input;
    // CopyExample's result is the window's start file, so the input folder has to be there before
    // the window is built.
    WindowUnderTest under_test({CopyExample(input, "messung.csv", "messung.csv")});
    under_test.window().show();
    const TempDir other;
    bool opened = false;
    // The action can be called more than once during a run. The flag is set before the dialog
    // opens, so a call made while it is open does not open another.
    DuringRun during(under_test, [&] {
      if (opened) return;
      opened = true;
      UseOptions(under_test, [&](app::TfrmOptionen& dialog) {
        dialog.edDatenZiel->setText(QString::fromStdString(other.path().string()));
        dialog.close();
      });
    });

    // The run takes place inside this click, so the files can be checked right after it.
    QTest::mouseClick(under_test.Button("btnKonv"), Qt::LeftButton);

    // Shows that the dialog really was used during the run; the checks on the files would mean
    // little otherwise.
    QVERIFY(opened);
    QVERIFY(std::filesystem::exists(other.File("messung.xls")));
    // The run began with the old target folder, and nothing may be left there under the result's
    // name.
    QVERIFY(!std::filesystem::exists(under_test.target_dir.File("messung.xls")));
  }

  // ---- The workbook format ----

  void theFormatBoxIsTheThirdRowWithItsOwnAccessKey() {
    WindowUnderTest under_test;
    ShowWithSettings(under_test);
    UseOptions(under_test, [](app::TfrmOptionen& dialog) {
      QCOMPARE(dialog.format_label_->text(), QString("Datei&format"));
      QCOMPARE(dialog.format_label_->pos(), QPoint(12, 76));
      QCOMPARE(dialog.format_label_->buddy(), dialog.format_box_);
      QCOMPARE(dialog.format_box_->geometry(), QRect(76, 72, 271, 21));
      QCOMPARE(dialog.format_box_->count(), 2);
      QCOMPARE(dialog.format_box_->itemText(0), QString("Excel 97 (.xls)"));
      QCOMPARE(dialog.format_box_->itemText(1), QString("Excel-Arbeitsmappe (.xlsx)"));
      QCOMPARE(dialog.format_box_->currentIndex(), 0);
      // Alt+F, used by no other control of the dialog, goes to the box.
      const QList<QWidget*> others = {dialog.btnBack,       dialog.lbl1,
                                      dialog.lbl2,          dialog.edDatenZiel,
                                      dialog.edDatenQuelle, dialog.decimals_check_};
      for (QWidget* other : others) {
        const auto* label = qobject_cast<QLabel*>(other);
        const auto* button = qobject_cast<QAbstractButton*>(other);
        const QString text = label ? label->text() : button ? button->text() : QString();
        QVERIFY2(!text.contains("&f", Qt::CaseInsensitive), qPrintable(text));
      }
      QTest::keyClick(&dialog, Qt::Key_F, Qt::AltModifier);
      QCOMPARE(QApplication::focusWidget(), dialog.format_box_);
      dialog.close();
    });
  }

  void theFormatChosenIsTheSettingAndTheNextRunsFormat_data() { AddClosingRows(); }
  void theFormatChosenIsTheSettingAndTheNextRunsFormat() {
    QFETCH(Closing, closing);
    const TempDir input;
    WindowUnderTest under_test({CopyExample(input, "beispiel.csv", "beispiel.csv")});
    under_test.window().show();
    UseOptions(under_test, [closing](app::TfrmOptionen& dialog) {
      dialog.format_box_->setCurrentIndex(1);
      CloseBy(dialog, closing);
    });
    QVERIFY(under_test.window().Options().format == conversion::WorkbookFormat::Xlsx);
    QTest::mouseClick(under_test.Button("btnKonv"), Qt::LeftButton);
    QVERIFY(std::filesystem::exists(under_test.target_dir.File("beispiel.xlsx")));
    QVERIFY(under_test.Log().contains("xlsx-Datei gespeichert."));
    UseOptions(under_test, [](app::TfrmOptionen& dialog) {
      QCOMPARE(dialog.format_box_->currentIndex(), 1);
      dialog.close();
    });
    QVERIFY(SavedSettings(under_test)
                .ends_with("\nDateiformat=xlsx\nNachkommastellen=0\nDiagramm=0\nFortsetzen=1\n"));
    // The header written at start named the format of then; the next one
    // names the format chosen.
    QCOMPARE(under_test.Log().value(0),
             QString("ZARN_Tabwerk \u2013 Logger-Export (CSV) nach Excel 97 (.xls)"));
    QTest::mouseClick(under_test.Button("btnLoad"), Qt::LeftButton);
    QCOMPARE(under_test.Log().value(0),
             QString("ZARN_Tabwerk \u2013 Logger-Export (CSV) nach Excel-Arbeitsmappe (.xlsx)"));
  }

  void aFormatSwitchedDuringARunCountsFromTheNextRun() {
    const TempDir input;
    WindowUnderTest under_test({CopyExample(input, "messung.csv", "messung.csv")});
    under_test.window().show();
    bool opened = false;
    DuringRun during(under_test, [&] {
      if (opened) return;
      opened = true;
      UseOptions(under_test, [&](app::TfrmOptionen& dialog) {
        dialog.format_box_->setCurrentIndex(1);
        dialog.close();
      });
    });

    QTest::mouseClick(under_test.Button("btnKonv"), Qt::LeftButton);

    QVERIFY(opened);
    QVERIFY(std::filesystem::exists(under_test.target_dir.File("messung.xls")));
    QVERIFY(!std::filesystem::exists(under_test.target_dir.File("messung.xlsx")));
    QVERIFY(under_test.Log().contains("xls-Datei gespeichert."));
    QTest::mouseClick(under_test.Button("btnKonv"), Qt::LeftButton);
    QVERIFY(std::filesystem::exists(under_test.target_dir.File("messung.xlsx")));
  }
};

// The class has Q_OBJECT in a source file, so the generated .moc is included below, after the full
// class definition.
TABWERK_QTEST_MAIN(OptionsDialogTest)
#include "test_options_dialog.moc"
