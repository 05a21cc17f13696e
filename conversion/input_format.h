#pragma once
// The logger export's line format: the blank test, quote removal, the one
// integer reading rule, data lines, header lines and time points. Pure
// functions over 8-bit text; the engine applies them in the order a
// conversion reads.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace conversion {

// Raised for a data line that breaks the format. It carries no text: the
// engine shows the series error box for every such line, whatever its fault.
class DataLineError : public std::exception {};

// True when nothing is left of `line` after removing the characters with
// codes 0 to 32 from both ends.
bool IsBlankLine(std::string_view line);

// Returns `line` without any double-quote character.
std::string RemoveQuotes(std::string_view line);

// The integer reading rule: optional leading blanks, then either an optional
// sign and decimal digits within the 32-bit range, or a hexadecimal prefix
// ("$", "x", "X", "0x", "0X") and hexadecimal digits that fit 32 bits, taken
// as two's complement. Anything else, trailing blanks included, is no
// integer. Its functions store the integer in `value` and return true, or
// return false (an optional<int32_t> result costs a stall on every field of
// every data line). Which one to call:
// - ReadInteger for a text that is one integer as a whole (the separator
//   line's leading number);
// - TakeInteger for one field cut off the front of a line;
// - ReadDataLine for a data line: it reads all eight fields.
bool ReadInteger(std::string_view text, std::int32_t& value);

// Cuts the text up to the first `delimiter` (or all of it) off the front of
// `rest`, delimiter included, and reads it by the integer reading rule into
// `value`; returns false when it is no integer.
bool TakeInteger(std::string_view& rest, char delimiter, std::int32_t& value);

// The eight integer fields of a data line, in their order, and the reading
// with its decimals when they are asked for.
struct DataFields {
  std::int32_t index, day, month, year, hour, minute, second, reading;
  // The reading with the digits after its decimal mark; set only by a read
  // with decimals, which sets `reading` to its integer part as well.
  double value;
  bool operator==(const DataFields&) const = default;
};

// How a data line's reading is read.
enum class ReadingForm : bool {
  Integer,   // the integer part only, up to the first "."
  Decimals,  // with the digits after the decimal mark, see TakeReadingWithDecimals
};

// Reads the eight fields of a data line, cut at the separator, "/", "/",
// the separator, ":", ":", the separator and "." in turn, each read by the
// integer reading rule once the line's double quotes are removed. Returns
// false when a field is no integer; the date and the time are not checked
// here. `unquoted` receives the line without its quotes when it has any:
// the engine passes the same string for every line, so that its buffer is
// reused. This is the one function that reads a data line: it takes one of
// the quick ways below for the reading form, else the full rule; they stand
// here for the tests that hold them against each other.
bool ReadDataLine(std::string_view line, char separator, DataFields& fields, std::string& unquoted,
                  ReadingForm form = ReadingForm::Integer);

// The quick way: reads a data line in the form loggers write, every field
// plain decimal digits up to its delimiter, the index and the reading at
// most ten within the 32-bit range (the reading up to its "." or the end of
// the line), the fields of the date and the time two each. Returns false
// for any other line, which the full rule may still accept. Such a line
// holds no double quote up to its reading's ".", and what follows that "."
// is ignored: removing its quotes would change no field.
bool ReadPlainDataLine(std::string_view line, char separator, DataFields& fields);

// The quick way for readings with decimals: the fields as ReadPlainDataLine
// takes them, the reading plain digits, then the end of the line, or a
// decimal mark ("." or, when `separator` is ";", ","), digits and anything
// but a double quote, which the full rule then takes: removing quotes there
// could add decimals.
bool ReadPlainDataLineWithDecimals(std::string_view line, char separator, DataFields& fields);

// The full rule for any line: quotes removed (into `unquoted`, when the line
// has any), then the eight fields cut and read one by one with TakeInteger,
// or, for readings with decimals, the reading with TakeReadingWithDecimals.
bool ReadDataLineByFullRule(std::string_view line, char separator, DataFields& fields,
                            std::string& unquoted, ReadingForm form = ReadingForm::Integer);

// Reads `text`, all that follows the separator after the seconds, as a
// reading with its decimals into `reading` (its integer part) and `value`.
// The integer part is the text up to the first "." and, when `separator` is
// ";", up to the first "," if that comes first; it must pass the integer
// reading rule. In decimal form the digits right after the mark are the
// decimals, and the sign holds for them too; a hexadecimal integer part
// takes none. Everything after the decimals is ignored. `value` is the
// nearest double, and 0 (never -0) for a reading of zero. Returns false
// when the integer part is no integer. With integer readings "," ends
// nothing: there a decimal comma makes the line invalid, as it always has.
bool TakeReadingWithDecimals(std::string_view text, char separator, std::int32_t& reading,
                             double& value);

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
