#pragma once
// The one text of a file that cannot be saved, for every writer and every
// reason: the system's, or one a caller gives.

#include <string>
#include <string_view>

namespace spreadsheet::save {

// "Datei "PATH" kann nicht gespeichert werden: REASON".
std::string SaveErrorText(std::string_view path, std::string_view reason);

// Raises spreadsheet::Error with the save's text for `path`, the reason
// being the system's message for `error_number`.
[[noreturn]] void ThrowSaveError(std::string_view path, int error_number);

}  // namespace spreadsheet::save
