#include "app/WindowFont.h"

#include <QStringList>

namespace app {
namespace {

constexpr int kWindowFontPixels = 11;

}  // namespace

// "MS Sans Serif" where it is installed, else Liberation Sans, whose widths
// are those of the fonts that stand in for it.
QFont WindowFont() {
  QFont font;
  font.setFamilies({"MS Sans Serif", "Liberation Sans"});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(kWindowFontPixels);
  return font;
}

}  // namespace app
