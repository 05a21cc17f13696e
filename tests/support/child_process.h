#pragma once
// Runs a piece of a test in a child process with a time limit, so that an
// operation that must not block fails the test instead of hanging it.

#include <chrono>
#include <functional>
#include <string>

namespace tabwerk::test {

struct ChildOutcome {
  bool finished = false;  // false: still running at the time limit, and killed
  int exit_status = -1;   // its exit status when it ended by itself
  std::string out;        // what it wrote to standard output
  std::string err;        // what it wrote to standard error
};

// Runs `body` in a child process, its standard output and error captured,
// with `body`'s result as the child's exit status (125 when it raises). A
// child that runs longer than `limit` is killed.
ChildOutcome RunInChild(const std::function<int()>& body,
                        std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace tabwerk::test
