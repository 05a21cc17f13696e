#include "app/Optionen.h"

namespace app {

TfrmOptionen::TfrmOptionen(QWidget* parent) : QDialog(parent) {
  setObjectName("frmOptionen");
  setWindowTitle("Optionen");
}

}  // namespace app
