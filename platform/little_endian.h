#pragma once
// Little-endian fields, the byte order of the Excel 97 file, the .xlsx
// file's ZIP container and the version block, for their writers and the
// structural checks that read them back: one store and one load for unsigned
// fields of any width. On a little-endian host each is one plain copy.

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstring>

namespace platform {

// Stores `value` at `at` in little-endian order: sizeof value bytes.
template <std::unsigned_integral Unsigned>
void StoreLittleEndian(void* at, Unsigned value) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(at, &value, sizeof value);
  } else {
    auto* bytes = static_cast<unsigned char*>(at);
    for (std::size_t i = 0; i < sizeof value; ++i) {
      bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    }
  }
}

// Reads an `Unsigned` stored at `at` in little-endian order.
template <std::unsigned_integral Unsigned>
Unsigned LoadLittleEndian(const void* at) {
  Unsigned value = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&value, at, sizeof value);
  } else {
    const auto* bytes = static_cast<const unsigned char*>(at);
    for (std::size_t i = 0; i < sizeof value; ++i) {
      value = static_cast<Unsigned>(value | static_cast<Unsigned>(Unsigned{bytes[i]} << (8 * i)));
    }
  }
  return value;
}

}  // namespace platform
