#include "tests/winapp/window_test_support.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstring>

#include "platform/windows_support.h"
#include "winapp/control_ids.h"
#include "winapp/open_dialog.h"

namespace tabwerk::test {
namespace {

using platform::windows::Narrow;
using platform::windows::Wide;

constexpr UINT kPendingInput = WM_APP + 7;
constexpr const wchar_t* kReceiverClass = L"TabwerkTestPendingInput";

template <class T>
T TakeFront(std::deque<T>& queue, T otherwise) {
  if (queue.empty()) return otherwise;
  T front = std::move(queue.front());
  queue.pop_front();
  return front;
}

}  // namespace

bool ScriptedPrompts::RunOpenDialog(winapp::TOpenDialog& dialog, HWND owner) {
  ++open_dialog_runs;
  if (system_open_dialog) return dialog.Execute(owner);
  while (!confirmations.empty()) {
    const std::vector<std::string> names = TakeFront(confirmations, {});
    if (names.empty()) return false;
    if (dialog.Confirm(nullptr, names)) return true;
  }
  return false;
}

std::optional<std::string> ScriptedPrompts::ChooseFolder(HWND /*owner*/,
                                                         const std::string& start_folder) {
  folder_starts.push_back(start_folder);
  return TakeFront(folder_answers, std::optional<std::string>());
}

bool ScriptedPrompts::AskWarning(HWND /*owner*/, const std::string& caption,
                                 const std::string& text) {
  warnings.push_back({caption, text});
  return TakeFront(warning_answers, false);
}

void ScriptedPrompts::ShowMessage(HWND /*owner*/, const std::string& caption,
                                  const std::string& text) {
  messages.push_back({caption, text});
}

void ScriptedPrompts::ShowError(HWND /*owner*/, const std::string& caption,
                                const std::string& text) {
  errors.push_back({caption, text});
}

WindowUnderTest::WindowUnderTest(std::vector<std::string> arguments,
                                 spreadsheet::ApplicationFactory start_application,
                                 winapp::Prompts* other_prompts, window_rules::Clock clock)
    : window_(std::make_unique<winapp::TfrmZarnKonv>(
          winapp::TfrmZarnKonv::StartInfo{target_dir.File("ZARN_Tabwerk.exe"),
                                          std::move(arguments)},
          other_prompts != nullptr ? *other_prompts : prompts, std::move(start_application),
          std::move(clock))) {}

std::vector<std::string> WindowUnderTest::Log() const {
  const std::string text = WindowText(Control(winapp::kIdLog));
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return lines;
    start = end + 2;
  }
}

std::string WindowUnderTest::Status() const {
  HWND status = Control(winapp::kIdStatusBar);
  const auto length = LOWORD(SendMessageW(status, SB_GETTEXTLENGTHW, 0, 0));
  std::wstring text(length + 1u, L'\0');
  SendMessageW(status, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text.data()));
  text.resize(length);
  return Narrow(text);
}

void WindowUnderTest::Click(int id) const { tabwerk::test::Click(Control(id)); }

void PumpMessages() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

DuringRun::DuringRun(winapp::TfrmZarnKonv& window, std::function<void()> action)
    : window_(window), action_(std::move(action)) {
  static const bool registered = [] {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = Receive;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = kReceiverClass;
    return RegisterClassW(&window_class) != 0;
  }();
  (void)registered;
  receiver_ = CreateWindowExW(0, kReceiverClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(receiver_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  PostPending();
}

DuringRun::~DuringRun() { DestroyWindow(receiver_); }

LRESULT CALLBACK DuringRun::Receive(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<DuringRun*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message != kPendingInput || self == nullptr) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
  if (self->window_.RunUnderway()) {
    ++self->passes_;
    self->action_();
  }
  // After the action: one that processes messages itself (a modal
  // dialog's loop) does not find the next one pending and cannot re-enter.
  self->PostPending();
  return 0;
}

void DuringRun::PostPending() { PostMessageW(receiver_, kPendingInput, 0, 0); }

HRESULT DraggedFiles::QueryInterface(REFIID iid, void** object) {
  if (iid == IID_IUnknown || iid == IID_IDataObject) {
    *object = static_cast<IDataObject*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT DraggedFiles::QueryGetData(FORMATETC* format) {
  const bool file_list =
      !paths_.empty() && format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL) != 0;
  return file_list ? S_OK : DV_E_FORMATETC;
}

HRESULT DraggedFiles::GetData(FORMATETC* format, STGMEDIUM* medium) {
  if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
  // DROPFILES, then each path and a second terminating zero.
  std::wstring names;
  for (const std::string& path : paths_) names += Wide(path) + L'\0';
  names += L'\0';
  const std::size_t bytes = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
  HGLOBAL global = GlobalAlloc(GHND, bytes);
  if (global == nullptr) return E_OUTOFMEMORY;
  auto* files = static_cast<DROPFILES*>(GlobalLock(global));
  files->pFiles = sizeof(DROPFILES);
  files->fWide = TRUE;
  std::memcpy(files + 1, names.data(), names.size() * sizeof(wchar_t));
  GlobalUnlock(global);
  medium->tymed = TYMED_HGLOBAL;
  medium->hGlobal = global;
  medium->pUnkForRelease = nullptr;
  return S_OK;
}

HRESULT DraggedFiles::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) {
  out->ptd = nullptr;
  return DATA_S_SAMEFORMATETC;
}

namespace {

constexpr DWORD kExplorerOffers = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;

}  // namespace

DWORD DragEffect(winapp::TfrmZarnKonv& window, IDataObject& data) {
  IDropTarget& target = window.DropTargetOf();
  DWORD effect = kExplorerOffers;
  target.DragEnter(&data, MK_LBUTTON, POINTL{0, 0}, &effect);
  DWORD over = kExplorerOffers;
  target.DragOver(MK_LBUTTON, POINTL{0, 0}, &over);
  target.DragLeave();
  EXPECT_EQ(over, effect) << "the cursor changes as the drag moves";
  return effect;
}

DWORD Drop(winapp::TfrmZarnKonv& window, IDataObject& data) {
  IDropTarget& target = window.DropTargetOf();
  DWORD effect = kExplorerOffers;
  target.DragEnter(&data, MK_LBUTTON, POINTL{0, 0}, &effect);
  effect = kExplorerOffers;
  target.Drop(&data, 0, POINTL{0, 0}, &effect);
  PumpMessages();
  return effect;
}

}  // namespace tabwerk::test
