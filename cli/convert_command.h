#pragma once
// tabwerk-convert: the conversion engine for the terminal and for scripts.
// Each file is converted in turn by one engine, as successive runs of one
// window would be, or with --merge all files in one run into one workbook; the log goes to `out`,
// message boxes, the log's reason lines and errors to `err`.

#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

inline constexpr int kExitAllSaved = 0;
inline constexpr int kExitNotSaved = 1;
inline constexpr int kExitUsage = 2;

struct Streams {
  std::ostream& out;
  std::ostream& err;
  bool err_is_terminal = false;  // shows the status line's progress on `err`
};

// Runs the command with its arguments (without the program name) and
// returns the exit status.
int RunConvertCommand(const std::vector<std::string>& arguments, const Streams& streams);

}  // namespace cli
