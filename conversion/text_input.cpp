#include "conversion/text_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace conversion {
namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 20;
constexpr char kCtrlZ = 26;

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
  throw InputError(what + " " + path + ": " + std::strerror(error));
}

}  // namespace

TextInput::TextInput(std::size_t max_line_length)
    : max_line_length_(max_line_length),
      buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)),
      ahead_buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {}

TextInput::~TextInput() {
  DropReadAhead();
  if (fd_ >= 0) ::close(fd_);
}

TextInput::ReadResult TextInput::ReadBlock(int fd, char* into) {
  ReadResult result;
  do {
    result.count = ::read(fd, into, kBufferSize);
  } while (result.count < 0 && errno == EINTR);
  if (result.count < 0) result.error = errno;
  return result;
}

void TextInput::DropReadAhead() {
  if (ahead_.valid()) ahead_.get();
}

void TextInput::Open(const std::string& path) {
  Close();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("Datei kann nicht geöffnet werden:", path, errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
    ::close(fd);
    Fail("Datei kann nicht geöffnet werden:", path, error);
  }
  fd_ = fd;
  path_ = path;
  begin_ = end_ = 0;
  buffer_offset_ = 0;
  size_ = static_cast<std::uint64_t>(info.st_size);
  text_ended_ = false;
}

void TextInput::Close() {
  DropReadAhead();
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR)
    Fail("Datei kann nicht geschlossen werden:", path_, errno);
}

bool TextInput::Fill() {
  if (begin_ < end_) return true;
  if (text_ended_ || fd_ < 0) return false;
  ReadResult result;
  if (ahead_.valid()) {
    result = ahead_.get();
    std::swap(buffer_, ahead_buffer_);
  } else {
    result = ReadBlock(fd_, buffer_.get());
  }
  if (result.count < 0) Fail("Datei kann nicht gelesen werden:", path_, result.error);
  buffer_offset_ += end_;
  begin_ = 0;
  end_ = static_cast<std::size_t>(result.count);
  if (const void* ctrl_z = std::memchr(buffer_.get(), kCtrlZ, end_)) {
    end_ = static_cast<std::size_t>(static_cast<const char*>(ctrl_z) - buffer_.get());
    text_ended_ = true;
  }
  if (result.count == 0) text_ended_ = true;
  if (!text_ended_) {
    // The block just consumed is free again: the next one goes there.
    ahead_ = std::async(std::launch::async, ReadBlock, fd_, ahead_buffer_.get());
  }
  return begin_ < end_;
}

std::string_view TextInput::ReadLineAcrossBlocks() {
  // A line that lies whole in the buffer is returned in place; one that
  // crosses the buffer's end is gathered in spill_. Of either only the first
  // max_line_length_ bytes are kept; the reader goes on to the line's CR.
  bool spilled = false;
  spill_.clear();
  while (Fill()) {
    const char* start = buffer_.get() + begin_;
    const std::size_t available = end_ - begin_;
    const auto* cr = static_cast<const char*>(std::memchr(start, '\r', available));
    const std::size_t part = cr == nullptr ? available : static_cast<std::size_t>(cr - start);
    const std::size_t kept = std::min(part, max_line_length_ - spill_.size());
    begin_ += part;
    if (cr == nullptr) {
      spill_.append(start, kept);
      spilled = true;
      continue;
    }
    ++begin_;  // the CR
    if (begin_ < end_) {
      if (buffer_[begin_] == '\n') ++begin_;
      if (!spilled) return {start, kept};
      spill_.append(start, kept);
      return spill_;
    }
    // The CR ends the buffer: keep the line before reading on for its LF.
    spill_.append(start, kept);
    if (Fill() && buffer_[begin_] == '\n') ++begin_;
    return spill_;
  }
  return spill_;
}

bool TextInput::AtEnd() { return !Fill(); }

}  // namespace conversion
