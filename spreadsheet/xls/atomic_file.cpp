/*
 * Runs the caller's writer against a replacement file and puts that in place once everything has
 * succeeded.
 */
#include "spreadsheet/xls/atomic_file.h"

#include "platform/atomic_replace.h"

namespace spreadsheet::xls {

void WriteFileAtomically(const std::string& path,
                         const std::function<void(ByteSink& out)>& write_contents) {
  platform::AtomicReplacement replacement(path);
  if (const int error = replacement.Create(); error != 0) ThrowFileError(path, error);
  FileDescriptorSink sink(replacement.fd(), path);
  write_contents(sink);
  // Must precede Commit, or bytes still held in the sink could miss the file.
  sink.Flush();
  if (const int error = replacement.Commit(); error != 0) ThrowFileError(path, error);
}

}  // namespace spreadsheet::xls
