// Holds a file open the way a spreadsheet holds an open workbook: opened
// without sharing, so that no other program may open, replace or remove
// it. Once the file is held, the file READY is created. The hold ends
// MILLISECONDS (default 0) after something matching RELEASE (a path whose
// last component may hold the wildcards "*" and "?") appears, and after
// kLongestHold at the latest.
//
// Usage: hold_file FILE READY RELEASE [MILLISECONDS] (Windows paths)

#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

constexpr DWORD kPollMilliseconds = 10;
// A test that never releases the file does not keep this program running.
constexpr DWORD kLongestHold = 30000;

bool Matches(const wchar_t* pattern) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4 && argc != 5) {
    std::fputs("Aufruf: hold_file DATEI BEREIT FREIGABE [MILLISEKUNDEN]\n", stderr);
    return 2;
  }
  const DWORD release_delay = argc == 5 ? std::wcstoul(argv[4], nullptr, 10) : 0;
  const HANDLE held = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "hold_file: DATEI kann nicht geöffnet werden (Fehler %lu)\n",
                 GetLastError());
    return 1;
  }
  const HANDLE ready = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ready == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "hold_file: BEREIT kann nicht angelegt werden (Fehler %lu)\n",
                 GetLastError());
    return 1;
  }
  CloseHandle(ready);
  DWORD waited = 0;
  for (; !Matches(argv[3]) && waited < kLongestHold; waited += kPollMilliseconds) {
    Sleep(kPollMilliseconds);
  }
  if (waited < kLongestHold) Sleep(release_delay);
  CloseHandle(held);
  return 0;
}
