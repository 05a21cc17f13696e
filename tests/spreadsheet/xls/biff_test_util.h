#pragma once
// Test helpers for the Excel 97 writer: bytes as spaced hex text, and the
// records of a written substream taken apart again.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "spreadsheet/xls/byte_sink.h"

namespace tabwerk::test {

// "09 08 10 00": lower-case hex, one space between bytes.
std::string Hex(std::span<const std::uint8_t> bytes);

// What a writer puts into a sink, kept in memory.
std::vector<std::uint8_t> Capture(const std::function<void(spreadsheet::xls::ByteSink&)>& write);

// Reads a little-endian value at `offset`.
std::uint16_t Le16(std::span<const std::uint8_t> bytes, std::size_t offset);
std::uint32_t Le32(std::span<const std::uint8_t> bytes, std::size_t offset);

struct BiffRecord {
  std::size_t offset;  // of the record header in the bytes parsed
  std::uint16_t id;
  std::span<const std::uint8_t> data;
};

// The records from `offset` on, up to and including the first EOF (or the
// end of the bytes).
std::vector<BiffRecord> ParseSubstream(std::span<const std::uint8_t> bytes, std::size_t offset = 0);

// Names a parameterised test case after the `name` field of its parameter.
struct CaseName {
  template <class Info>
  std::string operator()(const Info& test_case) const {
    return test_case.param.name;
  }
};

// The ids of `records`, as "0809 0042 ..." for comparing record orders.
std::string RecordIds(const std::vector<BiffRecord>& records);

}  // namespace tabwerk::test
