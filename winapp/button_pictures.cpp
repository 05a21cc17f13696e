#include "winapp/button_pictures.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "winapp/window_metrics.h"

namespace winapp {
namespace {

// The image list's images in the order of the button's states: normal,
// hot, pressed, disabled, defaulted, stylus hot.
constexpr std::array<bool, 6> kStateIsDisabled = {false, false, false, true, false, false};

// `pixels` as a 32-bit bitmap of `side` pixels square, each drawing pixel
// widened to a block of them; a transparent pixel is 0, which is also its
// colour premultiplied by its alpha.
HBITMAP ScaledBitmap(const window_rules::GlyphPixels& pixels, int side) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = side;
  info.bmiHeader.biHeight = -side;  // rows from the top
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) return nullptr;
  auto* out = static_cast<std::uint32_t*>(bits);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const int from_y = y * window_rules::kGlyphSize / side;
      const int from_x = x * window_rules::kGlyphSize / side;
      out[y * side + x] =
          pixels[static_cast<std::size_t>(from_y * window_rules::kGlyphSize + from_x)];
    }
  }
  return bitmap;
}

}  // namespace

ButtonPicture::ButtonPicture(const window_rules::Glyph& glyph, UINT dpi) {
  const int side = Scaled(window_rules::kGlyphSize, dpi);
  images_ = ImageList_Create(side, side, ILC_COLOR32, static_cast<int>(kStateIsDisabled.size()), 0);
  if (images_ == nullptr) return;
  for (bool disabled : kStateIsDisabled) {
    HBITMAP bitmap = ScaledBitmap(disabled ? glyph.disabled : glyph.enabled, side);
    ImageList_Add(images_, bitmap, nullptr);
    DeleteObject(bitmap);
  }
}

ButtonPicture::~ButtonPicture() {
  if (images_ != nullptr) ImageList_Destroy(images_);
}

void ButtonPicture::ShowOn(HWND button, UINT align) const {
  BUTTON_IMAGELIST list{};
  list.himl = images_;
  list.uAlign = align;
  SendMessageW(button, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&list));
}

}  // namespace winapp
