#include <unistd.h>

#include <csignal>

#include "platform/process.h"

namespace platform {

ProcessStart StartProcess(int argc, char** argv) {
  // A file-size limit then fails the write (and the save) instead of
  // killing the process.
  std::signal(SIGXFSZ, SIG_IGN);
  return {std::vector<std::string>(argv + 1, argv + argc), isatty(STDERR_FILENO) == 1};
}

}  // namespace platform
