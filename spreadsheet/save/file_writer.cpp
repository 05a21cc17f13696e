#include "spreadsheet/save/file_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "platform/file_io.h"
#include "spreadsheet/save/save_error.h"

namespace spreadsheet::save {

FileWriter::FileWriter(int fd, std::string path, std::size_t buffer_size)
    : fd_(fd),
      path_(std::move(path)),
      buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(buffer_size)),
      capacity_(buffer_size) {}

void FileWriter::Write(const void* data, std::size_t size) {
  if (size == 0) return;  // data may be null then, which memcpy must not see
  if (used_ + size > capacity_) {
    Flush();
    if (size >= capacity_) {  // copying would only cost time
      WriteFully(static_cast<const std::uint8_t*>(data), size, -1);
      flushed_ += size;
      return;
    }
  }
  std::memcpy(buffer_.get() + used_, data, size);
  used_ += size;
}

void FileWriter::Overwrite(std::uint64_t offset, const void* data, std::size_t size) {
  if (offset > position() || size > position() - offset) {
    throw std::logic_error("FileWriter::Overwrite past the bytes written");
  }
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // The part already with the system is written in place, the rest is
  // changed in the buffer.
  if (offset < flushed_) {
    const std::size_t on_disk =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, flushed_ - offset));
    // Everything went out through write(), so the first byte lies
    // `flushed_` bytes before the descriptor's position.
    const std::int64_t now = platform::FileOffset(fd_);
    if (now < 0) ThrowSaveError(path_, errno);
    WriteFully(bytes, on_disk, now - static_cast<std::int64_t>(flushed_ - offset));
    bytes += on_disk;
    size -= on_disk;
    offset += on_disk;
  }
  if (size > 0) std::memcpy(buffer_.get() + (offset - flushed_), bytes, size);
}

void FileWriter::Flush() {
  // Emptied before writing: after a failure nothing is written twice.
  const std::size_t pending = std::exchange(used_, 0);
  WriteFully(buffer_.get(), pending, -1);
  flushed_ += pending;
}

void FileWriter::WriteFully(const std::uint8_t* data, std::size_t size, std::int64_t at) {
  while (size > 0) {
    const std::int64_t written =
        at < 0 ? platform::WriteToFile(fd_, data, size)
               : platform::WriteToFileAt(fd_, data, size, static_cast<std::uint64_t>(at));
    if (written < 0) {
      if (errno == EINTR) continue;
      ThrowSaveError(path_, errno);
    }
    // A short write (a signal, a file size limit) is followed by another
    // try, which either goes on or reports why it cannot.
    data += written;
    size -= static_cast<std::size_t>(written);
    if (at >= 0) at += written;
  }
}

}  // namespace spreadsheet::save
