#pragma once
// TOpenDialog, the open-file dialog component: the system's own dialog,
// held for the program's whole life. The user may choose several files at
// once. The confirmed files run a close check while the dialog is still
// open, and the default extension goes only onto a name that has none and
// names no existing file, so the check sees the real name of an existing
// file.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace winapp {

class TOpenDialog {
 public:
  // The close check, over the dialog's window `dialog`. It runs with
  // CanClose true on entry; setting it to false keeps the dialog open.
  using CanCloseHandler = std::function<void(HWND dialog, bool& CanClose)>;

  void SetTitle(std::string title) { title_ = std::move(title); }
  // The one filter: its name as the dialog shows it, and its pattern.
  void SetFilter(std::string name, std::string pattern);
  // The extension (without its dot) that a typed name without one gets.
  void SetDefaultExt(std::string ext) { default_ext_ = std::move(ext); }
  // The folder the dialog opens in; while empty, the current directory.
  const std::string& InitialDir() const { return initial_dir_; }
  void SetInitialDir(std::string dir) { initial_dir_ = std::move(dir); }
  // The full paths the user last confirmed, also ones the close check
  // refused, in the order the dialog gives them.
  const std::vector<std::string>& Files() const { return files_; }
  void SetOnCanClose(CanCloseHandler handler) { on_can_close_ = std::move(handler); }

  // Shows the system's dialog modally over `owner`. Returns true when the
  // user confirmed files that the close check let through, false when the
  // user cancelled.
  bool Execute(HWND owner);
  // What the dialog `dialog` does when the user confirms `paths` (at least
  // one):
  // applies the default extension to each, takes the results as Files and
  // runs the close check. Returns whether the dialog may close.
  bool Confirm(HWND dialog, const std::vector<std::string>& paths);

 private:
  std::string title_;
  std::string filter_name_;
  std::string filter_pattern_;
  std::string default_ext_;
  std::string initial_dir_;
  std::vector<std::string> files_;
  CanCloseHandler on_can_close_;
};

}  // namespace winapp
