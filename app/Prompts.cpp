#include "app/Prompts.h"

#include <QMessageBox>
#include <QPushButton>

#include "app/OpenDialog.h"

namespace app {
namespace {

void ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text) {
  QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace

bool DialogPrompts::RunOpenDialog(TOpenDialog& dialog) { return dialog.Execute(); }

bool DialogPrompts::AskWarning(QWidget* parent, const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::NoButton, parent);
  box.setTextFormat(Qt::PlainText);
  QPushButton* yes = box.addButton("&Ja", QMessageBox::YesRole);
  QPushButton* no = box.addButton("&Nein", QMessageBox::NoRole);
  box.setDefaultButton(yes);
  box.setEscapeButton(no);  // the close box and Escape answer "&Nein"
  box.exec();
  return box.clickedButton() == yes;
}

void DialogPrompts::ShowMessage(QWidget* parent, const QString& caption, const QString& text) {
  ShowBox(parent, QMessageBox::NoIcon, caption, text);
}

void DialogPrompts::ShowError(QWidget* parent, const QString& caption, const QString& text) {
  ShowBox(parent, QMessageBox::Critical, caption, text);
}

}  // namespace app
