// The Windows window in this process: the real window with its controls
// found by their ids, clicked with BM_CLICK and read with WM_GETTEXT; the
// prompts answered through the seam. Its look at the design's sizes and
// fonts, its keys, the caption's version, the file chosen at start and in the
// system's open-file dialog with its ".csv" question, a run's enabled
// states and refused closing, the error box's text and caption, drops taken
// and refused, and the settings file at close.

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/windows_support.h"
#include "spreadsheet/automation.h"
#include "tests/support/temp_dir.h"
#include "tests/winapp/modal_driver.h"
#include "tests/winapp/window_test_support.h"
#include "winapp/control_ids.h"

namespace tabwerk::test {
namespace {

namespace fs = std::filesystem;
using platform::windows::Narrow;

const std::string kRule(64, '-');

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The log after a file selection: the header, "Datei: " and the file.
void ExpectSelectionLog(const std::vector<std::string>& log, const std::string& file,
                        const std::string& format_title = "Excel 97 (.xls)") {
  ASSERT_EQ(log.size(), 6u) << ::testing::PrintToString(log);
  EXPECT_EQ(log[0], "ZARN_Tabwerk \u2013 Logger-Export (CSV) nach " + format_title);
  EXPECT_EQ(log[2], kRule);
  EXPECT_EQ(log[3], "");
  EXPECT_EQ(log[4], "Datei: ");
  EXPECT_EQ(log[5], file);
}

std::string FontFace(HWND control) {
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
  return Narrow(font.lfFaceName);
}

// ---- the window as it opens ----

TEST(WindowStartTest, TheWindowStandsAtTheDesignPlaceAndSizeWithItsFontsAndPictures) {
  WindowUnderTest under_test;
  winapp::TfrmZarnKonv& window = under_test.window();
  RECT frame{};
  GetWindowRect(window.Handle(), &frame);
  EXPECT_EQ(frame.left, 164);
  EXPECT_EQ(frame.top, 111);
  RECT client{};
  GetClientRect(window.Handle(), &client);
  EXPECT_EQ(client.right, 663);
  EXPECT_EQ(client.bottom, 335);

  const struct {
    int id;
    const char* caption;
    bool picture;
    int left;
  } buttons[] = {{winapp::kIdLoadButton, "Datei", true, 4},
                 {winapp::kIdKonvButton, "Konvert", false, 92},
                 {winapp::kIdOptionsButton, "Optionen", true, 184},
                 {winapp::kIdCloseButton, "&Beenden", true, 663 - 3 - 85}};
  for (const auto& button : buttons) {
    HWND control = under_test.Control(button.id);
    ASSERT_NE(control, nullptr) << button.caption;
    EXPECT_EQ(WindowText(control), button.caption);
    RECT place{};
    GetWindowRect(control, &place);
    MapWindowPoints(HWND_DESKTOP, window.Handle(), reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(place.left, button.left) << button.caption;
    EXPECT_EQ(place.top, 4) << button.caption;
    EXPECT_EQ(place.right - place.left, 85) << button.caption;
    EXPECT_EQ(place.bottom - place.top, 25) << button.caption;
    EXPECT_EQ(FontFace(control), "MS Sans Serif") << button.caption;
    BUTTON_IMAGELIST pictures{};
    SendMessageW(control, BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&pictures));
    EXPECT_EQ(pictures.himl != nullptr, button.picture) << button.caption;
  }

  HWND log = under_test.Control(winapp::kIdLog);
  EXPECT_EQ(FontFace(log), "Courier New");
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(log, GWL_STYLE));
  EXPECT_EQ(style & (ES_MULTILINE | ES_READONLY | WS_HSCROLL | WS_VSCROLL),
            DWORD{ES_MULTILINE | WS_HSCROLL | WS_VSCROLL});
  EXPECT_EQ(under_test.Log(), std::vector<std::string>{"mmo1"});
  // The progress bar waits inside the status line for a run.
  HWND bar = GetDlgItem(under_test.Control(winapp::kIdStatusBar), winapp::kIdProgressBar);
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(IsWindowVisible(bar));
}

TEST(WindowStartTest, ShowingPutsTheProgramFilesVersionIntoTheCaptionAndTakesTheFileNamed) {
  const TempDir input;
  const std::string file = CopyExample(input, "messung.csv", "messung.csv");
  WindowUnderTest with_file({file});
  EXPECT_EQ(WindowText(with_file.window().Handle()), "ZARN_Tabwerk");
  with_file.window().Show(SW_SHOWNOACTIVATE);
  EXPECT_EQ(WindowText(with_file.window().Handle()),
            "ZARN_Tabwerk (Version " TABWERK_EXPECTED_VERSION ")");
  EXPECT_EQ(with_file.prompts.open_dialog_runs, 0);
  ExpectSelectionLog(with_file.Log(), file);
}

TEST(WindowStartTest, WithoutAFileTheOpenDialogAsksAndATypedNameGetsCsv) {
  WindowUnderTest under_test;
  const std::string file = CopyExample(under_test.target_dir, "messung.csv", "messung.csv");
  // The user types the name without its extension, then a text file, which
  // the warning refuses, then the export.
  under_test.prompts.confirmations = {{under_test.target_dir.File("neu")}};
  under_test.window().Show(SW_SHOWNOACTIVATE);
  EXPECT_EQ(under_test.prompts.open_dialog_runs, 1);
  ExpectSelectionLog(under_test.Log(), under_test.target_dir.File("neu.csv"));

  const std::string text = under_test.target_dir.Write("notiz.txt", "x");
  under_test.prompts.confirmations = {{text}, {file}};
  under_test.Click(winapp::kIdLoadButton);
  ASSERT_EQ(under_test.prompts.warnings.size(), 1u);
  EXPECT_EQ(under_test.prompts.warnings[0].caption, "Warnung");
  ExpectSelectionLog(under_test.Log(), file);
}

// The keys, as the program's message loop hands them on: Tab out of the
// log to "&Beenden", and Alt+B closes the window.
TEST(WindowStartTest, TabLeavesTheLogAndAltBCloses) {
  WindowUnderTest under_test;
  under_test.prompts.confirmations = {{}};
  under_test.window().Show(SW_SHOWNORMAL);
  HWND window = under_test.window().Handle();
  const auto pump = [window] {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (!IsWindow(window) || !IsDialogMessageW(window, &message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
  };
  SetFocus(under_test.Control(winapp::kIdLog));
  const std::string log = WindowText(under_test.Control(winapp::kIdLog));
  PressKey(VK_TAB);
  pump();
  EXPECT_EQ(FocusedId(), winapp::kIdCloseButton);
  EXPECT_EQ(WindowText(under_test.Control(winapp::kIdLog)), log) << "Tab went into the log";
  PressAltKey('b');
  pump();
  EXPECT_TRUE(under_test.window().Closed());
}

// The system's own open-file dialog: a name with another extension is asked
// about, "Nein" keeps the dialog open, and a name typed next without its
// extension is taken with ".csv".
TEST(OpenDialogTest, TheCsvQuestionKeepsTheSystemsDialogOpen) {
  const TempDir input;
  const std::string file = CopyExample(input, "messung.csv", "messung.csv");
  const std::string text = input.Write("notiz.txt", "x");
  WindowUnderTest under_test;
  under_test.prompts.system_open_dialog = true;
  bool asked_before_second = false;
  ModalDriver user;
  user.Then("zu konvertierende Datei auswählen",
            [&](HWND dialog) {
              SetText(FileNameField(dialog), text);
              ClickChild(dialog, IDOK);
            })
      .Then("zu konvertierende Datei auswählen", [&](HWND dialog) {
        asked_before_second = under_test.prompts.warnings.size() == 1;
        SetText(FileNameField(dialog), input.path().string() + "\\messung");
        ClickChild(dialog, IDOK);
      });
  under_test.window().Show(SW_SHOWNOACTIVATE);  // runs "Datei"
  EXPECT_TRUE(user.Done()) << user.Failure();
  EXPECT_TRUE(asked_before_second);
  ASSERT_EQ(under_test.prompts.warnings.size(), 1u);
  EXPECT_EQ(under_test.prompts.warnings[0].caption, "Warnung");
  ExpectSelectionLog(under_test.Log(), file);
}

// ---- a run ----

TEST(WindowRunTest, DuringARunDateiAndKonvertAreDisabledAndTheWindowRefusesToClose) {
  const TempDir input;
  const std::string file = CopyExample(input, "messung.csv", "messung.csv");
  SteppingClock clock(std::chrono::milliseconds(2));
  WindowUnderTest running({file}, spreadsheet::StartApplication, nullptr, clock.Reader());
  running.window().Show(SW_SHOWNOACTIVATE);

  HWND bar = GetDlgItem(running.Control(winapp::kIdStatusBar), winapp::kIdProgressBar);
  struct Seen {
    bool load, konv, options, close, bar, still_open;
    std::string status;
  };
  std::vector<Seen> seen;
  DuringRun during(running.window(), [&] {
    // The close box, "&Beenden" and Alt+F4 alike ask the close query.
    SendMessageW(running.window().Handle(), WM_CLOSE, 0, 0);
    running.Click(winapp::kIdCloseButton);
    seen.push_back({IsWindowEnabled(running.Control(winapp::kIdLoadButton)) != FALSE,
                    IsWindowEnabled(running.Control(winapp::kIdKonvButton)) != FALSE,
                    IsWindowEnabled(running.Control(winapp::kIdOptionsButton)) != FALSE,
                    IsWindowEnabled(running.Control(winapp::kIdCloseButton)) != FALSE,
                    IsWindowVisible(bar) != FALSE, !running.window().Closed(), running.Status()});
  });
  running.Click(winapp::kIdKonvButton);

  ASSERT_FALSE(seen.empty());
  for (const Seen& s : seen) {
    EXPECT_FALSE(s.load);
    EXPECT_FALSE(s.konv);
    EXPECT_TRUE(s.options);
    EXPECT_TRUE(s.close);
    EXPECT_TRUE(s.bar);
    EXPECT_TRUE(s.still_open);
  }
  // The line being read, from the first offer on; the pass that the run's
  // end makes up finds the line emptied.
  EXPECT_EQ(seen.front().status.rfind("messung.csv, ", 0), 0u) << seen.front().status;
  EXPECT_TRUE(running.prompts.errors.empty());
  EXPECT_EQ(running.Log().back(), "fertig.");
  EXPECT_TRUE(IsWindowEnabled(running.Control(winapp::kIdLoadButton)));
  EXPECT_TRUE(IsWindowEnabled(running.Control(winapp::kIdKonvButton)));
  EXPECT_FALSE(IsWindowVisible(bar));
  EXPECT_EQ(running.Status(), "");
  // Once the run has ended, the window closes.
  running.Click(winapp::kIdCloseButton);
  EXPECT_TRUE(running.window().Closed());
}

// The workbooks the window saves, in both formats, are kept in the test's
// working folder under "fenster/": tests/windows/test_under_wine.sh
// compares them with the Linux build's conversions of the same example.
TEST(WindowRunTest, KonvertSavesTheWorkbookIntoTheTargetDirectory) {
  for (const std::string format : {"xls", "xlsx"}) {
    const TempDir input;
    const std::string file = CopyExample(input, "messung.csv", "messung.csv");
    WindowUnderTest converting({file});
    converting.target_dir.Write("ZARN_Tabwerk.ini",
                                "[Allgemein]\r\nDateiformat=" + format + "\r\n");
    converting.window().Show(SW_SHOWNOACTIVATE);
    converting.Click(winapp::kIdKonvButton);
    const std::string workbook = converting.target_dir.File("messung." + format);
    ASSERT_TRUE(fs::exists(workbook)) << ::testing::PrintToString(converting.Log());
    EXPECT_EQ(converting.Log().back(), "fertig.");
    fs::create_directories("fenster");
    fs::copy_file(workbook, fs::path("fenster") / ("messung." + format),
                  fs::copy_options::overwrite_existing);
  }
}

// ---- the error box ----

TEST(ErrorBoxTest, AnEscapedErrorIsShownWithTheFullStopAndTheApplicationTitle) {
  const TempDir input;
  const std::string file = CopyExample(input, "messung.csv", "messung.csv");
  WindowUnderTest failing({file}, []() -> std::unique_ptr<spreadsheet::Application> {
    throw spreadsheet::Error("Excel kann nicht gestartet werden");
  });
  failing.window().Show(SW_SHOWNOACTIVATE);
  failing.Click(winapp::kIdKonvButton);
  ASSERT_EQ(failing.prompts.errors.size(), 1u);
  EXPECT_EQ(failing.prompts.errors[0].caption, "Zarn_tabwerk");
  EXPECT_EQ(failing.prompts.errors[0].text, "Excel kann nicht gestartet werden.");
  // The program goes on, the buttons enabled again.
  EXPECT_TRUE(IsWindowEnabled(failing.Control(winapp::kIdKonvButton)));
  EXPECT_FALSE(failing.window().Closed());
}

// ---- drops ----

TEST(FileDropTest, DroppedFilesAreTakenAsChosenAndRefusedWholeWhenOneIsNoFile) {
  WindowUnderTest under_test;
  const std::string file = CopyExample(under_test.target_dir, "messung.csv", "messung.csv");
  const std::string second = CopyExample(under_test.target_dir, "beispiel.csv", "beispiel.csv");
  under_test.prompts.confirmations = {{}};
  under_test.window().Show(SW_SHOWNOACTIVATE);

  const struct {
    const char* what;
    std::vector<std::string> paths;
    DWORD effect;
  } refused[] = {
      {"a folder", {file, under_test.target_dir.path().string()}, DROPEFFECT_NONE},
      {"a missing file", {under_test.target_dir.File("fehlt.csv")}, DROPEFFECT_NONE},
      {"text, no file list", {}, DROPEFFECT_NONE},
  };
  for (const auto& drop : refused) {
    DraggedFiles data(drop.paths);
    EXPECT_EQ(DragEffect(under_test.window(), data), drop.effect) << drop.what;
    EXPECT_EQ(Drop(under_test.window(), data), drop.effect) << drop.what;
  }
  // Still as the cancelled dialog left it: no file chosen.
  EXPECT_EQ(under_test.Log()[4], "Datei: ");
  EXPECT_EQ(under_test.Log()[5], "");

  DraggedFiles both({file, second});
  EXPECT_EQ(DragEffect(under_test.window(), both), DWORD{DROPEFFECT_COPY});
  EXPECT_EQ(Drop(under_test.window(), both), DWORD{DROPEFFECT_COPY});
  const std::vector<std::string> log = under_test.Log();
  ASSERT_EQ(log.size(), 7u) << ::testing::PrintToString(log);
  EXPECT_EQ(log[4], "Dateien: ");
  EXPECT_EQ(log[5], second);  // in the order of their names
  EXPECT_EQ(log[6], file);
  EXPECT_TRUE(under_test.prompts.warnings.empty());
}

TEST(FileDropTest, EveryDropIsRefusedDuringARun) {
  const TempDir input;
  const std::string file = CopyExample(input, "messung.csv", "messung.csv");
  const std::string other = CopyExample(input, "beispiel.csv", "beispiel.csv");
  SteppingClock clock(std::chrono::milliseconds(2));
  WindowUnderTest running({file}, spreadsheet::StartApplication, nullptr, clock.Reader());
  running.window().Show(SW_SHOWNOACTIVATE);
  DraggedFiles data({other});
  std::vector<DWORD> effects;
  DuringRun during(running.window(),
                   [&] { effects.push_back(DragEffect(running.window(), data)); });
  running.Click(winapp::kIdKonvButton);
  ASSERT_FALSE(effects.empty());
  for (DWORD effect : effects) EXPECT_EQ(effect, DWORD{DROPEFFECT_NONE});
  // Taken again once the run has ended.
  EXPECT_EQ(DragEffect(running.window(), data), DWORD{DROPEFFECT_COPY});
}

// ---- the settings file ----

TEST(SettingsFileTest, ClosingWritesTheSettingsBesideTheProgram) {
  WindowUnderTest under_test;
  under_test.prompts.confirmations = {{}};
  under_test.window().Show(SW_SHOWNOACTIVATE);
  under_test.Click(winapp::kIdCloseButton);
  ASSERT_TRUE(under_test.window().Closed());
  // The program's folder, with its separator at the end.
  const std::string dir = under_test.target_dir.path().string() + "\\";
  EXPECT_EQ(ReadFile(under_test.target_dir.File("ZARN_Tabwerk.ini")),
            "[Allgemein]\r\nDatenQuelle=" + dir + "\r\nDatenZiel=" + dir +
                "\r\nDateiformat=xls\r\nNachkommastellen=0\r\nDiagramm=0\r\nFortsetzen=1\r\n");
}

TEST(SettingsFileTest, AFolderThatCannotBeWrittenKeepsTheWindowOpenWithTheError) {
  const TempDir dir;
  // The program's folder is a regular file: nothing can be written there,
  // also for an administrator.
  const std::string not_a_folder = dir.Write("Programme", "");
  // Joined by hand: a path made from a narrow name takes the ANSI code
  // page's reading of it, not UTF-8's.
  const std::string outside = dir.path().string() + "\\Messungen \u03a9";
  const struct {
    const char* what;
    std::string program_file;
    std::string target_dir;
    std::string error_start;
  } cases[] = {
      {"a folder that is a file", not_a_folder + "\\ZARN_Tabwerk.exe", dir.path().string(),
       "nach " + not_a_folder + "\\ZARN_Tabwerk.ini kann nicht geschrieben werden"},
      {"a target folder outside the ANSI code page", dir.File("ZARN_Tabwerk.exe"), outside,
       "nach " + dir.File("ZARN_Tabwerk.ini") + " kann nicht geschrieben werden: \"" + outside +
           "\" enthält Zeichen"},
  };
  for (const auto& c : cases) {
    ScriptedPrompts prompts;
    prompts.confirmations = {{}};
    winapp::TfrmZarnKonv window({c.program_file, {}}, prompts);
    window.Show(SW_SHOWNOACTIVATE);
    window.SetTargetDir(c.target_dir);
    SendMessageW(window.Handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(window.Closed()) << c.what;
    ASSERT_EQ(prompts.errors.size(), 1u) << c.what;
    EXPECT_EQ(prompts.errors[0].text.rfind(c.error_start, 0), 0u)
        << c.what << ": " << prompts.errors[0].text;
  }
}

}  // namespace
}  // namespace tabwerk::test
