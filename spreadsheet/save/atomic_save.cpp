#include "spreadsheet/save/atomic_save.h"

#include "platform/atomic_replace.h"
#include "spreadsheet/save/save_error.h"

namespace spreadsheet::save {

void SaveFileAtomically(const std::string& path,
                        const std::function<void(FileWriter& file)>& write_contents) {
  // A workbook that is replaced keeps its mode and owner; one that no one
  // may write stays as it is.
  const std::optional<struct stat> old = platform::RegularFileStatus(path);
  if (old && platform::IsWriteProtected(*old)) ThrowSaveError(path, kWriteProtectedReason);
  platform::AtomicReplacement replacement(path);
  if (const int error = replacement.Create(old ? &*old : nullptr); error != 0) {
    ThrowSaveError(path, error);
  }
  FileWriter file(replacement.fd(), path);
  write_contents(file);
  file.Flush();
  if (const int error = replacement.Commit(); error != 0) ThrowSaveError(path, error);
}

}  // namespace spreadsheet::save
