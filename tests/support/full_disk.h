#pragma once
// A save on a disk that fills up part way: a file size limit (RLIMIT_FSIZE)
// with SIGXFSZ ignored, so that write() fails with EFBIG, set in a child
// process so that the test runner keeps its own limits.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "spreadsheet/cells/error.h"

namespace tabwerk::test {

// Runs `save` in a child process under a file size limit of `limit` bytes
// and returns the message of the spreadsheet::Error it raised there, or
// what happened instead ("saved anyway", "child failed", ...).
inline std::string SaveErrorUnderFileSizeLimit(rlim_t limit, const std::function<void()>& save) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_ends[0]);
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit file_size{limit, limit};
    std::string message = "no limit";
    if (::setrlimit(RLIMIT_FSIZE, &file_size) == 0) {
      try {
        save();
        message = "saved anyway";
      } catch (const spreadsheet::Error& error) {
        message = error.what();
      }
    }
    const ssize_t written = ::write(pipe_ends[1], message.data(), message.size());
    ::_exit(written == static_cast<ssize_t>(message.size()) ? 0 : 1);
  }
  ::close(pipe_ends[1]);
  std::string message;
  char piece[256];
  for (ssize_t got; (got = ::read(pipe_ends[0], piece, sizeof piece)) > 0;) {
    message.append(piece, static_cast<std::size_t>(got));
  }
  ::close(pipe_ends[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return "child failed";
  }
  return message;
}

}  // namespace tabwerk::test
