// The settings file on a full disk: a file size limit below the new file's
// size, with SIGXFSZ ignored as the program's start does, makes the write
// fail part way. The window reports it, stays open and keeps the old file;
// once the disk has room the next close saves. The other refused writes:
// tests/app/test_settings_file.cpp; the EFBIG of the write itself:
// tests/platform/test_ini_profile.cpp.

#include <signal.h>
#include <sys/resource.h>

#include <QTest>
#include <string>

#include "tests/app/qt_test_main.h"
#include "tests/app/window_test_support.h"

using tabwerk::test::ReadFileBytes;
using tabwerk::test::WindowUnderTest;

namespace {

// Lowers this process's file size limit for as long as it lives; only the
// soft limit moves, so it can be raised back.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) : signal_before_(::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &before_);
    const rlimit limited{bytes, before_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &before_);
    ::signal(SIGXFSZ, signal_before_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit before_{};
  sighandler_t signal_before_;
};

}  // namespace

class SettingsLimitTest : public QObject {
  Q_OBJECT

 private slots:
  void aFullDiskKeepsTheWindowOpenAndTheOldFile() {
    WindowUnderTest under_test;
    const std::string file = under_test.target_dir.File("ZARN_Tabwerk.ini");
    const std::string old_settings = "[Allgemein]\nDatenQuelle=/q\nDatenZiel=/z\n";
    under_test.target_dir.Write("ZARN_Tabwerk.ini", old_settings);
    under_test.window().show();
    const std::string listing = under_test.target_dir.Listing();
    under_test.window().SetTargetDir("/neu");

    {
      const FileSizeLimit full(16);
      under_test.window().close();
    }

    QVERIFY(under_test.window().isVisible());
    QCOMPARE(under_test.prompts.errors.size(), std::size_t{1});
    QCOMPARE(under_test.prompts.errors[0].text,
             QString::fromStdString("nach " + file + " kann nicht geschrieben werden."));
    QCOMPARE(ReadFileBytes(file), old_settings);
    QCOMPARE(under_test.target_dir.Listing(), listing);

    under_test.window().close();
    QVERIFY(!under_test.window().isVisible());
    QCOMPARE(ReadFileBytes(file),
             std::string("[Allgemein]\nDatenQuelle=/q\nDatenZiel=/neu\nDateiformat=xls\n"
                         "Nachkommastellen=0\nDiagramm=0\nFortsetzen=1\n"));
  }
};

TABWERK_QTEST_MAIN(SettingsLimitTest)
#include "test_settings_limit.moc"
