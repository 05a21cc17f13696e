#pragma once
// Saving a file all at once through platform::AtomicReplacement: the target
// is always either the old file or the complete new one, and no temporary
// stays behind, even when the process is killed in the middle.

#include <functional>
#include <string>

#include "spreadsheet/xls/byte_sink.h"

namespace spreadsheet::xls {

// Writes the file at `path` with what `write_contents` puts into the sink.
// The new file gets mode 0666 less the umask. On failure the temporary is
// removed, an existing file at `path` stays untouched, and Error (the
// system's message and `path`) is raised, or whatever `write_contents`
// raised.
void WriteFileAtomically(const std::string& path,
                         const std::function<void(ByteSink& out)>& write_contents);

}  // namespace spreadsheet::xls
