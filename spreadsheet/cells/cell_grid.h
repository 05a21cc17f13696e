#pragma once
// The cell storage of one worksheet: constant-time cell access and cheap
// row insertion. Rows and columns here are 0-based; the object model above
// translates from the 1-based addresses of its callers.
//
// Cells are stored by column, each column an array indexed by a row's
// permanent id, and a gap buffer maps sheet rows to ids. A conversion walks
// a few columns row by row, which then reads memory in sequence; inserting
// a row moves only ids, and inserting row after row at the same place (or
// moving slowly down the sheet) costs constant time per insertion.
//
// The columns live in one reserved stretch of address space that holds
// every cell of the sheet, zero-filled by the system on first touch (a
// zero cell is blank): only the pages written take memory, and no column
// is ever grown or copied.

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "spreadsheet/cells/cell.h"
#include "spreadsheet/cells/limits.h"

namespace spreadsheet {

class CellGrid {
 public:
  CellGrid();
  ~CellGrid();
  CellGrid(CellGrid&& other) noexcept;
  CellGrid& operator=(CellGrid&& other) noexcept;
  CellGrid(const CellGrid&) = delete;
  CellGrid& operator=(const CellGrid&) = delete;

  // Returns the cell, or nullptr when nothing was ever stored there.
  const Cell* Find(std::uint32_t row, std::uint32_t column) const;

  // Returns the cell for writing, creating it (and its row) when needed.
  // The caller has checked the address against the sheet's limits.
  Cell& Touch(std::uint32_t row, std::uint32_t column);

  // Inserts an empty row at `row`; that row and every row below move down
  // by one. Raises Error when the sheet's last row holds anything, because
  // nothing is ever pushed off the sheet.
  void InsertRow(std::uint32_t row);
  // Inserts `count` empty rows at `row`, or none at all when the last rows
  // that would be pushed off the sheet hold anything (then raises Error).
  void InsertRows(std::uint32_t row, std::uint32_t count);

  // Number of stored rows; every row at or beyond it is empty.
  std::uint32_t RowExtent() const;

  // Returns the cells of `row` from column 0 up to its last non-blank cell;
  // empty beyond the extent. Cells inside the span may be blank. The span
  // stays valid until the next call or change. Meant for reading the sheet
  // row after row: rows are gathered from the columns a block at a time.
  std::span<const Cell> Row(std::uint32_t row) const;

  // Stores a text and returns its id for Cell::SetText.
  TextId AddText(std::u16string text);
  const std::u16string& Text(TextId id) const { return texts_[id]; }

  // Stores a date-time and returns its id for Cell::SetDateTime.
  DateTimeId AddDateTime(double days);
  double DateTime(DateTimeId id) const { return date_times_[id]; }

 private:
  using RowId = std::uint32_t;
  static constexpr std::uint32_t kBlockRows = 32;

  RowId IdOf(std::uint32_t row) const;
  // Adds empty rows up to and including `row`.
  void ExtendTo(std::uint32_t row);
  bool HoldsAnything(RowId id) const;
  void InsertId(std::size_t position, RowId id);
  void MoveGapTo(std::size_t position);
  void GrowGap();
  void GatherBlock(std::uint32_t first_row) const;
  void ForgetBlock() { block_rows_ = 0; }

  std::vector<RowId> ids_;  // sheet rows in order, with a gap of unused slots
  std::size_t gap_start_ = 0;
  std::size_t gap_length_ = 0;
  RowId next_id_ = 0;
  Cell* Column(std::size_t column) const { return cells_ + column * kMaxRows; }

  Cell* cells_ = nullptr;             // kMaxColumns columns of kMaxRows cells, by id
  std::size_t used_columns_ = 0;      // 1 + the highest column ever written
  std::deque<std::u16string> texts_;  // a deque: cell reads hand out views of them
  std::vector<double> date_times_;
  // Rows [block_first_, block_first_ + block_rows_) copied out of the
  // columns, each used_columns_ cells wide, for Row.
  mutable std::vector<Cell> block_;
  mutable std::vector<std::uint32_t> block_widths_;
  mutable std::uint32_t block_first_ = 0;
  mutable std::uint32_t block_rows_ = 0;
};

// Cell reads and writes are the conversion's most frequent operations: inline.

inline std::uint32_t CellGrid::RowExtent() const {
  return static_cast<std::uint32_t>(ids_.size() - gap_length_);
}

inline CellGrid::RowId CellGrid::IdOf(std::uint32_t row) const {
  return ids_[row < gap_start_ ? row : row + gap_length_];
}

inline Cell& CellGrid::Touch(std::uint32_t row, std::uint32_t column) {
  ForgetBlock();
  if (row >= RowExtent()) ExtendTo(row);
  if (column >= used_columns_) used_columns_ = column + 1;
  return Column(column)[IdOf(row)];
}

inline const Cell* CellGrid::Find(std::uint32_t row, std::uint32_t column) const {
  if (row >= RowExtent() || column >= used_columns_) return nullptr;
  return Column(column) + IdOf(row);
}

}  // namespace spreadsheet
