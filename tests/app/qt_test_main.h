#pragma once
// The main of every QtTest program. It pins the locale (LANG as the build
// gives it, LC_ALL and LC_TIME unset), Qt's offscreen platform and a
// configuration folder of the test's own (Qt's file dialog keeps its state
// there) before the application object exists, so results depend neither on
// the machine's settings nor on a display, and leave the user's alone.

#include <QApplication>
#include <QTest>
#include <cstdlib>

#include "app/EventDispatcher.h"

#define TABWERK_QTEST_MAIN(TestObject)                                           \
  int main(int argc, char** argv) {                                              \
    setenv("LANG", TABWERK_TEST_LANG, 1);                                        \
    unsetenv("LC_ALL");                                                          \
    unsetenv("LC_TIME");                                                         \
    setenv("QT_QPA_PLATFORM", "offscreen", 1);                                   \
    setenv("XDG_CONFIG_HOME", TABWERK_TEST_CONFIG_HOME, 1);                      \
    app::ChooseEventDispatcher();                                                \
    QApplication application(argc, argv);                                        \
    /* A window closed by one test must not end the nested loops of the next. */ \
    QApplication::setQuitOnLastWindowClosed(false);                              \
    TestObject test;                                                             \
    return QTest::qExec(&test, argc, argv);                                      \
  }
