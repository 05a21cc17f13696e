#pragma once
// Saving a file all at once, for both workbook writers: the contents go to
// a new file in the target's folder through one FileWriter, which is
// synced and then put in the target's place (platform::AtomicReplacement).
// The target is always either the old file or the complete new one, and no
// temporary stays behind, even when the process is killed in the middle.

#include <functional>
#include <string>

#include "spreadsheet/save/file_writer.h"

namespace spreadsheet::save {

// Writes the file at `path` with what `write_contents` gives the writer.
// The new file takes the mode and owner (where the system lets the caller
// give it away) of the regular file it replaces, else mode 0666 less the
// umask. A file at `path` without any write bit is not replaced. On failure
// the new file is dropped, an existing file at `path` stays untouched, and
// SaveError with the save's text (save_error.h) is raised, or whatever
// `write_contents` raised.
void SaveFileAtomically(const std::string& path,
                        const std::function<void(FileWriter& file)>& write_contents);

}  // namespace spreadsheet::save
