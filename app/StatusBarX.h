#pragma once
// TStatusBarX, the status bar of the main window: Qt's status bar showing one
// line of text (its simple text, shown with showMessage), that other widgets
// may be placed on.

#include <QStatusBar>

namespace app {

class TStatusBarX : public QStatusBar {
  Q_OBJECT

 public:
  explicit TStatusBarX(QWidget* parent);
};

}  // namespace app
