#pragma once
// Encoders for the BIFF8 records of an Excel 97 workbook stream: one function
// per record, each writing the 4-byte record header (id, data size) and the
// data, little-endian. They know record layouts and nothing of workbooks;
// the field tables are in biff_records.cpp.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "spreadsheet/xls/byte_sink.h"

namespace spreadsheet::xls {

enum class SubstreamType : std::uint16_t { kWorkbookGlobals = 0x0005, kWorksheet = 0x0010 };

// Workbook globals.
void WriteBof(ByteSink& out, SubstreamType type);
void WriteEof(ByteSink& out);
void WriteCodepage(ByteSink& out);
void WriteWindow1(ByteSink& out, std::uint16_t active_sheet);
void WriteDateMode(ByteSink& out);
void WriteFont(ByteSink& out, std::u16string_view name, std::uint16_t height_twips);
void WriteFormat(ByteSink& out, std::uint16_t format_index, std::u16string_view code);
// A style XF; `font_only` marks every attribute group but the font as not
// defined by the style.
void WriteStyleXf(ByteSink& out, std::uint16_t font_index, bool font_only);
// A cell XF on the Normal style (XF 0), font 0, with its own number format.
void WriteCellXf(ByteSink& out, std::uint16_t format_index);
// The built-in style "Normal", bound to XF 0.
void WriteNormalStyle(ByteSink& out);
void WriteBoundSheet(ByteSink& out, std::uint32_t bof_offset, std::u16string_view name);

// Where a bucket of the shared string table starts, for EXTSST: the offset
// of its first string from the start of the SST record, and within the
// record that holds it (record header included).
struct SstBucket {
  std::uint32_t offset_from_sst;
  std::uint16_t offset_in_record;
};
struct SstIndex {
  std::uint16_t strings_per_bucket;
  std::vector<SstBucket> buckets;
};
// Writes the SST record and as many CONTINUE records as the strings need.
// Each text must hold at most 65535 UTF-16 code units.
SstIndex WriteSst(ByteSink& out, std::uint32_t reference_count,
                  std::span<const std::u16string_view> strings);
void WriteExtSst(ByteSink& out, std::uint32_t sst_stream_offset, const SstIndex& index);

// Worksheets. Rows and columns are 0-based; end_row and end_column are one
// past the last used ones (all zero for an empty sheet).
struct CellRange {
  std::uint32_t first_row = 0;
  std::uint32_t end_row = 0;
  std::uint16_t first_column = 0;
  std::uint16_t end_column = 0;
};
void WriteDimensions(ByteSink& out, const CellRange& used);
void WriteWindow2(ByteSink& out, bool active);
void WriteLabelSst(ByteSink& out, std::uint16_t row, std::uint16_t column, std::uint16_t xf,
                   std::uint32_t sst_index);
void WriteNumber(ByteSink& out, std::uint16_t row, std::uint16_t column, std::uint16_t xf,
                 double value);
void WriteBlank(ByteSink& out, std::uint16_t row, std::uint16_t column, std::uint16_t xf);

// An RK value holds a 30-bit signed integer exactly (flag bits "integer",
// not "divided by 100"). Larger integers go into NUMBER records.
constexpr bool FitsRk(std::int32_t value) {
  return value >= -(std::int32_t{1} << 29) && value < (std::int32_t{1} << 29);
}
constexpr std::uint32_t IntegerRk(std::int32_t value) {
  return (static_cast<std::uint32_t>(value) << 2) | 0x2u;
}
// The RK value that gives `value` back bit for bit, if there is one. A
// reader takes bits 2-31 as a signed 30-bit integer when bit 1 is set, else
// as the top 30 bits of a double whose lower 34 bits are zero, and divides
// by 100 when bit 0 is set; the four forms are tried in that order (the
// division as the reader does it, so 21.7 is 2170 / 100). A number that
// none of them holds goes into a NUMBER record, as do infinities and NaNs,
// which are no cell values.
std::optional<std::uint32_t> NumberRk(double value);
struct RkCell {
  std::uint16_t xf;
  std::uint32_t rk;
};
void WriteRk(ByteSink& out, std::uint16_t row, std::uint16_t column, const RkCell& cell);
// Adjacent RK cells of one row, from `first_column` on; at least two and at
// most 256 of them.
void WriteMulRk(ByteSink& out, std::uint16_t row, std::uint16_t first_column,
                std::span<const RkCell> cells);

// Sizes of the cell records, header included, so that a sheet can be sized
// without encoding it.
inline constexpr std::size_t kLabelSstRecordSize = 14;
inline constexpr std::size_t kNumberRecordSize = 18;
inline constexpr std::size_t kBlankRecordSize = 10;
inline constexpr std::size_t kRkRecordSize = 14;
constexpr std::size_t MulRkRecordSize(std::size_t cells) { return 10 + 6 * cells; }

}  // namespace spreadsheet::xls
