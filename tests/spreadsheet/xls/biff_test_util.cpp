/*
 * Turns written bytes into forms a test can compare: a writer's output is captured in memory, then
 * shown as hex text or split into records whose ids can be listed.
 */
#include "tests/spreadsheet/xls/biff_test_util.h"

#include <cstdio>
#include <utility>

#include <gtest/gtest.h>

namespace tabwerk::test {

std::string Hex(std::span<const std::uint8_t> bytes) {
  std::string text;
  // Room for " ff", three characters, plus the terminating zero.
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

std::vector<BiffRecord> ParseSubstream(std::span<const std::uint8_t> bytes, std::size_t offset) {
  xls_check::RecordList read = xls_check::ReadRecords(bytes, offset);
  // Non-fatal, so the records that could be read still reach the caller.
  for (const std::string& problem : read.problems) ADD_FAILURE() << problem;
  return std::move(read.records);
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
