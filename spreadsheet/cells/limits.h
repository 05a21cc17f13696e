#pragma once
// The limits of a worksheet and of the files that store it, in one place.
// Every layer of the spreadsheet stand-in checks against these names.

#include <cstddef>
#include <cstdint>

namespace spreadsheet {

// The size of a worksheet's grid: its rows and columns. A cell storage is
// made for one of the formats' sheets below and refuses nothing inside it.
struct SheetLimits {
  std::uint32_t rows;
  std::uint32_t columns;

  friend constexpr bool operator==(SheetLimits, SheetLimits) = default;
};

// An Excel 97 worksheet (.xls): rows 1 to 65,536 (0x0000 to 0xFFFF in a
// BIFF8 record) and columns 1 to 256 (A to IV).
inline constexpr SheetLimits kExcel97SheetLimits{65536, 256};
// An Office Open XML worksheet (.xlsx, Excel 2007 and later): rows 1 to
// 1,048,576 and columns 1 to 16,384 (A to XFD).
inline constexpr SheetLimits kXlsxSheetLimits{1048576, 16384};

// Rows and columns of the Excel 97 worksheet, the sheet of the object model
// and of the .xls writer.
inline constexpr std::uint32_t kMaxRows = kExcel97SheetLimits.rows;
inline constexpr std::uint32_t kMaxColumns = kExcel97SheetLimits.columns;
// Characters of one cell text, in both formats.
inline constexpr std::size_t kMaxTextLength = 32767;
// Data bytes of one BIFF8 record; longer contents continue in CONTINUE
// records.
inline constexpr std::size_t kMaxRecordData = 8224;
// The Workbook stream is padded to at least this size so that it lives in
// ordinary sectors and never in the compound document's mini stream.
inline constexpr std::size_t kMinWorkbookStreamSize = 4096;

}  // namespace spreadsheet
