#include "conversion/input_format.h"

#include <algorithm>
#include <cstring>

namespace conversion {
namespace {

constexpr bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ReadHex(std::string_view digits, std::int32_t& result) {
  if (digits.empty()) return false;
  std::uint64_t value = 0;
  for (char c : digits) {
    const int digit = HexDigit(c);
    if (digit < 0) return false;
    value = value * 16 + static_cast<std::uint64_t>(digit);
    if (value > 0xFFFFFFFFu) return false;
  }
  result = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  return true;
}

bool ReadDecimal(std::string_view text, std::int32_t& result) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  std::size_t zeros = 0;
  while (zeros + 1 < text.size() && text[zeros] == '0') ++zeros;
  text.remove_prefix(zeros);
  if (text.size() > 10) return false;  // too large, or no number at all
  std::int64_t value = 0;
  for (char c : text) {
    const auto digit = static_cast<unsigned char>(c - '0');
    if (digit > 9) return false;
    value = value * 10 + digit;
  }
  if (value > (negative ? 2147483648LL : 2147483647LL)) return false;
  result = static_cast<std::int32_t>(negative ? -value : value);
  return true;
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

bool ReadInteger(std::string_view text, std::int32_t& value) {
  std::size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  text.remove_prefix(start);
  if (text.empty()) return false;
  if (text[0] == '$' || text[0] == 'x' || text[0] == 'X') return ReadHex(text.substr(1), value);
  if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    return ReadHex(text.substr(2), value);
  }
  return ReadDecimal(text, value);
}

namespace {

// Reads 1 to 10 decimal digits from `at` into `value`; returns where they
// end, or nullptr when there are none or their value exceeds 32 bits.
// Inline: it runs at least twice for every data line.
[[gnu::always_inline]] inline const char* TakePlainDigits(const char* at, const char* end,
                                                          std::int32_t& value) {
  const char* const start = at;
  const char* const limit = end - at > 10 ? at + 10 : end;
  std::uint64_t digits = 0;
  while (at < limit) {
    const auto digit = static_cast<unsigned char>(*at - '0');
    if (digit > 9) break;
    digits = digits * 10 + digit;
    ++at;
  }
  if (at == start || digits > 2147483647u) return nullptr;
  value = static_cast<std::int32_t>(digits);
  return at;
}

// Reads "AA?BB?CC" from `at`: three two-digit numbers, `first` and
// `second` between them; false when the eight bytes are not of that form.
// The bytes are checked as one 64-bit word rather than one by one, because
// every data line carries two such groups (date and time). Built from byte
// arrays with memcpy, the word and its constants agree on the byte order
// of any machine.
[[gnu::always_inline]] inline bool TakeTwoDigitTriple(const char* at, char first, char second,
                                                      std::int32_t& a, std::int32_t& b,
                                                      std::int32_t& c) {
  const auto word_of = [](const unsigned char(&bytes)[8]) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
  };
  std::uint64_t text = 0;
  std::memcpy(&text, at, sizeof text);
  const auto f = static_cast<unsigned char>(first);
  const auto s = static_cast<unsigned char>(second);
  // After the XOR a digit byte holds its value and a delimiter byte 0.
  const std::uint64_t x = text ^ word_of({'0', '0', f, '0', '0', s, '0', '0'});
  // A digit byte above 9 reaches bit 7 when 0x76 is added; one that has bit
  // 7 already is no digit either. A carry into the next byte can only make
  // a line look bad, never good, and such a line takes the full rule.
  const std::uint64_t add = word_of({0x76, 0x76, 0, 0x76, 0x76, 0, 0x76, 0x76});
  const std::uint64_t high = word_of({0x80, 0x80, 0, 0x80, 0x80, 0, 0x80, 0x80});
  const std::uint64_t delimiters = word_of({0, 0, 0xFF, 0, 0, 0xFF, 0, 0});
  if ((((x + add) | x) & high) != 0 || (x & delimiters) != 0) return false;
  unsigned char digit[8];
  std::memcpy(digit, &x, sizeof digit);
  a = digit[0] * 10 + digit[1];
  b = digit[3] * 10 + digit[4];
  c = digit[6] * 10 + digit[7];
  return true;
}

}  // namespace

bool ReadPlainDataLine(std::string_view line, char separator, DataFields& fields) {
  const char* at = line.data();
  const char* const end = at + line.size();
  at = TakePlainDigits(at, end, fields.index);
  if (at == nullptr || at == end || *at != separator) return false;
  ++at;

  // The date and the time as loggers write them, two digits each:
  // "DD/MM/YY", the separator, "hh:mm:ss", the separator.
  constexpr std::ptrdiff_t kDateTimeWidth = 18;
  if (end - at < kDateTimeWidth || at[8] != separator || at[17] != separator ||
      !TakeTwoDigitTriple(at, '/', '/', fields.day, fields.month, fields.year) ||
      !TakeTwoDigitTriple(at + 9, ':', ':', fields.hour, fields.minute, fields.second)) {
    return false;
  }
  at += kDateTimeWidth;

  at = TakePlainDigits(at, end, fields.reading);
  return at != nullptr && (at == end || *at == '.');
}

bool TakeInteger(std::string_view& rest, char delimiter, std::int32_t& value) {
  // Nearly every field is plain digits right up to its delimiter.
  const char* const begin = rest.data();
  const char* const end = begin + rest.size();
  const char* const digits_end = TakePlainDigits(begin, end, value);
  if (digits_end != nullptr && (digits_end == end || *digits_end == delimiter)) {
    rest.remove_prefix(static_cast<std::size_t>(digits_end - begin) + (digits_end == end ? 0 : 1));
    return true;
  }
  const std::size_t cut = rest.find(delimiter);
  const std::string_view field = rest.substr(0, cut);
  rest.remove_prefix(cut == std::string_view::npos ? rest.size() : cut + 1);
  return ReadInteger(field, value);
}

// Out of line: nearly every line takes the quick way, which the full rule
// inlined beside it would slow down.
[[gnu::noinline]] bool ReadDataLineByFullRule(std::string_view line, char separator,
                                              DataFields& fields, std::string& unquoted) {
  if (std::memchr(line.data(), '"', line.size()) != nullptr) {
    unquoted.assign(line);
    std::erase(unquoted, '"');
    line = unquoted;
  }
  std::string_view rest = line;  // what the fields leave of the line
  return TakeInteger(rest, separator, fields.index) && TakeInteger(rest, '/', fields.day) &&
         TakeInteger(rest, '/', fields.month) && TakeInteger(rest, separator, fields.year) &&
         TakeInteger(rest, ':', fields.hour) && TakeInteger(rest, ':', fields.minute) &&
         TakeInteger(rest, separator, fields.second) && TakeInteger(rest, '.', fields.reading);
}

bool ReadDataLine(std::string_view line, char separator, DataFields& fields,
                  std::string& unquoted) {
  return ReadPlainDataLine(line, separator, fields) ||
         ReadDataLineByFullRule(line, separator, fields, unquoted);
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

namespace {

std::optional<double> DateSerial(std::int64_t year, std::int64_t month, std::int64_t day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month)) {
    return std::nullopt;
  }
  return static_cast<double>(DaysFromCivil(year, month, day) + kDaysFrom1899To1970);
}

std::optional<double> TimeOfDay(std::int64_t hour, std::int64_t minute, std::int64_t second) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
    return std::nullopt;
  }
  return static_cast<double>(hour * 3600 + minute * 60 + second) / kSecondsPerDay;
}

}  // namespace

std::optional<double> MakeTimePoint(std::int64_t year, std::int64_t month, std::int64_t day,
                                    std::int64_t hour, std::int64_t minute, std::int64_t second) {
  const std::optional<double> date = DateSerial(year, month, day);
  const std::optional<double> time = TimeOfDay(hour, minute, second);
  if (!date || !time) return std::nullopt;
  return *date + *time;
}

std::optional<double> TimePointMaker::Make(std::int64_t year, std::int64_t month, std::int64_t day,
                                           std::int64_t hour, std::int64_t minute,
                                           std::int64_t second) {
  if (year != year_ || month != month_ || day != day_) {
    const std::optional<double> date = DateSerial(year, month, day);
    if (!date) return std::nullopt;
    year_ = year;
    month_ = month;
    day_ = day;
    date_ = *date;
  }
  const std::optional<double> time = TimeOfDay(hour, minute, second);
  if (!time) return std::nullopt;
  return date_ + *time;
}

}  // namespace conversion
