#pragma once
// The limits of a worksheet and of the files that store it, and the rule for
// sheet names, in one place. Every layer of the spreadsheet stand-in checks
// against these names.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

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
// Characters of one number format code, in both formats, in a cell as on a
// chart's axis.
inline constexpr std::size_t kMaxFormatCodeLength = 255;
// Cell formats of one workbook: Excel 97 holds 4000, an .xlsx workbook
// 64000. Each number format has one cell format.
inline constexpr std::size_t kExcel97MaxCellFormats = 4000;
inline constexpr std::size_t kXlsxMaxCellFormats = 64000;
// Series of one chart: the spreadsheet shows at most 255 in one chart.
inline constexpr std::size_t kMaxChartSeries = 255;
// Characters of a sheet's name, in both formats.
inline constexpr std::size_t kMaxSheetNameLength = 31;
// Data bytes of one BIFF8 record; longer contents continue in CONTINUE
// records.
inline constexpr std::size_t kMaxRecordData = 8224;
// The Workbook stream is padded to at least this size so that it lives in
// ordinary sectors and never in the compound document's mini stream.
inline constexpr std::size_t kMinWorkbookStreamSize = 4096;

// Raises Error "Zahlenformat ist zu lang" when the number format `code`
// (UTF-8) is longer than kMaxFormatCodeLength characters, counted in UTF-16
// code units as both formats count them: "ä" is one, a character beyond
// U+FFFF two.
void CheckFormatCodeLength(std::string_view code);

// The names of a workbook's sheets in tab order, the worksheets and the
// chart sheets alike, each checked as it is added. The spreadsheet opens no
// workbook with a sheet name that is empty, longer than kMaxSheetNameLength,
// holds one of : \ / ? * [ ] or repeats an earlier sheet's name in any
// letter case; letter case is that of A to Z only (platform/ascii.h), so
// "Ä" and "ä" are two names.
class SheetNameCheck {
 public:
  // Adds `name`, or raises Error "Ungültiger Name des Tabellenblatts:
  // "NAME"" when the rule refuses it. The text stays the caller's and must
  // outlive this object.
  void Add(std::u16string_view name);

 private:
  std::vector<std::u16string_view> names_;
};

}  // namespace spreadsheet
