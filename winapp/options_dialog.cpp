#include "winapp/options_dialog.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <vector>

#include "conversion/run_options.h"
#include "platform/system_messages.h"
#include "platform/windows_support.h"
#include "winapp/button_pictures.h"
#include "winapp/control_ids.h"
#include "winapp/handler_guard.h"
#include "winapp/prompts.h"
#include "window_rules/design.h"
#include "window_rules/glyphs.h"

namespace winapp {
namespace {

using platform::windows::Narrow;
using platform::windows::Wide;

namespace design = window_rules::design::options_dialog;
using DesignRect = window_rules::design::Rect;

// The format box's window reaches below its field by the height of its
// list; the list shrinks to its two items.
constexpr int kFormatListHeight = 100;
// A directory field's folder button is square and takes the right end of
// the field's place, the edit control the rest.
constexpr DesignRect EditRect(DesignRect field) {
  return {field.left, field.top, field.width - field.height, field.height};
}
constexpr DesignRect BrowseRect(DesignRect field) {
  return {field.left + field.width - field.height, field.top, field.height, field.height};
}

// The format box's items, in the order of conversion::WorkbookFormat.
constexpr conversion::WorkbookFormat kFormatItems[] = {conversion::WorkbookFormat::Xls,
                                                       conversion::WorkbookFormat::Xlsx};

constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

// The dialog's template: an empty one without a font of its own, since
// the controls are made at pixel positions when it opens.
struct alignas(DWORD) EmptyDialogTemplate {
  DLGTEMPLATE header;
  WORD menu;
  WORD window_class;
  WORD title;
};
constexpr EmptyDialogTemplate kTemplate{{kDialogStyle, 0, 0, 0, 0, 0, 0}, 0, 0, 0};

HWND CreateControl(HWND dialog, const wchar_t* window_class, const char* text, DWORD style, int id,
                   DWORD ex_style = 0) {
  return CreateWindowExW(ex_style, window_class, Wide(text).c_str(), WS_CHILD | WS_VISIBLE | style,
                         0, 0, 0, 0, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleW(nullptr), nullptr);
}

void Place(HWND control, DesignRect rect, UINT dpi) {
  MoveWindow(control, Scaled(rect.left, dpi), Scaled(rect.top, dpi), Scaled(rect.width, dpi),
             Scaled(rect.height, dpi), TRUE);
}

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// A label as wide as its text in its font: the design widths cut the
// texts off in the fonts that stand in for "MS Sans Serif".
void PlaceLabel(HWND label, window_rules::design::Point at, UINT dpi, HFONT font) {
  const std::wstring text = WindowText(label);
  HDC dc = GetDC(label);
  const HGDIOBJ before = SelectObject(dc, font);
  RECT bounds{};
  DrawTextW(dc, text.c_str(), -1, &bounds, DT_CALCRECT | DT_SINGLELINE);
  SelectObject(dc, before);
  ReleaseDC(label, dc);
  MoveWindow(label, Scaled(at.x, dpi), Scaled(at.y, dpi), bounds.right,
             Scaled(design::kLabelHeight, dpi), TRUE);
}

bool IsDirectory(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The root of the current drive ("C:\", or a share's root), which the
// system reads "\" as.
std::string CurrentDriveRoot() {
  wchar_t root[MAX_PATH];
  const DWORD length = GetFullPathNameW(L"\\", MAX_PATH, root, nullptr);
  if (length == 0 || length >= MAX_PATH) return "\\";
  return Narrow(std::wstring_view(root, length));
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The chosen folder without a trailing separator, a drive's root ("C:\")
// excepted.
std::string WithoutTrailingSeparator(std::string folder) {
  const auto is_root = [&folder] {
    return folder.size() <= 1 || (folder.size() == 3 && folder[1] == ':');
  };
  while (!is_root() && IsSeparator(folder.back())) folder.pop_back();
  return folder;
}

bool IsChecked(HWND check_box) { return SendMessageW(check_box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void SetChecked(HWND check_box, bool checked) {
  SendMessageW(check_box, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Where the dialog first opens: at the design's place on the monitor of
// `owner`.
POINT FirstPlace(HWND owner, UINT dpi) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY), &monitor);
  return {monitor.rcMonitor.left + Scaled(design::kFirstPlace.x, dpi),
          monitor.rcMonitor.top + Scaled(design::kFirstPlace.y, dpi)};
}

}  // namespace

TfrmOptionen::TfrmOptionen(Prompts& prompts, HandlerGuard& guard)
    : prompts_(prompts), guard_(guard) {}

window_rules::Settings TfrmOptionen::Edit(HWND owner, const window_rules::Settings& settings) {
  owner_ = owner;
  edited_ = settings;
  edDatenQuelle.initial_dir = settings.FSourceDir;
  edDatenZiel.initial_dir = settings.FTargetDir;
  opened_ = false;
  const INT_PTR ended = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &kTemplate.header, owner,
                                                DialogProc, reinterpret_cast<LPARAM>(this));
  // The error box belongs to the owner again.
  guard_.SetOwner(owner);
  handle_ = nullptr;
  folder_picture_.reset();
  font_ = OwnedFont();
  if (ended == -1) {
    throw std::runtime_error("Der Dialog \"Optionen\" kann nicht geöffnet werden: " +
                             platform::SystemMessage(platform::windows::LastErrorNumber()));
  }
  return edited_;
}

INT_PTR CALLBACK TfrmOptionen::DialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lparam);
    reinterpret_cast<TfrmOptionen*>(lparam)->handle_ = dialog;
  }
  auto* self = reinterpret_cast<TfrmOptionen*>(GetWindowLongPtrW(dialog, DWLP_USER));
  return self == nullptr ? FALSE : self->HandleMessage(message, wparam, lparam);
}

INT_PTR TfrmOptionen::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      // While the dialog is open, the error box of its handlers belongs to
      // it, so that the box is modal to it.
      guard_.SetOwner(handle_);
      if (!guard_([this] { FormCreate(); })) {
        // A dialog without its controls would only lose the settings.
        EndDialog(handle_, 0);
        return TRUE;
      }
      // The button has the focus when the dialog opens; given it the
      // dialog's way, Enter clicks it, as whenever a button has the focus.
      SendMessageW(handle_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(btnBack), TRUE);
      return FALSE;
    case WM_COMMAND:
      if (HIWORD(wparam) != BN_CLICKED) return FALSE;
      return HandleCommand(LOWORD(wparam));
    case WM_CLOSE:
      // The close box's path and Alt+F4's; it ends the modal run.
      guard_([this] { btnBackClick(); });
      return TRUE;
    case WM_GETDPISCALEDSIZE: {
      // The dialog's exact size at the new dpi, for the system to place it.
      const UINT dpi = static_cast<UINT>(wparam);
      RECT frame{0, 0, Scaled(design::kClientWidth, dpi), Scaled(design::kClientHeight, dpi)};
      AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(GetWindowLongPtrW(handle_, GWL_STYLE)),
                               FALSE, static_cast<DWORD>(GetWindowLongPtrW(handle_, GWL_EXSTYLE)),
                               dpi);
      *reinterpret_cast<SIZE*>(lparam) = {frame.right - frame.left, frame.bottom - frame.top};
      SetWindowLongPtrW(handle_, DWLP_MSGRESULT, TRUE);
      return TRUE;
    }
    case WM_DPICHANGED: {
      const auto& suggested = *reinterpret_cast<const RECT*>(lparam);
      guard_([&] { LayOut(LOWORD(wparam), {suggested.left, suggested.top}); });
      return TRUE;
    }
    case WM_DESTROY:
      guard_([this] { FormDestroy(); });
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR TfrmOptionen::HandleCommand(int id) {
  switch (id) {
    case kIdBackButton:
      guard_([this] { btnBackClick(); });
      return TRUE;
    case kIdSourceBrowse:
      guard_([this] { Browse(edDatenQuelle); });
      return TRUE;
    case kIdTargetBrowse:
      guard_([this] { Browse(edDatenZiel); });
      return TRUE;
    case IDOK:      // Enter in a field: no default button, the dialog stays open
    case IDCANCEL:  // Escape: no cancel button, it does nothing
      return TRUE;
    default:
      return FALSE;
  }
}

void TfrmOptionen::FormCreate() {
  CreateComponents();
  const UINT owner_dpi = WindowDpi(owner_);
  LayOut(owner_dpi, placed_ ? place_ : FirstPlace(owner_, owner_dpi));
  // The place may lie on a monitor of another dpi than the owner's.
  if (const UINT dpi = WindowDpi(handle_); dpi != dpi_) {
    RECT frame{};
    GetWindowRect(handle_, &frame);
    LayOut(dpi, {frame.left, frame.top});
  }
  FormShow();
  opened_ = true;
}

// The controls in creation order, which is the tab order and places each
// label right before the control its access key goes to. The folder
// buttons are no tab stops, like an action inside a line edit.
void TfrmOptionen::CreateComponents() {
  SetWindowTextW(handle_, Wide(design::kCaption).c_str());
  constexpr DWORD kTabStop = WS_TABSTOP | WS_GROUP;
  constexpr DWORD kEditStyle = kTabStop | ES_AUTOHSCROLL;
  constexpr DWORD kBrowseStyle = BS_PUSHBUTTON;
  constexpr DWORD kCheckStyle = kTabStop | BS_AUTOCHECKBOX;

  lbl1 = CreateControl(handle_, L"STATIC", design::kSourceLabel, SS_LEFT, kIdSourceLabel);
  // Neither a default button: Enter in a field does not close the dialog.
  btnBack = CreateControl(handle_, L"BUTTON", design::kBackCaption, kTabStop | BS_PUSHBUTTON,
                          kIdBackButton);
  lbl2 = CreateControl(handle_, L"STATIC", design::kTargetLabel, SS_LEFT, kIdTargetLabel);
  edDatenZiel.edit =
      CreateControl(handle_, L"EDIT", "", kEditStyle, kIdTargetEdit, WS_EX_CLIENTEDGE);
  edDatenZiel.browse = CreateControl(handle_, L"BUTTON", "", kBrowseStyle, kIdTargetBrowse);
  edDatenQuelle.edit =
      CreateControl(handle_, L"EDIT", "", kEditStyle, kIdSourceEdit, WS_EX_CLIENTEDGE);
  edDatenQuelle.browse = CreateControl(handle_, L"BUTTON", "", kBrowseStyle, kIdSourceBrowse);

  // Alt+F, a key no other control of the dialog has, goes to the box.
  format_label_ = CreateControl(handle_, L"STATIC", design::kFormatLabel, SS_LEFT, kIdFormatLabel);
  format_box_ = CreateControl(handle_, L"COMBOBOX", "", kTabStop | CBS_DROPDOWNLIST | WS_VSCROLL,
                              kIdFormatBox);
  for (auto format : kFormatItems) {
    SendMessageW(format_box_, CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(Wide(conversion::FormatTitle(format)).c_str()));
  }

  // Each check box with its own access key, N, G and M: no other control
  // of the dialog has them.
  decimals_check_ =
      CreateControl(handle_, L"BUTTON", design::kDecimalsCaption, kCheckStyle, kIdDecimalsCheck);
  chart_check_ =
      CreateControl(handle_, L"BUTTON", design::kChartCaption, kCheckStyle, kIdChartCheck);
  continue_series_check_ = CreateControl(handle_, L"BUTTON", design::kContinueSeriesCaption,
                                         kCheckStyle, kIdContinueSeriesCheck);
}

void TfrmOptionen::LayOut(UINT dpi, POINT at) {
  dpi_ = dpi;
  // The new font and picture reach the controls before the old ones go.
  OwnedFont font = ControlFont(dpi);
  SetFontOfAll(handle_, font.get());
  font_ = std::move(font);
  auto picture = std::make_unique<ButtonPicture>(window_rules::OpenFolderGlyph(), dpi);
  for (HWND browse : {edDatenQuelle.browse, edDatenZiel.browse}) {
    picture->ShowOn(browse, BUTTON_IMAGELIST_ALIGN_CENTER);
  }
  folder_picture_ = std::move(picture);

  RECT frame{0, 0, Scaled(design::kClientWidth, dpi), Scaled(design::kClientHeight, dpi)};
  AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(GetWindowLongPtrW(handle_, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrW(handle_, GWL_EXSTYLE)), dpi);
  SetWindowPos(handle_, nullptr, at.x, at.y, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOZORDER | SWP_NOACTIVATE);

  PlaceLabel(lbl1, design::kSourceLabelAt, dpi, font_.get());
  PlaceLabel(lbl2, design::kTargetLabelAt, dpi, font_.get());
  PlaceLabel(format_label_, design::kFormatLabelAt, dpi, font_.get());
  Place(edDatenQuelle.edit, EditRect(design::kSourceField), dpi);
  Place(edDatenQuelle.browse, BrowseRect(design::kSourceField), dpi);
  Place(edDatenZiel.edit, EditRect(design::kTargetField), dpi);
  Place(edDatenZiel.browse, BrowseRect(design::kTargetField), dpi);
  Place(format_box_,
        {design::kFormatBox.left, design::kFormatBox.top, design::kFormatBox.width,
         design::kFormatBox.height + kFormatListHeight},
        dpi);
  Place(decimals_check_, design::kDecimalsBox, dpi);
  Place(chart_check_, design::kChartBox, dpi);
  Place(continue_series_check_, design::kContinueSeriesBox, dpi);
  Place(btnBack, design::kBackButton, dpi);
  // The dialog's background too, where the controls stood before.
  RedrawWindow(handle_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void TfrmOptionen::FormShow() {
  SetWindowTextW(edDatenZiel.edit, Wide(edDatenZiel.initial_dir).c_str());
  SetWindowTextW(edDatenQuelle.edit, Wide(edDatenQuelle.initial_dir).c_str());
  const conversion::RunOptions& shown = edited_.run_options;
  SendMessageW(format_box_, CB_SETCURSEL,
               static_cast<WPARAM>(
                   std::find(std::begin(kFormatItems), std::end(kFormatItems), shown.format) -
                   std::begin(kFormatItems)),
               0);
  SetChecked(decimals_check_, shown.decimals);
  SetChecked(chart_check_, shown.chart);
  SetChecked(continue_series_check_, shown.continue_series);
}

void TfrmOptionen::FormDestroy() {
  if (!opened_) return;
  RECT frame{};
  if (GetWindowRect(handle_, &frame)) {
    place_ = {frame.left, frame.top};
    placed_ = true;
  }
  edited_.FSourceDir = TakeDirectory(edDatenQuelle, edited_.FSourceDir);
  edited_.FTargetDir = TakeDirectory(edDatenZiel, edited_.FTargetDir);
  conversion::RunOptions& chosen = edited_.run_options;
  const LRESULT item = SendMessageW(format_box_, CB_GETCURSEL, 0, 0);
  if (item >= 0 && item < static_cast<LRESULT>(std::size(kFormatItems))) {
    chosen.format = kFormatItems[item];
  }
  chosen.decimals = IsChecked(decimals_check_);
  chosen.chart = IsChecked(chart_check_);
  chosen.continue_series = IsChecked(continue_series_check_);
}

// "&Zurück"'s path and the close box's: ends the modal run.
void TfrmOptionen::btnBackClick() { EndDialog(handle_, 0); }

void TfrmOptionen::Browse(DirectoryField& field) {
  if (const std::optional<std::string> chosen =
          prompts_.ChooseFolder(handle_, StartFolder(field))) {
    const std::string folder = WithoutTrailingSeparator(*chosen);
    SetWindowTextW(field.edit, Wide(folder).c_str());
    if (IsDirectory(folder)) field.initial_dir = folder;
  }
  // The dialog's way to focus selects the whole text; the caret goes to its
  // end instead, as after typing it.
  SendMessageW(handle_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(field.edit), TRUE);
  const auto end = static_cast<WPARAM>(GetWindowTextLengthW(field.edit));
  SendMessageW(field.edit, EM_SETSEL, end, static_cast<LPARAM>(end));
}

std::string TfrmOptionen::StartFolder(const DirectoryField& field) {
  std::string folder = Narrow(WindowText(field.edit));
  if (folder.empty()) folder = field.initial_dir;
  if (!IsDirectory(folder)) folder = CurrentDriveRoot();  // an empty one too
  return folder;
}

std::string TfrmOptionen::TakeDirectory(const DirectoryField& field, const std::string& before) {
  const std::wstring text = WindowText(field.edit);
  return text == Wide(before) ? before : Narrow(text);
}

}  // namespace winapp
