// tabwerk-convert's entry point: the command with the process's streams.

#include <iostream>

#include "cli/convert_command.h"
#include "platform/process.h"
#include "platform/system_messages.h"

int main(int argc, char** argv) {
  const platform::ProcessStart start = platform::StartProcess(argc, argv);
  // The system's reasons in the user's language; numbers are read as ever.
  platform::TakeMessageLanguageFromEnvironment();
  std::ios::sync_with_stdio(false);
  return cli::RunConvertCommand(start.arguments, {std::cout, std::cerr, start.err_is_terminal});
}
