// The error box: an error that escapes a handler (here: the spreadsheet
// application cannot be started) is shown with the full-stop rule and the
// application title, after "Konvert" and "Datei" are enabled again, and the
// program goes on. Also the real boxes: icon, buttons, caption, plain text.

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <filesystem>

#include "spreadsheet/cells/error.h"
#include "tests/app/modal_driver.h"
#include "tests/app/qt_test_main.h"
#include "tests/app/window_test_support.h"

using tabwerk::test::CopyExample;
using tabwerk::test::ModalDriver;
using tabwerk::test::TempDir;
using tabwerk::test::WindowUnderTest;

namespace {

// Fails to start the spreadsheet application with `message` the first
// `failures` times, then starts it.
spreadsheet::ApplicationFactory FailingStart(std::string message, int failures) {
  // The count lives in the closure, hence mutable: with failures = 1 the first call tests 1 > 0,
  // throws and leaves 0, and the second tests 0 > 0 and starts the application. A copy of the
  // factory carries a count of its own from then on.
  return [message = std::move(message), failures]() mutable {
    if (failures-- > 0) throw spreadsheet::Error(message);
    return spreadsheet::StartApplication();
  };
}

}  // namespace

// QtTest runs each private slot as a test, takes its rows from the slot of the same name with
// _data, and calls init and cleanup around every row, so each row gets a new input folder and may
// delete files in it.
class ErrorBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { input_ = std::make_unique<TempDir>(); }
  void cleanup() { input_.reset(); }

  // The rows follow character codes: the full stop is 46, and a last character above it gets one
  // added ("?" is 63), while "!" (33), ")" (41) and the full stop itself do not.
  void anEscapedErrorIsShownAndTheProgramGoesOn_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("box_text");
    QTest::newRow("a letter at the end gets a full stop") << "Excel kann nicht gestartet werden"
                                                          << "Excel kann nicht gestartet werden.";
    QTest::newRow("a full stop stays the only one") << "Excel fehlt."
                                                    << "Excel fehlt.";
    QTest::newRow("an exclamation mark comes before the full stop: none added") << "Excel fehlt!"
                                                                                << "Excel fehlt!";
    QTest::newRow("a closing parenthesis comes before it too") << "(Excel)"
                                                               << "(Excel)";
    QTest::newRow("a question mark comes after it") << "Excel?"
                                                    << "Excel?.";
    // In UTF-8 this letter ends in the byte 0x9F, which is negative as a signed char. A comparison
    // of such bytes would place it before the full stop and add none.
    QTest::newRow("an umlaut at the end gets one") << "Excel zu gro\u00df"
                                                   << "Excel zu gro\u00df.";
  }
  void anEscapedErrorIsShownAndTheProgramGoesOn() {
    QFETCH(QString, message);
    QFETCH(QString, box_text);
    // One failure only, so the same window can go through a failed run and then a good one.
    WindowUnderTest under_test({CopyExample(*input_, "beispiel.csv", "beispiel.csv")},
                               FailingStart(message.toStdString(), 1));
    under_test.window().show();
    // Starts as false, so the check below also fails if the hook never runs.
    bool buttons_enabled_at_box = false;
    under_test.prompts.on_error = [&] {
      buttons_enabled_at_box =
          under_test.Button("btnKonv")->isEnabled() && under_test.Button("btnLoad")->isEnabled();
    };

    QTest::mouseClick(under_test.Button("btnKonv"), Qt::LeftButton);

    QCOMPARE(under_test.prompts.errors.size(), std::size_t{1});
    QCOMPARE(under_test.prompts.errors[0].caption, QString("Zarn_tabwerk"));
    QCOMPARE(under_test.prompts.errors[0].text, box_text);
    QVERIFY(buttons_enabled_at_box);
    // The first six log lines come from selecting the file. The failed run adds these two, which
    // is why the next run's lines are read from 8.
    QCOMPARE(under_test.Log().mid(6), (QStringList{"", "Start ..."}));

    // Idle again: the next click converts, and closing is granted.
    QTest::mouseClick(under_test.Button("btnKonv"), Qt::LeftButton);
    QVERIFY(std::filesystem::exists(under_test.target_dir.File("beispiel.xls")));
    QCOMPARE(under_test.Log().mid(8),
             (QStringList{"", "Start ...", "xls-Datei gespeichert.", "fertig."}));
    QCOMPARE(under_test.prompts.errors.size(), std::size_t{1});
    under_test.window().close();
    QVERIFY(!under_test.window().isVisible());
  }

  // The real boxes of an escaped error and of a run's own message: the
  // same caption, one OK and plain text, but only the error has an icon.
  void theRealBoxHasOneOkAndPlainText_data() {
    QTest::addColumn<QString>("start_failure");  // empty: the application starts
    QTest::addColumn<bool>("remove_input");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("box_text");
    QTest::addColumn<QString>("last_log_line");
    QTest::newRow("an escaped error has the error icon")
        << "Excel <b>nicht</b> gestartet" << false << int{QMessageBox::Critical}
        << "Excel <b>nicht</b> gestartet."
        << "Start ...";
    QTest::newRow("a run's message has no icon")
        << "" << true << int{QMessageBox::NoIcon}
        << "Datenquelle kann nicht gelesen werden.\n\n"
           "Ist sie durch ein anderes Programm schon auf ?"
        << "Datenquelle kann nicht gelesen werden. (mit anderem Programm schon auf ?";
  }
  void theRealBoxHasOneOkAndPlainText() {
    QFETCH(QString, start_failure);
    QFETCH(bool, remove_input);
    QFETCH(int, icon);
    QFETCH(QString, box_text);
    QFETCH(QString, last_log_line);
    // Declared before the window that gets its address, so it is destroyed after it.
    app::DialogPrompts real;
    const std::string input = CopyExample(*input_, "beispiel.csv", "beispiel.csv");
    WindowUnderTest under_test({input},
                               start_failure.isEmpty()
                                   ? spreadsheet::ApplicationFactory(spreadsheet::StartApplication)
                                   : FailingStart(start_failure.toStdString(), 1),
                               &real);
    under_test.window().show();
    // Removed only after the window has taken the file as its source, so it is the run that fails
    // to read it.
    if (remove_input) std::filesystem::remove(input);
    // Must exist before the click: the click does not return while the box is open, and the
    // driver's timer fires inside the box's own event loop.
    ModalDriver user;
    user.Then<QMessageBox>([&](QMessageBox& box) {
      QCOMPARE(int{box.icon()}, icon);
      QCOMPARE(box.windowTitle(), QString("Zarn_tabwerk"));
      QCOMPARE(box.text(), box_text);
      // The text alone would not show the difference, since text() returns the <b> tags as set in
      // either format.
      QCOMPARE(box.textFormat(), Qt::PlainText);
      QCOMPARE(box.buttons().size(), 1);
      QCOMPARE(box.standardButton(box.buttons().first()), QMessageBox::Ok);
      // Closes the box, which ends its loop and lets the click on "btnKonv" return.
      box.buttons().first()->click();
    });

    QTest::mouseClick(under_test.Button("btnKonv"), Qt::LeftButton);

    // Done() is not enough by itself: on a timeout the driver also moves past its last step, and
    // only Failure() tells the two apart.
    QVERIFY2(user.Done() && user.Failure().isEmpty(), qPrintable(user.Failure()));
    QVERIFY(under_test.Button("btnKonv")->isEnabled());
    QCOMPARE(under_test.Log().last(), last_log_line);
  }

 private:
  std::unique_ptr<TempDir> input_;
};

TABWERK_QTEST_MAIN(ErrorBoxTest)
#include "test_error_box.moc"
