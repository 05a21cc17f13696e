#pragma once
// The modal prompts of the program's windows: the open-file dialog's run,
// the folder chooser and the message boxes. The windows ask for them only
// through this interface, so that tests answer them without real dialogs;
// DialogPrompts shows the system's own. Texts are UTF-8.

#include <windows.h>

#include <optional>
#include <string>

namespace winapp {

class TOpenDialog;

class Prompts {
 public:
  virtual ~Prompts() = default;

  // Runs the open-file dialog modally over `owner`. Returns true when the
  // user confirmed files that the dialog's close check let through, false
  // when the user cancelled.
  virtual bool RunOpenDialog(TOpenDialog& dialog, HWND owner) = 0;
  // Shows the system's folder chooser, starting in `start_folder`, in which
  // a new folder can be made. Returns the folder the user confirmed, or
  // nothing when the user cancelled.
  virtual std::optional<std::string> ChooseFolder(HWND owner, const std::string& start_folder) = 0;
  // Shows a warning with exactly the buttons "&Ja" and "&Nein", whatever
  // the system's language; returns true when the user answered "&Ja".
  // Closing it counts as "&Nein".
  virtual bool AskWarning(HWND owner, const std::string& caption, const std::string& text) = 0;
  // Shows a plain message box: no icon, one OK button.
  virtual void ShowMessage(HWND owner, const std::string& caption, const std::string& text) = 0;
  // Shows the error box: the error icon, one OK button.
  virtual void ShowError(HWND owner, const std::string& caption, const std::string& text) = 0;
};

// The system's dialogs and boxes.
class DialogPrompts : public Prompts {
 public:
  bool RunOpenDialog(TOpenDialog& dialog, HWND owner) override;
  std::optional<std::string> ChooseFolder(HWND owner, const std::string& start_folder) override;
  bool AskWarning(HWND owner, const std::string& caption, const std::string& text) override;
  void ShowMessage(HWND owner, const std::string& caption, const std::string& text) override;
  void ShowError(HWND owner, const std::string& caption, const std::string& text) override;
};

}  // namespace winapp
