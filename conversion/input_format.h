#pragma once
// The logger export's line format: the blank test, quote removal, the one
// integer reading rule, header lines and time points. Pure functions over
// 8-bit text; the engine applies them in the order a conversion reads.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace conversion {

// Raised for a data line that breaks the format.
class DataLineError : public std::runtime_error {
 public:
  explicit DataLineError(const std::string& message) : std::runtime_error(message) {}
};

// True when nothing is left of `line` after removing the characters with
// codes 0 to 32 from both ends.
bool IsBlankLine(std::string_view line);

// Returns `line` without any double-quote character.
std::string RemoveQuotes(std::string_view line);

// The integer reading rule: optional leading blanks, then either an optional
// sign and decimal digits within the 32-bit range, or a hexadecimal prefix
// ("$", "x", "X", "0x", "0X") and hexadecimal digits that fit 32 bits, taken
// as two's complement. Anything else, trailing blanks included, is no
// integer. Stores the integer in `value` and returns true, or returns false
// (an optional<int32_t> result costs a stall on every field of every data
// line).
bool ReadInteger(std::string_view text, std::int32_t& value);

namespace detail {
// TakeInteger for any field: cut, then the integer reading rule.
bool TakeIntegerGeneral(std::string_view& rest, char delimiter, std::int32_t& value);
}  // namespace detail

// Cuts the text up to the first `delimiter` (or all of it) off the front of
// `rest`, delimiter included, and reads it by the integer reading rule into
// `value`; returns false when it is no integer. Inline: it runs eight times
// for every data line.
[[gnu::always_inline]] inline bool TakeInteger(std::string_view& rest, char delimiter,
                                               std::int32_t& value) {
  // Most fields of a data line are two digits (day, month, year, hour,
  // minute, second): read those without a loop.
  if (rest.size() >= 3 && rest[2] == delimiter) {
    const auto tens = static_cast<unsigned char>(rest[0] - '0');
    const auto ones = static_cast<unsigned char>(rest[1] - '0');
    if (tens <= 9 && ones <= 9) {
      value = tens * 10 + ones;
      rest.remove_prefix(3);
      return true;
    }
  }
  // Nearly every other field is plain digits right up to its delimiter.
  std::size_t length = 0;
  std::uint64_t digits = 0;
  while (length < rest.size() && length < 10) {
    const auto digit = static_cast<unsigned char>(rest[length] - '0');
    if (digit > 9) break;
    digits = digits * 10 + digit;
    ++length;
  }
  if (length > 0 && digits <= 2147483647u && (length == rest.size() || rest[length] == delimiter)) {
    rest.remove_prefix(length == rest.size() ? length : length + 1);
    value = static_cast<std::int32_t>(digits);
    return true;
  }
  return detail::TakeIntegerGeneral(rest, delimiter, value);
}

// The eight integer fields of a data line, in their order.
struct DataFields {
  std::int32_t index, day, month, year, hour, minute, second, reading;
  bool operator==(const DataFields&) const = default;
};

// Reads a data line in the form loggers write: every field plain decimal
// digits up to its delimiter, the index and the reading at most ten within
// the 32-bit range (the reading up to its "." or the end of the line), the
// fields of the date and the time two each. Returns false for any other
// line, which the integer reading rule may still accept field by field.
// Such a line holds no double quote up to its reading's ".", and what
// follows that "." is ignored: removing its quotes would change no field.
bool ReadPlainDataLine(std::string_view line, char separator, DataFields& fields);

// A header line split into the series' name and description.
struct HeaderFields {
  std::string name;
  std::string description;  // empty without split character
  bool has_split = false;
};

// Splits a header line (its quotes already removed) at its first ";", or
// else its first ":". The description ends before the line's final
// character.
HeaderFields SplitHeaderLine(std::string_view line);

// Returns the time point of a date and time of day in days since
// 30 December 1899, or nothing when the date is not a Gregorian date of the
// years 1 to 9999 or the time is out of range.
std::optional<double> MakeTimePoint(std::int64_t year, std::int64_t month, std::int64_t day,
                                    std::int64_t hour, std::int64_t minute, std::int64_t second);

// MakeTimePoint with a memory of the last valid date: the data lines of a
// series share their date for hours on end.
class TimePointMaker {
 public:
  std::optional<double> Make(std::int64_t year, std::int64_t month, std::int64_t day,
                             std::int64_t hour, std::int64_t minute, std::int64_t second);

 private:
  std::int64_t year_ = 0, month_ = 0, day_ = 0;  // 0 never passes as a date
  double date_ = 0.0;
};

}  // namespace conversion
