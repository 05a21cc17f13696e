#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdlib>

#include "platform/process.h"
#include "platform/windows_support.h"

namespace platform {
namespace {

UINT console_output_code_page = 0;

void RestoreConsoleCodePage() { SetConsoleOutputCP(console_output_code_page); }

// A console of its own shows the UTF-8 bytes as UTF-8 for as long as the
// program runs, and the status line's escape sequences as such.
void PrepareConsole(HANDLE stream) {
  DWORD mode = 0;
  if (!GetConsoleMode(stream, &mode)) return;
  SetConsoleMode(stream, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  if (console_output_code_page == 0) {
    console_output_code_page = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
    std::atexit(RestoreConsoleCodePage);
  }
}

}  // namespace

ProcessStart StartProcess(int /*argc*/, char** /*argv*/) {
  // argv holds the arguments in the ANSI code page, with "?" for what it
  // lacks: they are taken from the UTF-16 command line instead.
  ProcessStart start;
  int count = 0;
  if (wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 1; i < count; ++i) start.arguments.push_back(windows::Narrow(arguments[i]));
    LocalFree(arguments);
  }
  const HANDLE error_stream = GetStdHandle(STD_ERROR_HANDLE);
  PrepareConsole(GetStdHandle(STD_OUTPUT_HANDLE));
  PrepareConsole(error_stream);
  DWORD mode = 0;
  // isatty() says yes for NUL too; only a console has a console mode.
  start.err_is_terminal = GetConsoleMode(error_stream, &mode) != 0;
  return start;
}

}  // namespace platform
