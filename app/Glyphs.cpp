#include "app/Glyphs.h"

#include <QImage>
#include <QPixmap>

#include "window_rules/glyphs.h"

namespace app {
namespace {

QPixmap GlyphPixmap(const window_rules::GlyphPixels& pixels) {
  QImage image(window_rules::kGlyphSize, window_rules::kGlyphSize, QImage::Format_ARGB32);
  for (int y = 0; y < window_rules::kGlyphSize; ++y) {
    for (int x = 0; x < window_rules::kGlyphSize; ++x) {
      image.setPixel(x, y, pixels[static_cast<std::size_t>(y * window_rules::kGlyphSize + x)]);
    }
  }
  return QPixmap::fromImage(image);
}

QIcon GlyphIcon(const window_rules::Glyph& glyph) {
  QIcon icon;
  icon.addPixmap(GlyphPixmap(glyph.enabled), QIcon::Normal);
  icon.addPixmap(GlyphPixmap(glyph.disabled), QIcon::Disabled);
  return icon;
}

}  // namespace

QIcon OpenFolderGlyph() { return GlyphIcon(window_rules::OpenFolderGlyph()); }
QIcon CogwheelsGlyph() { return GlyphIcon(window_rules::CogwheelsGlyph()); }
QIcon DoorGlyph() { return GlyphIcon(window_rules::DoorGlyph()); }

}  // namespace app
