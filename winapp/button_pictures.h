#pragma once
// A button's picture as the system's buttons show one: an image list with
// the picture's enabled look for every state but the disabled one, drawn
// from window_rules' drawing at a monitor's dpi.

#include <windows.h>

#include <commctrl.h>

#include "window_rules/glyphs.h"

namespace winapp {

class ButtonPicture {
 public:
  ButtonPicture(const window_rules::Glyph& glyph, UINT dpi);
  ButtonPicture(const ButtonPicture&) = delete;
  ButtonPicture& operator=(const ButtonPicture&) = delete;
  ~ButtonPicture();

  // Shows the picture on `button`: left of its text, or as `align` says.
  void ShowOn(HWND button, UINT align = BUTTON_IMAGELIST_ALIGN_LEFT) const;

 private:
  HIMAGELIST images_ = nullptr;
};

}  // namespace winapp
