/*
 * Moves the buffer's contents to a larger block, at least doubling it so that repeated appends
 * seldom copy.
 */
#include "spreadsheet/xlsx/xml_buffer.h"

#include <algorithm>

namespace spreadsheet::xlsx {

void XmlBuffer::Grow(std::size_t size) {
  // A full 4096 bytes asked for 5000 more becomes 9096, not 8192.
  const std::size_t capacity = std::max({size_ + size, capacity_ * 2, std::size_t{4096}});
  auto data = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
}

}  // namespace spreadsheet::xlsx
