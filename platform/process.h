#pragma once
// A command-line program's start as each system gives it
// (process_posix.cpp, process_windows.cpp): its arguments as UTF-8 and its
// standard streams ready for UTF-8 text.

#include <string>
#include <vector>

namespace platform {

struct ProcessStart {
  std::vector<std::string> arguments;  // without the program's name
  bool err_is_terminal = false;        // standard error is a terminal or console
};

// Prepares the process and returns what it started with. On POSIX systems
// the arguments are `argv`'s, and a file-size limit fails a write instead
// of ending the process. On Windows the arguments are the UTF-16 command
// line's (GetCommandLineW), the standard streams write UTF-8 with CR LF line
// ends, a console shows it as UTF-8, and only a real console (GetConsoleMode)
// counts as a terminal.
ProcessStart StartProcess(int argc, char** argv);

}  // namespace platform
