// The window's prompts as the system shows them (DialogPrompts), answered
// by the modal driver: the message and error boxes with their captions,
// texts and icons, the warning's "&Ja" and "&Nein", the open-file dialog
// with its close check asking that warning over it, and the folder
// chooser. The window's own tests answer the prompts through the seam;
// these prove what lies behind it.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/winapp/controls.h"
#include "tests/winapp/modal_driver.h"
#include "winapp/open_dialog.h"
#include "winapp/prompts.h"

namespace tabwerk::test {
namespace {

#define EXPECT_DRIVEN(driver) \
  EXPECT_TRUE((driver).Done() && (driver).Failure().empty()) << (driver).Failure()

// A message box's text: the static 0xFFFF on Windows and under Wine.
constexpr int kBoxText = 0xFFFF;

struct IconSearch {
  bool found = false;
};

BOOL CALLBACK FindIcon(HWND child, LPARAM search_address) {
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE));
  if ((style & SS_TYPEMASK) == SS_ICON && IsWindowVisible(child) &&
      SendMessageW(child, STM_GETICON, 0, 0) != 0) {
    reinterpret_cast<IconSearch*>(search_address)->found = true;
    return FALSE;
  }
  return TRUE;
}

// Whether the box `box` shows an icon.
bool ShowsIcon(HWND box) {
  IconSearch search;
  EnumChildWindows(box, FindIcon, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

TEST(DialogPromptsTest, TheBoxesShowTheirCaptionTextAndIconAndCloseWithEnter) {
  winapp::DialogPrompts prompts;
  struct Case {
    const char* box;
    void (winapp::DialogPrompts::*show)(HWND, const std::string&, const std::string&);
    bool icon;
  };
  const Case cases[] = {{"message", &winapp::DialogPrompts::ShowMessage, false},
                        {"error", &winapp::DialogPrompts::ShowError, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    ModalDriver user;
    user.Then("Zarn_tabwerk", [&c](HWND box) {
      EXPECT_EQ(WindowText(FindChild(box, kBoxText)), "Datei \"Größe.csv\" fehlt.");
      EXPECT_EQ(ShowsIcon(box), c.icon);
      PressKey(VK_RETURN);
    });
    (prompts.*c.show)(nullptr, "Zarn_tabwerk", "Datei \"Größe.csv\" fehlt.");
    EXPECT_DRIVEN(user);
  }
}

TEST(DialogPromptsTest, TheWarningAnswersJaOnlyForJa) {
  winapp::DialogPrompts prompts;
  struct Case {
    const char* how;
    ModalDriver::Action answer;
    bool yes;
  };
  // Escape is left out: Wine's task dialog ignores it when no button is a
  // Cancel button (Windows cancels, which counts as "&Nein").
  const Case cases[] = {
      {"Alt+J", [](HWND) { PressAltKey('j'); }, true},
      {"Alt+N", [](HWND) { PressAltKey('n'); }, false},
      {"Enter on the default", [](HWND) { PressKey(VK_RETURN); }, true},
      {"the close box", [](HWND box) { PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    ModalDriver user;
    user.Then("Warnung", c.answer);
    EXPECT_EQ(prompts.AskWarning(nullptr, "Warnung", "Die Datei trotzdem auswählen ?"), c.yes);
    EXPECT_DRIVEN(user);
  }
}

// The open-file dialog as the window sets it up, its close check asking
// the warning over the dialog as the window's does.
struct OpenDialogUnderTest {
  explicit OpenDialogUnderTest(const TempDir& dir) {
    dialog.SetTitle("Export öffnen");
    dialog.SetFilter("Logger-Export (*.csv)", "*.csv");
    dialog.SetDefaultExt("csv");
    dialog.SetInitialDir(dir.path().string());
    dialog.SetOnCanClose([this](HWND owner, bool& can_close) {
      checked.push_back(dialog.Files());
      can_close = prompts.AskWarning(owner, "Warnung", "Die Datei trotzdem auswählen ?");
    });
  }

  winapp::DialogPrompts prompts;
  winapp::TOpenDialog dialog;
  // The files each close check saw.
  std::vector<std::vector<std::string>> checked;
};

// A step that types `names` into the open-file dialog and presses OK.
ModalDriver::Action Confirm(std::string names) {
  return [names](HWND dialog) {
    HWND field = FileNameField(dialog);
    ASSERT_NE(field, nullptr);
    SetText(field, names);
    ClickChild(dialog, IDOK);
  };
}

TEST(DialogPromptsTest, TheOpenDialogTakesTypedNamesOnlyThroughItsCloseCheck) {
  const TempDir dir;
  dir.Write("a.txt", "");
  const auto in_dir = [&dir](const char* name) { return dir.File(name); };
  OpenDialogUnderTest under_test(dir);

  // A name without an extension gets ".csv"; "&Nein" in the warning keeps
  // the dialog open for the next names, chosen together, which "&Ja" lets
  // through in the order typed.
  ModalDriver user;
  user.Then("Export öffnen", Confirm("messung"))
      .Then("Warnung", [](HWND) { PressAltKey('n'); })
      .Then("Export öffnen", Confirm(R"("b.csv" "a.txt")"))
      .Then("Warnung", [](HWND) { PressAltKey('j'); });
  EXPECT_TRUE(under_test.prompts.RunOpenDialog(under_test.dialog, nullptr));
  EXPECT_DRIVEN(user);
  const std::vector<std::string> chosen = {in_dir("b.csv"), in_dir("a.txt")};
  const std::vector<std::vector<std::string>> checked = {{in_dir("messung.csv")}, chosen};
  EXPECT_EQ(under_test.checked, checked);
  EXPECT_EQ(under_test.dialog.Files(), chosen);

  // Opened again, it presets the first file's name; a cancel keeps the
  // files chosen before.
  ModalDriver again;
  again.Then("Export öffnen", [](HWND dialog) {
    EXPECT_EQ(WindowText(FileNameField(dialog)), "b.csv");
    ClickChild(dialog, IDCANCEL);
  });
  EXPECT_FALSE(under_test.prompts.RunOpenDialog(under_test.dialog, nullptr));
  EXPECT_DRIVEN(again);
  EXPECT_EQ(under_test.dialog.Files(), chosen);
  EXPECT_EQ(under_test.checked.size(), 2u);
}

TEST(DialogPromptsTest, TheFolderChooserGivesTheConfirmedFolderOrNothing) {
  const TempDir dir;
  std::filesystem::create_directory(dir.path() / "Ziel");
  winapp::DialogPrompts prompts;
  {
    ModalDriver user;
    user.Then("Ordner auswählen", Confirm(dir.File("Ziel")));
    EXPECT_EQ(prompts.ChooseFolder(nullptr, dir.path().string()), dir.File("Ziel"));
    EXPECT_DRIVEN(user);
  }
  ModalDriver user;
  user.Then("Ordner auswählen", [](HWND dialog) { ClickChild(dialog, IDCANCEL); });
  EXPECT_EQ(prompts.ChooseFolder(nullptr, dir.path().string()), std::nullopt);
  EXPECT_DRIVEN(user);
}

}  // namespace
}  // namespace tabwerk::test
