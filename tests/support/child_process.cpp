#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <thread>

#include "tests/support/temp_dir.h"

namespace tabwerk::test {

ChildOutcome RunInChild(const std::function<int()>& body, std::chrono::milliseconds limit) {
  const TempDir dir;
  const std::string out = dir.File("out");
  const std::string err = dir.File("err");
  std::fflush(nullptr);  // nothing buffered is written twice
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out_fd < 0 || err_fd < 0 || ::dup2(out_fd, STDOUT_FILENO) < 0 ||
        ::dup2(err_fd, STDERR_FILENO) < 0) {
      ::_exit(126);
    }
    int status = 125;  // the body raised: the child must not go on with the test
    try {
      status = body();
    } catch (...) {
    }
    std::fflush(nullptr);
    ::_exit(status);
  }
  ChildOutcome outcome;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) {
      outcome.finished = true;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (outcome.finished && WIFEXITED(status)) outcome.exit_status = WEXITSTATUS(status);
  outcome.out = ReadFileBytes(out);
  outcome.err = ReadFileBytes(err);
  return outcome;
}

}  // namespace tabwerk::test
