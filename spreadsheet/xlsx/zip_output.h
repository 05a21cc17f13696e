#pragma once
// Where the ZIP container's bytes go: a small sink that appends, and that
// can go back to replace bytes it was given before (a local header's sizes
// and CRC-32 are only known once its entry's data is written). A workbook
// is written to a regular file, which can be patched so; tests write to
// memory.

#include <cstdint>
#include <string>
#include <string_view>

#include "spreadsheet/save/file_writer.h"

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

// Writes to the file of a save (spreadsheet/save/atomic_save.h), whose
// writer buffers the bytes and patches them in its buffer or on disk; the
// archive starts at the writer's position when this is made.
class FileZipOutput final : public ZipOutput {
 public:
  explicit FileZipOutput(save::FileWriter& file) : file_(file), start_(file.position()) {}

 private:
  void Append(std::string_view bytes) override { file_.Write(bytes.data(), bytes.size()); }
  void Replace(std::uint64_t offset, std::string_view bytes) override {
    file_.Overwrite(start_ + offset, bytes.data(), bytes.size());
  }
  void FlushBuffered() override { file_.Flush(); }

  save::FileWriter& file_;
  std::uint64_t start_;  // the writer's position of the archive's first byte
};

}  // namespace spreadsheet::xlsx
