#include "spreadsheet/cells/limits.h"

#include <algorithm>
#include <string>

#include "platform/ascii.h"
#include "platform/utf8.h"
#include "spreadsheet/cells/error.h"

namespace spreadsheet {

void CheckFormatCodeLength(std::string_view code) {
  if (platform::Utf8ToUtf16(code).size() > kMaxFormatCodeLength) {
    throw Error("Zahlenformat ist zu lang");
  }
}

void SheetNameCheck::Add(std::u16string_view name) {
  const bool repeated = std::any_of(
      names_.begin(), names_.end(),
      [name](std::u16string_view other) { return platform::AsciiEqualIgnoringCase(other, name); });
  if (name.empty() || name.size() > kMaxSheetNameLength || repeated ||
      name.find_first_of(u":\\/?*[]") != std::u16string_view::npos) {
    throw Error("Ungültiger Name des Tabellenblatts: \"" + platform::Utf16ToUtf8(name) + "\"");
  }
  names_.push_back(name);
}

}  // namespace spreadsheet
