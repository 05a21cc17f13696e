#pragma once
// Number format codes as the stand-in spreadsheet accepts them: date and
// time codes only, in English always and in German when the application
// speaks German. Accepted codes are stored in their English form.

#include <optional>
#include <string>
#include <string_view>

namespace spreadsheet {

enum class Language { English, German };

// The application's error text for a refused number format.
inline constexpr const char* kNumberFormatRefused =
    "Die NumberFormat-Eigenschaft des Range-Objekts kann nicht festgelegt werden.";

// Returns the stored English form of `code` ("TT.MM.JJJJ HH:MM:SS" in German
// gives "DD.MM.YYYY hh:mm:ss"), or nothing when the code is refused.
std::optional<std::string> TryTranslateNumberFormat(std::string_view code, Language language);

}  // namespace spreadsheet
