#pragma once
// The windows' sizes and fonts on a monitor of any dpi. The design gives
// every size in pixels at 96 dpi; the program is DPI-aware per monitor, so
// each window scales them with the dpi of the monitor it is on and scales
// anew when it moves to another.

#include <windows.h>

namespace winapp {

inline constexpr UINT kDesignDpi = 96;

// `pixels` at 96 dpi, at `dpi`.
inline int Scaled(int pixels, UINT dpi) {
  return MulDiv(pixels, static_cast<int>(dpi), static_cast<int>(kDesignDpi));
}

// The dpi `window` is shown at.
UINT WindowDpi(HWND window);

// A font the window owns and deletes.
class OwnedFont {
 public:
  OwnedFont() = default;
  explicit OwnedFont(HFONT font) : font_(font) {}
  OwnedFont(const OwnedFont&) = delete;
  OwnedFont& operator=(const OwnedFont&) = delete;
  OwnedFont(OwnedFont&& other) noexcept : font_(other.font_) { other.font_ = nullptr; }
  OwnedFont& operator=(OwnedFont&& other) noexcept;
  ~OwnedFont();
  HFONT get() const { return font_; }

 private:
  HFONT font_ = nullptr;
};

// "MS Sans Serif" at 8 points, the controls' font.
OwnedFont ControlFont(UINT dpi);
// "Courier New", 15 pixels high at 96 dpi, the log's font.
OwnedFont LogFont(UINT dpi);

// Gives `window` and every child of it `font`.
void SetFontOfAll(HWND window, HFONT font);

}  // namespace winapp
