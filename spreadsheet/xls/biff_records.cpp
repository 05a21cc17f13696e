#include "spreadsheet/xls/biff_records.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstddef>

#include "platform/little_endian.h"
#include "spreadsheet/cells/limits.h"

namespace spreadsheet::xls {
namespace {

constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kCodepage = 0x0042;
constexpr std::uint16_t kWindow1 = 0x003D;
constexpr std::uint16_t kDateMode = 0x0022;
constexpr std::uint16_t kFont = 0x0031;
constexpr std::uint16_t kFormat = 0x041E;
constexpr std::uint16_t kXf = 0x00E0;
constexpr std::uint16_t kStyle = 0x0293;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kSst = 0x00FC;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kExtSst = 0x00FF;
constexpr std::uint16_t kDimensions = 0x0200;
constexpr std::uint16_t kWindow2 = 0x023E;
constexpr std::uint16_t kLabelSst = 0x00FD;
constexpr std::uint16_t kNumber = 0x0203;
constexpr std::uint16_t kBlank = 0x0201;
constexpr std::uint16_t kRk = 0x027E;
constexpr std::uint16_t kMulRk = 0x00BD;

constexpr std::size_t kRecordHeaderSize = 4;

// One record assembled in place: header, then fields appended in order.
// The capacity is the most data the record can hold, fixed per record kind,
// so that building a cell record costs no allocation.
template <std::size_t kCapacity>
class Record {
 public:
  explicit Record(std::uint16_t id) { Restart(id); }

  // Starts over with an empty record of another kind.
  void Restart(std::uint16_t id) {
    end_ = 0;
    U16(id);
    U16(0);  // data size, set by WriteTo
  }

  Record& U8(std::uint8_t value) {
    *Append(1) = value;
    return *this;
  }
  Record& U16(std::uint16_t value) {
    platform::StoreLittleEndian(Append(2), value);
    return *this;
  }
  Record& U32(std::uint32_t value) {
    platform::StoreLittleEndian(Append(4), value);
    return *this;
  }
  Record& F64(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    U32(static_cast<std::uint32_t>(bits));
    return U32(static_cast<std::uint32_t>(bits >> 32));
  }
  // UTF-16 code units, one byte each when `compressed` (all are <= 0xFF).
  Record& Chars(std::u16string_view text, bool compressed) {
    for (const char16_t c : text) {
      if (compressed) {
        U8(static_cast<std::uint8_t>(c));
      } else {
        U16(static_cast<std::uint16_t>(c));
      }
    }
    return *this;
  }

  // Makes room for `count` bytes and returns where they go. Hot loops fill
  // it through a local pointer: stores through the record's own members
  // would make the compiler reload its size after every byte.
  std::uint8_t* Append(std::size_t count) {
    assert(count <= free_data());
    std::uint8_t* at = bytes_ + end_;
    end_ += count;
    return at;
  }

  // Bytes so far, header included, and the data bytes still free.
  std::size_t size() const { return end_; }
  std::size_t free_data() const { return sizeof bytes_ - end_; }

  void WriteTo(ByteSink& out) {
    platform::StoreLittleEndian(bytes_ + 2, static_cast<std::uint16_t>(end_ - kRecordHeaderSize));
    out.Write(bytes_, end_);
  }

 private:
  std::uint8_t bytes_[kRecordHeaderSize + kCapacity];
  std::size_t end_ = 0;
};

bool FitsOneByte(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c <= 0xFF; });
}

// A string with a 1-byte length (FONT, BOUNDSHEET): cch (1), option byte
// (1: bit 0 = two bytes per character), characters.
template <std::size_t kCapacity>
void AppendShortString(Record<kCapacity>& record, std::u16string_view text) {
  const bool compressed = FitsOneByte(text);
  record.U8(static_cast<std::uint8_t>(text.size())).U8(compressed ? 0 : 1).Chars(text, compressed);
}

// The build id and year Excel 97 puts into its BOFs (build 0x0DBB, 1996):
// readers do not act on them, but they place the file in that generation.
constexpr std::uint16_t kBiff8Version = 0x0600;
constexpr std::uint16_t kBuildId = 0x0DBB;
constexpr std::uint16_t kBuildYear = 0x07CC;
constexpr std::uint32_t kLowestBiffVersion = 0x06;

// The option flags of WINDOW2: formulas hidden (bit 0 clear), grid lines
// (bit 1), row and column headers (bit 2), zero values shown (bit 4),
// automatic grid colour (bit 5), outline symbols (bit 7); the active sheet
// adds "selected" (bit 9) and "shown in the window" (bit 10).
constexpr std::uint16_t kWindow2Flags = 0x00B6;
constexpr std::uint16_t kWindow2ActiveFlags = 0x0600;

// The XF fields behind the number format and font, common to all XFs here.
constexpr std::uint8_t kAlignBottom = 0x20;               // horizontal "general", no wrap
constexpr std::uint16_t kDefaultPatternColours = 0x20C0;  // system colours 64 and 65
constexpr std::uint16_t kStyleXfType = 0xFFF5;            // locked, style, no parent (0xFFF)
constexpr std::uint16_t kCellXfOnNormal = 0x0001;         // locked, cell, parent XF 0
constexpr std::uint8_t kNumberFormatAttribute = 0x04;
constexpr std::uint8_t kAllButFontAttributes = 0xF4;

void WriteXf(ByteSink& out, std::uint16_t font_index, std::uint16_t format_index,
             std::uint16_t type, std::uint8_t attributes) {
  Record<20>(kXf)
      .U16(font_index)
      .U16(format_index)
      .U16(type)
      .U8(kAlignBottom)
      .U8(0)  // text rotation
      .U8(0)  // indent, shrink to fit, text direction
      .U8(attributes)
      .U32(0)  // border line styles and colours: none
      .U32(0)  // more border colours, fill pattern: none
      .U16(kDefaultPatternColours)
      .WriteTo(out);
}

void WriteCellHeader(Record<14>& record, std::uint16_t row, std::uint16_t column,
                     std::uint16_t xf) {
  record.U16(row).U16(column).U16(xf);
}

std::uint16_t StringsPerBucket(std::size_t unique_count) {
  // Up to 128 buckets, each with at least 8 strings, as Excel makes them.
  const std::size_t per_bucket = std::max<std::size_t>(8, (unique_count + 127) / 128);
  return static_cast<std::uint16_t>(std::min<std::size_t>(per_bucket, 0xFFFF));
}

}  // namespace

// BOF, 16 bytes: BIFF version (2), substream type (2), build id (2), build
// year (2), file history flags (4; none, the file was never saved by an
// older version), lowest BIFF version able to read all records (4; BIFF8).
void WriteBof(ByteSink& out, SubstreamType type) {
  Record<16>(kBof)
      .U16(kBiff8Version)
      .U16(static_cast<std::uint16_t>(type))
      .U16(kBuildId)
      .U16(kBuildYear)
      .U32(0)
      .U32(kLowestBiffVersion)
      .WriteTo(out);
}

// EOF: no data; ends the substream.
void WriteEof(ByteSink& out) { Record<0>(kEof).WriteTo(out); }

// CODEPAGE, 2 bytes: 1200 (UTF-16), since every BIFF8 string is a Unicode
// string whatever the writing system's code page.
void WriteCodepage(ByteSink& out) { Record<2>(kCodepage).U16(1200).WriteTo(out); }

// WINDOW1, 18 bytes: window left and top (2 + 2, twips), width and height
// (2 + 2, twips), option flags (2: 0x38 = both scroll bars and the sheet
// tabs), active sheet (2), first tab shown (2), selected sheets (2; one),
// width of the tab bar (2; 600/1000 of the window).
void WriteWindow1(ByteSink& out, std::uint16_t active_sheet) {
  Record<18>(kWindow1)
      .U16(0)
      .U16(0)
      .U16(0x4000)
      .U16(0x2000)
      .U16(0x0038)
      .U16(active_sheet)
      .U16(0)
      .U16(1)
      .U16(600)
      .WriteTo(out);
}

// DATEMODE (the "1904" record), 2 bytes: 0 = dates count days from
// 1900-01-00, the system our date-time serial numbers use.
void WriteDateMode(ByteSink& out) { Record<2>(kDateMode).U16(0).WriteTo(out); }

// FONT, 14 bytes + name: height (2, twips), attribute flags (2; none),
// colour (2; 0x7FFF = window text), weight (2; 400 = normal), escapement
// (2; none), underline (1; none), family (1; any), character set (1; ANSI),
// reserved (1), name as a string with a 1-byte length.
void WriteFont(ByteSink& out, std::u16string_view name, std::uint16_t height_twips) {
  Record<14 + 2 + 2 * 255> record(kFont);
  record.U16(height_twips).U16(0).U16(0x7FFF).U16(400).U16(0).U8(0).U8(0).U8(0).U8(0);
  AppendShortString(record, name);
  record.WriteTo(out);
}

// FORMAT, 2 bytes + code: format index (2; custom ones from 164 on), the
// code as a string with a 2-byte length (2), option byte (1), characters
// (at most kMaxFormatCodeLength, which the workbook stream checks).
void WriteFormat(ByteSink& out, std::uint16_t format_index, std::u16string_view code) {
  const bool compressed = FitsOneByte(code);
  Record<2 + 3 + 2 * kMaxFormatCodeLength>(kFormat)
      .U16(format_index)
      .U16(static_cast<std::uint16_t>(code.size()))
      .U8(compressed ? 0 : 1)
      .Chars(code, compressed)
      .WriteTo(out);
}

// XF, 20 bytes: font index (2), format index (2), type, protection and
// parent XF (2), alignment (1), rotation (1), indent and direction (1),
// attribute groups (1, bits 2-7: number format, font, alignment, border,
// pattern, protection), borders and fill (4 + 4), pattern colours (2). In a
// style XF a set attribute bit means "not part of this style"; in a cell XF
// it means "differs from the parent style".
void WriteStyleXf(ByteSink& out, std::uint16_t font_index, bool font_only) {
  WriteXf(out, font_index, 0, kStyleXfType, font_only ? kAllButFontAttributes : 0);
}

void WriteCellXf(ByteSink& out, std::uint16_t format_index) {
  WriteXf(out, 0, format_index, kCellXfOnNormal, format_index != 0 ? kNumberFormatAttribute : 0);
}

// STYLE, 4 bytes: XF index with bit 15 = built-in (2), built-in style id
// (1; 0 = Normal), outline level (1; 0xFF = not an outline style).
void WriteNormalStyle(ByteSink& out) { Record<4>(kStyle).U16(0x8000).U8(0).U8(0xFF).WriteTo(out); }

// BOUNDSHEET, 6 bytes + name: stream offset of the sheet's BOF (4),
// visibility (1; 0 = visible), sheet type (1; 0 = worksheet), name as a
// string with a 1-byte length.
void WriteBoundSheet(ByteSink& out, std::uint32_t bof_offset, std::u16string_view name) {
  Record<6 + 2 + 2 * 255> record(kBoundSheet);
  record.U32(bof_offset).U8(0).U8(0);
  AppendShortString(record, name);
  record.WriteTo(out);
}

// SST: references in the workbook (4), distinct strings (4), the strings.
// Each string: length (2), option byte (1: bit 0 = two bytes per
// character; no rich text, no phonetic data), characters. A string that
// does not fit goes on in a CONTINUE record that starts with its own option
// byte; the length, the option byte and the first character are never
// separated, and a two-byte character is never cut.
SstIndex WriteSst(ByteSink& out, std::uint32_t reference_count,
                  std::span<const std::u16string_view> strings) {
  constexpr std::size_t kStringHeaderSize = 3;
  SstIndex index{StringsPerBucket(strings.size()), {}};
  Record<kMaxRecordData> record(kSst);
  record.U32(reference_count).U32(static_cast<std::uint32_t>(strings.size()));
  std::uint32_t record_start = 0;  // offset of `record` from the SST record
  const auto start_continue = [&] {
    record.WriteTo(out);
    record_start += static_cast<std::uint32_t>(record.size());
    record.Restart(kContinue);
  };
  for (std::size_t i = 0; i < strings.size(); ++i) {
    const std::u16string_view text = strings[i];
    const bool compressed = FitsOneByte(text);
    const std::size_t char_size = compressed ? 1 : 2;
    const std::uint8_t option = compressed ? 0 : 1;
    if (record.free_data() < kStringHeaderSize + (text.empty() ? 0 : char_size)) {
      start_continue();
    }
    if (i % index.strings_per_bucket == 0) {
      index.buckets.push_back({record_start + static_cast<std::uint32_t>(record.size()),
                               static_cast<std::uint16_t>(record.size())});
    }
    record.U16(static_cast<std::uint16_t>(text.size())).U8(option);
    std::size_t done = 0;
    for (;;) {
      const std::size_t piece = std::min(text.size() - done, record.free_data() / char_size);
      record.Chars(text.substr(done, piece), compressed);
      done += piece;
      if (done == text.size()) break;
      start_continue();
      record.U8(option);
    }
  }
  record.WriteTo(out);
  return index;
}

// EXTSST: strings per bucket (2), then per bucket: stream offset of its
// first string (4), that string's offset within its SST or CONTINUE record,
// header included (2), reserved (2). Readers use it to find strings fast.
void WriteExtSst(ByteSink& out, std::uint32_t sst_stream_offset, const SstIndex& index) {
  Record<kMaxRecordData> record(kExtSst);
  record.U16(index.strings_per_bucket);
  for (const SstBucket& bucket : index.buckets) {
    record.U32(sst_stream_offset + bucket.offset_from_sst).U16(bucket.offset_in_record).U16(0);
  }
  record.WriteTo(out);
}

// DIMENSIONS, 14 bytes: first used row (4), last used row + 1 (4), first
// used column (2), last used column + 1 (2), reserved (2).
void WriteDimensions(ByteSink& out, const CellRange& used) {
  Record<14>(kDimensions)
      .U32(used.first_row)
      .U32(used.end_row)
      .U16(used.first_column)
      .U16(used.end_column)
      .U16(0)
      .WriteTo(out);
}

// WINDOW2 of a worksheet, 18 bytes: option flags (2), top row shown (2),
// left column shown (2), grid colour (2; 64 = automatic), reserved (2),
// zoom of the page break preview and of the normal view (2 + 2; 0 =
// default), reserved (4).
void WriteWindow2(ByteSink& out, bool active) {
  Record<18>(kWindow2)
      .U16(active ? kWindow2Flags | kWindow2ActiveFlags : kWindow2Flags)
      .U16(0)
      .U16(0)
      .U16(64)
      .U16(0)
      .U16(0)
      .U16(0)
      .U32(0)
      .WriteTo(out);
}

// Cell records begin with row (2), column (2) and XF index (2).
// LABELSST, 10 bytes: that, then the index into the SST (4).
void WriteLabelSst(ByteSink& out, std::uint16_t row, std::uint16_t column, std::uint16_t xf,
                   std::uint32_t sst_index) {
  Record<14> record(kLabelSst);
  WriteCellHeader(record, row, column, xf);
  record.U32(sst_index).WriteTo(out);
}

// NUMBER, 14 bytes: that, then an IEEE 754 double (8).
void WriteNumber(ByteSink& out, std::uint16_t row, std::uint16_t column, std::uint16_t xf,
                 double value) {
  Record<14> record(kNumber);
  WriteCellHeader(record, row, column, xf);
  record.F64(value).WriteTo(out);
}

// BLANK, 6 bytes: just that; a cell with a format and no value.
void WriteBlank(ByteSink& out, std::uint16_t row, std::uint16_t column, std::uint16_t xf) {
  Record<14> record(kBlank);
  WriteCellHeader(record, row, column, xf);
  record.WriteTo(out);
}

// RK, 10 bytes: that, then the RK value (4): bit 0 = divided by 100, bit
// 1 = integer, bits 2-31 the value.
void WriteRk(ByteSink& out, std::uint16_t row, std::uint16_t column, const RkCell& cell) {
  Record<14> record(kRk);
  WriteCellHeader(record, row, column, cell.xf);
  record.U32(cell.rk).WriteTo(out);
}

namespace {

constexpr std::uint32_t kRkDividedBy100 = 0x1u;
constexpr std::uint64_t kRkDoubleDroppedBits = (std::uint64_t{1} << 34) - 1;
constexpr std::uint64_t kDoubleExponentBits = std::uint64_t{0x7FF} << 52;
constexpr double kRkIntegerLimit = 0x1p29;

bool SameDouble(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The integer form when `integer` is a 30-bit integer whose value is
// `value` (so not -0). Plain comparisons and a truncating conversion: the
// writer asks this of every number cell.
std::optional<std::uint32_t> IntegerRkOf(double integer, double value) {
  if (!(integer >= -kRkIntegerLimit && integer < kRkIntegerLimit)) return std::nullopt;  // NaN too
  const auto n = static_cast<std::int32_t>(integer);
  if (!SameDouble(n, value)) return std::nullopt;
  return IntegerRk(n);
}

// The double form when the lower 34 bits of `value` are zero and it is
// finite.
std::optional<std::uint32_t> DoubleRkOf(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  if ((bits & kRkDoubleDroppedBits) != 0 || (bits & kDoubleExponentBits) == kDoubleExponentBits) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(bits >> 32);
}

}  // namespace

std::optional<std::uint32_t> NumberRk(double value) {
  if (const auto rk = IntegerRkOf(value, value)) return rk;
  if (const auto rk = DoubleRkOf(value)) return rk;
  const double hundred = value * 100.0;
  // The integer nearest to 100 times the value, if any is: the check
  // below tells whether dividing it by 100 gives the value back.
  const double nearest = std::trunc(hundred + std::copysign(0.5, hundred));
  if (const auto rk = IntegerRkOf(nearest, nearest); rk && SameDouble(nearest / 100.0, value)) {
    return *rk | kRkDividedBy100;
  }
  if (const auto rk = DoubleRkOf(hundred); rk && SameDouble(hundred / 100.0, value)) {
    return *rk | kRkDividedBy100;
  }
  return std::nullopt;
}

// MULRK, 6 bytes per cell + 6: row (2), first column (2), per cell its XF
// index (2) and RK value (4), last column (2). Six bytes a cell instead of
// fourteen, which is most of a large sheet's size.
void WriteMulRk(ByteSink& out, std::uint16_t row, std::uint16_t first_column,
                std::span<const RkCell> cells) {
  assert(cells.size() >= 2 && cells.size() <= kMaxColumns);
  Record<6 + 6 * kMaxColumns> record(kMulRk);
  record.U16(row).U16(first_column);
  std::uint8_t* at = record.Append(6 * cells.size());
  for (const RkCell& cell : cells) {
    platform::StoreLittleEndian(at, cell.xf);
    platform::StoreLittleEndian(at + 2, cell.rk);
    at += 6;
  }
  record.U16(static_cast<std::uint16_t>(first_column + cells.size() - 1)).WriteTo(out);
}

}  // namespace spreadsheet::xls
