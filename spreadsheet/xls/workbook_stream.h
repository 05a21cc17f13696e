#pragma once
// The Workbook stream of an Excel 97 file: the globals substream and one
// substream per sheet, planned first (sizes, shared strings, offsets) and
// then written front to back in one go, so that the stream is never held
// in memory.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "spreadsheet/cells/workbook_content.h"
#include "spreadsheet/xls/biff_records.h"
#include "spreadsheet/xls/byte_sink.h"

namespace spreadsheet::xls {

class WorkbookStream {
 public:
  // Plans the stream of `book`, which must stay unchanged while this object
  // lives. Raises Error when the book cannot be stored in the format.
  explicit WorkbookStream(const WorkbookContent& book);

  // Size of the stream in bytes, at least kMinWorkbookStreamSize.
  std::uint64_t size() const { return size_; }

  // Writes exactly size() bytes.
  void Write(ByteSink& out) const;

 private:
  struct Sheet {
    const SheetContent* content;
    std::vector<std::uint32_t> sst_index;  // by the grid's TextId
    CellRange used;
    bool active;
    std::uint64_t size = 0;
  };

  void PlanSheet(Sheet& sheet);
  std::uint32_t InternText(std::u16string_view text);
  void WriteGlobals(ByteSink& out, std::uint64_t first_sheet_offset) const;
  void WriteSheet(ByteSink& out, const Sheet& sheet) const;

  std::vector<std::u16string> format_codes_;  // by FormatId; [0] unused (General)
  std::vector<std::u16string_view> strings_;  // the shared string table
  std::unordered_map<std::u16string_view, std::uint32_t> string_ids_;  // into strings_
  std::uint32_t string_references_ = 0;
  std::vector<Sheet> sheets_;
  std::uint16_t active_sheet_ = 0;
  std::uint64_t globals_size_ = 0;
  std::uint64_t size_ = 0;
};

}  // namespace spreadsheet::xls
