#pragma once
// TfrmOptionen, the options dialog in which the user edits the source and
// target directories. The main window creates it hidden at start and shows
// it modally from its "Optionen" button: it writes each field's InitialDir
// before and reads each field's text after. The dialog has no Cancel;
// however it is closed, the fields' texts are what counts.

#include <QDialog>

class QLabel;
class QPushButton;

namespace app {

class HandlerGuard;
class Prompts;
class TDirectoryEdit;

class TfrmOptionen : public QDialog {
  Q_OBJECT

 public:
  // The folder chooser goes through `prompts`; every handler is entered
  // through `guard`.
  TfrmOptionen(QWidget* parent, Prompts& prompts, HandlerGuard& guard);

  // The controls in the order of the dialog's description.
  QLabel* lbl1 = nullptr;
  QPushButton* btnBack = nullptr;
  QLabel* lbl2 = nullptr;
  TDirectoryEdit* edDatenZiel = nullptr;
  TDirectoryEdit* edDatenQuelle = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  // Escape does nothing: the dialog has no cancel button.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void CreateComponents(Prompts& prompts);
  void FormShow(QObject* Sender);
  void btnBackClick(QObject* Sender);

  HandlerGuard& guard_;
};

}  // namespace app
