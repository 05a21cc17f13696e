#include "tests/spreadsheet/xls/biff_test_util.h"

#include <cstdio>
#include <stdexcept>

namespace tabwerk::test {

std::string Hex(std::span<const std::uint8_t> bytes) {
  std::string text;
  char piece[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(piece, sizeof piece, i == 0 ? "%02x" : " %02x", bytes[i]);
    text += piece;
  }
  return text;
}

std::vector<std::uint8_t> Capture(const std::function<void(spreadsheet::xls::ByteSink&)>& write) {
  spreadsheet::xls::MemorySink sink;
  write(sink);
  return sink.bytes();
}

std::uint16_t Le16(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

std::uint32_t Le32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return Le16(bytes, offset) | static_cast<std::uint32_t>(Le16(bytes, offset + 2)) << 16;
}

std::vector<BiffRecord> ParseSubstream(std::span<const std::uint8_t> bytes, std::size_t offset) {
  constexpr std::uint16_t kEof = 0x000A;
  std::vector<BiffRecord> records;
  while (offset + 4 <= bytes.size()) {
    const std::uint16_t id = Le16(bytes, offset);
    const std::size_t size = Le16(bytes, offset + 2);
    if (offset + 4 + size > bytes.size()) throw std::runtime_error("record runs past the end");
    records.push_back({offset, id, bytes.subspan(offset + 4, size)});
    offset += 4 + size;
    if (id == kEof) break;
  }
  return records;
}

std::string RecordIds(const std::vector<BiffRecord>& records) {
  std::string ids;
  char piece[6];
  for (const BiffRecord& record : records) {
    std::snprintf(piece, sizeof piece, ids.empty() ? "%04x" : " %04x", record.id);
    ids += piece;
  }
  return ids;
}

}  // namespace tabwerk::test
