#include "spreadsheet/xlsx/xml_text.h"

#include <charconv>

#include "platform/utf8.h"

namespace spreadsheet::xlsx {
namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

bool IsHexDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Whether text[i] is written as _xHHHH_: a character XML 1.0 cannot carry.
bool WrittenAsEscape(std::u16string_view text, std::size_t i) {
  const char16_t c = text[i];
  if (c < 0x20) return c != u'\t' && c != u'\n' && c != u'\r';
  if (c == 0xFFFE || c == 0xFFFF) return true;
  if (IsHighSurrogate(c)) return i + 1 >= text.size() || !IsLowSurrogate(text[i + 1]);
  if (IsLowSurrogate(c)) return i == 0 || !IsHighSurrogate(text[i - 1]);
  return false;
}

// Whether the underscore at text[i] would, as written, begin what a reader
// takes for an escape: [xX], one to four hex digits (LibreOffice takes
// fewer than four too), and then an underscore or a character that is
// itself written as an escape.
bool BeginsAnEscape(std::u16string_view text, std::size_t i) {
  if (i + 2 >= text.size() || (text[i + 1] != u'x' && text[i + 1] != u'X')) return false;
  std::size_t k = i + 2;
  while (k < text.size() && k < i + 6 && IsHexDigit(text[k])) ++k;
  if (k == i + 2 || k >= text.size()) return false;
  return text[k] == u'_' || WrittenAsEscape(text, k);
}

void AppendEscape(std::string& out, char16_t c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const char escape[] = {
      '_',           'x', kHex[(c >> 12) & 0xF], kHex[(c >> 8) & 0xF], kHex[(c >> 4) & 0xF],
      kHex[c & 0xF], '_'};
  out.append(escape, sizeof escape);
}

enum class Context { kElement, kAttribute };

// The replacement of text[i], or null when it is written as it is.
const char* Replacement(std::u16string_view text, std::size_t i, Context context) {
  switch (text[i]) {
    case u'&':
      return "&amp;";
    case u'<':
      return "&lt;";
    case u'>':
      return "&gt;";
    case u'"':
      return "&quot;";
    case u'\'':
      return "&apos;";
    case u'\r':
      return "&#13;";
    case u'\t':
      return context == Context::kAttribute ? "&#9;" : nullptr;
    case u'\n':
      return context == Context::kAttribute ? "&#10;" : nullptr;
    case u'_':
      return BeginsAnEscape(text, i) ? "_x005F_" : nullptr;
    default:
      return nullptr;
  }
}

void Append(std::string& out, std::u16string_view text, Context context) {
  // Runs of characters written as they are go through in one piece.
  std::size_t run = 0;
  const auto flush = [&](std::size_t end) {
    if (end > run) out += platform::Utf16ToUtf8(text.substr(run, end - run));
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (const char* replacement = Replacement(text, i, context)) {
      flush(i);
      out += replacement;
      run = i + 1;
    } else if (WrittenAsEscape(text, i)) {
      flush(i);
      AppendEscape(out, text[i]);
      run = i + 1;
    }
  }
  flush(text.size());
}

bool IsXmlSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

}  // namespace

void AppendXmlText(std::string& out, std::u16string_view text) {
  Append(out, text, Context::kElement);
}

void AppendXmlAttribute(std::string& out, std::u16string_view text) {
  Append(out, text, Context::kAttribute);
}

void AppendXmlAttribute(std::string& out, std::string_view text) {
  Append(out, platform::Utf8ToUtf16(text), Context::kAttribute);
}

bool NeedsSpacePreserved(std::u16string_view text) {
  return !text.empty() && (IsXmlSpace(text.front()) || IsXmlSpace(text.back()));
}

std::string ColumnName(std::uint32_t column) {
  char letters[8];
  std::size_t count = 0;
  std::uint32_t rest = column + 1;  // bijective base 26: A = 1 ... Z = 26
  while (rest > 0) {
    --rest;
    letters[count++] = static_cast<char>('A' + rest % 26);
    rest /= 26;
  }
  std::string name;
  while (count > 0) name += letters[--count];
  return name;
}

std::string CellReference(std::uint32_t row, std::uint32_t column) {
  std::string reference = ColumnName(column);
  char digits[12];
  const auto result = std::to_chars(digits, digits + sizeof digits, std::uint64_t{row} + 1);
  reference.append(digits, result.ptr);
  return reference;
}

}  // namespace spreadsheet::xlsx
