// The caption when the window is shown: "ZARN_Tabwerk (Version " and the
// program file's file version. This program is built twice, once carrying
// the program's version information and once without any.

#include <QTest>

#include "tests/app/qt_test_main.h"
#include "tests/app/window_test_support.h"
#include "window_rules/caption.h"

using tabwerk::test::WindowUnderTest;

class WindowCaptionTest : public QObject {
  Q_OBJECT

 private slots:
  void showingAppendsTheProgramFilesVersion() {
    QCOMPARE(QString::fromStdString(window_rules::GetFileVersionString()),
             QString(TABWERK_EXPECTED_VERSION));
    WindowUnderTest under_test;
    under_test.prompts.confirmations = {under_test.target_dir.File("messung.csv")};
    under_test.window().show();
    QCOMPARE(under_test.window().windowTitle(),
             QString("ZARN_Tabwerk (Version " TABWERK_EXPECTED_VERSION ")"));
  }
};

TABWERK_QTEST_MAIN(WindowCaptionTest)
#include "test_window_caption.moc"
