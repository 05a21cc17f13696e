#include "winapp/open_dialog.h"

#include <shobjidl.h>

#include <atomic>

#include "platform/path.h"
#include "platform/windows_support.h"
#include "winapp/com_ptr.h"
#include "window_rules/file_choice.h"

namespace winapp {
namespace {

using platform::windows::Narrow;
using platform::windows::Wide;

// The file-system path of `item`, or nothing for an item that has none.
std::string ItemPath(IShellItem& item) {
  wchar_t* name = nullptr;
  if (FAILED(item.GetDisplayName(SIGDN_FILESYSPATH, &name))) return {};
  std::string path = Narrow(name);
  CoTaskMemFree(name);
  return path;
}

std::vector<std::string> ChosenPaths(IFileOpenDialog& dialog) {
  std::vector<std::string> paths;
  ComPtr<IShellItemArray> items;
  if (FAILED(dialog.GetResults(items.out()))) return paths;
  DWORD count = 0;
  items->GetCount(&count);
  for (DWORD i = 0; i < count; ++i) {
    ComPtr<IShellItem> item;
    if (FAILED(items->GetItemAt(i, item.out()))) continue;
    std::string path = ItemPath(*item.get());
    if (!path.empty()) paths.push_back(std::move(path));
  }
  return paths;
}

// The dialog's events: only the confirmation, which runs the close check.
class ConfirmEvents final : public IFileDialogEvents {
 public:
  explicit ConfirmEvents(TOpenDialog& owner) : owner_(owner) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_IFileDialogEvents) {
      *object = static_cast<IFileDialogEvents*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Lives on the stack of Execute, which outlives every reference the
  // dialog holds.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }

  HRESULT STDMETHODCALLTYPE OnFileOk(IFileDialog* dialog) override {
    ComPtr<IFileOpenDialog> open;
    if (FAILED(dialog->QueryInterface(IID_IFileOpenDialog, open.out_void()))) return S_OK;
    const std::vector<std::string> paths = ChosenPaths(*open.get());
    if (paths.empty()) return S_OK;
    HWND window = nullptr;
    ComPtr<IOleWindow> ole_window;
    if (SUCCEEDED(dialog->QueryInterface(IID_IOleWindow, ole_window.out_void()))) {
      ole_window->GetWindow(&window);
    }
    // S_FALSE keeps the dialog open.
    return owner_.Confirm(window, paths) ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE OnFolderChanging(IFileDialog*, IShellItem*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnFolderChange(IFileDialog*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnSelectionChange(IFileDialog*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnShareViolation(IFileDialog*, IShellItem*,
                                             FDE_SHAREVIOLATION_RESPONSE*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnTypeChange(IFileDialog*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnOverwrite(IFileDialog*, IShellItem*,
                                        FDE_OVERWRITE_RESPONSE*) override {
    return S_OK;
  }

 private:
  TOpenDialog& owner_;
  std::atomic<ULONG> references_{1};
};

// The folder `path` names as a shell item, or nothing.
ComPtr<IShellItem> FolderItem(const std::string& path) {
  ComPtr<IShellItem> item;
  if (!path.empty()) {
    SHCreateItemFromParsingName(Wide(path).c_str(), nullptr, IID_IShellItem, item.out_void());
  }
  return item;
}

std::string CurrentDirectory() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) return {};
    if (length < buffer.size()) return Narrow(std::wstring_view(buffer.data(), length));
    buffer.resize(length);
  }
}

}  // namespace

void TOpenDialog::SetFilter(std::string name, std::string pattern) {
  filter_name_ = std::move(name);
  filter_pattern_ = std::move(pattern);
}

bool TOpenDialog::Execute(HWND owner) {
  ComPtr<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IFileOpenDialog, dialog.out_void()))) {
    return false;
  }
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  // Neither the file nor its folder needs to exist; the files are taken
  // as the user names them, links too.
  options &= ~static_cast<FILEOPENDIALOGOPTIONS>(FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST);
  options |= FOS_ALLOWMULTISELECT | FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR | FOS_NODEREFERENCELINKS;
  dialog->SetOptions(options);
  const std::wstring title = Wide(title_);
  dialog->SetTitle(title.c_str());
  const std::wstring filter_name = Wide(filter_name_);
  const std::wstring filter_pattern = Wide(filter_pattern_);
  const COMDLG_FILTERSPEC filter{filter_name.c_str(), filter_pattern.c_str()};
  dialog->SetFileTypes(1, &filter);
  const std::wstring default_ext = Wide(default_ext_);
  dialog->SetDefaultExtension(default_ext.c_str());
  // The folder of the file confirmed last, with its name preset; before
  // the first, the initial directory or else the current one, never the
  // folder the system remembers from an earlier program run.
  std::string folder_path = initial_dir_.empty() ? CurrentDirectory() : initial_dir_;
  if (!files_.empty()) {
    folder_path = platform::ExtractFilePath(files_.front());
    dialog->SetFileName(Wide(platform::ExtractFileName(files_.front())).c_str());
  }
  if (ComPtr<IShellItem> folder = FolderItem(folder_path)) dialog->SetFolder(folder.get());

  ConfirmEvents events(*this);
  DWORD cookie = 0;
  const bool advised = SUCCEEDED(dialog->Advise(&events, &cookie));
  const HRESULT shown = dialog->Show(owner);
  if (advised) dialog->Unadvise(cookie);
  return SUCCEEDED(shown);
}

bool TOpenDialog::Confirm(HWND dialog, const std::vector<std::string>& paths) {
  files_.clear();
  for (const std::string& path : paths)
    files_.push_back(window_rules::WithDefaultExt(path, default_ext_));
  bool can_close = true;
  if (on_can_close_) on_can_close_(dialog, can_close);
  return can_close;
}

}  // namespace winapp
