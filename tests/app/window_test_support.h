#pragma once
// What the Qt window's tests share: prompts answered from a script, the
// real main window built for a test, its widgets read by object name, and a
// way to act while a conversion is under way.

#include <QObject>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Prompts.h"
#include "app/ZarnMain.h"
#include "spreadsheet/automation.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_test_helpers.h"

namespace tabwerk::test {

// The window's prompts answered by the test instead of a user.
class ScriptedPrompts final : public app::Prompts {
 public:
  struct Box {
    QString caption;
    QString text;
  };

  // What the user confirms at once in the open-file dialog: one name, or
  // several chosen together. Both convert implicitly, so that a list of
  // names reads as names confirmed in turn.
  struct Confirmation {
    Confirmation(std::string name) : names{std::move(name)} {}
    Confirmation(std::vector<std::string> several) : names(std::move(several)) {}
    std::vector<std::string> names;
  };

  // Each run of the open-file dialog confirms the next names in turn, as a
  // user who types them, until the close check lets them through; an empty
  // name, or none left, cancels the dialog.
  std::deque<Confirmation> confirmations;
  // Runs when the open-file dialog opens, before any name is confirmed.
  std::function<void(app::TOpenDialog&)> on_open_dialog;
  int open_dialog_runs = 0;

  // The folder chooser's answers in turn, each a folder or nothing for a
  // cancel; a cancel once none is left. The folders it started in.
  std::deque<std::optional<std::string>> folder_answers;
  std::vector<std::string> folder_starts;

  // The answers to the warning box in turn; "&Nein" once none is left.
  std::deque<bool> warning_answers;
  // Runs when the error box would appear.
  std::function<void()> on_error;

  std::vector<Box> warnings;
  std::vector<Box> messages;
  std::vector<Box> errors;

  bool RunOpenDialog(app::TOpenDialog& dialog) override;
  std::optional<std::string> ChooseFolder(QWidget* parent,
                                          const std::string& start_folder) override;
  bool AskWarning(QWidget* parent, const QString& caption, const QString& text) override;
  void ShowMessage(QWidget* parent, const QString& caption, const QString& text) override;
  void ShowError(QWidget* parent, const QString& caption, const QString& text) override;

  int BoxCount() const {
    return static_cast<int>(warnings.size() + messages.size() + errors.size());
  }
};

// The main window as the program makes it, its program file named
// ZARN_Tabwerk, so its application title is "Zarn_tabwerk". It saves into
// a folder of its own, target_dir.
class WindowUnderTest {
 public:
  explicit WindowUnderTest(
      std::vector<std::string> arguments = {},
      spreadsheet::ApplicationFactory start_application = spreadsheet::StartApplication,
      app::Prompts* prompts = nullptr,
      app::TfrmZarnKonv::Clock clock = std::chrono::steady_clock::now);

  app::TfrmZarnKonv& window() { return *window_; }
  QPushButton* Button(const char* name) const;
  // The log memo's lines.
  QStringList Log() const;
  QString Status() const;

  ScriptedPrompts prompts;
  TempDir target_dir;

 private:
  std::unique_ptr<app::TfrmZarnKonv> window_;
};

// The text of the warning about a file whose extension is not ".csv".
inline const QString kOtherExtensionWarning =
    "Die ausgewählte Datei hat nicht die Endung \".csv\".\n\nDie Datei trotzdem auswählen ?";
// The text of the warning about `count` (two or more) such files.
inline QString OtherExtensionsWarning(int count) {
  return QString::number(count) +
         " der ausgewählten Dateien haben nicht die Endung \".csv\".\n\nDie Dateien trotzdem "
         "auswählen ?";
}

// The prompts showed the ".csv" warning once, captioned "Warnung", for
// `other_extensions` such files, or showed none when that is 0. Fails the
// running test otherwise.
void VerifyOtherExtensionWarning(const ScriptedPrompts& prompts, int other_extensions);

// The log after a file selection: the two banner lines, the rule, an empty
// line, "Datei: " and the file. Fails the running test otherwise.
void VerifySelectionLog(const QStringList& log, const QString& file);

// The log after a selection of several files: the header as above,
// "Dateien: " and each file on a line of its own, in the order given.
void VerifySeveralFilesLog(const QStringList& log, const QStringList& files);

// Calls `action` once at each pass in which the window processes its
// pending events while a conversion is under way (RunUnderway()): an event
// that stands for input a user left in the queue. It is posted anew after
// each delivery, so it waits for the next pass; a pass never delivers
// events posted during it, so each pass counts once, however many timers
// of Qt's own fall due.
class DuringRun : public QObject {
 public:
  DuringRun(WindowUnderTest& under_test, std::function<void()> action);
  // How often the run let pending events through.
  int passes() const { return passes_; }

 protected:
  bool event(QEvent* event) override;

 private:
  void PostPending();

  app::TfrmZarnKonv& window_;
  std::function<void()> action_;
  int passes_ = 0;
};

}  // namespace tabwerk::test
