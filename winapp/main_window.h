#pragma once
// TfrmZarnKonv, the main window on Windows: the log memo, the status line
// with a progress bar at its right end, and the four buttons "Datei",
// "Konvert", "Optionen" and "&Beenden". What it decides is window_rules';
// the window makes the controls, hands its events to those rules and shows
// what they say. It owns the conversion engine for its whole life and is
// the engine's host. Every handler is entered through one HandlerGuard;
// the modal prompts go through Prompts. Its controls carry the ids of
// winapp/control_ids.h.

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "conversion/engine.h"
#include "conversion/host.h"
#include "spreadsheet/automation.h"
#include "winapp/handler_guard.h"
#include "winapp/open_dialog.h"
#include "winapp/options_dialog.h"
#include "winapp/window_metrics.h"
#include "window_rules/file_choice.h"
#include "window_rules/run_pace.h"
#include "window_rules/run_state.h"
#include "window_rules/settings.h"

struct IDropTarget;

namespace winapp {

class DropTarget;
class Prompts;

class TfrmZarnKonv final : public conversion::ConversionHost {
 public:
  // What the program was started with.
  struct StartInfo {
    std::string program_file;            // the program file's full path
    std::vector<std::string> arguments;  // the command line after the program's name
  };

  using Clock = window_rules::Clock;

  // The window class's name.
  static constexpr const wchar_t* kClassName = L"TfrmZarnKonv";

  // Creates the window, hidden, takes the file named by the command line
  // and registers it as a drop target (the thread has initialised OLE).
  // `start_application` starts the spreadsheet application of a run;
  // `clock` tells the time. The settings file lies beside
  // `start.program_file`.
  TfrmZarnKonv(StartInfo start, Prompts& prompts,
               spreadsheet::ApplicationFactory start_application = spreadsheet::StartApplication,
               Clock clock = std::chrono::steady_clock::now);
  ~TfrmZarnKonv() override;
  TfrmZarnKonv(const TfrmZarnKonv&) = delete;
  TfrmZarnKonv& operator=(const TfrmZarnKonv&) = delete;

  HWND Handle() const { return handle_; }
  // Shows the window; its first showing loads the settings, puts the
  // version into the caption and runs "Datei".
  void Show(int show_command = SW_SHOWNORMAL);
  // Whether the window was closed (it is destroyed then).
  bool Closed() const { return handle_ == nullptr; }
  // The drop target the window is registered with, as OLE calls it.
  IDropTarget& DropTargetOf();

  // The program's message loop: until the window is closed. Returns the
  // exit code.
  static int RunMessageLoop(HWND main_window);

  // The engine's host.
  void AddLogLine(const std::string& text) override;
  void SetStatusText(const std::string& text) override;
  void SetProgress(std::uint64_t bytes_read, std::uint64_t bytes_total) override;
  void ProcessMessages() override;
  void ShowMessage(const std::string& text) override;
  std::string SourceFile() const override { return chosen_files_.FSourceFile; }
  std::optional<conversion::MergeRequest> Merge() const override { return chosen_files_.Merge(); }
  std::string TargetDir() const override { return settings_.FTargetDir; }
  conversion::RunOptions Options() const override { return settings_.run_options; }

  // Replaces the target directory setting; a run under way saves into the
  // new one.
  void SetTargetDir(std::string dir) { settings_.FTargetDir = std::move(dir); }

  // Whether "Konvert" has started a run that has not yet ended. While it
  // lasts, "Datei" and "Konvert" are disabled, the window refuses to close
  // and to take dropped files, and pending messages wait for their slice.
  bool RunUnderway() const { return run_.Underway(); }

 private:
  static void RegisterWindowClass();
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);

  void CreateComponents();
  // Places and sizes every control for `dpi`, the fonts too.
  void LayOut(UINT dpi);
  void LayOutChildren();
  void PaintPanel();

  void FormCreate();
  void FormShow();
  // Whether the window may close; FormClose's error keeps it open.
  void FormCloseQuery(bool& CanClose);
  void FormClose();
  void btnLoadClick(bool clicked);
  void btnKonvClick();
  void btnOptionenClick();
  void btnCloseClick();
  void dlgOpenCanClose(HWND dialog, bool& CanClose);

  // The close box's path and "&Beenden"'s: asks FormCloseQuery, then
  // FormClose, and destroys the window when both let it.
  void TryClose();
  // Takes `files` dropped onto the window as the open-file dialog would.
  void TakeDroppedFiles(const std::vector<std::string>& files);

  // The settings from and into the settings file beside the program.
  void LoadSettings();
  void SaveSettings();

  void SetRunUnderway(bool underway);
  void EndRun();
  // One pass over the pending messages; `paint` false leaves the painting
  // for the next pass.
  void ProcessPendingMessages(bool paint = true);
  // Dispatches `message` and the messages posted before the pass `pass`
  // began; false when WM_QUIT came.
  bool DispatchUntilPassEnd(MSG& message, std::uint64_t pass);
  // Dispatches the waiting messages that `filter` (PM_QS_...) names.
  void DispatchWaiting(UINT filter);
  // Dispatches `message` as the message loop does; false for WM_QUIT,
  // which it posts again for that loop.
  bool Dispatch(MSG& message);
  void StartLog();
  void LogSourceFiles();
  bool AskTakeOtherFiles(HWND owner, const std::vector<std::string>& files);
  void ClearLog();
  void ShowPendingStatus();

  StartInfo start_;
  Prompts& prompts_;
  HandlerGuard guard_;
  Clock clock_;

  HWND handle_ = nullptr;
  // The controls in the order of the window's description.
  TOpenDialog dlgOpen;
  HWND mmo1 = nullptr;
  HWND btnClose = nullptr;
  HWND btnKonv = nullptr;
  HWND btnLoad = nullptr;
  HWND sb1 = nullptr;
  HWND btnOptionen = nullptr;
  HWND progress_bar_ = nullptr;
  TfrmOptionen frmOptionen;

  UINT dpi_ = kDesignDpi;
  OwnedFont control_font_;
  OwnedFont log_font_;
  // The buttons' pictures, one image list each.
  struct ButtonPictures;
  std::unique_ptr<ButtonPictures> pictures_;
  std::unique_ptr<DropTarget> drop_target_;
  // Dropped files waiting to be taken once the drop has ended.
  std::vector<std::string> dropped_files_;

  window_rules::ChosenFiles chosen_files_;
  window_rules::Settings settings_;
  conversion::ConversionEngine engine_;
  window_rules::RunState run_;
  bool shown_ = false;
  bool log_has_lines_ = false;
  std::string status_text_;
  window_rules::StatusPace status_pace_;
  int progress_ = 0;
  window_rules::MessageSlice message_slice_;
  // The offers of a run until the clock is read again, and whether one
  // was passed over unread since the last pass.
  int offers_until_reading_ = 0;
  bool offer_passed_over_ = false;
  // The passes over the pending messages begun and ended, by number.
  std::uint64_t passes_ = 0;
  std::uint64_t pass_ended_ = 0;
};

}  // namespace winapp
