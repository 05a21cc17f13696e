// tabwerk-convert's entry point: the command with the process's streams.

#include <unistd.h>

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "cli/convert_command.h"
#include "platform/system_messages.h"

int main(int argc, char** argv) {
  // A file-size limit then fails the write (and the save) instead of
  // killing the process.
  std::signal(SIGXFSZ, SIG_IGN);
  // The system's reasons in the user's language; numbers are read as ever.
  platform::TakeMessageLanguageFromEnvironment();
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return cli::RunConvertCommand(arguments, {std::cout, std::cerr, isatty(STDERR_FILENO) == 1});
}
