#include "conversion/input_format.h"

#include <algorithm>

namespace conversion {
namespace {

constexpr bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::int32_t> ReadHex(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    const int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint64_t>(digit);
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::optional<std::int32_t> ReadDecimal(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > limit) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

constexpr bool IsLeapYear(std::int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

constexpr std::int64_t DaysInMonth(std::int64_t year, std::int64_t month) {
  constexpr std::int64_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1 January 1970 to the given proleptic Gregorian date.
constexpr std::int64_t DaysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

constexpr std::int64_t kDaysFrom1899To1970 = 25569;
constexpr double kSecondsPerDay = 86400.0;

}  // namespace

bool IsBlankLine(std::string_view line) { return std::all_of(line.begin(), line.end(), IsTrimmed); }

std::string RemoveQuotes(std::string_view line) {
  std::string result;
  result.reserve(line.size());
  for (char c : line) {
    if (c != '"') result += c;
  }
  return result;
}

std::optional<std::int32_t> TryReadInteger(std::string_view text) {
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  if (text.starts_with("0x") || text.starts_with("0X")) return ReadHex(text.substr(2));
  if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) {
    return ReadHex(text.substr(1));
  }
  return ReadDecimal(text);
}

HeaderFields SplitHeaderLine(std::string_view line) {
  std::size_t split = line.find(';');
  if (split == std::string_view::npos) split = line.find(':');
  HeaderFields fields;
  if (split == std::string_view::npos) {
    fields.name = line;
    return fields;
  }
  fields.has_split = true;
  fields.name = line.substr(0, split);
  // The text after the split character, without the line's final character.
  if (line.size() >= split + 2)
    fields.description = line.substr(split + 1, line.size() - split - 2);
  return fields;
}

std::optional<double> MakeTimePoint(std::int64_t year, std::int64_t month, std::int64_t day,
                                    std::int64_t hour, std::int64_t minute, std::int64_t second) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month)) {
    return std::nullopt;
  }
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
    return std::nullopt;
  }
  const auto date = static_cast<double>(DaysFromCivil(year, month, day) + kDaysFrom1899To1970);
  const auto time = static_cast<double>(hour * 3600 + minute * 60 + second) / kSecondsPerDay;
  return date + time;
}

}  // namespace conversion
