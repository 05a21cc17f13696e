#pragma once
// What the Windows window's tests share: prompts answered from a script,
// the real main window built for a test, its controls found by their ids
// and read with WM_GETTEXT, a way to act while a conversion is under way,
// and the data of files dragged from Explorer.

#include <windows.h>

#include <ole2.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "spreadsheet/automation.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_test_helpers.h"
#include "tests/winapp/controls.h"
#include "winapp/main_window.h"
#include "winapp/prompts.h"

namespace tabwerk::test {

// The window's prompts answered by the test instead of a user.
class ScriptedPrompts final : public winapp::Prompts {
 public:
  struct Box {
    std::string caption;
    std::string text;
  };

  // Each run of the open-file dialog confirms the next names in turn (one
  // or several chosen together), as a user who types them, until the close
  // check lets them through; an empty list, or none left, cancels it.
  std::deque<std::vector<std::string>> confirmations;
  // Shows the system's own open-file dialog instead, for a ModalDriver to
  // answer; its close check asks the warning below.
  bool system_open_dialog = false;
  int open_dialog_runs = 0;
  // The folder chooser's answers in turn; a cancel once none is left.
  std::deque<std::optional<std::string>> folder_answers;
  std::vector<std::string> folder_starts;
  // The answers to the warning in turn; "&Nein" once none is left.
  std::deque<bool> warning_answers;

  std::vector<Box> warnings;
  std::vector<Box> messages;
  std::vector<Box> errors;

  bool RunOpenDialog(winapp::TOpenDialog& dialog, HWND owner) override;
  std::optional<std::string> ChooseFolder(HWND owner, const std::string& start_folder) override;
  bool AskWarning(HWND owner, const std::string& caption, const std::string& text) override;
  void ShowMessage(HWND owner, const std::string& caption, const std::string& text) override;
  void ShowError(HWND owner, const std::string& caption, const std::string& text) override;
};

// The main window as the program makes it, its program file named
// ZARN_Tabwerk.exe in target_dir, so its application title is
// "Zarn_tabwerk", and its settings file and (by default) its workbooks lie
// there.
class WindowUnderTest {
 public:
  explicit WindowUnderTest(
      std::vector<std::string> arguments = {},
      spreadsheet::ApplicationFactory start_application = spreadsheet::StartApplication,
      winapp::Prompts* prompts = nullptr,
      window_rules::Clock clock = std::chrono::steady_clock::now);

  winapp::TfrmZarnKonv& window() { return *window_; }
  HWND Control(int id) const { return GetDlgItem(window_->Handle(), id); }
  // The log's lines.
  std::vector<std::string> Log() const;
  // The status line's text.
  std::string Status() const;
  // Clicks the button `id` as a user would.
  void Click(int id) const;

  TempDir target_dir;
  ScriptedPrompts prompts;

 private:
  std::unique_ptr<winapp::TfrmZarnKonv> window_;
};

// Dispatches every message waiting in the thread's queue.
void PumpMessages();

// Calls `action` once at each pass in which the window processes its
// pending messages while a conversion is under way: a message that stands
// for input a user left in the queue. It is posted anew after each
// delivery, so it waits for the next pass.
class DuringRun {
 public:
  DuringRun(winapp::TfrmZarnKonv& window, std::function<void()> action);
  ~DuringRun();
  DuringRun(const DuringRun&) = delete;
  DuringRun& operator=(const DuringRun&) = delete;
  int passes() const { return passes_; }

 private:
  static LRESULT CALLBACK Receive(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void PostPending();

  winapp::TfrmZarnKonv& window_;
  std::function<void()> action_;
  HWND receiver_ = nullptr;
  int passes_ = 0;
};

// The data of files dragged from Explorer: a file list (CF_HDROP) of
// `paths`, or with no paths at all a drag of text, which holds no list.
class DraggedFiles final : public IDataObject {
 public:
  explicit DraggedFiles(std::vector<std::string> paths) : paths_(std::move(paths)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override;
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }

 private:
  std::vector<std::string> paths_;
};

// The effect the window's drop target answers a drag of `data` with, as
// Explorer offers it (copy, move or link), when it enters the window; the
// same as it moves over it, or the running test fails.
DWORD DragEffect(winapp::TfrmZarnKonv& window, IDataObject& data);
// Drops `data` onto the window and lets the window take it; returns the
// effect it answered.
DWORD Drop(winapp::TfrmZarnKonv& window, IDataObject& data);

}  // namespace tabwerk::test
