#pragma once
// TfrmZarnKonv, the main window: the log memo, the status line with a
// progress bar at its right end, and the four buttons "Datei", "Konvert",
// "Optionen" and "&Beenden". Files dropped onto it while no run is under
// way are taken as ones chosen with "Datei"; several chosen files are
// merged into one workbook. What it decides is window_rules'; the window
// makes the controls, hands its events to those rules and shows what they
// say. It owns the conversion engine for its whole life and is the
// engine's host. Every handler is entered through one HandlerGuard; the
// modal prompts go through Prompts.

#include <QWidget>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/HandlerGuard.h"
#include "conversion/engine.h"
#include "conversion/host.h"
#include "spreadsheet/automation.h"
#include "window_rules/file_choice.h"
#include "window_rules/run_pace.h"
#include "window_rules/run_state.h"
#include "window_rules/settings.h"

class QFrame;
class QMimeData;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace app {

class Prompts;
class TfrmOptionen;
class TOpenDialog;
class TStatusBarX;

class TfrmZarnKonv : public QWidget, public conversion::ConversionHost {
  Q_OBJECT

 public:
  // What the program was started with.
  struct StartInfo {
    std::string program_file;            // the program file's full path
    std::vector<std::string> arguments;  // the command line after the program's name
  };

  // The time by which the window paces the status line and pending
  // messages during a run; the machine's steady clock, or a test's.
  using Clock = window_rules::Clock;

  // Creates the window, hidden, and takes the file named by the command
  // line; then creates the options dialog, hidden. `start_application`
  // starts the spreadsheet application of a run; `clock` tells the time.
  // The settings file lies beside `start.program_file`.
  TfrmZarnKonv(StartInfo start, Prompts& prompts,
               spreadsheet::ApplicationFactory start_application = spreadsheet::StartApplication,
               Clock clock = std::chrono::steady_clock::now);
  ~TfrmZarnKonv() override;

  // The engine's host: the log, the status line and the progress bar,
  // pending window messages, the plain message boxes and the two paths.
  void AddLogLine(const std::string& text) override;
  void SetStatusText(const std::string& text) override;
  // The bar shows the share read, in percent, whenever the status line
  // shows a new text.
  void SetProgress(std::uint64_t bytes_read, std::uint64_t bytes_total) override;
  // During a run it processes them only when at least a millisecond has
  // passed since it last did; outside a run at every call.
  void ProcessMessages() override;
  void ShowMessage(const std::string& text) override;
  std::string SourceFile() const override { return chosen_files_.FSourceFile; }
  std::optional<conversion::MergeRequest> Merge() const override { return chosen_files_.Merge(); }
  std::string TargetDir() const override { return settings_.FTargetDir; }
  // The run's options from the settings, as they stand when it starts.
  conversion::RunOptions Options() const override;

  // Replaces the target directory setting; a run under way saves into the
  // new one.
  void SetTargetDir(std::string dir) { settings_.FTargetDir = std::move(dir); }

  // Whether "Konvert" has started a run that has not yet ended. While it
  // lasts, "Datei" and "Konvert" are disabled, the window refuses to close
  // and to take dropped files, and pending messages wait for their slice.
  bool RunUnderway() const { return run_.Underway(); }

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateComponents();
  void LayOutComponents();
  void ConnectHandlers();
  void ConnectClick(QPushButton* button, void (TfrmZarnKonv::*handler)(QObject*));

  void FormCreate(QObject* Sender);
  void FormShow(QObject* Sender);
  void FormCloseQuery(QObject* Sender, bool& CanClose);
  void FormClose(QObject* Sender);
  void btnLoadClick(QObject* Sender);
  void btnKonvClick(QObject* Sender);
  void btnOptionenClick(QObject* Sender);
  void btnCloseClick(QObject* Sender);
  void dlgOpenCanClose(QObject* Sender, bool& CanClose);

  // A drop is accepted, as a copy, when window_rules accepts its files.
  bool AcceptDrop(QDropEvent& event) const;
  std::optional<std::vector<std::string>> DroppedFiles(const QMimeData& mime) const;
  // Takes `files` as the open-file dialog would, their extensions asked
  // about alike.
  void TakeDroppedFiles(const std::vector<std::string>& files);

  // The settings from and into the settings file beside the program.
  void LoadSettings();
  void SaveSettings();

  // Starts or ends the time a run is under way; the buttons follow.
  void SetRunUnderway(bool underway);
  // Ends a run, also one that failed: its held-back messages processed
  // while it still counts as under way, then the buttons enabled again.
  void EndRun();
  void ProcessPendingMessages();
  // Empties the log and writes its header.
  void StartLog();
  // Logs "Datei: " and the chosen file, or "Dateien: " and each of them.
  void LogSourceFiles();
  // The one warning about other extensions among `files`: true when none
  // has another or the user takes them all the same.
  bool AskTakeOtherFiles(QWidget* parent, const std::vector<std::string>& files);
  void ClearLog();
  void ShowPendingStatus();

  StartInfo start_;
  Prompts& prompts_;
  HandlerGuard guard_;
  Clock clock_;

  // The components in the order of the window's description; Qt owns them
  // through their parents. The spreadsheet components XlsApp and XlsWb
  // belong to engine_.
  TOpenDialog* dlgOpen = nullptr;
  QPlainTextEdit* mmo1 = nullptr;
  QFrame* pnlTop = nullptr;
  QPushButton* btnClose = nullptr;
  QPushButton* btnKonv = nullptr;
  QPushButton* btnLoad = nullptr;
  TStatusBarX* sb1 = nullptr;
  QPushButton* btnOptionen = nullptr;

  // Shows during a run how much of the input is read.
  QProgressBar* progress_bar_ = nullptr;

  // The options dialog, the window's child so that it goes with it.
  TfrmOptionen* frmOptionen = nullptr;

  window_rules::ChosenFiles chosen_files_;
  window_rules::Settings settings_;

  conversion::ConversionEngine engine_;

  // From the click on "Konvert" until the run has ended: the one record of
  // a run under way, which the buttons follow.
  window_rules::RunState run_;
  // An empty memo and one holding a single empty line look alike; this
  // tells them apart, so that the first line is not preceded by a break.
  bool log_has_lines_ = false;
  // The progress text last reported and the bar's value, shown together
  // when status_pace_ says so.
  std::string status_text_;
  window_rules::StatusPace status_pace_;
  int progress_ = 0;
  window_rules::MessageSlice message_slice_;
  bool paint_later_ = false;
};

}  // namespace app
