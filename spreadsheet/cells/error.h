#pragma once
// The one exception type of the spreadsheet stand-in: every failing
// operation of the object model and of the file writer raises it, with the
// application's error text as its message.

#include <stdexcept>
#include <string>

namespace spreadsheet {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace spreadsheet
