#pragma once
// The one way a saved file's bytes reach the disk: appended through a large
// buffer, so that a stream of small records costs few system calls, and
// patched in place where a writer learns a field only after the bytes that
// follow it (a ZIP entry's sizes and CRC-32 in its local header).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace spreadsheet::save {

// Writes to an open file descriptor from its current position on. Bytes
// are appended at the descriptor's position, so any descriptor takes them
// (a pipe too); patching bytes that already went to the system needs a
// regular file, which is written there at an offset (platform/file_io.h).
// Interrupted and short writes are continued; a write the system refuses
// raises spreadsheet::Error with the save's text (save_error.h) naming
// `path`. After an error the file is
// incomplete and the writer must not be used again. The descriptor stays
// owned by the caller, who must call Flush() before closing it: the
// destructor drops what is still buffered.
class FileWriter {
 public:
  static constexpr std::size_t kDefaultBufferSize = std::size_t{1} << 20;

  FileWriter(int fd, std::string path, std::size_t buffer_size = kDefaultBufferSize);
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Appends `size` bytes.
  void Write(const void* data, std::size_t size);
  // Replaces `size` bytes written before, from `offset` (counted from the
  // first byte of this writer) on; they must lie wholly inside what was
  // written, else std::logic_error.
  void Overwrite(std::uint64_t offset, const void* data, std::size_t size);
  // Hands everything buffered to the system.
  void Flush();

  // Number of bytes written so far.
  std::uint64_t position() const { return flushed_ + used_; }

 private:
  // Hands `size` bytes to the system: appended at the descriptor's position
  // when `at` is negative, else at the descriptor's offset `at`.
  void WriteFully(const std::uint8_t* data, std::size_t size, std::int64_t at);

  int fd_;
  std::string path_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t capacity_;
  std::size_t used_ = 0;
  std::uint64_t flushed_ = 0;  // bytes handed to the system
};

}  // namespace spreadsheet::save
