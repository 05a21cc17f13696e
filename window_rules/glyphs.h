#pragma once
// The pictures of the main window's buttons: an open folder, cogwheels and a
// door, each with an enabled and a disabled look. One drawing each, which
// every window turns into its toolkit's image.

#include <array>
#include <cstdint>

namespace window_rules {

inline constexpr int kGlyphSize = 16;

// One picture, 16 by 16 pixels in rows from the top, each 0xAARRGGBB with
// an alpha of 0 (transparent) or 0xFF.
using GlyphPixels = std::array<std::uint32_t, kGlyphSize * kGlyphSize>;

struct Glyph {
  GlyphPixels enabled;
  GlyphPixels disabled;
};

Glyph OpenFolderGlyph();
Glyph CogwheelsGlyph();
Glyph DoorGlyph();

}  // namespace window_rules
