/*
 * Rewrites a date or time format code typed with English or German letters into one spelling: D, M
 * and Y for dates, h, m and s for times. Parse cuts the code into letter runs and single
 * separators, and Render writes these pieces back one for one, so run lengths and separators
 * survive. Month and minute share a letter in both alphabets, so Parse records either as Month and
 * Render decides from the neighbouring pieces.
 */
#include "spreadsheet/number_format.h"

#include <optional>
#include <vector>

#include "platform/ascii.h"

namespace spreadsheet {
namespace {

enum class Unit { Day, Month, Year, Hour, Second };

struct Token {
  Unit unit;
  std::size_t length;
};

struct Letters {
  char day, month, year, hour, second;
};

// Lower case, since UnitOf lowers the typed letter before comparing. Only day and year differ
// between the two sets.
constexpr Letters kEnglish{'d', 'm', 'y', 'h', 's'};
constexpr Letters kGerman{'t', 'm', 'j', 'h', 's'};

constexpr bool IsSeparator(char c) {
  return c == '.' || c == '/' || c == ':' || c == '-' || c == ' ';
}

std::optional<Unit> UnitOf(char c, const Letters& letters) {
  c = platform::AsciiLower(c);
  if (c == letters.day) return Unit::Day;
  if (c == letters.month) return Unit::Month;
  if (c == letters.year) return Unit::Year;
  if (c == letters.hour) return Unit::Hour;
  if (c == letters.second) return Unit::Second;
  return std::nullopt;
}

constexpr std::size_t MaxLength(Unit unit) {
  switch (unit) {
    case Unit::Day:
      return 4;  // d, dd, ddd (weekday), dddd
    case Unit::Month:
      return 5;  // m to mmmmm; as minutes only m and mm
    case Unit::Year:
      return 4;  // yy or yyyy
    case Unit::Hour:
    case Unit::Second:
      return 2;
  }
  return 0;
}

// A piece of the code: a run of one letter, or one separator character.
struct Piece {
  std::optional<Token> token;
  char separator = 0;
};

std::optional<std::vector<Piece>> Parse(std::string_view code, const Letters& letters) {
  std::vector<Piece> pieces;
  bool any_token = false;
  for (std::size_t i = 0; i < code.size();) {
    if (IsSeparator(code[i])) {
      pieces.push_back(Piece{std::nullopt, code[i]});
      ++i;
      continue;
    }
    const std::optional<Unit> unit = UnitOf(code[i], letters);
    if (!unit) return std::nullopt;
    std::size_t end = i + 1;
    while (end < code.size() && platform::AsciiLower(code[end]) == platform::AsciiLower(code[i]))
      ++end;
    if (end - i > MaxLength(*unit)) return std::nullopt;
    pieces.push_back(Piece{Token{*unit, end - i}, 0});
    any_token = true;
    i = end;
  }
  // An empty code or one made of separators alone is no date format.
  if (!any_token) return std::nullopt;
  return pieces;
}

// "m" means minutes right after an hour or right before a second, as in the
// spreadsheet's own rule; everywhere else it is the month.
bool IsMinute(const std::vector<Piece>& pieces, std::size_t index) {
  // Separators are skipped, and only the nearest token on each side counts. In "dd.mm.yyyy hh:mm"
  // the first mm stands between day and year and is a month; the second follows the hour and is
  // minutes.
  for (std::size_t i = index; i-- > 0;) {
    if (pieces[i].token) {
      if (pieces[i].token->unit == Unit::Hour) return true;
      break;
    }
  }
  for (std::size_t i = index + 1; i < pieces.size(); ++i) {
    if (pieces[i].token) return pieces[i].token->unit == Unit::Second;
  }
  return false;
}

std::string Render(const std::vector<Piece>& pieces) {
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Piece& piece = pieces[i];
    if (!piece.token) {
      out += piece.separator;
      continue;
    }
    char letter = 'D';
    switch (piece.token->unit) {
      case Unit::Day:
        letter = 'D';
        break;
      case Unit::Month:
        // Three or more letters are a month even beside an hour: "h mmm" gives "h MMM".
        if (piece.token->length <= 2 && IsMinute(pieces, i)) {
          letter = 'm';
        } else {
          letter = 'M';
        }
        break;
      case Unit::Year:
        letter = 'Y';
        break;
      case Unit::Hour:
        letter = 'h';
        break;
      case Unit::Second:
        letter = 's';
        break;
    }
    out.append(piece.token->length, letter);
  }
  return out;
}

}  // namespace

std::optional<std::string> TryTranslateNumberFormat(std::string_view code, Language language) {
  if (auto pieces = Parse(code, kEnglish)) return Render(*pieces);
  if (language == Language::German) {
    // "TT.MM.JJJJ" fails the English parse at its first letter and becomes "DD.MM.YYYY" here. One
    // alphabet must fit the whole code, so the mixed "tt.mm.yyyy" yields nullopt.
    if (auto pieces = Parse(code, kGerman)) return Render(*pieces);
  }
  return std::nullopt;
}

}  // namespace spreadsheet
