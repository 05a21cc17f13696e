#include "app/OpenDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QTreeView>

#include <algorithm>

#include "app/QtPath.h"
#include "window_rules/file_choice.h"

namespace app {

TOpenDialog::TOpenDialog(QWidget* parent) : QFileDialog(parent) {
  // Qt's own dialog, because only it lets the close check keep it open.
  setOption(QFileDialog::DontUseNativeDialog);
  setAcceptMode(QFileDialog::AcceptOpen);
  // Neither the file nor its folder needs to exist. Qt's mode for several
  // files would require them to, so the mode for any one file is widened
  // to several in both of the folder's views; a typed list in quotes is
  // read in every mode.
  setFileMode(QFileDialog::AnyFile);
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(findChild<QListView*>()),
                                  static_cast<QAbstractItemView*>(findChild<QTreeView*>())}) {
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  }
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
  selectFile(QtPath(FileName()));
  WatchFolder(true);
  const bool accepted = exec() == QDialog::Accepted;
  WatchFolder(false);
  return accepted;
}

bool TOpenDialog::Confirm(const std::vector<std::string>& paths) {
  files_.clear();
  for (const std::string& path : paths)
    files_.push_back(window_rules::WithDefaultExt(path, default_ext_));
  bool can_close = true;
  if (on_can_close_) on_can_close_(this, can_close);
  return can_close;
}

QStringList TOpenDialog::QuotedNames() const {
  const QString text = findChild<QLineEdit*>("fileNameEdit")->text();
  QStringList names;
  if (!text.contains('"')) return names;
  // "a.csv" "b.csv": every second part stands between quotes.
  const QStringList parts = text.split('"');
  for (qsizetype i = 1; i < parts.size(); i += 2) names << directory().absoluteFilePath(parts[i]);
  return names;
}

void TOpenDialog::accept() {
  // Qt takes the files selected in the list over the names typed, and
  // typing selects only those of them the list shows: a typed list that
  // holds every selected file is what the user confirms.
  QStringList chosen = selectedFiles();
  const QStringList typed = QuotedNames();
  if (typed.size() > 1 && std::all_of(chosen.begin(), chosen.end(),
                                      [&](const QString& file) { return typed.contains(file); })) {
    chosen = typed;
  }
  // Folders selected beside files are passed over.
  std::vector<std::string> files;
  for (const QString& file : chosen) {
    if (!QFileInfo(file).isDir()) files.push_back(SystemPath(file));
  }
  // A folder alone is opened, an empty name ignored, as Qt's dialog does it.
  if (files.empty()) {
    QFileDialog::accept();
    return;
  }
  // Qt's own accept would emit the names without our default extension.
  if (Confirm(files)) QDialog::accept();
}

}  // namespace app
