/*
 * Turns the text of a version description into a VersionDescription in one pass over its lines.
 * ParseDescription strips each line, and a section header decides how the lines after it are read:
 * as fixed fields, string entries or translation pairs. A LineReader made for each line converts
 * numbers, versions and text, and throws with that line's number at the first fault, so no partial
 * result is returned. The string views in between point into the caller's text; what the result
 * keeps is converted to numbers or UTF-16 strings.
 */
#include "tools/version_block/description.h"

#include <charconv>
#include <limits>
#include <map>

#include "platform/utf8.h"

namespace version_tool {
namespace {

// The carriage return counts as blank, so files with CRLF line ends read the same as those with
// LF.
constexpr std::string_view kBlanks = " \t\r";

std::string_view Trim(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(kBlanks);
  // Text of blanks alone ends here; substr with npos as its start would throw std::out_of_range.
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(kBlanks) - begin + 1);
}

// The line without its comment; a "#" between quotes belongs to the text.
std::string_view WithoutComment(std::string_view line) {
  const std::size_t last_quote = line.rfind('"');
  const std::size_t hash = line.find('#', last_quote == std::string_view::npos ? 0 : last_quote);
  return line.substr(0, hash);
}

// Reads one line's parts and reports its faults with the line's number.
class LineReader {
 public:
  explicit LineReader(std::size_t number) : number_(number) {}

  [[noreturn]] void Fail(const std::string& message) const {
    throw DescriptionError("line " + std::to_string(number_) + ": " + message);
  }

  // Takes the whole of text or fails: an empty string, a bare "0x", a sign, trailing characters
  // and values above max are all refused. The prefix is cut off first because from_chars does not
  // accept it, even in base 16.
  std::uint64_t Number(std::string_view text, std::uint64_t max) const {
    const bool hex = text.starts_with("0x") || text.starts_with("0X");
    const std::string_view digits = hex ? text.substr(2) : text;
    std::uint64_t value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        value > max)
      Fail("\"" + std::string(text) + "\" is no number from 0 to " + std::to_string(max));
    return value;
  }

  // "a.b.c.d" as the two 32-bit halves of the fixed file info.
  std::pair<std::uint32_t, std::uint32_t> Version(std::string_view text) const {
    std::uint64_t parts[4] = {0, 0, 0, 0};
    std::size_t count = 0;
    while (true) {
      const std::size_t dot = text.find('.');
      // Tested before the store, so a fifth number fails instead of writing past parts. A trailing
      // dot, as in "1.2.", leaves an empty last part, which Number refuses.
      if (count == 4) Fail("a version has at most four numbers");
      parts[count++] = Number(text.substr(0, dot), 0xFFFF);
      if (dot == std::string_view::npos) break;
      text.remove_prefix(dot + 1);
    }
    return {static_cast<std::uint32_t>(parts[0] << 16 | parts[1]),
            static_cast<std::uint32_t>(parts[2] << 16 | parts[3])};
  }

  std::u16string Utf16(std::string_view utf8) const {
    bool well_formed = false;
    std::u16string text = platform::Utf8ToUtf16(utf8, &well_formed);
    if (!well_formed) Fail("the text is not UTF-8");
    return text;
  }

 private:
  std::size_t number_;
};

enum class Section { kNone, kFixed, kStrings, kTranslation };

void ReadFixedField(const LineReader& line, std::string_view key, std::string_view value,
                    FixedFileInfo& fixed) {
  constexpr std::uint64_t k32 = std::numeric_limits<std::uint32_t>::max();
  // Maps the plain 32-bit fields to their places in fixed, so one branch below serves them all.
  // Versions and the 64-bit date need their own conversions. A field given twice keeps its last
  // value.
  const std::map<std::string_view, std::uint32_t*> numbers = {
      {"FileFlagsMask", &fixed.flags_mask},
      {"FileFlags", &fixed.flags},
      {"FileOS", &fixed.os},
      {"FileType", &fixed.type},
      {"FileSubtype", &fixed.subtype},
  };
  if (key == "FileVersion") {
    std::tie(fixed.file_version_ms, fixed.file_version_ls) = line.Version(value);
  } else if (key == "ProductVersion") {
    std::tie(fixed.product_version_ms, fixed.product_version_ls) = line.Version(value);
  } else if (key == "FileDate") {
    fixed.date = line.Number(value, std::numeric_limits<std::uint64_t>::max());
  } else if (const auto field = numbers.find(key); field != numbers.end()) {
    *field->second = static_cast<std::uint32_t>(line.Number(value, k32));
  } else {
    line.Fail("unknown field \"" + std::string(key) + "\" in [fixed]");
  }
}

StringEntry ReadStringEntry(const LineReader& line, std::string_view key, std::string_view quoted) {
  const std::size_t first = quoted.find('"');
  const std::size_t last = quoted.rfind('"');
  // A missing quote gives first as npos, which fails the first test, so an empty value never gets
  // to the size() - 1. The second test refuses a lone quote. Quotes inside the outer pair stay in
  // the text as they are.
  if (first != 0 || last == first || last != quoted.size() - 1)
    line.Fail("the text of \"" + std::string(key) + "\" must stand in quotes");
  return {line.Utf16(key), line.Utf16(quoted.substr(1, last - 1))};
}

Translation ReadTranslation(const LineReader& line, std::string_view text) {
  // The caller has trimmed the line, so the language is not empty and something follows the blank.
  // A third number stays in the second part, where Number refuses it as trailing characters.
  const std::size_t blank = text.find_first_of(kBlanks);
  if (blank == std::string_view::npos) line.Fail("a translation is a language and a code page");
  return {static_cast<std::uint16_t>(line.Number(text.substr(0, blank), 0xFFFF)),
          static_cast<std::uint16_t>(line.Number(Trim(text.substr(blank)), 0xFFFF))};
}

// "[strings 040704E4]" gives the table's name.
std::u16string StringTableName(const LineReader& line, std::string_view header) {
  const std::string_view name = Trim(header.substr(std::string_view("strings").size()));
  if (name.size() != 8 ||
      name.find_first_not_of("0123456789ABCDEFabcdef") != std::string_view::npos)
    line.Fail("a string table is named by eight hex digits, not \"" + std::string(name) + "\"");
  return line.Utf16(name);
}

}  // namespace

VersionDescription ParseDescription(std::string_view text) {
  VersionDescription description;
  Section section = Section::kNone;
  std::size_t number = 0;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    const std::string_view content = Trim(WithoutComment(text.substr(0, newline)));
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    // Counted before blank lines are skipped, so the number in a message matches the line in the
    // file.
    const LineReader line(++number);
    if (content.empty()) continue;

    if (content.front() == '[') {
      // Also guards the size() - 2 below: a lone "[" fails here, so content has at least two
      // characters.
      if (content.back() != ']') line.Fail("a section header ends with \"]\"");
      const std::string_view header = Trim(content.substr(1, content.size() - 2));
      if (header == "fixed") {
        section = Section::kFixed;
      } else if (header == "translation") {
        section = Section::kTranslation;
        // A repeated [translation] adds to the same list, since emplace would empty it. A repeated
        // [strings] header, by contrast, starts another table.
        if (!description.translations) description.translations.emplace();
      } else if (header.starts_with("strings")) {
        section = Section::kStrings;
        description.string_tables.push_back({StringTableName(line, header), {}});
      } else {
        line.Fail("unknown section [" + std::string(header) + "]");
      }
      continue;
    }

    if (section == Section::kTranslation) {
      description.translations->push_back(ReadTranslation(line, content));
      continue;
    }
    // Splits at the first "=", so a quoted text may contain more of them.
    const std::size_t equals = content.find('=');
    if (section == Section::kNone) line.Fail("a field before the first section");
    if (equals == std::string_view::npos) line.Fail("a field is written as key = value");
    const std::string_view key = Trim(content.substr(0, equals));
    const std::string_view value = Trim(content.substr(equals + 1));
    if (key.empty()) line.Fail("a field without a key");
    if (section == Section::kFixed) {
      ReadFixedField(line, key, value, description.fixed);
    } else {
      // back() is the table of the latest [strings] header; entering that section always adds one,
      // so the vector is not empty here.
      description.string_tables.back().entries.push_back(ReadStringEntry(line, key, value));
    }
  }
  return description;
}

}  // namespace version_tool
