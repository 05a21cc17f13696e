#include "window_rules/glyphs.h"

#include <cstddef>
#include <string_view>

namespace window_rules {
namespace {

// Each picture is a 32 by 16 bitmap of 16 colours holding two 16 by 16
// images side by side, the enabled look first and the disabled one second.
// The colour of its lower-left pixel is drawn transparent. One character
// stands for one pixel, named after its colour in kPalette.
using GlyphRows = std::array<std::string_view, kGlyphSize>;

struct PaletteEntry {
  char name;
  std::uint32_t colour;  // 0xRRGGBB
};

// The 16 colours of the classic 4-bit palette.
constexpr std::array<PaletteEntry, 16> kPalette = {{
    {'#', 0x000000},
    {'m', 0x800000},
    {'g', 0x008000},
    {'o', 0x808000},
    {'n', 0x000080},
    {'p', 0x800080},
    {'t', 0x008080},
    {'s', 0xC0C0C0},
    {'d', 0x808080},
    {'r', 0xFF0000},
    {'l', 0x00FF00},
    {'y', 0xFFFF00},
    {'b', 0x0000FF},
    {'.', 0xFF00FF},
    {'a', 0x00FFFF},
    {'w', 0xFFFFFF},
}};

constexpr GlyphRows kOpenFolder = {
    "................................", "................................",
    ".####............dddd...........", "#wyyy#..........d.wwwd..........",
    "#yoooo#######...dwddddddddddd...", "#yooooooooooo#..dwdddddddddddd..",
    "#yooooooooooo#..dwddddddddddddw.", "#yoo###########.dwddddddddddddd.",
    "#yo#wwwwwwwwwwy#dwddwwwwwwwwwwwd", "#yo#yyyyyyyyyy#.dwddw.........d.",
    "#y#wyyyyyyyyyo#.dwdww........ddw", "#y#yyyyyyyyyo#..dwdw........ddww",
    "##wyyyyyyyyo#...dd.w.......ddww.", "##yyyyyyyyo#....ddw.......ddww..",
    "###########.....dddddddddddww...", ".................wwwwwwwwwww....",
};

constexpr GlyphRows kCogwheels = {
    "....###.............ddd.........", ".##.#w#.##.......dd.dwdwdd......",
    ".#w#www#d#.......dwd.w.d.dw.....", "..#wwsss#.........d.w...d.w.....",
    "###ws#ss###.....dddw.d..ddd.....", "#www#.#sdd#.....dwwwd.d..wdw....",
    "###ss#sd###.....ddd..d.wdddw....", "..#ssssd#.#.#....wdw..w.dwdwd...",
    ".#w#ssd#d#w#s#...d.d...d.d.d.d..", ".##.#d#.#wwssd#..dd.d.d.d.w.w.d.",
    "....####wws#sdd#..wwdddd.w.d...d", "........#s#.#d#......wwwd.d.d.d.",
    ".......#ssd#ddd#.......d.w.d.w.d", "........#sdddd#.........d...w.d.",
    ".........#s#d#...........d.d.d.w", "..........#.#.............d.d.w.",
};

constexpr GlyphRows kDoor = {
    "................................", "..############....dddddddddddd..",
    "..#ssssssssss#....dwwwwwwwwwwdw.", "..#s########d#....dwddddddddddw.",
    "..#s#mmmmmm#d#....dwdwwwwwwdddw.", "..#s#m###mm#d#....dwdwddd..dddw.",
    "..#s#m#mrmm#d#....dwdwdwww.dddw.", "..#s#mrrrmm#d#....dwdw.w...dddw.",
    "..#s#mmmmyy#d#....dwdw.....dddw.", "..#s#m###mo#d#....dwdwddd..dddw.",
    "..#s#m#mrmm#d#....dwdwdwww.dddw.", "..#s#m#mrmm#d#....dwdwdw...dddw.",
    "..#s#mrrrmm#d#....dwdw.w...dddw.", "..#s#mmmmmm#d#....dwdw.....dddw.",
    "..############....ddddddddddddw.", "...................wwwwwwwwwwww.",
};

constexpr const PaletteEntry* FindColour(char name) {
  for (const PaletteEntry& entry : kPalette) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// True when every row holds both images and names only palette colours.
constexpr bool IsGlyph(const GlyphRows& rows) {
  for (std::string_view row : rows) {
    if (row.size() != 2 * kGlyphSize) return false;
    for (char pixel : row) {
      if (FindColour(pixel) == nullptr) return false;
    }
  }
  return true;
}
static_assert(IsGlyph(kOpenFolder) && IsGlyph(kCogwheels) && IsGlyph(kDoor));

// The image whose left edge is column `left` of the drawing: the drawing's
// lower-left colour transparent, every other one opaque.
GlyphPixels Image(const GlyphRows& rows, std::size_t left) {
  constexpr auto kSide = static_cast<std::size_t>(kGlyphSize);
  const std::uint32_t transparent = FindColour(rows[kSide - 1][0])->colour;
  GlyphPixels pixels{};
  for (std::size_t y = 0; y < kSide; ++y) {
    for (std::size_t x = 0; x < kSide; ++x) {
      const std::uint32_t colour = FindColour(rows[y][left + x])->colour;
      pixels[y * kSide + x] = colour == transparent ? 0u : 0xFF000000u | colour;
    }
  }
  return pixels;
}

Glyph MakeGlyph(const GlyphRows& rows) {
  return {Image(rows, 0), Image(rows, static_cast<std::size_t>(kGlyphSize))};
}

}  // namespace

Glyph OpenFolderGlyph() { return MakeGlyph(kOpenFolder); }
Glyph CogwheelsGlyph() { return MakeGlyph(kCogwheels); }
Glyph DoorGlyph() { return MakeGlyph(kDoor); }

}  // namespace window_rules
