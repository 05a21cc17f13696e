#pragma once
// A growing byte buffer for writing XML fast: the writer makes room for the
// most a piece can take, writes through a plain pointer and then says
// where it ended. Unlike std::string it never fills the room with zeros
// first.

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace spreadsheet::xlsx {

class XmlBuffer {
 public:
  // Makes room for `size` more bytes and returns where they go; Commit()
  // with the end of what was written follows.
  char* Reserve(std::size_t size) {
    if (capacity_ - size_ < size) Grow(size);
    return data_.get() + size_;
  }
  void Commit(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }

  void Append(std::string_view text) {
    char* out = Reserve(text.size());
    if (!text.empty()) std::memcpy(out, text.data(), text.size());
    size_ += text.size();
  }

  std::string_view view() const { return {data_.get(), size_}; }
  std::size_t size() const { return size_; }
  // Empties the buffer and keeps its room.
  void Clear() { size_ = 0; }

 private:
  void Grow(std::size_t size);

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// Copies a string literal without its terminating zero; returns the end.
template <std::size_t N>
inline char* PutLiteral(char* out, const char (&text)[N]) {
  std::memcpy(out, text, N - 1);
  return out + (N - 1);
}

}  // namespace spreadsheet::xlsx
