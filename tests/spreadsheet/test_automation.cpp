// The automation components: connecting to the application on request,
// releasing it, failures to start it, and binding a workbook.

#include "spreadsheet/automation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "spreadsheet/cells/error.h"
#include "tests/support/expect_throw_message.h"
#include "tests/support/scoped_lang.h"

namespace spreadsheet {
namespace {

// Tests the two automation components with factories that the tests supply, so that starts of the
// application can be counted or made to fail. A TExcelApplication is built from settings and a
// factory; it starts its application in Connect, or in the constructor when auto_connect is set,
// and application() throws Error while nothing is connected. A TExcelWorkbook refers to no
// workbook until ConnectTo gives it one, which a later ConnectTo may replace. The factories count
// through a pointer or reference into the test, so the counter has to outlive the component.
constexpr Lcid kGerman = 0x0407;

// A factory that counts the applications it starts.
struct CountingFactory {
  // Points at the test's own counter, so a copy of the factory adds to the same number. It must
  // not be null, since the call operator dereferences it unchecked.
  int* started;
  Lcid lcid = kGerman;
  std::unique_ptr<Application> operator()() const {
    // Allowed in a const operator because it changes the int pointed to and no member. Counting
    // comes before construction, so a failed start would count too.
    ++*started;
    return std::make_unique<Application>(lcid);
  }
};

TExcelApplication::Settings Settings(bool auto_connect = false) {
  TExcelApplication::Settings settings;
  settings.auto_connect = auto_connect;
  return settings;
}

TEST(TExcelApplication, DefaultSettingsConnectOnlyOnRequestAndQuitOnDisconnect) {
  const TExcelApplication::Settings settings;
  EXPECT_FALSE(settings.auto_connect);
  EXPECT_TRUE(settings.auto_quit);
}

TEST(TExcelApplication, ConnectsOnlyOnConnect) {
  int started = 0;
  TExcelApplication excel(Settings(), CountingFactory{&started});
  EXPECT_EQ(started, 0);
  EXPECT_FALSE(excel.connected());
  EXPECT_THROW(excel.application(), Error);
  excel.Connect();
  // One start in all: neither the constructor nor the refused application() call above has run the
  // factory.
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(excel.connected());
  EXPECT_EQ(excel.application().WorkbooksCount(), 0);
}

TEST(TExcelApplication, AutoConnectConnectsOnConstruction) {
  int started = 0;
  TExcelApplication excel(Settings(true), CountingFactory{&started});
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(excel.connected());
}

TEST(TExcelApplication, ConnectTwiceKeepsTheSameApplication) {
  int started = 0;
  TExcelApplication excel(Settings(), CountingFactory{&started});
  excel.Connect();
  Application& first = excel.application();
  // Marks this application. A replacement would report 0 workbooks at the end, even if it landed
  // at the same address.
  first.AddWorkbook(kGerman);
  excel.Connect();
  EXPECT_EQ(started, 1);
  EXPECT_EQ(&excel.application(), &first);
  EXPECT_EQ(excel.application().WorkbooksCount(), 1);
}

TEST(TExcelApplication, DisconnectReleasesAndTheNextConnectStartsAFreshApplication) {
  int started = 0;
  TExcelApplication excel(Settings(), CountingFactory{&started});
  excel.Connect();
  excel.application().AddWorkbook(kGerman);
  excel.Disconnect();
  EXPECT_FALSE(excel.connected());
  EXPECT_THROW(excel.application(), Error);
  // Disconnecting again is harmless.
  excel.Disconnect();
  EXPECT_FALSE(excel.connected());

  excel.Connect();
  EXPECT_EQ(started, 2);
  EXPECT_EQ(excel.application().WorkbooksCount(), 0);
  EXPECT_THROW(excel.application().ActiveWorkbook(), Error);
}

TEST(TExcelApplication, DisconnectWithoutAutoQuitAlsoReleases) {
  int started = 0;
  TExcelApplication::Settings settings = Settings();
  settings.auto_quit = false;
  TExcelApplication excel(settings, CountingFactory{&started});
  excel.Connect();
  excel.Disconnect();
  EXPECT_FALSE(excel.connected());
  EXPECT_THROW(excel.application(), Error);
}

TEST(TExcelApplication, FactoryFailureMakesConnectThrowItsMessageAndStayUnconnected) {
  int attempts = 0;
  // The return type has to be written out: the body only throws, so it would otherwise be deduced
  // as void and not fit the factory's signature.
  TExcelApplication excel(Settings(), [&attempts]() -> std::unique_ptr<Application> {
    ++attempts;
    throw Error("Die Tabellenkalkulation kann nicht gestartet werden.");
  });
  EXPECT_THROW_MESSAGE(excel.Connect(), Error,
                       "Die Tabellenkalkulation kann nicht gestartet werden.");
  EXPECT_FALSE(excel.connected());
  EXPECT_THROW(excel.application(), Error);
  // Every Connect tries again.
  EXPECT_THROW(excel.Connect(), Error);
  EXPECT_EQ(attempts, 2);
  EXPECT_NO_THROW(excel.Disconnect());
}

TEST(TExcelApplication, ConnectSucceedsOnceTheFactoryWorksAgain) {
  int calls = 0;
  TExcelApplication excel(Settings(), [&calls]() -> std::unique_ptr<Application> {
    // The first Connect raises calls to 1 and throws; the second raises it to 2 and gets an
    // application. An earlier failure must therefore not block the component.
    if (++calls == 1) throw Error("noch nicht");
    return std::make_unique<Application>(kGerman);
  });
  EXPECT_THROW(excel.Connect(), Error);
  excel.Connect();
  EXPECT_TRUE(excel.connected());
  EXPECT_EQ(calls, 2);
}

TEST(TExcelApplication, AutoConnectWithAFailingFactoryFailsConstruction) {
  EXPECT_THROW(TExcelApplication(Settings(true),
                                 []() -> std::unique_ptr<Application> { throw Error("kaputt"); }),
               Error);
}

// The user's locale changes within the process only where it comes from the
// environment; on Windows it is the system's, and tests/windows/ converts
// under a German and an English one.
#ifndef _WIN32
using tabwerk::test::ScopedLang;

TEST(StartApplication, SpeaksTheLanguageOfTheUserDefaultLocale) {
  {
    const ScopedLang lang("de_AT.UTF-8");
    EXPECT_EQ(StartApplication()->language(), Language::German);
    TExcelApplication excel{TExcelApplication::Settings{}};
    excel.Connect();
    EXPECT_EQ(excel.application().language(), Language::German);
  }
  {
    const ScopedLang lang("en_GB.UTF-8");
    EXPECT_EQ(StartApplication()->language(), Language::English);
  }
  {
    const ScopedLang lang("C.UTF-8");
    EXPECT_EQ(StartApplication()->language(), Language::English);
  }
}
#endif

TEST(TExcelWorkbook, IsUnboundUntilConnectTo) {
  TExcelWorkbook component;
  EXPECT_FALSE(component.connected());
  EXPECT_THROW(component.workbook(), Error);
}

TEST(TExcelWorkbook, ConnectToBindsAndRebindsToAnotherWorkbook) {
  Application app(kGerman);
  Workbook& first = app.AddWorkbook(kGerman);
  Workbook& second = app.AddWorkbook(kGerman);
  TExcelWorkbook component;
  component.ConnectTo(first);
  EXPECT_TRUE(component.connected());
  // Compared by address, since the component must refer to this very workbook and not to an equal
  // one.
  EXPECT_EQ(&component.workbook(), &first);
  component.ConnectTo(second);
  EXPECT_TRUE(component.connected());
  EXPECT_EQ(&component.workbook(), &second);
  component.ConnectTo(first);
  EXPECT_EQ(&component.workbook(), &first);
}

TEST(TExcelWorkbook, BindsToTheWorkbookOfAConnectedApplication) {
  int started = 0;
  TExcelApplication excel(Settings(), CountingFactory{&started});
  excel.Connect();
  Workbook& book = excel.application().AddWorkbook(kGerman);
  TExcelWorkbook component;
  component.ConnectTo(excel.application().ActiveWorkbook());
  EXPECT_EQ(&component.workbook(), &book);
}

}  // namespace
}  // namespace spreadsheet
