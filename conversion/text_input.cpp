#include "conversion/text_input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file_io.h"
#include "platform/system_messages.h"

namespace conversion {
namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 20;
constexpr char kCtrlZ = 26;

constexpr const char* kNotRegularFile = "sie ist keine gewöhnliche Datei";

[[noreturn]] void Fail(const std::string& path, int error) {
  throw InputError(path, platform::SystemMessage(error));
}

}  // namespace

TextInput::TextInput(std::size_t max_line_length)
    : max_line_length_(max_line_length),
      buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)),
      ahead_buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {}

TextInput::~TextInput() {
  DropReadAhead();
  if (fd_ >= 0) platform::CloseFile(fd_);
}

TextInput::ReadResult TextInput::ReadBlock(int fd, char* into) {
  ReadResult result;
  do {
    result.count = platform::ReadFromFile(fd, into, kBufferSize);
  } while (result.count < 0 && errno == EINTR);
  if (result.count < 0) result.error = errno;
  return result;
}

void TextInput::DropReadAhead() { ahead_.Wait(); }

void TextInput::Open(const std::string& path) {
  Close();
  const platform::OpenedFile opened = platform::OpenRegularFileForReading(path);
  if (opened.not_regular) throw InputError(path, kNotRegularFile);
  if (opened.fd < 0) Fail(path, opened.error);
  const int fd = opened.fd;
  fd_ = fd;
  path_ = path;
  begin_ = end_ = 0;
  buffer_offset_ = 0;
  size_ = opened.size;
  text_ended_ = false;
  ctrl_z_offset_.reset();
  carriage_returns_ = 0;
}

void TextInput::Close() {
  DropReadAhead();
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  // An error that only closing reports is one of the reading.
  if (const int error = platform::CloseFile(fd); error != 0 && error != EINTR) Fail(path_, error);
}

bool TextInput::Fill() {
  if (begin_ < end_) return true;
  if (text_ended_ || fd_ < 0) return false;
  ReadResult result;
  if (ahead_.Busy()) {
    ahead_.Wait();
    result = ahead_result_;
    std::swap(buffer_, ahead_buffer_);
  } else {
    result = ReadBlock(fd_, buffer_.get());
  }
  if (result.count < 0) Fail(path_, result.error);
  buffer_offset_ += end_;
  begin_ = 0;
  end_ = static_cast<std::size_t>(result.count);
  if (const void* ctrl_z = std::memchr(buffer_.get(), kCtrlZ, end_)) {
    end_ = static_cast<std::size_t>(static_cast<const char*>(ctrl_z) - buffer_.get());
    text_ended_ = true;
    ctrl_z_offset_ = buffer_offset_ + end_;
  }
  if (result.count == 0) text_ended_ = true;
  if (!text_ended_) {
    // The block just consumed is free again: the next one goes there.
    ahead_.Start(
        [this, fd = fd_, into = ahead_buffer_.get()] { ahead_result_ = ReadBlock(fd, into); });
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
    ++carriage_returns_;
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

std::optional<TextInput::CtrlZEnd> TextInput::EndAtCtrlZ() const {
  if (!ctrl_z_offset_ || begin_ < end_) return std::nullopt;
  // A file that grew while it was read has no bytes after it as far as its
  // size when opened goes.
  const std::uint64_t after = *ctrl_z_offset_ < size_ ? size_ - *ctrl_z_offset_ - 1 : 0;
  return CtrlZEnd{carriage_returns_ + 1, after};
}

}  // namespace conversion
