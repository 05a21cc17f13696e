#include "spreadsheet/save/save_error.h"

#include "platform/system_messages.h"
#include "spreadsheet/cells/error.h"

namespace spreadsheet::save {

std::string SaveErrorText(std::string_view path, std::string_view reason) {
  std::string text = "Datei \"";
  text += path;
  text += "\" kann nicht gespeichert werden: ";
  text += reason;
  return text;
}

void ThrowSaveError(std::string_view path, std::string_view reason) {
  throw SaveError(SaveErrorText(path, reason));
}

void ThrowSaveError(std::string_view path, int error_number) {
  ThrowSaveError(path, platform::SystemMessage(error_number));
}

}  // namespace spreadsheet::save
