// Files dropped onto the main window: what a drop takes, what it refuses
// (and that the cursor says so), the question for another extension, that
// nothing is converted by itself, and that nothing can be dropped during a
// run.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <memory>

#include "tests/app/qt_test_main.h"
#include "tests/app/window_test_support.h"

using tabwerk::test::CopyExample;
using tabwerk::test::DuringRun;
using tabwerk::test::ReadFileBytes;
using tabwerk::test::TempDir;
using tabwerk::test::VerifySelectionLog;
using tabwerk::test::WindowUnderTest;

namespace {

const QString kOnlyFirst = "Hinweis: nur die erste Datei wird übernommen.";

// What the window answered to a drag over it and the drop that followed.
struct DropAnswer {
  bool enter_accepted = false;
  bool drop_accepted = false;
  Qt::DropAction action = Qt::IgnoreAction;
};

// Drags `data` onto the middle of the window, as a file manager offers a
// file (copy, move or link; move proposed), drops it, and lets the window
// take what it accepted.
DropAnswer Drop(QWidget& window, const QMimeData& data) {
  const QPoint middle = window.rect().center();
  const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
  DropAnswer answer;
  QDragEnterEvent enter(middle, offered, &data, Qt::LeftButton, Qt::NoModifier);
  enter.setDropAction(Qt::MoveAction);
  QCoreApplication::sendEvent(&window, &enter);
  answer.enter_accepted = enter.isAccepted();
  QDropEvent drop(middle, offered, &data, Qt::LeftButton, Qt::NoModifier);
  drop.setDropAction(Qt::MoveAction);
  QCoreApplication::sendEvent(&window, &drop);
  answer.drop_accepted = drop.isAccepted();
  answer.action = drop.dropAction();
  QCoreApplication::processEvents();
  return answer;
}

// Where Qt delivers a drag over `widget`: the first of it and its parents
// that accepts drops, up to its window.
QWidget* DropTarget(QWidget* widget) {
  while (widget != nullptr && !widget->isWindow() && !widget->acceptDrops()) {
    widget = widget->parentWidget();
  }
  return widget != nullptr && widget->acceptDrops() ? widget : nullptr;
}

}  // namespace

class FileDropTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    work_ = std::make_unique<TempDir>();
    for (const char* name : {"vorher.csv", "messung.csv", "zweite.csv", "MESSUNG.CSV",
                             "messung.txt", "ordner/drin.csv"}) {
      std::filesystem::create_directories(std::filesystem::path(work_->File(name)).parent_path());
      work_->Write(name, "Logger-Export\r\n");
    }
  }
  void cleanup() { work_.reset(); }

  // Items name files of the work folder, or stand as they are when they
  // hold "://".
  void aDropTakesItsFirstItemWhenThatIsALocalFile_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QList<bool>>("warning_answers");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("taken");  // empty: the earlier file stays
    QTest::addColumn<bool>("hint");

    QTest::newRow("one .csv file")
        << QStringList{"messung.csv"} << QList<bool>{} << true << "messung.csv" << false;
    QTest::newRow("the extension in capitals")
        << QStringList{"MESSUNG.CSV"} << QList<bool>{} << true << "MESSUNG.CSV" << false;
    QTest::newRow("several files: the first, with a hint")
        << QStringList{"messung.csv", "zweite.csv", "messung.txt"} << QList<bool>{} << true
        << "messung.csv" << true;
    QTest::newRow("another extension, Ja")
        << QStringList{"messung.txt"} << QList<bool>{true} << true << "messung.txt" << false;
    QTest::newRow("another extension, Nein")
        << QStringList{"messung.txt"} << QList<bool>{false} << true << "" << false;
    QTest::newRow("several, the first with another extension, Nein")
        << QStringList{"messung.txt", "messung.csv"} << QList<bool>{false} << true << "" << false;
    QTest::newRow("a folder") << QStringList{"ordner"} << QList<bool>{} << false << "" << false;
    QTest::newRow("a folder before a file")
        << QStringList{"ordner", "messung.csv"} << QList<bool>{} << false << "" << false;
    QTest::newRow("a file that does not exist")
        << QStringList{"fehlt.csv"} << QList<bool>{} << false << "" << false;
    QTest::newRow("a web address")
        << QStringList{"https://example.org/messung.csv"} << QList<bool>{} << false << "" << false;
    QTest::newRow("no item") << QStringList{} << QList<bool>{} << false << "" << false;
  }
  void aDropTakesItsFirstItemWhenThatIsALocalFile() {
    QFETCH(QStringList, items);
    QFETCH(QList<bool>, warning_answers);
    QFETCH(bool, accepted);
    QFETCH(QString, taken);
    QFETCH(bool, hint);
    const std::string before = work_->File("vorher.csv");
    WindowUnderTest under_test({before});
    under_test.window().show();
    const QStringList log_before = under_test.Log();
    for (bool answer : warning_answers) under_test.prompts.warning_answers.push_back(answer);
    QList<QUrl> urls;
    for (const QString& item : items) {
      urls << (item.contains("://")
                   ? QUrl(item)
                   : QUrl::fromLocalFile(QString::fromStdString(work_->File(item.toStdString()))));
    }
    QMimeData data;
    data.setUrls(urls);
    if (urls.isEmpty()) data.setText("messung.csv");

    const DropAnswer answer = Drop(under_test.window(), data);

    QCOMPARE(answer.enter_accepted, accepted);  // else the cursor refuses it
    QCOMPARE(answer.drop_accepted, accepted);
    if (accepted) QCOMPARE(answer.action, Qt::CopyAction);  // never a move
    QCOMPARE(under_test.prompts.warnings.size(), static_cast<std::size_t>(warning_answers.size()));
    for (const auto& warning : under_test.prompts.warnings) {
      QCOMPARE(warning.caption, QString("Warnung"));
      QCOMPARE(warning.text, tabwerk::test::kOtherExtensionWarning);
    }
    const std::string file = taken.isEmpty() ? before : work_->File(taken.toStdString());
    QCOMPARE(under_test.window().SourceFile(), file);
    const QStringList log = under_test.Log();
    if (taken.isEmpty()) {
      QCOMPARE(log, log_before);
    } else {
      VerifySelectionLog(log.mid(0, 6), QString::fromStdString(file));
      QCOMPARE(log.mid(6), hint ? QStringList{kOnlyFirst} : QStringList{});
    }
  }

  void aDroppedFileIsNotConvertedAndLeavesTheSourceDirectory() {
    WindowUnderTest under_test;  // no settings file: both the program's folder
    under_test.window().show();  // its open-file dialog cancelled
    const std::string file = CopyExample(*work_, "beispiel.csv", "beispiel.csv");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});

    QVERIFY(Drop(under_test.window(), data).drop_accepted);
    QCoreApplication::processEvents();

    QCOMPARE(under_test.window().SourceFile(), file);
    QVERIFY(!under_test.Log().contains("Start ..."));
    QCOMPARE(under_test.target_dir.Listing(), std::string());
    under_test.window().close();
    const std::string folder = under_test.target_dir.path().string() + "/";
    const std::string settings = ReadFileBytes(under_test.target_dir.File("ZARN_Tabwerk.ini"));
    QVERIFY2(settings.find("\nDatenQuelle=" + folder + "\n") != std::string::npos,
             settings.c_str());
  }

  void nothingCanBeDroppedDuringARun() {
    const std::string input = CopyExample(*work_, "messung.csv", "lauf.csv");
    WindowUnderTest under_test({input});
    under_test.window().show();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(work_->File("messung.csv")))});
    std::unique_ptr<DropAnswer> during_run;
    DuringRun during(under_test, [&] {
      if (!during_run) during_run = std::make_unique<DropAnswer>(Drop(under_test.window(), data));
    });

    QTest::mouseClick(under_test.Button("btnKonv"), Qt::LeftButton);
    QCoreApplication::processEvents();

    QVERIFY(during_run != nullptr);
    QVERIFY(!during_run->enter_accepted);
    QVERIFY(!during_run->drop_accepted);
    QCOMPARE(under_test.window().SourceFile(), input);
    QCOMPARE(under_test.Log().mid(6),
             (QStringList{"", "Start ...", "xls-Datei gespeichert.", "fertig."}));
    // Once the run has ended, the same drop is taken.
    QVERIFY(Drop(under_test.window(), data).drop_accepted);
    QCOMPARE(under_test.window().SourceFile(), work_->File("messung.csv"));
  }

  // Qt hands a drag to the widget under the cursor that accepts drops, or
  // to the nearest parent that does: everywhere on the window that is the
  // window, the log included.
  void dropsAnywhereOnTheWindowReachTheWindow() {
    WindowUnderTest under_test({work_->File("vorher.csv")});
    under_test.window().show();
    int widgets = 0;
    for (QWidget* child : under_test.window().findChildren<QWidget*>()) {
      if (child->window() != &under_test.window()) continue;  // the dialogs
      ++widgets;
      QVERIFY2(DropTarget(child) == &under_test.window(), qPrintable(child->objectName()));
    }
    QVERIFY(widgets >= 10);
  }

 private:
  std::unique_ptr<TempDir> work_;
};

TABWERK_QTEST_MAIN(FileDropTest)
#include "test_file_drop.moc"
