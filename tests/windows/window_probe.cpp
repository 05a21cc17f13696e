// Finds a program's window from outside it, as a user's eye does, and acts
// on it as a user's hand would, through posted messages only, so that a
// long handler in the window never blocks the probe.
//
// Usage: window_probe CLASS CAPTION SECONDS [ACTION...]
//
// Waits up to SECONDS for a visible top-level window of the class CLASS
// ("*": any class) whose caption starts with CAPTION, then prints its
// caption in UTF-8 on the first line and its rectangle on the screen on
// the second ("LEFT TOP WIDTH HEIGHT"), and runs the ACTIONs in turn:
//   click:ID      posts the window WM_COMMAND as its control ID's click does
//   disabled:ID   waits until the control ID is disabled
//   enabled:ID    waits until the control ID is enabled again
//   close         posts the window WM_CLOSE
// Each wait takes SECONDS at most. Exit status 0 when all went through, 1
// when the window or a control's state did not come in time, 2 for a wrong
// command line.

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <string_view>

#include "platform/windows_support.h"

namespace {

constexpr DWORD kPollMilliseconds = 50;

struct Search {
  std::wstring_view window_class;
  std::wstring_view caption;
  HWND found = nullptr;
};

std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

BOOL CALLBACK Match(HWND window, LPARAM search_address) {
  auto& search = *reinterpret_cast<Search*>(search_address);
  if (!IsWindowVisible(window)) return TRUE;
  if (search.window_class != L"*") {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    if (search.window_class != name) return TRUE;
  }
  if (!TextOf(window).starts_with(search.caption)) return TRUE;
  search.found = window;
  return FALSE;
}

// Polls `ready` until it holds or `seconds` have passed.
template <class Condition>
bool AwaitWithin(int seconds, Condition ready) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
  for (;;) {
    if (ready()) return true;
    if (GetTickCount64() >= end) return false;
    Sleep(kPollMilliseconds);
  }
}

// Runs one ACTION on `window`; false when it did not go through.
bool Act(HWND window, std::wstring_view action, int seconds) {
  if (action == L"close") return PostMessageW(window, WM_CLOSE, 0, 0) != FALSE;
  const std::size_t colon = action.find(L':');
  const std::wstring verb(action.substr(0, colon));
  const int id = colon == std::wstring_view::npos
                     ? 0
                     : static_cast<int>(std::wcstol(std::wstring(action.substr(colon + 1)).c_str(),
                                                    nullptr, 10));
  HWND control = GetDlgItem(window, id);
  if (control == nullptr) {
    std::fprintf(stderr, "window_probe: %s: no control %d\n",
                 platform::windows::Narrow(action).c_str(), id);
    return false;
  }
  if (verb == L"click") {
    return PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                        reinterpret_cast<LPARAM>(control)) != FALSE;
  }
  const bool enabled = verb == L"enabled";
  if (enabled || verb == L"disabled") {
    if (AwaitWithin(seconds, [&] { return (IsWindowEnabled(control) != FALSE) == enabled; })) {
      return true;
    }
    std::fprintf(stderr, "window_probe: control %d not %s within %d s\n", id,
                 enabled ? "enabled" : "disabled", seconds);
    return false;
  }
  std::fprintf(stderr, "window_probe: unknown action %s\n",
               platform::windows::Narrow(action).c_str());
  return false;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) {
    std::fputs("usage: window_probe CLASS CAPTION SECONDS [ACTION...]\n", stderr);
    return 2;
  }
  const int seconds = static_cast<int>(std::wcstol(argv[3], nullptr, 10));
  Search search{argv[1], argv[2]};
  if (!AwaitWithin(seconds, [&] {
        EnumWindows(Match, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
      })) {
    std::fprintf(stderr, "window_probe: no window \"%s\" within %d s\n",
                 platform::windows::Narrow(argv[2]).c_str(), seconds);
    return 1;
  }
  RECT place{};
  GetWindowRect(search.found, &place);
  std::printf("%s\n%ld %ld %ld %ld\n", platform::windows::Narrow(TextOf(search.found)).c_str(),
              place.left, place.top, place.right - place.left, place.bottom - place.top);
  std::fflush(stdout);
  for (int i = 4; i < argc; ++i) {
    if (!Act(search.found, argv[i], seconds)) return 1;
  }
  return 0;
}
