#include "app/OpenDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>

#include "app/QtPath.h"
#include "platform/file_exists.h"
#include "platform/path.h"

namespace app {

TOpenDialog::TOpenDialog(QWidget* parent) : QFileDialog(parent) {
  // Qt's own dialog, because only it lets the close check keep it open.
  setOption(QFileDialog::DontUseNativeDialog);
  setAcceptMode(QFileDialog::AcceptOpen);
  // Neither the file nor its folder needs to exist.
  setFileMode(QFileDialog::AnyFile);
  WatchFolder(false);
}

void TOpenDialog::WatchFolder(bool watch) {
  // Qt's dialog keeps its folder under watch even while hidden, and every
  // change there (the workbook a run saves, say) would be looked at again
  // inside the run's processing of pending messages.
  for (QFileSystemModel* model : findChildren<QFileSystemModel*>()) {
    model->setOption(QFileSystemModel::DontWatchForChanges, !watch);
  }
}

bool TOpenDialog::Execute() {
  // Without an initial directory the current one, as the original dialog
  // does, not the folder that Qt remembers from an earlier program run.
  setDirectory(initial_dir_.empty() ? QDir::currentPath() : QtPath(initial_dir_));
  selectFile(QtPath(file_name_));
  WatchFolder(true);
  const bool accepted = exec() == QDialog::Accepted;
  WatchFolder(false);
  return accepted;
}

bool TOpenDialog::Confirm(const std::string& path) {
  file_name_ = WithDefaultExt(path);
  bool can_close = true;
  if (on_can_close_) on_can_close_(this, can_close);
  return can_close;
}

void TOpenDialog::accept() {
  const QStringList chosen = selectedFiles();
  // A folder is opened, an empty name ignored, as Qt's dialog does it.
  if (chosen.isEmpty() || QFileInfo(chosen.first()).isDir()) {
    QFileDialog::accept();
    return;
  }
  // Qt's own accept would emit the name without our default extension.
  if (Confirm(SystemPath(chosen.first()))) QDialog::accept();
}

std::string TOpenDialog::WithDefaultExt(const std::string& path) const {
  if (default_ext_.empty() || !platform::ExtractFileExt(path).empty() ||
      platform::FileExists(path)) {
    return path;
  }
  return path + '.' + default_ext_;
}

}  // namespace app
