#pragma once
// One stored cell of a worksheet: a value (text, 32-bit integer, number or
// date-time) and the index of its number format. Eight bytes, because the
// largest sheet holds some sixteen million of them: a text, a number or a
// date-time is kept in its sheet's pool and the cell holds its id.

#include <cstdint>

namespace spreadsheet {

// Number, added last, is a double: a reading with its decimals.
enum class CellKind : std::uint8_t { Empty, Text, Integer, DateTime, Number };

// Index into the workbook's number format table; 0 is "General".
using FormatId = std::uint16_t;
// Index into the worksheet's text pool.
using TextId = std::uint32_t;
// Index into the worksheet's date-time pool.
using DateTimeId = std::uint32_t;
// Index into the worksheet's number pool.
using NumberId = std::uint32_t;

class Cell {
 public:
  CellKind kind() const { return kind_; }
  FormatId format() const { return format_; }
  // True when the cell has neither a value nor a number format.
  bool IsBlank() const { return kind_ == CellKind::Empty && format_ == 0; }

  std::int32_t integer() const { return integer_; }
  DateTimeId date_time() const { return date_time_; }
  TextId text() const { return text_; }
  NumberId number() const { return number_; }

  void SetInteger(std::int32_t value) {
    kind_ = CellKind::Integer;
    integer_ = value;
  }
  void SetDateTime(DateTimeId id) {
    kind_ = CellKind::DateTime;
    date_time_ = id;
  }
  void SetText(TextId id) {
    kind_ = CellKind::Text;
    text_ = id;
  }
  void SetNumber(NumberId id) {
    kind_ = CellKind::Number;
    number_ = id;
  }
  void SetFormat(FormatId format) { format_ = format; }
  // Removes the value; the number format stays.
  void ClearValue() { kind_ = CellKind::Empty; }

 private:
  union {
    std::int32_t integer_ = 0;
    DateTimeId date_time_;
    TextId text_;
    NumberId number_;
  };
  CellKind kind_ = CellKind::Empty;
  FormatId format_ = 0;
};

static_assert(sizeof(Cell) == 8);

}  // namespace spreadsheet
