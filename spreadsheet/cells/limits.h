#pragma once
// The limits of an Excel 97 worksheet and file, in one place. Every layer of
// the spreadsheet stand-in checks against these names.

#include <cstddef>
#include <cstdint>

namespace spreadsheet {

// Rows of a worksheet: 1 to 65536 (0x0000 to 0xFFFF in a BIFF8 record).
inline constexpr std::uint32_t kMaxRows = 65536;
// Columns of a worksheet: 1 to 256 (A to IV).
inline constexpr std::uint32_t kMaxColumns = 256;
// Characters of one cell text.
inline constexpr std::size_t kMaxTextLength = 32767;
// Data bytes of one BIFF8 record; longer contents continue in CONTINUE
// records.
inline constexpr std::size_t kMaxRecordData = 8224;
// The Workbook stream is padded to at least this size so that it lives in
// ordinary sectors and never in the compound document's mini stream.
inline constexpr std::size_t kMinWorkbookStreamSize = 4096;

}  // namespace spreadsheet
