#pragma once
// The font of the program's windows and their buttons: "MS Sans Serif" with
// an 11-pixel character height.

#include <QFont>

namespace app {

QFont WindowFont();

}  // namespace app
