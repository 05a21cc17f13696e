#pragma once
// A structural check of an Excel 97 file, written apart from the writer so
// that it does not share the writer's mistakes: the compound document
// (header, FAT and DIFAT chains, directory, the Workbook stream) and the
// BIFF8 records of that stream (substreams, record lengths, CONTINUE
// placement, the shared string table, sheet offsets, cell records, INDEX
// and DBCELL offsets). It also hands back the cells of the first worksheet,
// so that a caller can check what was written, and the readers it is built
// on (records, shared strings; the compound document's in
// compound_document_check.h). The fuzzer and the tests both use it; it never
// raises.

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
  std::uint16_t record = 0;        // the id of the record that holds the cell
  std::uint16_t xf = 0;            // its cell format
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
// Checks a Workbook stream on its own, as CheckXlsFile checks the one it
// finds in the file.
XlsReport CheckWorkbookStream(std::span<const std::uint8_t> stream);

// The readers the check is built on, for callers that look at single
// records. None of them raises: what they cannot read is a problem.

struct BiffRecord {
  std::size_t offset = 0;  // of the record header in the bytes read
  std::uint16_t id = 0;
  std::span<const std::uint8_t> data;
};

struct RecordList {
  std::vector<std::string> problems;
  std::vector<BiffRecord> records;

  bool ok() const { return problems.empty(); }
};

// The records of `stream` from `offset` on, up to and including the first
// EOF, or up to the end of the stream; a record cut by the end is reported
// and not read.
RecordList ReadRecords(std::span<const std::uint8_t> stream, std::size_t offset = 0);

struct SharedStrings {
  std::vector<std::string> problems;
  std::uint32_t references = 0;  // the SST's count of LABELSST cells
  std::vector<std::u16string> strings;

  bool ok() const { return problems.empty(); }
};

// The strings of the SST record `records[index]` and the CONTINUE records
// that follow it.
SharedStrings ReadSharedStrings(std::span<const BiffRecord> records, std::size_t index = 0);

}  // namespace tabwerk::xls_check
