#include "app/StatusBarX.h"

namespace app {

// The class exists to accept child controls. Every Qt widget takes child
// widgets as it is, so the base construction already does all it needs.
TStatusBarX::TStatusBarX(QWidget* parent) : QStatusBar(parent) {}

}  // namespace app
