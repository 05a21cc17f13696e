#pragma once
// A structural check of an Excel 97 file, written apart from the writer so
// that it does not share the writer's mistakes: the compound document
// (header, FAT and DIFAT chains, directory, the Workbook stream) and the
// BIFF8 records of that stream (substreams, record lengths, CONTINUE
// placement, the shared string table, sheet offsets, cell records, INDEX
// and DBCELL offsets). It also hands back the cells of the first worksheet,
// so that a caller can check what was written. The fuzzer and the tests
// both use it; it never raises.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tabwerk::xls_check {

enum class CellType { Number, Text, Blank, Other };

// One cell record of the first worksheet, as read. Rows and columns are
// 0-based, as in the records.
struct SheetCell {
  std::uint32_t row = 0;
  std::uint32_t column = 0;
  CellType type = CellType::Other;
  double number = 0.0;             // Number only
  bool date = false;               // Number whose cell format is a date format
  std::uint32_t string_index = 0;  // Text only: index into the shared strings
};

struct XlsReport {
  // What is wrong, one finding a line; empty for a well-formed file.
  std::vector<std::string> problems;
  // The first worksheet's cells in stream order; empty unless the file is
  // well-formed.
  std::vector<SheetCell> cells;

  bool ok() const { return problems.empty(); }
  // The problems, one a line.
  std::string Summary() const;
};

// Checks the bytes of a whole .xls file.
XlsReport CheckXlsFile(std::span<const std::uint8_t> file);

}  // namespace tabwerk::xls_check
