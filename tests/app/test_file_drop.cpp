// Files dropped onto the main window: what a drop takes (one file or all
// of several, in the order of their names), what it refuses (and that the
// cursor says so), the one question for other extensions, that nothing is
// converted by itself, and that nothing can be dropped during a run.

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
using tabwerk::test::VerifySeveralFilesLog;
using tabwerk::test::WindowUnderTest;

namespace {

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
                             "messung.txt", "daten", "Tag2.csv", "ordner/drin.csv"}) {
      std::filesystem::create_directories(std::filesystem::path(work_->File(name)).parent_path());
      work_->Write(name, "Logger-Export\r\n");
    }
  }
  void cleanup() { work_.reset(); }

  // Items name files of the work folder, or stand as they are when they
  // hold "://". The warning is none (0), today's for one file (1) or the one
  // that counts several (N).
  void aDropTakesAllItsItemsWhenEachIsALocalFile_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("other_extensions");
    QTest::addColumn<bool>("answer");  // to the warning: "&Ja" when true
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("taken");  // in the log's order; none: the earlier file stays

    QTest::newRow("one .csv file")
        << QStringList{"messung.csv"} << 0 << false << true << QStringList{"messung.csv"};
    QTest::newRow("the extension in capitals")
        << QStringList{"MESSUNG.CSV"} << 0 << false << true << QStringList{"MESSUNG.CSV"};
    QTest::newRow("several files: all, by their names, letter case and folder aside")
        << QStringList{"zweite.csv", "Tag2.csv", "ordner/drin.csv", "messung.csv"} << 0 << false
        << true << QStringList{"ordner/drin.csv", "messung.csv", "Tag2.csv", "zweite.csv"};
    QTest::newRow("names equal but for their letter case: by their paths")
        << QStringList{"messung.csv", "MESSUNG.CSV"} << 0 << false << true
        << QStringList{"MESSUNG.CSV", "messung.csv"};
    QTest::newRow("a file dropped twice is taken once")
        << QStringList{"zweite.csv", "messung.csv", "zweite.csv"} << 0 << false << true
        << QStringList{"messung.csv", "zweite.csv"};
    QTest::newRow("another extension, Ja")
        << QStringList{"messung.txt"} << 1 << true << true << QStringList{"messung.txt"};
    QTest::newRow("another extension, Nein")
        << QStringList{"messung.txt"} << 1 << false << true << QStringList{};
    QTest::newRow("several, one with another extension: the question for one, Ja")
        << QStringList{"zweite.csv", "messung.txt"} << 1 << true << true
        << QStringList{"messung.txt", "zweite.csv"};
    QTest::newRow("several, one with another extension, Nein")
        << QStringList{"messung.txt", "messung.csv"} << 1 << false << true << QStringList{};
    QTest::newRow("several with other extensions: one question that counts them, Ja")
        << QStringList{"zweite.csv", "messung.txt", "daten"} << 2 << true << true
        << QStringList{"daten", "messung.txt", "zweite.csv"};
    QTest::newRow("several with other extensions, Nein")
        << QStringList{"messung.txt", "daten", "zweite.csv"} << 2 << false << true << QStringList{};
    QTest::newRow("a folder") << QStringList{"ordner"} << 0 << false << false << QStringList{};
    QTest::newRow("a folder before a file")
        << QStringList{"ordner", "messung.csv"} << 0 << false << false << QStringList{};
    QTest::newRow("a folder after a file")
        << QStringList{"messung.csv", "ordner"} << 0 << false << false << QStringList{};
    QTest::newRow("a file that does not exist")
        << QStringList{"fehlt.csv"} << 0 << false << false << QStringList{};
    QTest::newRow("a file that does not exist among others")
        << QStringList{"messung.csv", "fehlt.csv", "zweite.csv"} << 0 << false << false
        << QStringList{};
    QTest::newRow("a web address")
        << QStringList{"https://example.org/messung.csv"} << 0 << false << false << QStringList{};
    QTest::newRow("a web address after a file")
        << QStringList{"messung.csv", "https://example.org/messung.csv"} << 0 << false << false
        << QStringList{};
    QTest::newRow("no item") << QStringList{} << 0 << false << false << QStringList{};
  }
  void aDropTakesAllItsItemsWhenEachIsALocalFile() {
    QFETCH(QStringList, items);
    QFETCH(int, other_extensions);
    QFETCH(bool, answer);
    QFETCH(bool, accepted);
    QFETCH(QStringList, taken);
    const std::string before = work_->File("vorher.csv");
    WindowUnderTest under_test({before});
    under_test.window().show();
    const QStringList log_before = under_test.Log();
    under_test.prompts.warning_answers = {answer};
    QList<QUrl> urls;
    for (const QString& item : items) {
      urls << (item.contains("://") ? QUrl(item) : QUrl::fromLocalFile(Path(item)));
    }
    QMimeData data;
    data.setUrls(urls);
    if (urls.isEmpty()) data.setText("messung.csv");

    const DropAnswer dropped = Drop(under_test.window(), data);

    QCOMPARE(dropped.enter_accepted, accepted);  // else the cursor refuses it
    QCOMPARE(dropped.drop_accepted, accepted);
    if (accepted) QCOMPARE(dropped.action, Qt::CopyAction);  // never a move
    tabwerk::test::VerifyOtherExtensionWarning(under_test.prompts, other_extensions);
    if (QTest::currentTestFailed()) return;
    QStringList paths;
    for (const QString& file : taken) paths << Path(file);
    const std::string first = taken.isEmpty() ? before : paths.front().toStdString();
    QCOMPARE(under_test.window().SourceFile(), first);
    const QStringList log = under_test.Log();
    if (taken.isEmpty()) {
      QCOMPARE(log, log_before);
    } else if (taken.size() == 1) {
      VerifySelectionLog(log, paths.front());
    } else {
      VerifySeveralFilesLog(log, paths);
    }
    const std::optional<conversion::MergeRequest> merge = under_test.window().Merge();
    QCOMPARE(merge.has_value(), taken.size() > 1);
    if (merge) {
      QStringList merged;
      for (const std::string& file : merge->source_files) merged << QString::fromStdString(file);
      QCOMPARE(merged, paths);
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
  QString Path(const QString& name) const {
    return QString::fromStdString(work_->File(name.toStdString()));
  }

  std::unique_ptr<TempDir> work_;
};

TABWERK_QTEST_MAIN(FileDropTest)
#include "test_file_drop.moc"
