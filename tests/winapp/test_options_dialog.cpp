// The options dialog in this process, opened from the real main window by
// its "Optionen" button and answered by the modal driver as a user would:
// the tab order, the access keys, Escape and Enter, the settings of the
// settings file it shows and what it gives back however it is closed, down
// to the file the window writes at close, the folder buttons with the
// chooser answered through the prompts' seam, and the dialog used during a
// run.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows_support.h"
#include "spreadsheet/automation.h"
#include "tests/support/temp_dir.h"
#include "tests/winapp/controls.h"
#include "tests/winapp/modal_driver.h"
#include "tests/winapp/window_test_support.h"
#include "winapp/control_ids.h"

namespace tabwerk::test {
namespace {

namespace fs = std::filesystem;
using platform::windows::Narrow;
using platform::windows::Wide;

#define EXPECT_DRIVEN(driver) \
  EXPECT_TRUE((driver).Done() && (driver).Failure().empty()) << (driver).Failure()

constexpr const char* kCaption = "Optionen";

// The settings as the settings file holds them, the directories in UTF-8.
struct Stored {
  std::string source;
  std::string target;
  std::string format = "xls";
  std::string decimals = "0";
  std::string chart = "0";
  std::string continue_series = "1";
};

// Text in the ANSI code page, as the system's profile functions keep it.
std::string InAnsiCodePage(const std::string& text) {
  const std::wstring wide = Wide(text);
  const int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), ansi.data(), length,
                      nullptr, nullptr);
  return ansi;
}

// The settings file of `stored` in the window's layout: its keys in the
// order the window writes them, CR LF line ends.
std::string SettingsFileText(const Stored& stored) {
  return "[Allgemein]\r\nDatenQuelle=" + InAnsiCodePage(stored.source) +
         "\r\nDatenZiel=" + InAnsiCodePage(stored.target) + "\r\nDateiformat=" + stored.format +
         "\r\nNachkommastellen=" + stored.decimals + "\r\nDiagramm=" + stored.chart +
         "\r\nFortsetzen=" + stored.continue_series + "\r\n";
}

std::string SettingsFile(const WindowUnderTest& under_test) {
  return under_test.target_dir.File("ZARN_Tabwerk.ini");
}

// Writes `stored` as the settings file and shows the window, which loads
// it; the open-file dialog at start is cancelled.
void ShowWithSettings(WindowUnderTest& under_test, const Stored& stored) {
  under_test.target_dir.Write("ZARN_Tabwerk.ini", SettingsFileText(stored));
  under_test.prompts.confirmations = {{}};
  under_test.window().Show(SW_SHOWNOACTIVATE);
}

// Clicks "Optionen" with the steps queued on `user`, which close the dialog.
void UseOptions(WindowUnderTest& under_test, ModalDriver& user) {
  under_test.Click(winapp::kIdOptionsButton);
  EXPECT_DRIVEN(user);
}

// Closes the window and returns the settings file it wrote.
std::string SavedSettings(WindowUnderTest& under_test) {
  under_test.Click(winapp::kIdCloseButton);
  EXPECT_TRUE(under_test.window().Closed());
  return ReadFileBytes(SettingsFile(under_test));
}

bool IsChecked(HWND dialog, int id) {
  return SendMessageW(FindChild(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

int FormatItem(HWND dialog) {
  return static_cast<int>(
      SendMessageW(FindChild(dialog, winapp::kIdFormatBox), CB_GETCURSEL, 0, 0));
}

// The user picks item `item` of the format box with the mouse: the
// selection, then the notice the box sends its dialog.
void PickFormat(HWND dialog, int item) {
  HWND box = FindChild(dialog, winapp::kIdFormatBox);
  SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(winapp::kIdFormatBox, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(box));
}

std::string FormatItemText(HWND dialog, int item) {
  HWND box = FindChild(dialog, winapp::kIdFormatBox);
  const auto length = SendMessageW(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(item), 0);
  if (length < 0) return "<no item>";
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return Narrow(text);
}

void FocusControl(HWND dialog, int id) {
  SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(FindChild(dialog, id)), TRUE);
}

// What the dialog shows of `stored`.
void ExpectShows(HWND dialog, const Stored& stored) {
  EXPECT_EQ(WindowText(FindChild(dialog, winapp::kIdSourceEdit)), stored.source);
  EXPECT_EQ(WindowText(FindChild(dialog, winapp::kIdTargetEdit)), stored.target);
  EXPECT_EQ(FormatItem(dialog), stored.format == "xlsx" ? 1 : 0);
  EXPECT_EQ(IsChecked(dialog, winapp::kIdDecimalsCheck), stored.decimals == "1");
  EXPECT_EQ(IsChecked(dialog, winapp::kIdChartCheck), stored.chart == "1");
  EXPECT_EQ(IsChecked(dialog, winapp::kIdContinueSeriesCheck), stored.continue_series == "1");
}

// The ways the user closes the dialog.
enum class Closing { kZurueck, kAccessKey, kCloseMessage, kCloseCommand };

const char* ClosingName(Closing closing) {
  switch (closing) {
    case Closing::kZurueck:
      return "Zurück";
    case Closing::kAccessKey:
      return "Alt+Z";
    case Closing::kCloseMessage:
      return "WM_CLOSE";
    case Closing::kCloseCommand:
      return "the close box (SC_CLOSE)";
  }
  return "?";
}

void CloseBy(HWND dialog, Closing closing) {
  switch (closing) {
    case Closing::kZurueck:
      ClickChild(dialog, winapp::kIdBackButton);
      break;
    case Closing::kAccessKey:
      PressAltKey('z');
      break;
    case Closing::kCloseMessage:
      SendMessageW(dialog, WM_CLOSE, 0, 0);
      break;
    case Closing::kCloseCommand:
      SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
  }
}

// A key the user presses in the dialog and what it has done once the
// dialog's loop took it.
struct KeyPress {
  std::string what;
  std::function<void(HWND dialog)> press;
  std::function<void(HWND dialog)> check;
};

// Queues one step for each press: it checks the effect of the press before
// (keys act only once the step has returned to the dialog's loop), that the
// dialog is still the one that opened, then presses its key; a last step
// checks the last press and closes the dialog with `closing`.
void QueueKeys(ModalDriver& user, const std::vector<KeyPress>& presses, Closing closing) {
  auto opened = std::make_shared<HWND>(nullptr);
  for (std::size_t i = 0; i <= presses.size(); ++i) {
    user.Then(kCaption, [=](HWND dialog) {
      if (i == 0) {
        *opened = dialog;
      } else {
        SCOPED_TRACE(presses[i - 1].what);
        EXPECT_EQ(dialog, *opened) << "the dialog closed and opened anew";
        presses[i - 1].check(dialog);
      }
      if (i < presses.size()) {
        presses[i].press(dialog);
      } else {
        CloseBy(dialog, closing);
      }
    });
  }
}

std::function<void(HWND)> Press(UINT key) {
  return [key](HWND) { PressKey(key); };
}
std::function<void(HWND)> PressAlt(char letter) {
  return [letter](HWND) { PressAltKey(letter); };
}
std::function<void(HWND)> ExpectFocus(int id) {
  return [id](HWND) { EXPECT_EQ(FocusedId(), id); };
}

const Stored kPlainSettings{"C:\\Quelle\\", "C:\\Ziel\\"};

// ---- the keyboard ----

TEST(OptionsKeyboardTest, TheButtonHasTheFocusAndTabGoesThroughTheFieldsBoxesAndBack) {
  WindowUnderTest under_test;
  ShowWithSettings(under_test, kPlainSettings);
  std::vector<KeyPress> presses = {
      {"as it opens", [](HWND) {}, ExpectFocus(winapp::kIdBackButton)}};
  const struct {
    const char* name;
    int id;
  } tab_order[] = {{"edDatenZiel", winapp::kIdTargetEdit},
                   {"edDatenQuelle", winapp::kIdSourceEdit},
                   {"the format box", winapp::kIdFormatBox},
                   {"decimals", winapp::kIdDecimalsCheck},
                   {"chart", winapp::kIdChartCheck},
                   {"continued series", winapp::kIdContinueSeriesCheck},
                   {"&Zurück again", winapp::kIdBackButton}};
  for (const auto& next : tab_order) {
    presses.push_back({std::string("Tab to ") + next.name, Press(VK_TAB), ExpectFocus(next.id)});
  }
  ModalDriver user;
  QueueKeys(user, presses, Closing::kZurueck);
  UseOptions(under_test, user);
}

TEST(OptionsKeyboardTest, AccessKeysReachTheirControlsWhileEscapeAndEnterKeepTheDialogOpen) {
  WindowUnderTest under_test;
  ShowWithSettings(under_test, kPlainSettings);
  const auto expect_checks = [](bool decimals, bool chart, bool continue_series) {
    return [=](HWND dialog) {
      EXPECT_EQ(IsChecked(dialog, winapp::kIdDecimalsCheck), decimals);
      EXPECT_EQ(IsChecked(dialog, winapp::kIdChartCheck), chart);
      EXPECT_EQ(IsChecked(dialog, winapp::kIdContinueSeriesCheck), continue_series);
    };
  };
  const std::vector<KeyPress> presses = {
      {"Alt+F", PressAlt('f'), ExpectFocus(winapp::kIdFormatBox)},
      {"Down in the format box", Press(VK_DOWN),
       [](HWND dialog) {
         EXPECT_EQ(FormatItem(dialog), 1);
         EXPECT_EQ(FocusedId(), winapp::kIdFormatBox);
       }},
      {"Alt+N", PressAlt('n'), expect_checks(true, false, true)},
      {"Alt+G", PressAlt('g'), expect_checks(true, true, true)},
      {"Alt+M", PressAlt('m'), expect_checks(true, true, false)},
      {"Alt+N again", PressAlt('n'), expect_checks(false, true, false)},
      {"Escape on a check box", Press(VK_ESCAPE), expect_checks(false, true, false)},
      {"Enter in the target field",
       [](HWND dialog) {
         FocusControl(dialog, winapp::kIdTargetEdit);
         PressKey(VK_RETURN);
       },
       [](HWND dialog) {
         EXPECT_EQ(FocusedId(), winapp::kIdTargetEdit);
         EXPECT_EQ(WindowText(FindChild(dialog, winapp::kIdTargetEdit)), "C:\\Ziel\\");
       }},
      {"Escape in the source field",
       [](HWND dialog) {
         FocusControl(dialog, winapp::kIdSourceEdit);
         PressKey(VK_ESCAPE);
       },
       ExpectFocus(winapp::kIdSourceEdit)},
  };
  ModalDriver user;
  QueueKeys(user, presses, Closing::kAccessKey);
  UseOptions(under_test, user);
  EXPECT_EQ(SavedSettings(under_test),
            SettingsFileText({"C:\\Quelle\\", "C:\\Ziel\\", "xlsx", "0", "1", "0"}));
}

// ---- the settings ----

// The dialog shows the settings the window loaded, and what the user leaves
// in it is what the window takes, however it is closed; the window writes
// it at close. A directory whose text the user left as it was is given
// back as it was.
TEST(OptionsSettingsTest, TheDialogShowsTheSettingsAndEveryWayOfClosingTakesWhatItShows) {
  // Outside ASCII but inside the ANSI code page of German Windows.
  const std::string mueller = "C:\\Messdaten\\M\u00fcller\\";
  const struct {
    const char* what;
    Closing closing;
    Stored before;
    std::optional<std::string> source_text;
    std::optional<std::string> target_text;
    int format_item;
    bool toggle_checks;
    Stored after;
  } cases[] = {
      {"a new target, xlsx, every box switched",
       Closing::kZurueck,
       kPlainSettings,
       std::nullopt,
       "D:\\neu\\Ziel",
       1,
       true,
       {"C:\\Quelle\\", "D:\\neu\\Ziel", "xlsx", "1", "1", "0"}},
      {"only a letter's case changed, xls again",
       Closing::kAccessKey,
       {mueller, "C:\\Ziel\\", "xlsx", "1", "1", "0"},
       std::nullopt,
       "C:\\ZIEL\\",
       0,
       false,
       {mueller, "C:\\ZIEL\\", "xls", "1", "1", "0"}},
      {"nothing changed",
       Closing::kCloseMessage,
       {"C:\\Quelle\\", mueller, "xlsx", "0", "1", "1"},
       std::nullopt,
       std::nullopt,
       1,
       false,
       {"C:\\Quelle\\", mueller, "xlsx", "0", "1", "1"}},
      {"the source emptied, the target's separator removed, the boxes switched",
       Closing::kCloseCommand,
       kPlainSettings,
       "",
       "C:\\Ziel",
       0,
       true,
       {"", "C:\\Ziel", "xls", "1", "1", "0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", closed by " + ClosingName(c.closing));
    WindowUnderTest under_test;
    ShowWithSettings(under_test, c.before);
    ModalDriver user;
    user.Then(kCaption, [&c](HWND dialog) {
      EXPECT_EQ(SendMessageW(FindChild(dialog, winapp::kIdFormatBox), CB_GETCOUNT, 0, 0), 2);
      EXPECT_EQ(FormatItemText(dialog, 0), "Excel 97 (.xls)");
      EXPECT_EQ(FormatItemText(dialog, 1), "Excel-Arbeitsmappe (.xlsx)");
      ExpectShows(dialog, c.before);
      if (c.source_text) SetText(FindChild(dialog, winapp::kIdSourceEdit), *c.source_text);
      if (c.target_text) SetText(FindChild(dialog, winapp::kIdTargetEdit), *c.target_text);
      PickFormat(dialog, c.format_item);
      if (c.toggle_checks) {
        for (int id :
             {winapp::kIdDecimalsCheck, winapp::kIdChartCheck, winapp::kIdContinueSeriesCheck}) {
          ClickChild(dialog, id);
        }
      }
      CloseBy(dialog, c.closing);
    });
    UseOptions(under_test, user);
    EXPECT_EQ(under_test.window().TargetDir(), c.after.target);

    // Opened again, it shows what it gave.
    ModalDriver again;
    again.Then(kCaption, [&c](HWND dialog) {
      ExpectShows(dialog, c.after);
      CloseBy(dialog, Closing::kZurueck);
    });
    UseOptions(under_test, again);
    EXPECT_EQ(SavedSettings(under_test), SettingsFileText(c.after));
  }
}

// ---- the folder buttons ----

TEST(OptionsFolderButtonTest, TheChooserStartsByTheRuleAndAChosenFolderBecomesTheText) {
  const TempDir folders;
  fs::create_directory(folders.path() / "a");
  const std::string temp = folders.path().string();
  const std::string a = temp + "\\a";
  const std::string missing = temp + "\\fehlt";
  // The root of the drive the process works in, where the chooser starts
  // when neither the text nor the setting is an existing folder.
  const std::string current_root = fs::current_path().root_path().string();
  const std::string temp_root = folders.path().root_path().string();
  const struct {
    const char* what;
    int button;
    std::string setting;  // the directory's setting, where an empty text starts
    std::string text;     // the field's text when the button is clicked
    std::string start;
    std::optional<std::string> answer;  // nothing: the chooser is cancelled
    std::string taken;
    // Where the chooser starts once the text is emptied afterwards: the
    // chosen folder when it exists, else the setting still.
    std::string start_when_emptied;
  } cases[] = {
      {"the text's folder", winapp::kIdTargetBrowse, missing, a, a, temp, temp, temp},
      {"the source's button", winapp::kIdSourceBrowse, temp, temp, temp, a, a, a},
      {"a missing folder starts at the drive's root", winapp::kIdTargetBrowse, temp, missing,
       current_root, a, a, a},
      {"an empty text starts in the setting", winapp::kIdTargetBrowse, temp, "", temp, a, a, a},
      {"an empty text and a missing setting", winapp::kIdSourceBrowse, missing, "", current_root, a,
       a, a},
      {"a chosen folder loses its trailing separator", winapp::kIdTargetBrowse, temp, temp, temp,
       a + "\\", a, a},
      {"a drive's root keeps it", winapp::kIdTargetBrowse, temp, temp, temp, temp_root, temp_root,
       temp_root},
      {"a chosen folder that does not exist", winapp::kIdTargetBrowse, temp, temp, temp, missing,
       missing, temp},
      {"a cancel leaves the text", winapp::kIdTargetBrowse, temp, missing, current_root,
       std::nullopt, missing, temp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool source = c.button == winapp::kIdSourceBrowse;
    const int field = source ? winapp::kIdSourceEdit : winapp::kIdTargetEdit;
    WindowUnderTest under_test;
    Stored before{kPlainSettings};
    (source ? before.source : before.target) = c.setting;
    ShowWithSettings(under_test, before);
    under_test.prompts.folder_answers = {c.answer, std::nullopt};
    ModalDriver user;
    user.Then(kCaption, [&c, field](HWND dialog) {
      SetText(FindChild(dialog, field), c.text);
      ClickChild(dialog, c.button);
      EXPECT_EQ(WindowText(FindChild(dialog, field)), c.taken);
      EXPECT_EQ(FocusedId(), field);
      // Emptied, the field's chooser starts where the setting now lies.
      const std::string taken = WindowText(FindChild(dialog, field));
      SetText(FindChild(dialog, field), "");
      ClickChild(dialog, c.button);
      SetText(FindChild(dialog, field), taken);
      CloseBy(dialog, Closing::kZurueck);
    });
    UseOptions(under_test, user);
    EXPECT_EQ(under_test.prompts.folder_starts,
              (std::vector<std::string>{c.start, c.start_when_emptied}));
    Stored after{before};
    (source ? after.source : after.target) = c.taken;
    EXPECT_EQ(SavedSettings(under_test), SettingsFileText(after));
  }
}

// ---- during a run ----

// The options of a run are taken when it starts: a format chosen during a
// run counts from the next one; the target directory, asked for when the
// workbook is saved, reaches the run under way.
TEST(OptionsDuringRunTest, AFormatChosenDuringARunCountsFromTheNextRunItsTargetAtOnce) {
  const TempDir input;
  const std::string file = CopyExample(input, "messung.csv", "messung.csv");
  SteppingClock clock(std::chrono::milliseconds(2));
  WindowUnderTest under_test({file}, spreadsheet::StartApplication, nullptr, clock.Reader());
  under_test.window().Show(SW_SHOWNOACTIVATE);
  const TempDir other;
  bool opened = false;
  DuringRun during(under_test.window(), [&] {
    if (opened) return;
    opened = true;
    ModalDriver user;
    user.Then(kCaption, [&other](HWND dialog) {
      SetText(FindChild(dialog, winapp::kIdTargetEdit), other.path().string());
      PickFormat(dialog, 1);
      CloseBy(dialog, Closing::kZurueck);
    });
    UseOptions(under_test, user);
  });

  under_test.Click(winapp::kIdKonvButton);

  ASSERT_TRUE(opened);
  EXPECT_EQ(under_test.Log().back(), "fertig.");
  EXPECT_TRUE(fs::exists(other.File("messung.xls")));
  EXPECT_FALSE(fs::exists(other.File("messung.xlsx")));
  EXPECT_FALSE(fs::exists(under_test.target_dir.File("messung.xls")));
  under_test.Click(winapp::kIdKonvButton);
  EXPECT_TRUE(fs::exists(other.File("messung.xlsx")));
}

}  // namespace
}  // namespace tabwerk::test
