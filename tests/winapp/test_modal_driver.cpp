// The modal driver on the system's own modal windows: message boxes and
// task dialogs answered by clicks and keys, the program's open-file dialog
// given a name and confirmed, its close check keeping it open, and the
// driver giving up without a hang when a step's window never comes or a
// window stays open after the last step.

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/windows_support.h"
#include "tests/support/temp_dir.h"
#include "tests/winapp/controls.h"
#include "tests/winapp/modal_driver.h"
#include "winapp/open_dialog.h"

namespace tabwerk::test {
namespace {

using namespace std::chrono_literals;
using platform::windows::Wide;

#define EXPECT_DRIVEN(driver) \
  EXPECT_TRUE((driver).Done() && (driver).Failure().empty()) << (driver).Failure()

int ShowBox(const char* caption, UINT type) {
  return MessageBoxW(nullptr, L"Weiter ?", Wide(caption).c_str(), type);
}

TEST(ModalDriverTest, AnswersMessageBoxesByClickAndKeys) {
  {
    ModalDriver user;
    user.Then("Frage", [](HWND box) { ClickChild(box, IDNO); });
    EXPECT_EQ(ShowBox("Frage", MB_YESNO), IDNO);
    EXPECT_DRIVEN(user);
  }
  // The second button has the focus; Tab moves it on to the first, and
  // Enter presses the focused one. Each key acts once its step is over.
  ModalDriver user;
  user.Then("Frage",
            [](HWND) {
              EXPECT_EQ(FocusedId(), IDNO);
              PressKey(VK_TAB);
            })
      .Then("Frage", [](HWND) {
        EXPECT_EQ(FocusedId(), IDYES);
        PressKey(VK_RETURN);
      });
  EXPECT_EQ(ShowBox("Frage", MB_YESNO | MB_DEFBUTTON2), IDYES);
  EXPECT_DRIVEN(user);
}

TEST(ModalDriverTest, AnswersBoxesThatOneAnswerOpens) {
  // The step on the first box opens a second one before it answers; the
  // driver answers that one in its own loop, inside the step.
  ModalDriver user;
  int inner = 0;
  user.Then("Außen",
            [&inner](HWND box) {
              inner = ShowBox("Innen", MB_OKCANCEL);
              ClickChild(box, IDOK);
            })
      .Then("Innen", [](HWND box) { ClickChild(box, IDCANCEL); });
  EXPECT_EQ(ShowBox("Außen", MB_OK), IDOK);
  EXPECT_EQ(inner, IDCANCEL);
  EXPECT_DRIVEN(user);
}

// The warning of the program's prompts: a task dialog with the buttons
// "&Ja" and "&Nein", which only the common controls of version 6 have.
constexpr int kYes = 100;
constexpr int kNo = 101;

int AskTaskDialog(const char* caption) {
  const TASKDIALOG_BUTTON buttons[] = {{kYes, L"&Ja"}, {kNo, L"&Nein"}};
  const std::wstring wide_caption = Wide(caption);
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
  config.pszWindowTitle = wide_caption.c_str();
  config.pszMainIcon = TD_WARNING_ICON;
  config.pszContent = L"Die Datei trotzdem auswählen ?";
  config.cButtons = 2;
  config.pButtons = buttons;
  config.nDefaultButton = kYes;
  int pressed = 0;
  EXPECT_HRESULT_SUCCEEDED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr));
  return pressed;
}

TEST(ModalDriverTest, AnswersTaskDialogsWithTheirOwnButtons) {
  struct Case {
    const char* how;
    ModalDriver::Action answer;
    int pressed;
  };
  // Escape is left out: Wine's task dialog, unlike Windows's, ignores it
  // when no button is a Cancel button; the close box cancels on both.
  const Case cases[] = {
      {"clicked \"&Nein\"", [](HWND dialog) { ClickTaskDialogButton(dialog, kNo); }, kNo},
      {"Alt+N", [](HWND) { PressAltKey('n'); }, kNo},
      {"Alt+J", [](HWND) { PressAltKey('j'); }, kYes},
      {"Enter on the default", [](HWND) { PressKey(VK_RETURN); }, kYes},
      {"the close box", [](HWND dialog) { PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); },
       IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    ModalDriver user;
    user.Then("Warnung", c.answer);
    EXPECT_EQ(AskTaskDialog("Warnung"), c.pressed);
    EXPECT_DRIVEN(user);
  }
}

TEST(ModalDriverTest, GivesUpWithoutHangingAndClosesWhatShows) {
  {
    // The box the step waits for never comes: the one that shows instead
    // is closed once the step's time is up.
    ModalDriver user(300ms);
    user.Then("Gibt es nicht", [](HWND) { ADD_FAILURE() << "acted on no window"; });
    ShowBox("Andere", MB_OK);
    EXPECT_FALSE(user.Done());
    EXPECT_EQ(user.Failure(), "step 1 of 1 found no window \"Gibt es nicht\" in time");
  }
  {
    // A box after the last step is closed, a task dialog too.
    ModalDriver user(300ms);
    user.Then("Frage", [](HWND box) { ClickChild(box, IDYES); });
    EXPECT_EQ(ShowBox("Frage", MB_YESNO), IDYES);
    EXPECT_EQ(AskTaskDialog("Zu viel"), IDCANCEL);
    EXPECT_TRUE(user.Done());
    EXPECT_EQ(user.Failure(), "\"Zu viel\" showed after the last step");
    // Once given up, every modal window is closed at once.
    EXPECT_EQ(ShowBox("Noch eine", MB_OK), IDCANCEL);
  }
  EXPECT_TRUE(ModalWindows().empty());
}

// Each confirmation types its names into the name field of the program's
// open-file dialog and presses OK. While the close check refuses, the
// dialog stays open and the next step finds it there; the last one closes
// it.
TEST(ModalDriverTest, DrivesTheOpenFileDialog) {
  const TempDir dir;
  dir.Write("a.csv", "");
  dir.Write("c.txt", "");
  const std::string folder_path = dir.path().string();
  winapp::TOpenDialog dialog;
  dialog.SetTitle("Export wählen");
  dialog.SetInitialDir(folder_path);

  const std::vector<std::string> typed = {"a.csv", R"("c.txt" "a.csv")", "neu.csv"};
  std::vector<std::vector<std::string>> confirmed;
  dialog.SetOnCanClose([&](HWND, bool& CanClose) {
    confirmed.push_back(dialog.Files());
    CanClose = confirmed.size() == typed.size();
  });
  ModalDriver user;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    user.Then("Export wählen", [&, i](HWND window) {
      EXPECT_EQ(confirmed.size(), i);
      HWND name = FileNameField(window);
      ASSERT_NE(name, nullptr);
      SetText(name, typed[i]);
      ClickChild(window, IDOK);
    });
  }
  const bool shown = dialog.Execute(nullptr);
  EXPECT_DRIVEN(user);
  EXPECT_TRUE(shown);
  const auto in_folder = [&](const char* name) { return folder_path + "\\" + name; };
  const std::vector<std::vector<std::string>> expected = {
      {in_folder("a.csv")}, {in_folder("c.txt"), in_folder("a.csv")}, {in_folder("neu.csv")}};
  EXPECT_EQ(confirmed, expected);
  EXPECT_EQ(dialog.Files(), expected.back());
}

}  // namespace
}  // namespace tabwerk::test
