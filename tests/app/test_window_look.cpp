// The main window's look: its components by name, their places at the
// design size and when the window grows, fonts, the log's scroll bars, the
// button pictures, the tab order and the access key of "&Beenden".

#include <QApplication>
#include <QFontInfo>
#include <QFrame>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include "app/OpenDialog.h"
#include "app/StatusBarX.h"
#include "tests/app/qt_test_main.h"
#include "tests/app/window_test_support.h"

using tabwerk::test::WindowUnderTest;

// The tests find the parts by object name, so renaming a component breaks them even if it looks
// the same. Tests that need final places, focus or visible parts show the window through
// ShowWithoutDialog(); the others look at the window as constructed. That helper stands outside
// the slots section, so Qt Test does not run it as a test.
class WindowLookTest : public QObject {
  Q_OBJECT

 private slots:
  void createdWithCaptionInitialLogAndEmptyStatusLine() {
    WindowUnderTest under_test;
    QCOMPARE(under_test.window().objectName(), QString("frmZarnKonv"));
    // Still without the version, which is appended only when the window is shown.
    QCOMPARE(under_test.window().windowTitle(), QString("ZARN_Tabwerk"));
    // The log starts with one line, its own object name.
    QCOMPARE(under_test.Log(), QStringList{"mmo1"});
    QCOMPARE(under_test.Status(), QString());
    QVERIFY(!under_test.window().isVisible());
  }

  void componentsSitAtTheirDesignPlaces_data() {
    QTest::addColumn<QString>("name");
    // The three full-width parts fill the height without a gap: 33 + 283 = 316, where the status
    // line begins, and 316 + 19 = 335, the window's height.
    QTest::addColumn<QRect>("place");  // in the window's client area
    QTest::newRow("panel at the top, full width") << "pnlTop" << QRect(0, 0, 663, 33);
    QTest::newRow("log between panel and status line") << "mmo1" << QRect(0, 33, 663, 283);
    QTest::newRow("status line at the bottom") << "sb1" << QRect(0, 316, 663, 19);
    QTest::newRow("Datei") << "btnLoad" << QRect(4, 4, 85, 25);
    QTest::newRow("Konvert") << "btnKonv" << QRect(92, 4, 85, 25);
    QTest::newRow("Optionen") << "btnOptionen" << QRect(184, 4, 85, 25);
    // Ends at 575 + 85 = 660, which leaves 3 pixels to the right edge at 663.
    QTest::newRow("Beenden") << "btnClose" << QRect(575, 4, 85, 25);
  }
  void componentsSitAtTheirDesignPlaces() {
    QFETCH(QString, name);
    QFETCH(QRect, place);
    WindowUnderTest under_test({}, spreadsheet::StartApplication);
    ShowWithoutDialog(under_test);
    QCOMPARE(under_test.window().pos(), QPoint(164, 111));
    // Checked ahead of the component, since the places in the rows hold only at this size.
    QCOMPARE(under_test.window().size(), QSize(663, 335));
    auto* component = under_test.window().findChild<QWidget*>(name);
    QVERIFY(component != nullptr);
    // A widget's own position is relative to its parent, and the buttons lie inside the panel.
    // Mapping to the window gives all rows the same origin.
    const QPoint origin = component->mapTo(&under_test.window(), QPoint(0, 0));
    QCOMPARE(QRect(origin, component->size()), place);
  }

  void onlyBeendenFollowsTheRightEdgeWhenTheWindowGrows() {
    WindowUnderTest under_test;
    ShowWithoutDialog(under_test);
    under_test.window().resize(900, 500);
    // Lets pending resize and layout events run before the places are read.
    QApplication::processEvents();
    // The distance of 3 pixels to the right edge is kept: 900 - 3 - 85 = 812 is the new left side.
    // The size and the top stay.
    QCOMPARE(under_test.Button("btnClose")->geometry(), QRect(900 - 3 - 85, 4, 85, 25));
    QCOMPARE(under_test.Button("btnLoad")->geometry().topLeft(), QPoint(4, 4));
    QCOMPARE(under_test.Button("btnKonv")->geometry().topLeft(), QPoint(92, 4));
    QCOMPARE(under_test.Button("btnOptionen")->geometry().topLeft(), QPoint(184, 4));
    auto* log = under_test.window().findChild<QPlainTextEdit*>("mmo1");
    // The log takes all the growth: the full width of 900 and a height of 500 - 33 - 19 = 448
    // between panel and status line.
    QCOMPARE(log->geometry(), QRect(0, 33, 900, 500 - 33 - 19));
  }

  void componentsAreOfTheirKinds() {
    WindowUnderTest under_test;
    QVERIFY(under_test.window().findChild<app::TOpenDialog*>("dlgOpen") != nullptr);
    QVERIFY(under_test.window().findChild<app::TStatusBarX*>("sb1") != nullptr);
    QVERIFY(under_test.window().findChild<QFrame*>("pnlTop") != nullptr);
    for (const char* name : {"btnLoad", "btnKonv", "btnOptionen", "btnClose"}) {
      // The panel as parent matters for the places too: geometry() of a button counts from the
      // panel's corner.
      QVERIFY2(under_test.Button(name)->parentWidget()->objectName() == "pnlTop", name);
    }
  }

  void captionsAndPictures_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("picture");
    QTest::newRow("Datei with an open folder") << "btnLoad"
                                               << "Datei" << true;
    QTest::newRow("Konvert without a picture") << "btnKonv"
                                               << "Konvert" << false;
    QTest::newRow("Optionen with cogwheels") << "btnOptionen"
                                             << "Optionen" << true;
    QTest::newRow("Beenden with a door, B its access key") << "btnClose"
                                                           << "&Beenden" << true;
  }
  void captionsAndPictures() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(bool, picture);
    WindowUnderTest under_test;
    QPushButton* button = under_test.Button(qPrintable(name));
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->icon().isNull(), !picture);
    // A null icon gives no image, so the pixel checks below make sense only for buttons with a
    // picture.
    if (!picture) return;
    QCOMPARE(button->iconSize(), QSize(16, 16));
    const QImage enabled = button->icon().pixmap(16, 16, QIcon::Normal).toImage();
    const QImage disabled = button->icon().pixmap(16, 16, QIcon::Disabled).toImage();
    QCOMPARE(enabled.size(), QSize(16, 16));
    QVERIFY2(enabled != disabled, "the disabled look is a picture of its own");
    // The colour of the lower-left pixel is drawn transparent, wherever it is.
    for (const QImage& image : {enabled, disabled}) {
      // Rows count downwards from 0, so (0, 15) is the lower-left pixel of a 16 by 16 image.
      QCOMPARE(qAlpha(image.pixel(0, 15)), 0);
      int opaque = 0;
      for (int y = 0; y < 16; ++y) {
        // Counts the fully opaque pixels out of 256. More than 20 are required below, so a picture
        // that came out blank fails.
        for (int x = 0; x < 16; ++x) opaque += qAlpha(image.pixel(x, y)) == 255 ? 1 : 0;
      }
      QVERIFY2(opaque > 20, "the picture shows something");
    }
  }

  void fontsOfWindowAndLog() {
    WindowUnderTest under_test;
    // QFontInfo tells which font is really used, while QFont would only repeat the one asked for;
    // a missing font shows up only this way.
    const QFontInfo window_font(under_test.window().font());
    QCOMPARE(window_font.pixelSize(), 11);
    QVERIFY(!window_font.fixedPitch());
    // Where the design's fonts are missing, their metric stand-ins, not
    // whatever the system offers for an unknown name.
    QVERIFY2(QStringList({"MS Sans Serif", "Liberation Sans"}).contains(window_font.family()),
             qPrintable(window_font.family()));
    // The buttons have to show the same text size as the window.
    QCOMPARE(QFontInfo(under_test.Button("btnKonv")->font()).pixelSize(), 11);
    const QFontInfo log_font(under_test.window().findChild<QPlainTextEdit*>("mmo1")->font());
    QCOMPARE(log_font.pixelSize(), 15);
    QVERIFY2(log_font.fixedPitch(), qPrintable(log_font.family()));
    QVERIFY2(QStringList({"Courier New", "Liberation Mono"}).contains(log_font.family()),
             qPrintable(log_font.family()));
  }

  void logHasBothScrollBarsAndIsEditable() {
    WindowUnderTest under_test;
    ShowWithoutDialog(under_test);
    auto* log = under_test.window().findChild<QPlainTextEdit*>("mmo1");
    QVERIFY(!log->isReadOnly());
    // A child counts as visible only while its window is shown, so this test cannot do without
    // showing it first.
    QVERIFY(log->horizontalScrollBar()->isVisible());
    QVERIFY(log->verticalScrollBar()->isVisible());
    QCOMPARE(log->lineWrapMode(), QPlainTextEdit::NoWrap);
  }

  void tabGoesFromTheLogThroughThePanelInItsOrder() {
    WindowUnderTest under_test;
    ShowWithoutDialog(under_test);
    // Without an active window there may be no focus widget, and the key presses below would have
    // no receiver.
    QVERIFY(QTest::qWaitForWindowActive(&under_test.window()));
    auto* log = under_test.window().findChild<QPlainTextEdit*>("mmo1");
    log->setFocus();
    QStringList order;
    // Five steps close the circle: four buttons, then the log again. Tab therefore leaves the log
    // instead of writing a tab into it, and the order is not that of the buttons from left to
    // right.
    for (int i = 0; i < 5; ++i) {
      // The key goes to whichever widget has the focus now, so each step starts where the last one
      // ended.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(order, (QStringList{"btnClose", "btnKonv", "btnLoad", "btnOptionen", "mmo1"}));
  }

  void altBClosesTheIdleWindow() {
    WindowUnderTest under_test;
    ShowWithoutDialog(under_test);
    QVERIFY(QTest::qWaitForWindowActive(&under_test.window()));
    // Sent to the window and not to the button, so it is the access key from "&Beenden" that has
    // to find the button.
    QTest::keyClick(&under_test.window(), Qt::Key_B, Qt::AltModifier);
    // An access key clicks its button with a short animation.
    QTRY_VERIFY(!under_test.window().isVisible());
  }

 private:
  // Shows the window; the first file selection takes a file at once.
  static void ShowWithoutDialog(WindowUnderTest& under_test) {
    // Has to be set before show(), which opens the first file selection and takes its answer from
    // here.
    under_test.prompts.confirmations = {under_test.target_dir.File("messung.csv")};
    under_test.window().show();
  }
};

TABWERK_QTEST_MAIN(WindowLookTest)
#include "test_window_look.moc"
