#pragma once
// Reading a logger export as text, line by line, with the line-end rules
// of 8-bit text files: a line ends at CR, and an LF right after that CR
// belongs to the line end; an LF anywhere else is an ordinary character.
// The text ends at the first Ctrl-Z or at the end of the file. A line is
// kept up to its first kMaxLineLength bytes, far more than any line of an
// export or any cell can use: the reader goes past the rest up to the line's
// end without keeping it, so that any input costs bounded memory.
//
// While a block of the file is being read line by line, the next block is
// already read in the background: copying it from the system costs about
// as much as taking its lines apart.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "conversion/background_worker.h"

namespace conversion {

// Raised when the input cannot be opened, read or closed. Its message is
// the reason line of the log: Datei "PATH" kann nicht gelesen werden: REASON,
// with the path as it was opened and the system's text for the error, or
// "sie ist keine gewöhnliche Datei".
class InputError : public std::runtime_error {
 public:
  InputError(const std::string& path, const std::string& reason)
      : std::runtime_error("Datei \"" + path + "\" kann nicht gelesen werden: " + reason) {}
};

// How much of a line the reader keeps: 16 MiB.
inline constexpr std::size_t kMaxLineLength = std::size_t{16} * 1024 * 1024;

class TextInput {
 public:
  // `max_line_length` is how much of a line is kept; tests make it small.
  explicit TextInput(std::size_t max_line_length = kMaxLineLength);
  ~TextInput();
  TextInput(const TextInput&) = delete;
  TextInput& operator=(const TextInput&) = delete;

  // Opens `path` for reading from its start, closing any file open before.
  // Only a regular file is read: a folder, a FIFO, a device or a socket is
  // refused at once, without waiting for a writer or for data.
  void Open(const std::string& path);
  // Closes the file; closing a closed input does nothing.
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // The file's size when it was opened.
  std::uint64_t Size() const { return size_; }
  // How many bytes of the file the lines read so far take up, their line
  // ends included; the whole size once the text has ended.
  std::uint64_t BytesRead() const {
    return text_ended_ && begin_ == end_ ? size_ : buffer_offset_ + begin_;
  }

  // Reads the next line, without its line end, and at most its first
  // max_line_length bytes. At the end of the text it yields an empty line.
  // The view stays valid until the next read, close or open.
  std::string_view ReadLine() {
    // Inline for the common line, which lies in the buffer with its whole
    // line end: it is handed out in place.
    const char* const start = buffer_.get() + begin_;
    const std::size_t available = end_ - begin_;
    const auto* cr = static_cast<const char*>(std::memchr(start, '\r', available));
    if (cr == nullptr || cr + 1 == start + available) return ReadLineAcrossBlocks();
    const auto length = static_cast<std::size_t>(cr - start);
    if (length > max_line_length_) return ReadLineAcrossBlocks();
    begin_ += length + (cr[1] == '\n' ? 2 : 1);
    ++carriage_returns_;
    return {start, length};
  }
  // True when the text has ended: nothing is left before the end of the
  // file or the first Ctrl-Z. It may read on, which ends the view of the
  // last line.
  bool AtEnd();

  // Where the text ended at a Ctrl-Z that the lines read have reached (once
  // AtEnd() is true): the line it is in, 1 plus the CR bytes before it, and
  // how many bytes of the file follow it.
  struct CtrlZEnd {
    std::uint64_t line = 0;
    std::uint64_t bytes_after = 0;
  };
  std::optional<CtrlZEnd> EndAtCtrlZ() const;

 private:
  // What one read gave: the byte count, or -1 and the error number.
  struct ReadResult {
    std::int64_t count = 0;
    int error = 0;
  };
  static ReadResult ReadBlock(int fd, char* into);

  // ReadLine for a line that does not lie whole in the buffer, whose CR
  // ends it, or that is cut.
  std::string_view ReadLineAcrossBlocks();
  // Makes at least one unread byte available; false at the end of the text.
  bool Fill();
  // Lets a read ahead finish and drops what it read.
  void DropReadAhead();

  std::size_t max_line_length_;
  int fd_ = -1;
  std::string path_;
  std::unique_ptr<char[]> buffer_;
  std::unique_ptr<char[]> ahead_buffer_;  // filled by the read ahead
  ReadResult ahead_result_;               // what the read ahead read, once it has run
  std::size_t begin_ = 0;                 // next unread byte
  std::size_t end_ = 0;                   // end of the valid bytes
  std::uint64_t buffer_offset_ = 0;       // where in the file the buffer starts
  std::uint64_t size_ = 0;
  bool text_ended_ = false;
  std::optional<std::uint64_t> ctrl_z_offset_;  // where in the file the text ended at a Ctrl-Z
  std::uint64_t carriage_returns_ = 0;          // the line ends read, each one CR
  std::string spill_;  // a line that does not lie whole in the buffer, at most its kept bytes
  // Reads the next block ahead; last, so that it ends before the buffers go.
  BackgroundWorker ahead_;
};

}  // namespace conversion
