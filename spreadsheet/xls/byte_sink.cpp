#include "spreadsheet/xls/byte_sink.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "spreadsheet/cells/error.h"

namespace spreadsheet::xls {

void WriteZeros(ByteSink& out, std::uint64_t count) {
  static constexpr std::uint8_t kZeros[4096] = {};
  while (count > 0) {
    const std::size_t piece =
        static_cast<std::size_t>(std::min<std::uint64_t>(count, sizeof kZeros));
    out.Write(kZeros, piece);
    count -= piece;
  }
}

void MemorySink::Store(const std::uint8_t* data, std::size_t size) {
  bytes_.insert(bytes_.end(), data, data + size);
}

FileDescriptorSink::FileDescriptorSink(int fd, std::string path_for_messages,
                                       std::size_t buffer_size)
    : fd_(fd),
      path_(std::move(path_for_messages)),
      buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(buffer_size)),
      capacity_(buffer_size) {}

void FileDescriptorSink::Store(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;  // data may be null then, which memcpy must not see
  if (used_ + size > capacity_) {
    Flush();
    if (size >= capacity_) {  // copying would only cost time
      WriteFully(data, size);
      return;
    }
  }
  std::memcpy(buffer_.get() + used_, data, size);
  used_ += size;
}

void FileDescriptorSink::Flush() {
  // Emptied before writing: after a failure nothing is written twice.
  const std::size_t pending = std::exchange(used_, 0);
  WriteFully(buffer_.get(), pending);
}

void FileDescriptorSink::WriteFully(const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd_, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      ThrowFileError(path_, errno);
    }
    // A short write (a signal, a file size limit) is followed by another
    // try, which either goes on or reports why it cannot.
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

void FailingSink::Store(const std::uint8_t* data, std::size_t size) {
  if (size > remaining_) {
    inner_.Write(data, static_cast<std::size_t>(remaining_));
    remaining_ = 0;
    throw Error("Schreiben abgebrochen (Testfehler)");
  }
  inner_.Write(data, size);
  remaining_ -= size;
}

void ThrowFileError(const std::string& path, int error_number) {
  throw Error("Datei \"" + path +
              "\" kann nicht gespeichert werden: " + std::strerror(error_number));
}

}  // namespace spreadsheet::xls
