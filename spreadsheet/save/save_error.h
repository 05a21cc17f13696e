#pragma once
// The one text of a file that cannot be saved, for every writer and every
// reason: the system's, or one a caller gives.

#include <string>
#include <string_view>

namespace spreadsheet::save {

// The reasons of the program's own that a save gives.
inline constexpr std::string_view kWriteProtectedReason = "sie ist schreibgeschützt";
inline constexpr std::string_view kSourceItselfReason = "sie ist die Datenquelle selbst";

// "Datei "PATH" kann nicht gespeichert werden: REASON".
std::string SaveErrorText(std::string_view path, std::string_view reason);

// Raises spreadsheet::SaveError with the save's text for `path` and
// `reason`.
[[noreturn]] void ThrowSaveError(std::string_view path, std::string_view reason);
// The same with the system's message for `error_number` as the reason.
[[noreturn]] void ThrowSaveError(std::string_view path, int error_number);

}  // namespace spreadsheet::save
