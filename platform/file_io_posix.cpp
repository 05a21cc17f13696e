#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fail_points.h"
#include "platform/file_io.h"

namespace platform {

OpenedFile OpenRegularFileForReading(const std::string& path) {
  OpenedFile opened;
  // Opened without blocking, as a FIFO without a writer would, then refused
  // unless it is a regular file; a regular file reads as always.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // What exists but cannot be opened (a socket, for one) is refused as
    // what it is when it is no regular file.
    opened.error = errno;
    struct stat info {};
    opened.not_regular = ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
    return opened;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    opened.error = errno;
  } else if (!S_ISREG(info.st_mode)) {
    opened.not_regular = true;
  } else if (const int flags = ::fcntl(fd, F_GETFL);
             flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    opened.error = errno;
  } else {
    opened.fd = fd;
    opened.size = static_cast<std::uint64_t>(info.st_size);
    return opened;
  }
  ::close(fd);
  return opened;
}

std::int64_t ReadFromFile(int fd, void* into, std::size_t size) { return ::read(fd, into, size); }

std::int64_t WriteToFile(int fd, const void* data, std::size_t size) {
  TABWERK_FAIL_POINT(kFileWrite, "write",
                     return fail_points::FailedCall(fail_points::Site::kFileWrite));
  return ::write(fd, data, size);
}

std::int64_t WriteToFileAt(int fd, const void* data, std::size_t size, std::uint64_t offset) {
  TABWERK_FAIL_POINT(kFileWrite, "write at",
                     return fail_points::FailedCall(fail_points::Site::kFileWrite));
  return ::pwrite(fd, data, size, static_cast<off_t>(offset));
}

std::int64_t FileOffset(int fd) { return ::lseek(fd, 0, SEEK_CUR); }

int CloseFile(int fd) { return ::close(fd) == 0 ? 0 : errno; }

}  // namespace platform
