#pragma once
// Where the writer's bytes go: one small interface and the sinks behind it,
// from a byte counter (for sizing a stream before writing it) to the save's
// file writer. Every sink counts what it was given, so a writer can ask for
// its position without keeping track itself.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "spreadsheet/save/file_writer.h"

namespace spreadsheet::xls {

class ByteSink {
 public:
  virtual ~ByteSink() = default;

  // Appends `size` bytes; raises Error when they cannot be kept.
  void Write(const std::uint8_t* data, std::size_t size) {
    Store(data, size);
    position_ += size;
  }
  // Number of bytes written so far.
  std::uint64_t position() const { return position_; }

 private:
  virtual void Store(const std::uint8_t* data, std::size_t size) = 0;

  std::uint64_t position_ = 0;
};

// Appends `count` zero bytes.
void WriteZeros(ByteSink& out, std::uint64_t count);

// Keeps nothing; its position is the size of what a writer would produce.
class CountingSink final : public ByteSink {
 private:
  void Store(const std::uint8_t*, std::size_t) override {}
};

// Keeps everything in memory; for tests and small pieces.
class MemorySink final : public ByteSink {
 public:
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  void Store(const std::uint8_t* data, std::size_t size) override;

  std::vector<std::uint8_t> bytes_;
};

// Hands the bytes to the file of a save (spreadsheet/save/atomic_save.h),
// which buffers them and raises the save's error when the system refuses
// them.
class FileSink final : public ByteSink {
 public:
  explicit FileSink(save::FileWriter& file) : file_(file) {}

 private:
  void Store(const std::uint8_t* data, std::size_t size) override { file_.Write(data, size); }

  save::FileWriter& file_;
};

// Passes bytes on to `inner` until `bytes_before_failure` have gone through,
// then raises Error: a stand-in for a disk that fills up part way.
class FailingSink final : public ByteSink {
 public:
  FailingSink(ByteSink& inner, std::uint64_t bytes_before_failure)
      : inner_(inner), remaining_(bytes_before_failure) {}

 private:
  void Store(const std::uint8_t* data, std::size_t size) override;

  ByteSink& inner_;
  std::uint64_t remaining_;
};

}  // namespace spreadsheet::xls
