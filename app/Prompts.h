#pragma once
// The modal prompts of the program's windows: the open-file dialog's run,
// the folder chooser and the message boxes. The windows ask for them only through this interface,
// so that tests answer them without real dialogs; DialogPrompts shows the
// real ones.

#include <QString>
#include <optional>
#include <string>

class QWidget;

namespace app {

class TOpenDialog;

class Prompts {
 public:
  virtual ~Prompts() = default;

  // Runs the open-file dialog modally. Returns true when the user confirmed
  // a file that the dialog's close check let through, false when the user
  // cancelled.
  virtual bool RunOpenDialog(TOpenDialog& dialog) = 0;
  // Shows the folder chooser, starting in `start_folder`, with a button that
  // makes a new folder. Returns the folder the user confirmed, or nothing
  // when the user cancelled.
  virtual std::optional<std::string> ChooseFolder(QWidget* parent,
                                                  const std::string& start_folder) = 0;
  // Shows a warning box with the buttons "&Ja" and "&Nein"; returns true
  // when the user answered "&Ja". Closing the box counts as "&Nein".
  virtual bool AskWarning(QWidget* parent, const QString& caption, const QString& text) = 0;
  // Shows a plain message box: no icon, one OK button.
  virtual void ShowMessage(QWidget* parent, const QString& caption, const QString& text) = 0;
  // Shows the error box: an error icon, one OK button.
  virtual void ShowError(QWidget* parent, const QString& caption, const QString& text) = 0;
};

// The real dialogs and message boxes. Every box shows its text as plain
// text, never as rich text.
class DialogPrompts final : public Prompts {
 public:
  bool RunOpenDialog(TOpenDialog& dialog) override;
  std::optional<std::string> ChooseFolder(QWidget* parent,
                                          const std::string& start_folder) override;
  bool AskWarning(QWidget* parent, const QString& caption, const QString& text) override;
  void ShowMessage(QWidget* parent, const QString& caption, const QString& text) override;
  void ShowError(QWidget* parent, const QString& caption, const QString& text) override;
};

}  // namespace app
