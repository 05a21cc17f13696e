#pragma once
// The exception types of the spreadsheet stand-in: every failing operation
// of the object model and of the file writer raises Error, with the
// application's error text as its message; a sheet without room left raises
// its kind SheetFullError, a file that cannot be saved SaveError.

#include <stdexcept>
#include <string>

namespace spreadsheet {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// The sheet has no room for what was asked: no row can be inserted, since
// the last row holds something, or a cell past the sheet's last row or
// column was addressed.
class SheetFullError : public Error {
 public:
  using Error::Error;
};

// A workbook file could not be saved; the message names the file and the
// reason (spreadsheet/save/save_error.h).
class SaveError : public Error {
 public:
  using Error::Error;
};

}  // namespace spreadsheet
