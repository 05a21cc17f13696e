#include "tests/winapp/controls.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include "platform/windows_support.h"

namespace tabwerk::test {
namespace {

struct ChildSearch {
  int id;
  HWND found;
};

BOOL CALLBACK MatchChild(HWND child, LPARAM search_address) {
  auto& search = *reinterpret_cast<ChildSearch*>(search_address);
  if (GetDlgCtrlID(child) != search.id) return TRUE;
  search.found = child;
  return FALSE;
}

// Where keys go: the focus, else the active window.
HWND KeyTarget() {
  HWND focus = GetFocus();
  return focus != nullptr ? focus : GetActiveWindow();
}

}  // namespace

HWND FindChild(HWND parent, int id) {
  ChildSearch search{id, nullptr};
  EnumChildWindows(parent, MatchChild, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND FileNameField(HWND dialog) {
  // Windows has it in the box cmb13, Wine as the edit field edt1.
  constexpr int kNameBox = 0x47C;
  constexpr int kNameEdit = 0x480;
  HWND box = FindChild(dialog, kNameBox);
  return box != nullptr ? box : FindChild(dialog, kNameEdit);
}

std::string WindowText(HWND window) {
  const auto length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const auto copied = SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                   reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(copied));
  return platform::windows::Narrow(text);
}

void SetText(HWND window, std::string_view text) {
  const std::wstring wide = platform::windows::Wide(text);
  SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

void Click(HWND button) { SendMessageW(button, BM_CLICK, 0, 0); }

void ClickChild(HWND parent, int id) {
  HWND child = FindChild(parent, id);
  ASSERT_NE(child, nullptr) << "no control " << id << " in \"" << WindowText(parent) << "\"";
  Click(child);
}

void ClickTaskDialogButton(HWND dialog, int id) {
  SendMessageW(dialog, TDM_CLICK_BUTTON, static_cast<WPARAM>(id), 0);
}

int FocusedId() {
  HWND focus = GetFocus();
  return focus != nullptr ? GetDlgCtrlID(focus) : 0;
}

void PressKey(UINT virtual_key) {
  HWND target = KeyTarget();
  const UINT scan_code = MapVirtualKeyW(virtual_key, MAPVK_VK_TO_VSC);
  const LPARAM down = 1 | static_cast<LPARAM>(scan_code) << 16;
  // The key-up's previous state (bit 30) and transition (bit 31) are set.
  const LPARAM up = down | static_cast<LPARAM>(0xC0000000u);
  PostMessageW(target, WM_KEYDOWN, virtual_key, down);
  PostMessageW(target, WM_KEYUP, virtual_key, up);
}

void PressAltKey(char letter) {
  // What TranslateMessage makes of Alt+letter: WM_SYSCHAR with the context
  // code (bit 29), the Alt key held.
  const LPARAM alt_down = 1 | static_cast<LPARAM>(1) << 29;
  PostMessageW(KeyTarget(), WM_SYSCHAR, static_cast<WPARAM>(static_cast<unsigned char>(letter)),
               alt_down);
}

}  // namespace tabwerk::test
