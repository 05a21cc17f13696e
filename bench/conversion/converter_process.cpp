#include "bench/conversion/converter_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "bench/conversion/export_generator.h"

namespace tabwerk::bench {

const char* Extension(Format format) { return format == Format::Xlsx ? ".xlsx" : ".xls"; }

long ConvertInChild(const std::vector<std::string>& inputs, Format format,
                    const std::vector<std::string>& options) {
  const std::string program = TABWERK_BIN_DIR "/tabwerk-convert";
  const std::string out = (WorkDir() / "out").string();
  std::vector<std::string> args = {program, "-o", out, "--format", Extension(format) + 1};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back("--");
  args.insert(args.end(), inputs.begin(), inputs.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // A German user: the spreadsheet takes the date format at once.
  std::vector<std::string> variables = {"LANG=de_DE.UTF-8", "PATH=/usr/bin:/bin"};
  std::vector<char*> env;
  for (std::string& variable : variables) env.push_back(variable.data());
  env.push_back(nullptr);
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data()) != 0) {
    throw std::runtime_error("cannot start " + program);
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("tabwerk-convert failed on " + inputs.front());
  }
  return usage.ru_maxrss * 1024;
}

}  // namespace tabwerk::bench
