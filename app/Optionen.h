#pragma once
// TfrmOptionen, the options dialog in which the user edits the source and
// target directories. The program creates it hidden at start; it is shown
// modally from the main window's "Optionen" button.

#include <QDialog>

namespace app {

class TfrmOptionen : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmOptionen(QWidget* parent);
};

}  // namespace app
