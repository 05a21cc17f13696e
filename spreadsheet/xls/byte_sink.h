#pragma once
// Where the writer's bytes go: one small interface and the sinks behind it,
// from a byte counter (for sizing a stream before writing it) to a buffered
// file descriptor. Every sink counts what it was given, so a writer can ask
// for its position without keeping track itself.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

// Writes to an open file descriptor through a large buffer, so that a
// stream of small records costs few system calls. Write errors are raised
// as Error naming `path_for_messages`; interrupted and short writes are
// continued. The descriptor stays owned by the caller, who must call Flush()
// before closing it: the destructor drops what is still buffered.
class FileDescriptorSink final : public ByteSink {
 public:
  static constexpr std::size_t kDefaultBufferSize = std::size_t{1} << 20;

  FileDescriptorSink(int fd, std::string path_for_messages,
                     std::size_t buffer_size = kDefaultBufferSize);

  // Hands everything buffered to the system.
  void Flush();

 private:
  void Store(const std::uint8_t* data, std::size_t size) override;
  void WriteFully(const std::uint8_t* data, std::size_t size);

  int fd_;
  std::string path_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t capacity_;
  std::size_t used_ = 0;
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

// Raises the Error of a failed file operation on `path`: the system's
// message for `error_number`, and the path.
[[noreturn]] void ThrowFileError(const std::string& path, int error_number);

}  // namespace spreadsheet::xls
