#include "spreadsheet/xls/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string_view>
#include <utility>

#include "platform/file_descriptor.h"

namespace spreadsheet::xls {
namespace {

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

using platform::FileDescriptor;

// Creates a new hidden file with a random name in `directory`, in the
// manner of mkstemp; but with mode 0666, so that the umask decides the
// permissions as for any new file. Errors are reported against `target`.
int CreateTemporary(const std::string& directory, const std::string& target,
                    std::string& temporary) {
  constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
  constexpr int kAttempts = 100;
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    temporary = directory + "/.tabwerk-";
    for (int i = 0; i < 8; ++i) temporary += kLetters[pick(random)];
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) ThrowFileError(target, errno);
  }
  ThrowFileError(target, EEXIST);
}

}  // namespace

void WriteFileAtomically(const std::string& path,
                         const std::function<void(ByteSink& out)>& write_contents) {
  std::string temporary;
  FileDescriptor fd(CreateTemporary(DirectoryOf(path), path, temporary));
  try {
    FileDescriptorSink sink(fd.get(), path);
    write_contents(sink);
    sink.Flush();
    if (::fsync(fd.get()) != 0) ThrowFileError(path, errno);
    // The descriptor is gone after close() even when it reports an error.
    if (::close(fd.release()) != 0) ThrowFileError(path, errno);
    if (::rename(temporary.c_str(), path.c_str()) != 0) ThrowFileError(path, errno);
  } catch (...) {
    ::unlink(temporary.c_str());  // the descriptor, if still open, closes on the way out
    throw;
  }
}

}  // namespace spreadsheet::xls
