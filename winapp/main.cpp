// ZARN_Tabwerk.exe's entry point: OLE for the drops and the shell's
// dialogs, the common controls, the main window (which creates the options
// dialog when it is first asked for) and the message loop.

#include <windows.h>

#include <commctrl.h>
#include <ole2.h>
#include <shellapi.h>

#include <exception>
#include <string>
#include <vector>

#include "platform/program_file.h"
#include "platform/system_messages.h"
#include "platform/windows_support.h"
#include "winapp/main_window.h"
#include "winapp/prompts.h"

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*command_line*/,
                    int show_command) {
  // The command line as typed, after the program's name.
  std::vector<std::string> arguments;
  int count = 0;
  if (wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 1; i < count; ++i) arguments.push_back(platform::windows::Narrow(words[i]));
    LocalFree(words);
  }
  platform::TakeMessageLanguageFromEnvironment();

  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                      ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  if (FAILED(OleInitialize(nullptr))) return 1;

  int exit_code = 1;
  try {
    winapp::DialogPrompts prompts;
    winapp::TfrmZarnKonv frmZarnKonv({platform::ProgramFilePath(), arguments}, prompts);
    frmZarnKonv.Show(show_command);
    exit_code = winapp::TfrmZarnKonv::RunMessageLoop(frmZarnKonv.Handle());
  } catch (const std::exception& error) {
    MessageBoxW(nullptr, platform::windows::Wide(error.what()).c_str(), L"ZARN_Tabwerk",
                MB_OK | MB_ICONERROR);
  }
  OleUninitialize();
  return exit_code;
}
