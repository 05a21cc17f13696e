#pragma once
// Test helpers for the Excel 97 writer: bytes as spaced hex text, and the
// records of a written substream taken apart again by the structural
// check's reader.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "spreadsheet/cells/cell_grid.h"
#include "spreadsheet/cells/workbook_content.h"
#include "spreadsheet/xls/byte_sink.h"
#include "structure_checks/check_support.h"
#include "structure_checks/xls_structure_check.h"

namespace tabwerk::test {

// A workbook under construction, with the content view the writer takes.
class TestBook {
 public:
  spreadsheet::CellGrid& AddSheet(std::u16string name) {
    grids_.push_back(std::make_unique<spreadsheet::CellGrid>(spreadsheet::kExcel97SheetLimits));
    content_.sheets.push_back({std::move(name), grids_.back().get()});
    return *grids_.back();
  }
  spreadsheet::FormatId AddFormat(std::string code) {
    formats_.push_back(std::move(code));
    return static_cast<spreadsheet::FormatId>(formats_.size() - 1);
  }
  // Set here, not once, so that the view survives the book being moved.
  spreadsheet::WorkbookContent& content() {
    content_.number_formats = &formats_;
    return content_;
  }

 private:
  std::vector<std::unique_ptr<spreadsheet::CellGrid>> grids_;
  std::vector<std::string> formats_ = {"General"};
  spreadsheet::WorkbookContent content_;
};

inline void SetText(spreadsheet::CellGrid& grid, std::uint32_t row, std::uint32_t column,
                    std::u16string text) {
  grid.Touch(row, column).SetText(grid.AddText(std::move(text)));
}

// "09 08 10 00": lower-case hex, one space between bytes.
std::string Hex(std::span<const std::uint8_t> bytes);

// What a writer puts into a sink, kept in memory.
std::vector<std::uint8_t> Capture(const std::function<void(spreadsheet::xls::ByteSink&)>& write);

// Little-endian values at an offset, read as the structural check reads
// them (the caller keeps them within bounds).
using xls_check::detail::Le16;
using xls_check::detail::Le32;

using xls_check::BiffRecord;

// The records from `offset` on, up to and including the first EOF (or the
// end of the bytes), read by the structural check's reader; what it cannot
// read fails the test.
std::vector<BiffRecord> ParseSubstream(std::span<const std::uint8_t> bytes, std::size_t offset = 0);

// The message of a file the writer cannot store.
inline std::string FileErrorText(const std::string& path, const char* reason) {
  return "Datei \"" + path + "\" kann nicht gespeichert werden: " + reason;
}

// Names a parameterised test case after the `name` field of its parameter
// (each case type has a PrintTo that prints that name, too).
struct CaseName {
  template <class Info>
  std::string operator()(const Info& test_case) const {
    return test_case.param.name;
  }
};

// The ids of `records`, as "0809 0042 ..." for comparing record orders.
std::string RecordIds(const std::vector<BiffRecord>& records);

}  // namespace tabwerk::test
