#include "winapp/main_window.h"

#include <commctrl.h>
#include <ole2.h>

#include <system_error>
#include <utility>

#include "platform/windows_support.h"
#include "winapp/button_pictures.h"
#include "winapp/control_ids.h"
#include "winapp/drop_target.h"
#include "winapp/prompts.h"
#include "window_rules/caption.h"
#include "window_rules/design.h"
#include "window_rules/drops.h"
#include "window_rules/error_box.h"
#include "window_rules/glyphs.h"

namespace winapp {
namespace {

using platform::windows::Narrow;
using platform::windows::Wide;

namespace design = window_rules::design::main_window;

// Between the status line's text and the progress bar, and between the bar
// and the size grip.
constexpr int kProgressGap = 2;

constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
// Tab and the access keys move among the children as in a dialog.
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;

// Posted by a drop, so that its files are taken once the drop has ended
// and the question does not hold the program they came from.
constexpr UINT kTakeDropMessage = WM_APP + 1;
// Posted at the start of a pass over the pending messages, numbered by
// its wParam: what was posted after it waits for the next pass.
constexpr UINT kPassEndMessage = WM_APP + 2;
// During a run the clock is read at every fourth offer: on some systems
// (Wine) a reading costs a tenth of the ten lines between two offers, and
// four offers take microseconds, far below the message slice. The first
// offer of a run reads it.
constexpr int kOffersPerReading = 4;
// The messages a pass takes before its end: posted and sent ones.
constexpr UINT kPostedOrSent = PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE;

// File names compared with letter case ignored, code unit by code unit.
int CompareNamesCaseBlind(const std::string& a, const std::string& b) {
  const std::wstring wide_a = Wide(a);
  const std::wstring wide_b = Wide(b);
  return CompareStringOrdinal(wide_a.c_str(), static_cast<int>(wide_a.size()), wide_b.c_str(),
                              static_cast<int>(wide_b.size()), TRUE) -
         CSTR_EQUAL;
}

// A log line as the edit control shows it: its line breaks as CR LF.
std::wstring LogText(const std::string& text) {
  std::wstring shown;
  for (wchar_t c : Wide(text)) {
    if (c == L'\n' && (shown.empty() || shown.back() != L'\r')) shown += L'\r';
    shown += c;
  }
  return shown;
}

HWND CreateChild(HWND parent, const wchar_t* window_class, const char* text, DWORD style, int id,
                 DWORD ex_style = 0) {
  return CreateWindowExW(ex_style, window_class, Wide(text).c_str(), WS_CHILD | WS_VISIBLE | style,
                         0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

// The buttons' pictures at the window's dpi.
struct TfrmZarnKonv::ButtonPictures {
  explicit ButtonPictures(UINT dpi)
      : open_folder(window_rules::OpenFolderGlyph(), dpi),
        cogwheels(window_rules::CogwheelsGlyph(), dpi),
        door(window_rules::DoorGlyph(), dpi) {}

  ButtonPicture open_folder;
  ButtonPicture cogwheels;
  ButtonPicture door;
};

TfrmZarnKonv::TfrmZarnKonv(StartInfo start, Prompts& prompts,
                           spreadsheet::ApplicationFactory start_application, Clock clock)
    : start_(std::move(start)),
      prompts_(prompts),
      guard_(prompts, window_rules::BoxCaption(start_.program_file)),
      clock_(std::move(clock)),
      frmOptionen(prompts, guard_),
      chosen_files_(CompareNamesCaseBlind),
      engine_(*this, std::move(start_application)) {
  RegisterWindowClass();
  handle_ = CreateWindowExW(kExStyle, kClassName, Wide(window_rules::kWindowTitle).c_str(), kStyle,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                            nullptr, GetModuleHandleW(nullptr), this);
  if (handle_ == nullptr) {
    throw std::system_error(platform::windows::LastErrorNumber(), std::generic_category(),
                            "das Fenster kann nicht erzeugt werden");
  }
  guard_.SetOwner(handle_);
  CreateComponents();
  // The frame's corner at the design position, the client area at the
  // design size, at every start, both at the monitor's dpi.
  dpi_ = WindowDpi(handle_);
  RECT frame{0, 0, Scaled(design::kClientWidth, dpi_), Scaled(design::kClientHeight, dpi_)};
  AdjustWindowRectExForDpi(&frame, kStyle, FALSE, kExStyle, dpi_);
  SetWindowPos(handle_, nullptr, Scaled(design::kPlace.x, dpi_), Scaled(design::kPlace.y, dpi_),
               frame.right - frame.left, frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
  LayOut(dpi_);

  drop_target_ = std::make_unique<DropTarget>(
      [this](const std::vector<window_rules::DroppedItem>& items) {
        return window_rules::AcceptedDrop(run_, items);
      },
      [this](std::vector<std::string> files) {
        dropped_files_ = std::move(files);
        PostMessageW(handle_, kTakeDropMessage, 0, 0);
      });
  RegisterDragDrop(handle_, drop_target_.get());
  guard_([this] { FormCreate(); });
}

TfrmZarnKonv::~TfrmZarnKonv() {
  if (handle_ != nullptr) {
    RevokeDragDrop(handle_);
    SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
    DestroyWindow(handle_);
  }
}

IDropTarget& TfrmZarnKonv::DropTargetOf() { return *drop_target_; }

// ---- the window's description ----

void TfrmZarnKonv::RegisterWindowClass() {
  static const bool registered = [] {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = WindowProc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    // The program's icon: the first of its resources.
    window_class.hIcon = LoadIconW(window_class.hInstance, MAKEINTRESOURCEW(1));
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window_class.lpszClassName = kClassName;
    return RegisterClassExW(&window_class) != 0;
  }();
  (void)registered;
}

void TfrmZarnKonv::CreateComponents() {
  // In the tab order: the memo first, then "&Beenden", "Konvert", "Datei"
  // and "Optionen".
  mmo1 = CreateChild(handle_, L"EDIT", design::kInitialLog,
                     WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
                         ES_AUTOHSCROLL | ES_WANTRETURN | ES_NOHIDESEL,
                     kIdLog, WS_EX_CLIENTEDGE);
  // As long as the system lets a log grow.
  SendMessageW(mmo1, EM_SETLIMITTEXT, 0, 0);
  log_has_lines_ = true;
  btnClose = CreateChild(handle_, L"BUTTON", design::kCloseCaption, WS_TABSTOP | BS_PUSHBUTTON,
                         kIdCloseButton);
  btnKonv = CreateChild(handle_, L"BUTTON", design::kKonvCaption, WS_TABSTOP | BS_PUSHBUTTON,
                        kIdKonvButton);
  btnLoad = CreateChild(handle_, L"BUTTON", design::kLoadCaption, WS_TABSTOP | BS_PUSHBUTTON,
                        kIdLoadButton);
  sb1 = CreateChild(handle_, STATUSCLASSNAMEW, "", SBARS_SIZEGRIP, kIdStatusBar);
  btnOptionen = CreateChild(handle_, L"BUTTON", design::kOptionenCaption,
                            WS_TABSTOP | BS_PUSHBUTTON, kIdOptionsButton);
  // Inside the status line, shown only during a run.
  progress_bar_ = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD, 0, 0, 0, 0, sb1,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdProgressBar)),
                                  GetModuleHandleW(nullptr), nullptr);
  SendMessageW(progress_bar_, PBM_SETRANGE32, 0, window_rules::kProgressBarMax);

  dlgOpen.SetTitle(window_rules::kOpenTitle);
  dlgOpen.SetFilter(design::kOpenFilterName, design::kOpenFilterPattern);
  dlgOpen.SetDefaultExt(window_rules::kDefaultExt);
  dlgOpen.SetOnCanClose([this](HWND dialog, bool& CanClose) {
    // A check that fails keeps the dialog open.
    if (!guard_([&] { dlgOpenCanClose(dialog, CanClose); })) CanClose = false;
  });
}

void TfrmZarnKonv::LayOut(UINT dpi) {
  dpi_ = dpi;
  control_font_ = ControlFont(dpi);
  log_font_ = LogFont(dpi);
  SetFontOfAll(handle_, control_font_.get());
  SendMessageW(mmo1, WM_SETFONT, reinterpret_cast<WPARAM>(log_font_.get()), FALSE);
  auto pictures = std::make_unique<ButtonPictures>(dpi);
  pictures->open_folder.ShowOn(btnLoad);
  pictures->cogwheels.ShowOn(btnOptionen);
  pictures->door.ShowOn(btnClose);
  pictures_ = std::move(pictures);  // the old ones go once no button shows them
  SendMessageW(sb1, SB_SETMINHEIGHT, static_cast<WPARAM>(Scaled(design::kStatusHeight, dpi)), 0);
  LayOutChildren();
  InvalidateRect(handle_, nullptr, TRUE);
}

void TfrmZarnKonv::LayOutChildren() {
  RECT client{};
  GetClientRect(handle_, &client);
  const int width = client.right;
  const int panel = Scaled(design::kPanelHeight, dpi_);
  const int button_width = Scaled(design::kButtonWidth, dpi_);
  const int button_height = Scaled(design::kButtonHeight, dpi_);
  const int button_top = Scaled(design::kButtonTop, dpi_);
  const auto place = [&](HWND button, int left) {
    SetWindowPos(button, nullptr, left, button_top, button_width, button_height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  };
  place(btnLoad, Scaled(design::kLoadLeft, dpi_));
  place(btnKonv, Scaled(design::kKonvLeft, dpi_));
  place(btnOptionen, Scaled(design::kOptionenLeft, dpi_));
  place(btnClose, width - Scaled(design::kCloseRightGap, dpi_) - button_width);

  // The status line places itself at the bottom edge.
  SendMessageW(sb1, WM_SIZE, 0, 0);
  RECT status{};
  GetWindowRect(sb1, &status);
  const int status_height = status.bottom - status.top;
  SetWindowPos(mmo1, nullptr, 0, panel, width, client.bottom - panel - status_height,
               SWP_NOZORDER | SWP_NOACTIVATE);

  // The line's text left of the bar, the bar at the right end before the
  // size grip.
  const int grip = GetSystemMetricsForDpi(SM_CXVSCROLL, dpi_);
  const int bar_width = Scaled(design::kProgressWidth, dpi_);
  const int bar_height = Scaled(design::kProgressHeight, dpi_);
  const int bar_left = width - grip - Scaled(kProgressGap, dpi_) - bar_width;
  const int parts[] = {bar_left - Scaled(kProgressGap, dpi_), -1};
  SendMessageW(sb1, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
  SetWindowPos(progress_bar_, nullptr, bar_left, (status_height - bar_height) / 2, bar_width,
               bar_height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TfrmZarnKonv::PaintPanel() {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(handle_, &paint);
  RECT client{};
  GetClientRect(handle_, &client);
  RECT panel{0, 0, client.right, Scaled(design::kPanelHeight, dpi_)};
  DrawEdge(dc, &panel, BDR_RAISEDINNER, BF_RECT);
  EndPaint(handle_, &paint);
}

// ---- window messages ----

LRESULT CALLBACK TfrmZarnKonv::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    // The window's object comes with its creation.
    auto* created =
        static_cast<TfrmZarnKonv*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    created->handle_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
  }
  auto* self = reinterpret_cast<TfrmZarnKonv*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  return self->HandleMessage(message, wparam, lparam);
}

LRESULT TfrmZarnKonv::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wparam) == BN_CLICKED) {
        switch (LOWORD(wparam)) {
          case kIdLoadButton:
            guard_([this] { btnLoadClick(true); });
            return 0;
          case kIdKonvButton:
            guard_([this] { btnKonvClick(); });
            return 0;
          case kIdOptionsButton:
            guard_([this] { btnOptionenClick(); });
            return 0;
          case kIdCloseButton:
            guard_([this] { btnCloseClick(); });
            return 0;
          default:
            break;
        }
      }
      break;
    case WM_CLOSE:
      TryClose();
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
      handle_ = nullptr;
      break;
    case WM_SIZE:
      LayOutChildren();
      InvalidateRect(handle_, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      PaintPanel();
      return 0;
    case WM_DPICHANGED: {
      LayOut(HIWORD(wparam));
      const RECT& suggested = *reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(handle_, nullptr, suggested.left, suggested.top,
                   suggested.right - suggested.left, suggested.bottom - suggested.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_NEXTDLGCTL: {
      // The memo's Tab, as a dialog would move on.
      HWND next = LOWORD(lparam) != 0
                      ? reinterpret_cast<HWND>(wparam)
                      : GetNextDlgTabItem(handle_, GetFocus(), wparam != 0 ? TRUE : FALSE);
      if (next != nullptr) SetFocus(next);
      return 0;
    }
    case kPassEndMessage:
      // A modal loop that a handler of the pass opened took it.
      pass_ended_ = static_cast<std::uint64_t>(wparam);
      return 0;
    case kTakeDropMessage:
      guard_([this] { TakeDroppedFiles(std::exchange(dropped_files_, {})); });
      return 0;
    default:
      break;
  }
  return DefWindowProcW(handle_, message, wparam, lparam);
}

int TfrmZarnKonv::RunMessageLoop(HWND main_window) {
  MSG message{};
  while (IsWindow(main_window)) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    if (!IsDialogMessageW(main_window, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return 0;
}

void TfrmZarnKonv::Show(int show_command) {
  ShowWindow(handle_, show_command);
  UpdateWindow(handle_);
  if (shown_) return;
  shown_ = true;
  guard_([this] { FormShow(); });
}

// The close box's path: the close query, then FormClose; the window goes
// when both let it.
void TfrmZarnKonv::TryClose() {
  guard_([this] {
    bool can_close = true;
    FormCloseQuery(can_close);
    if (!can_close) return;
    FormClose();
    RevokeDragDrop(handle_);
    DestroyWindow(handle_);
  });
}

// ---- handlers ----

void TfrmZarnKonv::FormCreate() { chosen_files_.Preselect(start_.arguments); }

void TfrmZarnKonv::FormShow() {
  LoadSettings();
  SetWindowTextW(handle_, Wide(window_rules::MainCaption()).c_str());
  btnLoadClick(false);
}

void TfrmZarnKonv::FormCloseQuery(bool& CanClose) { CanClose = run_.CanClose(); }

// A save that fails ends this with its error, which keeps the window open;
// the next close finds nothing to release and tries the save again.
void TfrmZarnKonv::FormClose() {
  engine_.ReleaseApplication();
  SaveSettings();
}

void TfrmZarnKonv::btnLoadClick(bool clicked) {
  StartLog();
  // Not clicked at the first showing: a file from the command line is
  // taken without a dialog.
  if (chosen_files_.ShowsOpenDialog(clicked)) {
    if (dlgOpen.InitialDir().empty()) dlgOpen.SetInitialDir(settings_.FSourceDir);
    if (prompts_.RunOpenDialog(dlgOpen, handle_)) chosen_files_.Choose(dlgOpen.Files());
  }
  LogSourceFiles();
}

void TfrmZarnKonv::dlgOpenCanClose(HWND dialog, bool& CanClose) {
  CanClose = AskTakeOtherFiles(dialog, dlgOpen.Files());
}

void TfrmZarnKonv::btnKonvClick() {
  SetRunUnderway(true);
  progress_ = 0;
  SendMessageW(progress_bar_, PBM_SETPOS, 0, 0);
  ShowWindow(progress_bar_, SW_SHOW);
  try {
    engine_.RunConversion();
  } catch (...) {
    EndRun();
    throw;  // to the error box, which thus finds the buttons enabled again
  }
  EndRun();
}

// Also during a run, which waits until the dialog is closed and then saves
// into the target directory chosen there.
void TfrmZarnKonv::btnOptionenClick() {
  if (settings_.TakeEdited(frmOptionen.Edit(handle_, settings_))) {
    dlgOpen.SetInitialDir(settings_.FSourceDir);
  }
}

void TfrmZarnKonv::btnCloseClick() { TryClose(); }

void TfrmZarnKonv::TakeDroppedFiles(const std::vector<std::string>& files) {
  if (RunUnderway()) return;  // a run began before the drop was taken
  if (!AskTakeOtherFiles(handle_, files)) return;
  StartLog();
  chosen_files_.Choose(files);
  LogSourceFiles();
}

// ---- the engine's host ----

void TfrmZarnKonv::AddLogLine(const std::string& text) {
  std::wstring line = LogText(text);
  if (log_has_lines_) line.insert(0, L"\r\n");
  log_has_lines_ = true;
  const auto end = static_cast<WPARAM>(GetWindowTextLengthW(mmo1));
  SendMessageW(mmo1, EM_SETSEL, end, static_cast<LPARAM>(end));
  SendMessageW(mmo1, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
  SendMessageW(mmo1, EM_SCROLLCARET, 0, 0);
}

void TfrmZarnKonv::SetStatusText(const std::string& text) {
  status_text_ = text;
  // The run's end shows at once; a run's progress when the offer that
  // follows it is paced, by the one reading of the clock that paces the
  // messages too.
  if (text.empty()) {
    status_pace_.ShowsNow(true, {});
    ShowPendingStatus();
  }
}

void TfrmZarnKonv::SetProgress(std::uint64_t bytes_read, std::uint64_t bytes_total) {
  progress_ = window_rules::ProgressBarValue(bytes_read, bytes_total);
}

void TfrmZarnKonv::ProcessMessages() {
  if (run_.Underway() && offers_until_reading_ > 0) {
    --offers_until_reading_;
    offer_passed_over_ = true;
    return;
  }
  offers_until_reading_ = kOffersPerReading - 1;
  const window_rules::TimePoint now = clock_();
  if (!status_text_.empty() && status_pace_.ShowsNow(false, now)) ShowPendingStatus();
  if (message_slice_.TakeOffer(run_, now)) ProcessPendingMessages();
}

void TfrmZarnKonv::ShowMessage(const std::string& text) {
  ShowPendingStatus();  // the box finds the status line where the run stopped
  prompts_.ShowMessage(handle_, guard_.application_title(), text);
}

// ---- the settings file ----

void TfrmZarnKonv::LoadSettings() { settings_ = window_rules::Settings::Load(start_.program_file); }

void TfrmZarnKonv::SaveSettings() { settings_.Save(start_.program_file); }

// ---- helpers ----

void TfrmZarnKonv::SetRunUnderway(bool underway) {
  const window_rules::RunButtons buttons = run_.SetUnderway(underway);
  EnableWindow(btnKonv, buttons.konv_enabled ? TRUE : FALSE);
  EnableWindow(btnLoad, buttons.load_enabled ? TRUE : FALSE);
  // A disabled button keeps no focus: it moves on to the next control that
  // takes it.
  HWND focus = GetFocus();
  if (focus != nullptr && !IsWindowEnabled(focus)) {
    SetFocus(GetNextDlgTabItem(handle_, focus, FALSE));
  }
}

// A pass answers what waits when it begins: the messages posted before it,
// then the input, then the painting. A message posted during the pass
// waits for the next one, so that one that posts itself anew cannot hold
// the pass, and the run, forever. A pass that finds nothing costs one look
// at the queue, which is dear on some systems.
void TfrmZarnKonv::ProcessPendingMessages(bool paint) {
  const UINT later = PM_QS_INPUT | (paint ? PM_QS_PAINT : 0u);
  MSG message{};
  if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | kPostedOrSent | later)) {
    const std::uint64_t pass = ++passes_;
    PostMessageW(handle_, kPassEndMessage, static_cast<WPARAM>(pass), 0);
    if (DispatchUntilPassEnd(message, pass)) DispatchWaiting(later);
  }
  message_slice_.Processed(clock_());
  offer_passed_over_ = false;
}

bool TfrmZarnKonv::DispatchUntilPassEnd(MSG& message, std::uint64_t pass) {
  do {
    if (message.message == kPassEndMessage && message.hwnd == handle_) {
      pass_ended_ = static_cast<std::uint64_t>(message.wParam);
    } else if (!Dispatch(message)) {
      return false;
    }
  } while (pass_ended_ < pass && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | kPostedOrSent));
  return true;
}

void TfrmZarnKonv::DispatchWaiting(UINT filter) {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | filter)) {
    if (!Dispatch(message)) return;
  }
}

bool TfrmZarnKonv::Dispatch(MSG& message) {
  if (message.message == WM_QUIT) {
    // For the message loop that ends the program.
    PostQuitMessage(static_cast<int>(message.wParam));
    return false;
  }
  if (handle_ == nullptr || !IsDialogMessageW(handle_, &message)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}

void TfrmZarnKonv::EndRun() {
  // The run's last call may have found its slice unused: what it held back
  // is still answered before the run ends. The window is painted once the
  // run has ended, as it would be after a pass: a pass that paints costs as
  // much as a short run.
  if (message_slice_.HeldBack() || offer_passed_over_) ProcessPendingMessages(false);
  message_slice_.RunEnded();
  offers_until_reading_ = 0;
  ShowWindow(progress_bar_, SW_HIDE);
  SetRunUnderway(false);
}

void TfrmZarnKonv::StartLog() {
  ClearLog();
  for (const std::string& line : window_rules::LogHeader(settings_.run_options.format)) {
    AddLogLine(line);
  }
}

void TfrmZarnKonv::LogSourceFiles() {
  for (const std::string& line : chosen_files_.LogLines()) AddLogLine(line);
}

bool TfrmZarnKonv::AskTakeOtherFiles(HWND owner, const std::vector<std::string>& files) {
  const std::optional<std::string> question = window_rules::OtherExtensionsQuestion(files);
  return !question || prompts_.AskWarning(owner, window_rules::kWarningCaption, *question);
}

void TfrmZarnKonv::ClearLog() {
  SetWindowTextW(mmo1, L"");
  log_has_lines_ = false;
}

void TfrmZarnKonv::ShowPendingStatus() {
  const std::wstring text = Wide(status_text_);
  SendMessageW(sb1, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageW(progress_bar_, PBM_SETPOS, static_cast<WPARAM>(progress_), 0);
}

}  // namespace winapp
