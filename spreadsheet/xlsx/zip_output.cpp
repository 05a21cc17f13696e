#include "spreadsheet/xlsx/zip_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "spreadsheet/cells/error.h"

namespace spreadsheet::xlsx {
namespace {

[[noreturn]] void ThrowWriteError(const std::string& path, int error_number) {
  throw Error("Datei \"" + path +
              "\" kann nicht gespeichert werden: " + std::strerror(error_number));
}

}  // namespace

void ZipOutput::Overwrite(std::uint64_t offset, std::string_view bytes) {
  if (offset > position_ || bytes.size() > position_ - offset) {
    throw std::logic_error("ZipOutput::Overwrite past the bytes written");
  }
  Replace(offset, bytes);
}

void StringZipOutput::Replace(std::uint64_t offset, std::string_view bytes) {
  bytes_.replace(static_cast<std::size_t>(offset), bytes.size(), bytes);
}

FileDescriptorZipOutput::FileDescriptorZipOutput(int fd, std::string path_for_messages,
                                                 std::size_t buffer_size)
    : fd_(fd),
      path_(std::move(path_for_messages)),
      buffer_(std::make_unique_for_overwrite<char[]>(buffer_size)),
      capacity_(buffer_size) {
  const off_t start = ::lseek(fd_, 0, SEEK_CUR);
  if (start < 0) ThrowWriteError(path_, errno);
  start_ = static_cast<std::uint64_t>(start);
  flushed_ = 0;
}

void FileDescriptorZipOutput::Append(std::string_view bytes) {
  if (bytes.empty()) return;
  if (used_ + bytes.size() > capacity_) {
    FlushBuffered();
    if (bytes.size() >= capacity_) {  // copying would only cost time
      WriteAt(flushed_, bytes);
      flushed_ += bytes.size();
      return;
    }
  }
  std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void FileDescriptorZipOutput::Replace(std::uint64_t offset, std::string_view bytes) {
  // The part already with the system is written in place, the rest is
  // changed in the buffer.
  if (offset < flushed_) {
    const std::size_t on_disk =
        static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), flushed_ - offset));
    WriteAt(offset, bytes.substr(0, on_disk));
    bytes.remove_prefix(on_disk);
    offset += on_disk;
  }
  if (!bytes.empty()) {
    std::memcpy(buffer_.get() + (offset - flushed_), bytes.data(), bytes.size());
  }
}

void FileDescriptorZipOutput::FlushBuffered() {
  // Emptied before writing: after a failure nothing is written twice.
  const std::size_t pending = std::exchange(used_, 0);
  WriteAt(flushed_, std::string_view(buffer_.get(), pending));
  flushed_ += pending;
}

void FileDescriptorZipOutput::WriteAt(std::uint64_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written =
        ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(start_ + offset));
    if (written < 0) {
      if (errno == EINTR) continue;
      ThrowWriteError(path_, errno);
    }
    // A short write (a signal, a file size limit) is followed by another
    // try, which either goes on or reports why it cannot.
    bytes.remove_prefix(static_cast<std::size_t>(written));
    offset += static_cast<std::uint64_t>(written);
  }
}

}  // namespace spreadsheet::xlsx
