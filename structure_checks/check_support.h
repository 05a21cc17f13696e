#pragma once
// What the two halves of the Excel 97 structural check share: little-endian
// reads (the caller keeps them within bounds) and the list of findings.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/little_endian.h"

namespace tabwerk::xls_check::detail {

inline std::uint16_t Le16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return platform::LoadLittleEndian<std::uint16_t>(bytes.data() + at);
}
inline std::uint32_t Le32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return platform::LoadLittleEndian<std::uint32_t>(bytes.data() + at);
}
inline std::uint64_t Le64(std::span<const std::uint8_t> bytes, std::size_t at) {
  return platform::LoadLittleEndian<std::uint64_t>(bytes.data() + at);
}

inline std::string Hex(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

// Collects the findings; a badly broken file is summed up by its first ones.
class Problems {
 public:
  explicit Problems(std::vector<std::string>& list) : list_(list) {}
  void Add(std::string text) {
    if (list_.size() < kMaxProblems) list_.push_back(std::move(text));
  }

 private:
  static constexpr std::size_t kMaxProblems = 50;
  std::vector<std::string>& list_;
};

}  // namespace tabwerk::xls_check::detail
