#pragma once
// TOpenDialog, the open-file dialog component: Qt's own (non-native) file
// dialog, held for the program's whole life, that behaves like the open
// dialog of the program's original platform. The user may choose several
// files at once, selected in the list or typed in quotes ("a.csv" "b.csv").
// The confirmed files run a close check while the dialog is still open, and
// the default extension goes only onto a typed name that has none and names
// no existing file, so the check sees the real name of an existing file.

#include <QFileDialog>
#include <functional>
#include <string>
#include <vector>

namespace app {

class TOpenDialog : public QFileDialog {
  Q_OBJECT

 public:
  // The close check. It runs with CanClose true on entry; setting it to
  // false keeps the dialog open.
  using CanCloseHandler = std::function<void(QObject* Sender, bool& CanClose)>;

  explicit TOpenDialog(QWidget* parent);

  // The extension (without its dot) that a typed name without one gets.
  void SetDefaultExt(std::string ext) { default_ext_ = std::move(ext); }
  // The folder the dialog opens in; while empty, the current directory.
  const std::string& InitialDir() const { return initial_dir_; }
  void SetInitialDir(std::string dir) { initial_dir_ = std::move(dir); }
  // The full paths the user last confirmed, also ones the close check
  // refused, in the order the dialog gives them.
  const std::vector<std::string>& Files() const { return files_; }
  // The first of Files(), or empty; it presets the file-name field when the
  // dialog opens next.
  std::string FileName() const { return files_.empty() ? std::string() : files_.front(); }
  void SetOnCanClose(CanCloseHandler handler) { on_can_close_ = std::move(handler); }

  // Shows the dialog modally. Returns true when the user confirmed files
  // that the close check let through, false when the user cancelled.
  bool Execute();
  // What the dialog does when the user confirms `paths` (at least one):
  // applies the default extension to each, takes the results as Files and
  // runs the close check. Returns whether the dialog may close.
  bool Confirm(const std::vector<std::string>& paths);

  // Qt calls this when the user confirms the selection.
  void accept() override;

 private:
  // The names of the file-name field when it lists them in quotes, as full
  // paths from the folder shown; none for one name without quotes.
  QStringList QuotedNames() const;
  // Whether the dialog's folder view follows changes on disk: only while
  // the dialog is open.
  void WatchFolder(bool watch);

  std::string default_ext_;
  std::string initial_dir_;
  std::vector<std::string> files_;
  CanCloseHandler on_can_close_;
};

}  // namespace app
