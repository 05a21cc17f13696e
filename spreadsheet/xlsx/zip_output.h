#pragma once
// Where the ZIP container's bytes go: a small sink that appends, and that
// can go back to replace bytes it was given before (a local header's sizes
// and CRC-32 are only known once its entry's data is written). A workbook
// is written to a regular file, which can be patched so; tests write to
// memory.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace spreadsheet::xlsx {

class ZipOutput {
 public:
  virtual ~ZipOutput() = default;

  // Appends `bytes`; raises spreadsheet::Error when they cannot be kept.
  void Write(std::string_view bytes) {
    Append(bytes);
    position_ += bytes.size();
  }
  // Replaces bytes written before, from `offset` on, by `bytes`; they must
  // lie wholly inside what was written. Raises spreadsheet::Error.
  void Overwrite(std::uint64_t offset, std::string_view bytes);
  // Hands everything buffered on; raises spreadsheet::Error.
  void Flush() { FlushBuffered(); }
  // Number of bytes written so far.
  std::uint64_t position() const { return position_; }

 private:
  virtual void Append(std::string_view bytes) = 0;
  virtual void Replace(std::uint64_t offset, std::string_view bytes) = 0;
  virtual void FlushBuffered() {}

  std::uint64_t position_ = 0;
};

// Keeps everything in memory; for tests and small archives.
class StringZipOutput final : public ZipOutput {
 public:
  const std::string& bytes() const { return bytes_; }

 private:
  void Append(std::string_view bytes) override { bytes_.append(bytes); }
  void Replace(std::uint64_t offset, std::string_view bytes) override;

  std::string bytes_;
};

// Writes to an open, seekable file descriptor (a regular file, not opened
// with O_APPEND; the one of platform::AtomicReplacement is such a file)
// through a large buffer, with pwrite; the archive starts at the
// descriptor's position when this is made. Write
// errors are raised as spreadsheet::Error naming `path_for_messages`;
// interrupted and short writes are continued. The descriptor stays owned by
// the caller; ZipArchive::Finish() flushes, and the destructor drops what is
// still buffered.
class FileDescriptorZipOutput final : public ZipOutput {
 public:
  static constexpr std::size_t kDefaultBufferSize = std::size_t{1} << 20;

  FileDescriptorZipOutput(int fd, std::string path_for_messages,
                          std::size_t buffer_size = kDefaultBufferSize);

 private:
  void Append(std::string_view bytes) override;
  void Replace(std::uint64_t offset, std::string_view bytes) override;
  void FlushBuffered() override;
  void WriteAt(std::uint64_t offset, std::string_view bytes);

  int fd_;
  std::string path_;
  std::uint64_t start_;    // the descriptor's offset of the archive's first byte
  std::uint64_t flushed_;  // bytes of the archive handed to the system
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t used_ = 0;
};

}  // namespace spreadsheet::xlsx
