#include "winapp/prompts.h"

#include <commctrl.h>
#include <shobjidl.h>

#include "platform/windows_support.h"
#include "winapp/com_ptr.h"
#include "winapp/open_dialog.h"

namespace winapp {
namespace {

using platform::windows::Narrow;
using platform::windows::Wide;

constexpr int kYesButton = 100;
constexpr int kNoButton = 101;

void ShowBox(HWND owner, UINT icon, const std::string& caption, const std::string& text) {
  MessageBoxW(owner, Wide(text).c_str(), Wide(caption).c_str(), MB_OK | icon);
}

}  // namespace

bool DialogPrompts::RunOpenDialog(TOpenDialog& dialog, HWND owner) { return dialog.Execute(owner); }

std::optional<std::string> DialogPrompts::ChooseFolder(HWND owner,
                                                       const std::string& start_folder) {
  // The system's folder chooser: the open dialog for folders, which has the
  // button for a new folder.
  ComPtr<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IFileOpenDialog, dialog.out_void()))) {
    return std::nullopt;
  }
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR);
  ComPtr<IShellItem> start;
  if (SUCCEEDED(SHCreateItemFromParsingName(Wide(start_folder).c_str(), nullptr, IID_IShellItem,
                                            start.out_void()))) {
    dialog->SetFolder(start.get());
  }
  ComPtr<IShellItem> chosen;
  if (FAILED(dialog->Show(owner)) || FAILED(dialog->GetResult(chosen.out()))) return std::nullopt;
  wchar_t* path = nullptr;
  if (FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path))) return std::nullopt;
  std::string folder = Narrow(path);
  CoTaskMemFree(path);
  return folder;
}

bool DialogPrompts::AskWarning(HWND owner, const std::string& caption, const std::string& text) {
  // A task dialog, since a message box's buttons speak the system's
  // language; the close box and Escape cancel it, which counts as "&Nein".
  const TASKDIALOG_BUTTON buttons[] = {{kYesButton, L"&Ja"}, {kNoButton, L"&Nein"}};
  const std::wstring wide_caption = Wide(caption);
  const std::wstring wide_text = Wide(text);
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = owner;
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
  config.pszWindowTitle = wide_caption.c_str();
  config.pszMainIcon = TD_WARNING_ICON;
  config.pszContent = wide_text.c_str();
  config.cButtons = 2;
  config.pButtons = buttons;
  config.nDefaultButton = kYesButton;
  int pressed = 0;
  if (FAILED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) return false;
  return pressed == kYesButton;
}

void DialogPrompts::ShowMessage(HWND owner, const std::string& caption, const std::string& text) {
  ShowBox(owner, 0, caption, text);
}

void DialogPrompts::ShowError(HWND owner, const std::string& caption, const std::string& text) {
  ShowBox(owner, MB_ICONERROR, caption, text);
}

}  // namespace winapp
