/*
 * Shows the real dialogs, each in a nested event loop, so a call returns only once the user has
 * answered. The chooser and the boxes live on the stack for one call, whereas the open-file dialog
 * is the caller's and outlasts its run.
 */
#include "app/Prompts.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "app/OpenDialog.h"
#include "app/QtPath.h"

namespace app {
namespace {

void ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text) {
  QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
  // The default format guesses from the content, so a message containing tags could be displayed
  // as markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace

bool DialogPrompts::RunOpenDialog(TOpenDialog& dialog) { return dialog.Execute(); }

std::optional<std::string> DialogPrompts::ChooseFolder(QWidget* parent,
                                                       const std::string& start_folder) {
  // Qt's own chooser: it has the new-folder button on every desktop, and it
  // starts exactly in the folder it is given.
  QFileDialog chooser(parent);
  chooser.setOption(QFileDialog::DontUseNativeDialog);
  chooser.setFileMode(QFileDialog::Directory);
  chooser.setOption(QFileDialog::ShowDirsOnly);
  chooser.setDirectory(QtPath(start_folder));
  // An accepted chooser without a selection counts as cancelled, which also keeps first() below
  // from an empty list.
  if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  return SystemPath(chooser.selectedFiles().first());
}

bool DialogPrompts::AskWarning(QWidget* parent, const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::NoButton, parent);
  box.setTextFormat(Qt::PlainText);
  QPushButton* yes = box.addButton("&Ja", QMessageBox::YesRole);
  QPushButton* no = box.addButton("&Nein", QMessageBox::NoRole);
  // Enter in an untouched box therefore answers "&Ja", the opposite of Escape.
  box.setDefaultButton(yes);
  box.setEscapeButton(no);  // the close box and Escape answer "&Nein"
  box.exec();
  // Compared by pointer, because exec's return value names no standard button when the buttons are
  // custom ones.
  return box.clickedButton() == yes;
}

void DialogPrompts::ShowMessage(QWidget* parent, const QString& caption, const QString& text) {
  ShowBox(parent, QMessageBox::NoIcon, caption, text);
}

void DialogPrompts::ShowError(QWidget* parent, const QString& caption, const QString& text) {
  ShowBox(parent, QMessageBox::Critical, caption, text);
}

}  // namespace app
