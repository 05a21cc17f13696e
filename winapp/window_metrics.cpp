#include "winapp/window_metrics.h"

#include <utility>

#include "window_rules/design.h"

namespace winapp {
namespace {

constexpr int kControlFontPoints = 8;

OwnedFont CreateNamedFont(int height, const wchar_t* face, BYTE pitch_and_family) {
  // A negative height asks for the character height, without the leading.
  return OwnedFont(CreateFontW(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                               OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                               pitch_and_family, face));
}

BOOL CALLBACK SetFontOfChild(HWND child, LPARAM font) {
  SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
  return TRUE;
}

}  // namespace

UINT WindowDpi(HWND window) {
  const UINT dpi = GetDpiForWindow(window);
  return dpi == 0 ? kDesignDpi : dpi;
}

OwnedFont& OwnedFont::operator=(OwnedFont&& other) noexcept {
  std::swap(font_, other.font_);
  return *this;
}

OwnedFont::~OwnedFont() {
  if (font_ != nullptr) DeleteObject(font_);
}

OwnedFont ControlFont(UINT dpi) {
  return CreateNamedFont(MulDiv(kControlFontPoints, static_cast<int>(dpi), 72), L"MS Sans Serif",
                         VARIABLE_PITCH | FF_SWISS);
}

OwnedFont LogFont(UINT dpi) {
  return CreateNamedFont(Scaled(window_rules::design::kLogFontPixels, dpi), L"Courier New",
                         FIXED_PITCH | FF_MODERN);
}

void SetFontOfAll(HWND window, HFONT font) {
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  EnumChildWindows(window, SetFontOfChild, reinterpret_cast<LPARAM>(font));
}

}  // namespace winapp
