#include "spreadsheet/save/atomic_save.h"

#include "platform/atomic_replace.h"
#include "spreadsheet/save/save_error.h"

namespace spreadsheet::save {

void SaveFileAtomically(const std::string& path,
                        const std::function<void(FileWriter& file)>& write_contents) {
  platform::AtomicReplacement replacement(path);
  if (const int error = replacement.Create(); error != 0) ThrowSaveError(path, error);
  FileWriter file(replacement.fd(), path);
  write_contents(file);
  file.Flush();
  if (const int error = replacement.Commit(); error != 0) ThrowSaveError(path, error);
}

}  // namespace spreadsheet::save
