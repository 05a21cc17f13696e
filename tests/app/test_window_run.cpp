// A conversion from the window: the run state of the buttons, pending
// messages during a run, close requests during and after a run, what the
// log and the status line show, the saved workbook, several files merged
// into one, and runs that end with an error.

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/StatusBarX.h"
#include "spreadsheet/cells/error.h"
#include "tests/app/qt_test_main.h"
#include "tests/app/window_test_support.h"

using tabwerk::test::CopyExample;
using tabwerk::test::DuringRun;
using tabwerk::test::SteppingClock;
using tabwerk::test::TempDir;
using tabwerk::test::WindowUnderTest;

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

const QStringList kSavedRun = {"", "Start ...", "xls-Datei gespeichert.", "fertig."};
const QString kReadErrorBox =
    "Datenquelle kann nicht gelesen werden.\n\nIst sie durch ein anderes Programm schon auf ?";

// The ways a user asks the window to close.
enum class CloseRequest { BeendenButton, CloseBox, CloseCall };

void RequestClose(WindowUnderTest& under_test, CloseRequest request) {
  switch (request) {
    case CloseRequest::BeendenButton:
      QTest::mouseClick(under_test.Button("btnClose"), Qt::LeftButton);
      break;
    case CloseRequest::CloseBox: {
      // What the window manager sends when the close box is clicked.
      QCloseEvent event;
      QCoreApplication::sendEvent(under_test.window().windowHandle(), &event);
      break;
    }
    case CloseRequest::CloseCall:
      under_test.window().close();
      break;
  }
}

// The text of an export of one series with `lines` data lines, latest
// first.
std::string ExportText(int lines) {
  std::string text = "Logger-Export\r\nQuelle: kurz.trep\r\nKanal 1:Temperatur\r\n";
  for (int i = 0; i < lines; ++i) {
    const int seconds = 12 * 3600 - i;
    char line[64];
    std::snprintf(line, sizeof line, "%d,12/03/10,%02d:%02d:%02d,%d.0\r\n", i + 1, seconds / 3600,
                  seconds / 60 % 60, seconds % 60, 200 + i);
    text += line;
  }
  return text;
}

std::string WriteExport(const TempDir& dir, int lines) {
  return dir.Write("kurz.csv", ExportText(lines));
}

class PaintCounter : public QObject {
 public:
  int count = 0;

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
};

bool IsCompoundDocument(const std::string& path) {
  const std::string bytes = tabwerk::test::ReadFileBytes(path);
  return bytes.size() >= 4096 && bytes.compare(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") == 0;
}

// The title row of a workbook's sheet ("Zeitpunkt" and the columns'
// titles) as xlrd (.xls) or openpyxl (.xlsx) reads it, apart from our own
// code.
QStringList TitleRow(const std::string& workbook) {
  static const char* const kReadTitles = R"(
import sys
path = sys.argv[1]
if path.endswith(".xls"):
    import xlrd
    sheet = xlrd.open_workbook(path).sheet_by_index(0)
    rows = [sheet.row_values(r) for r in range(sheet.nrows)]
else:
    import openpyxl
    sheet = openpyxl.load_workbook(path, read_only=True).worksheets[0]
    rows = [list(row) for row in sheet.iter_rows(values_only=True)]
title = next(row for row in rows if "Zeitpunkt" in row)
print("\n".join(str(cell) for cell in title if cell not in ("", None)))
)";
  QProcess reader;
  reader.start("/usr/bin/python3", {"-c", kReadTitles, QString::fromStdString(workbook)});
  if (!reader.waitForFinished(-1) || reader.exitCode() != 0) {
    return {"failed: " + QString::fromUtf8(reader.readAllStandardError())};
  }
  return QString::fromUtf8(reader.readAllStandardOutput()).trimmed().split('\n');
}

}  // namespace

Q_DECLARE_METATYPE(CloseRequest)

class WindowRunTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { input_ = std::make_unique<TempDir>(); }
  void cleanup() { input_.reset(); }

  void dateiAndKonvertAreDisabledOnlyWhileTheRunLasts() {
    WindowUnderTest under_test({CopyExample(*input_, "messung.csv", "messung.csv")});
    under_test.window().show();
    QStringList states_during_run;
    DuringRun during(under_test, [&] { states_during_run << ButtonStates(under_test); });
    QVERIFY(!under_test.window().RunUnderway());

    QTest::mouseClick(under_test.Button("btnKonv"), Qt::LeftButton);

    QVERIFY(during.passes() >= 1);
    states_during_run.removeDuplicates();
    QCOMPARE(states_during_run, QStringList{"Datei off, Konvert off, Optionen on, Beenden on"});
    QVERIFY(!under_test.window().RunUnderway());
    QCOMPARE(ButtonStates(under_test), QString("Datei on, Konvert on, Optionen on, Beenden on"));
  }

  // Every tenth line offers to process pending messages; during a run they
  // are processed at most once a millisecond, outside a run at every call.
  // The window's clock goes by its readings, a quarter of a millisecond
  // each, so the figures do not depend on the machine's speed.
  void duringARunPendingMessagesAreProcessedOnATimeSlice() {
    SteppingClock clock(microseconds(250));
    WindowUnderTest under_test({CopyExample(*input_, "messung.csv", "messung.csv")},
                               spreadsheet::StartApplication, nullptr, clock.Reader());
    under_test.window().show();
    DuringRun during(under_test, [] {});
    const auto start = clock.Now();

    QTest::mouseClick(under_test.Button("btnKonv"), Qt::LeftButton);
    const auto elapsed_ms = std::chrono::duration_cast<milliseconds>(clock.Now() - start).count();

    // 14017 lines, 1400 offers; the zero timer fires at each pass that
    // processes messages: the first at once, then one a millisecond at most,
    // and the one that the run's end may make up. Time passing lets more
    // than those two through.
    QVERIFY2(during.passes() > 2 && during.passes() <= elapsed_ms + 2,
             qPrintable(QString("%1 passes in %2 ms").arg(during.passes()).arg(elapsed_ms)));
  }

  // Without a millisecond passing, only the run's first offer and the one
  // its end makes up process them.
  void whileNoTimePassesOnlyTheFirstOfferAndTheMadeUpOneProcessThem() {
    SteppingClock clock(microseconds(0));
    WindowUnderTest under_test({CopyExample(*input_, "messung.csv", "messung.csv")},
                               spreadsheet::StartApplication, nullptr, clock.Reader());
    under_test.window().show();
    DuringRun during(under_test, [] {});

    QTest::mouseClick(under_test.Button("btnKonv"), Qt::LeftButton);

    QCOMPARE(during.passes(), 2);
    QCOMPARE(under_test.Log().mid(6), kSavedRun);
  }

  void aMessagePostedDuringARunIsAnsweredBeforeItEnds_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("clock_step_us");  // how much later each reading of the clock is
    // A run that ends within its first slice: the last offers find it
    // unused, and the run's end makes up for them.
    QTest::newRow("a run shorter than a slice") << 40 << 0;
    // A later offer's pass answers it.
    QTest::newRow("a run of many slices") << 20000 << 250;
  }
  void aMessagePostedDuringARunIsAnsweredBeforeItEnds() {
    QFETCH(int, lines);
    QFETCH(int, clock_step_us);
    SteppingClock clock{microseconds(clock_step_us)};
    WindowUnderTest under_test({WriteExport(*input_, lines)}, spreadsheet::StartApplication,
                               nullptr, clock.Reader());
    under_test.window().show();
    QPushButton* konvert = under_test.Button("btnKonv");
    int posted = 0;
    QStringList answers;
    DuringRun during(under_test, [&] {
      if (posted++ > 0) return;
      QMetaObject::invokeMethod(
          &under_test.window(),
          [&] { answers << (konvert->isEnabled() ? "after the run" : "during the run"); },
          Qt::QueuedConnection);
    });

    QTest::mouseClick(konvert, Qt::LeftButton);

    QCOMPARE(answers, QStringList{"during the run"});
    QCOMPARE(under_test.Log().mid(6), kSavedRun);
  }

  // What the run's last messages would have painted is painted once it has
  // ended. No time passes on the window's clock, so the run's end makes up
  // the pass that its last offers left unused.
  void theLogIsPaintedAfterTheRun() {
    SteppingClock clock(microseconds(0));
    WindowUnderTest under_test({WriteExport(*input_, 40)}, spreadsheet::StartApplication, nullptr,
                               clock.Reader());
    under_test.window().show();
    QCoreApplication::processEvents();
    QWidget* log_view = under_test.window().findChild<QPlainTextEdit*>("mmo1")->viewport();
    PaintCounter paints;
    log_view->installEventFilter(&paints);
    DuringRun during(under_test, [] {});

    QTest::mouseClick(under_test.Button("btnKonv"), Qt::LeftButton);
    const int during_run = paints.count;
    QCoreApplication::processEvents();

    QVERIFY(during.passes() >= 1);
    QCOMPARE(under_test.Log().mid(6), kSavedRun);
    QVERIFY2(paints.count > during_run, qPrintable(QString::number(paints.count)));
  }

  void outsideARunEveryCallProcessesThem() {
    WindowUnderTest under_test;
    int answered = 0;
    for (int call = 1; call <= 3; ++call) {
      QMetaObject::invokeMethod(
          &under_test.window(), [&] { ++answered; }, Qt::QueuedConnection);
      under_test.window().ProcessMessages();
      QCOMPARE(answered, call);
    }
  }

  // The bar at the status line's right end shows, while a run lasts, the
  // share of the input read so far, beside the line that the status line
  // names; outside a run it is hidden. Each reading of the window's clock is
  // later than the status line's interval, so the line and the bar show
  // anew at every tenth line.
  void theProgressBarShowsTheShareReadDuringTheRunOnly() {
    const std::string text = ExportText(40000);
    SteppingClock clock(milliseconds(45));
    WindowUnderTest under_test({input_->Write("kurz.csv", text)}, spreadsheet::StartApplication,
                               nullptr, clock.Reader());
    // Where each line ends in the file: line_ends[n] after line n.
    std::vector<std::size_t> line_ends = {0};
    for (std::size_t at = text.find("\r\n"); at != std::string::npos;
         at = text.find("\r\n", at + 2)) {
      line_ends.push_back(at + 2);
    }
    under_test.window().show();
    QProgressBar* bar = ProgressBar(under_test);
    QCOMPARE(bar->parentWidget(), under_test.window().findChild<app::TStatusBarX*>("sb1"));
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 100);
    QVERIFY(!bar->isVisible());
    QStringList wrong;
    QList<int> values;
    const QRegularExpression line_number("Zeile (\\d+)$");
    DuringRun during(under_test, [&] {
      if (!bar->isVisible()) wrong << "hidden during the run";
      const QRegularExpressionMatch match = line_number.match(under_test.Status());
      if (!match.hasMatch()) return;
      const int line = match.captured(1).toInt();
      // The share of the bytes up to the end of the line named.
      const auto expected =
          static_cast<int>(line_ends.at(static_cast<std::size_t>(line)) * 100 / text.size());
      if (bar->value() != expected) {
        wrong << QString("%1 % at line %2").arg(bar->value()).arg(line);
      }
      if (values.isEmpty() || values.last() != bar->value()) values << bar->value();
    });

    QTest::mouseClick(under_test.Button("btnKonv"), Qt::LeftButton);

    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
    // Every share in turn, a per cent being 40 offers, up to the last
    // offer's, three lines before the end.
    QList<int> every_share;
    for (int share = 0; share < 100; ++share) every_share << share;
    QVERIFY2(values == every_share, qPrintable(Join(values)));
    QCOMPARE(bar->value(), 100);  // the whole input read
    QVERIFY(!bar->isVisible());
    QCOMPARE(under_test.Log().mid(6), kSavedRun);

    // The next run starts from nothing again.
    int first_value = -1;
    DuringRun again(under_test, [&] {
      if (first_value < 0) first_value = bar->value();
    });
    QTest::mouseClick(under_test.Button("btnKonv"), Qt::LeftButton);
    QCOMPARE(first_value, 0);
  }

  void theProgressBarIsHiddenAfterARunThatFailed_data() {
    QTest::addColumn<bool>("application_starts");
    QTest::newRow("an input that cannot be read") << true;
    QTest::newRow("a spreadsheet application that cannot start") << false;
  }
  void theProgressBarIsHiddenAfterARunThatFailed() {
    QFETCH(bool, application_starts);
    const std::string input = CopyExample(*input_, "beispiel.csv", "beispiel.csv");
    spreadsheet::ApplicationFactory start = spreadsheet::StartApplication;
    if (!application_starts) {
      start = []() -> std::unique_ptr<spreadsheet::Application> {
        throw std::runtime_error("keine Tabellenkalkulation");
      };
    }
    WindowUnderTest under_test({input}, start);
    under_test.window().show();
    std::filesystem::remove(input);

    QTest::mouseClick(under_test.Button("btnKonv"), Qt::LeftButton);

    QCOMPARE(under_test.prompts.BoxCount(), 1);
    QVERIFY(!ProgressBar(under_test)->isVisible());
  }

  void closeRequestsDuringARunAreRefusedSilentlyAndGrantedAfterIt_data() {
    QTest::addColumn<CloseRequest>("request");
    QTest::newRow("Beenden clicked") << CloseRequest::BeendenButton;
    QTest::newRow("close box") << CloseRequest::CloseBox;
    QTest::newRow("close asked by the system") << CloseRequest::CloseCall;
  }
  void closeRequestsDuringARunAreRefusedSilentlyAndGrantedAfterIt() {
    QFETCH(CloseRequest, request);
    const std::string input = CopyExample(*input_, "messung.csv", "messung.csv");
    WindowUnderTest under_test({input});
    under_test.window().show();
    int refused = 0;
    DuringRun during(under_test, [&] {
      if (refused > 0) return;
      RequestClose(under_test, request);
      if (under_test.window().isVisible()) ++refused;
    });

    QTest::mouseClick(under_test.Button("btnKonv"), Qt::LeftButton);

    QCOMPARE(refused, 1);
    QVERIFY(under_test.window().isVisible());
    QCOMPARE(under_test.prompts.BoxCount(), 0);
    // The run went on to its end; the request left no trace in the log.
    QCOMPARE(under_test.Log().mid(6), kSavedRun);
    QVERIFY(std::filesystem::exists(under_test.target_dir.File("messung.xls")));

    RequestClose(under_test, request);
    QVERIFY(!under_test.window().isVisible());
    QCOMPARE(under_test.prompts.BoxCount(), 0);
  }

  // The window's clock goes by its readings, a millisecond each, so the
  // status line's pace does not depend on the machine's speed.
  void logStatusLineAndWorkbookShowWhatTheRunDid() {
    const std::string input = CopyExample(*input_, "messung.csv", "messung.csv");
    SteppingClock clock(milliseconds(1));
    WindowUnderTest under_test({input}, spreadsheet::StartApplication, nullptr, clock.Reader());
    under_test.window().show();
    QSignalSpy status_changes(under_test.window().findChild<app::TStatusBarX*>("sb1"),
                              &QStatusBar::messageChanged);
    const auto start = clock.Now();

    QTest::mouseClick(under_test.Button("btnKonv"), Qt::LeftButton);
    const auto elapsed_ms = std::chrono::duration_cast<milliseconds>(clock.Now() - start).count();

    const QStringList log = under_test.Log();
    tabwerk::test::VerifySelectionLog(log.mid(0, 6), QString::fromStdString(input));
    QCOMPARE(log.mid(6), kSavedRun);
    QVERIFY(IsCompoundDocument(under_test.target_dir.File("messung.xls")));
    QCOMPARE(under_test.prompts.BoxCount(), 0);

    // Progress "<file name>,  Zeile <line number>" while reading, empty at the end.
    QVERIFY(status_changes.size() >= 2);
    QCOMPARE(status_changes[0][0].toString(), QString("messung.csv,  Zeile 10"));
    const QRegularExpression progress("^messung\\.csv,  Zeile \\d+0$");
    for (int i = 0; i + 1 < status_changes.size(); ++i) {
      const QString text = status_changes[i][0].toString();
      QVERIFY2(progress.match(text).hasMatch(), qPrintable(text));
    }
    QCOMPARE(status_changes.last()[0].toString(), QString());
    QCOMPARE(under_test.Status(), QString());
    // At a rate a person can read: the first progress at once, then at most
    // one every 40 ms, where unpaced there would be 1400.
    QVERIFY2(status_changes.size() - 2 <= elapsed_ms / 40,
             qPrintable(QString("%1 changes in %2 ms").arg(status_changes.size()).arg(elapsed_ms)));
  }

  // The decimals setting reaches the run: a decimal comma in a ";" export
  // is read with it and is the series error without it.
  void theDecimalsSettingReachesTheRun_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("saved");
    QTest::newRow("on") << "[Allgemein]\nNachkommastellen=1\n" << true;
    QTest::newRow("off") << "[Allgemein]\nNachkommastellen=0\n" << false;
  }
  void theDecimalsSettingReachesTheRun() {
    QFETCH(QString, settings);
    QFETCH(bool, saved);
    const std::string input =
        input_->Write("komma.csv", "Quelle: x.trep\r\nKanal 1\r\n1;12/03/10;10:30:00;21,7\r\n");
    WindowUnderTest under_test({input});
    under_test.target_dir.Write("ZARN_Tabwerk.ini", settings.toStdString());
    under_test.window().show();

    QTest::mouseClick(under_test.Button("btnKonv"), Qt::LeftButton);

    QCOMPARE(std::filesystem::exists(under_test.target_dir.File("komma.xls")), saved);
    QCOMPARE(under_test.prompts.BoxCount(), saved ? 0 : 1);
  }

  // The chart setting reaches the run: an .xlsx workbook gets its chart
  // sheet, an Excel 97 workbook has none, and the log says so right before
  // "fertig.".
  void theChartSettingReachesTheRun_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("workbook");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("chart");
    QTest::newRow(".xls") << "[Allgemein]\nDiagramm=1\n"
                          << "beispiel.xls"
                          << QStringList({"", "Start ...", "xls-Datei gespeichert.",
                                          "Hinweis: ein Diagramm gibt es nur in "
                                          ".xlsx-Arbeitsmappen.",
                                          "fertig."})
                          << false;
    QTest::newRow(".xlsx") << "[Allgemein]\nDiagramm=1\nDateiformat=xlsx\n"
                           << "beispiel.xlsx"
                           << QStringList({"", "Start ...", "xlsx-Datei gespeichert.", "fertig."})
                           << true;
    QTest::newRow(".xlsx without chart")
        << "[Allgemein]\nDateiformat=xlsx\n"
        << "beispiel.xlsx" << QStringList({"", "Start ...", "xlsx-Datei gespeichert.", "fertig."})
        << false;
  }
  void theChartSettingReachesTheRun() {
    QFETCH(QString, settings);
    QFETCH(QString, workbook);
    QFETCH(QStringList, log);
    QFETCH(bool, chart);
    WindowUnderTest under_test({CopyExample(*input_, "beispiel.csv", "beispiel.csv")});
    under_test.target_dir.Write("ZARN_Tabwerk.ini", settings.toStdString());
    under_test.window().show();
    QTest::mouseClick(under_test.Button("btnKonv"), Qt::LeftButton);
    QCOMPARE(under_test.Log().mid(6), log);
    const std::string bytes =
        tabwerk::test::ReadFileBytes(under_test.target_dir.File(workbook.toStdString()));
    QCOMPARE(bytes.find("xl/charts/chart1.xml") != std::string::npos, chart);
  }

  // Several files chosen are merged in the log's order into the first
  // one's name with "_gesamt", in the format of the settings; with
  // "Fortsetzen" on, the later download continues the earlier one's column
  // and its overlap is counted, off each file's series has its own column.
  void severalFilesAreMergedIntoTheFirstOnesGesamtWorkbook_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("workbook");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("hints");
    const QString overlap =
        "Hinweis: 2024-02.csv überschneidet sich mit früheren Dateien: 1 Messwert gleich.";
    QTest::newRow(".xls, continued (no key)")
        << ""
        << "2024-01_gesamt.xls" << QStringList{"Zeitpunkt", "Kanal 1"}
        << QStringList{"xls-Datei gespeichert.", overlap};
    QTest::newRow(".xlsx, continued")
        << "Dateiformat=xlsx\nFortsetzen=1\n"
        << "2024-01_gesamt.xlsx" << QStringList{"Zeitpunkt", "Kanal 1"}
        << QStringList{"xlsx-Datei gespeichert.", overlap};
    QTest::newRow(".xls, side by side")
        << "Fortsetzen=0\n"
        << "2024-01_gesamt.xls" << QStringList{"Zeitpunkt", "Kanal 1", "Kanal 1 (2024-02)"}
        << QStringList{"xls-Datei gespeichert."};
  }
  void severalFilesAreMergedIntoTheFirstOnesGesamtWorkbook() {
    QFETCH(QString, settings);
    QFETCH(QString, workbook);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, hints);
    // Two monthly downloads of one logger, overlapping at 10:30.
    const std::string later =
        input_->Write("2024-02.csv",
                      "Quelle: b.trep\r\nKanal 1:Temperatur\r\n1,12/03/10,11:00:00,220.0\r\n"
                      "2,12/03/10,10:30:00,215.0\r\n");
    const std::string earlier =
        input_->Write("2024-01.csv",
                      "Quelle: a.trep\r\nKanal 1:Temperatur\r\n1,12/03/10,10:30:00,215.0\r\n"
                      "2,12/03/10,10:00:00,210.0\r\n");
    WindowUnderTest under_test;
    under_test.target_dir.Write("ZARN_Tabwerk.ini", "[Allgemein]\n" + settings.toStdString());
    under_test.prompts.confirmations = {std::vector<std::string>{later, earlier}};
    under_test.window().show();

    QTest::mouseClick(under_test.Button("btnKonv"), Qt::LeftButton);

    const QStringList log = under_test.Log();
    tabwerk::test::VerifySeveralFilesLog(
        log.mid(0, 7), {QString::fromStdString(earlier), QString::fromStdString(later)});
    QCOMPARE(log.mid(7),
             QStringList({"", "Start ...", "Datei 1 von 2: " + QString::fromStdString(earlier),
                          "Datei 2 von 2: " + QString::fromStdString(later)}) +
                 hints + QStringList{"fertig."});
    QCOMPARE(under_test.prompts.BoxCount(), 0);
    // The one workbook of the run, and none of either file's own name.
    const std::string path = under_test.target_dir.File(workbook.toStdString());
    QCOMPARE(TitleRow(path), titles);
    for (const char* own : {"2024-01.xls", "2024-02.xls", "2024-01.xlsx", "2024-02.xlsx"}) {
      QVERIFY2(!std::filesystem::exists(under_test.target_dir.File(own)), own);
    }
  }

  void aTargetDirectoryChangedDuringTheRunIsTheOneSavedInto() {
    WindowUnderTest under_test({CopyExample(*input_, "messung.csv", "messung.csv")});
    under_test.window().show();
    const TempDir other;
    DuringRun during(under_test, [&] { under_test.window().SetTargetDir(other.path().string()); });

    QTest::mouseClick(under_test.Button("btnKonv"), Qt::LeftButton);

    QVERIFY(std::filesystem::exists(other.File("messung.xls")));
    QCOMPARE(under_test.target_dir.Listing(), std::string());
  }

  void anInputThatCannotBeReadShowsThePlainBoxAndLeavesTheWindowIdle() {
    const std::string input = CopyExample(*input_, "beispiel.csv", "beispiel.csv");
    WindowUnderTest under_test({input});
    under_test.window().show();
    std::filesystem::remove(input);

    QTest::mouseClick(under_test.Button("btnKonv"), Qt::LeftButton);

    QCOMPARE(under_test.prompts.messages.size(), std::size_t{1});
    QCOMPARE(under_test.prompts.messages[0].caption, QString("Zarn_tabwerk"));
    QCOMPARE(under_test.prompts.messages[0].text, kReadErrorBox);
    QVERIFY(under_test.prompts.errors.empty());
    QCOMPARE(
        under_test.Log().mid(6),
        (QStringList{"", "Start ...",
                     QString::fromStdString("Datei \"" + input + "\" kann nicht gelesen werden: " +
                                            std::strerror(ENOENT)),
                     "Datenquelle kann nicht gelesen werden. (mit anderem Programm schon auf ?"}));
    QCOMPARE(ButtonStates(under_test), QString("Datei on, Konvert on, Optionen on, Beenden on"));
    under_test.window().close();
    QVERIFY(!under_test.window().isVisible());
  }

 private:
  static QString Join(const QList<int>& values) {
    QStringList texts;
    for (int value : values) texts << QString::number(value);
    return texts.join(", ");
  }

  static QProgressBar* ProgressBar(WindowUnderTest& under_test) {
    return under_test.window().findChild<QProgressBar*>("progressBar");
  }

  static QString ButtonStates(WindowUnderTest& under_test) {
    auto state = [&](const char* name) {
      return under_test.Button(name)->isEnabled() ? QString("on") : QString("off");
    };
    return QString("Datei %1, Konvert %2, Optionen %3, Beenden %4")
        .arg(state("btnLoad"), state("btnKonv"), state("btnOptionen"), state("btnClose"));
  }

  std::unique_ptr<TempDir> input_;
};

TABWERK_QTEST_MAIN(WindowRunTest)
#include "test_window_run.moc"
