#pragma once
// The cell storage of one worksheet: rows of cells with constant-time
// access and cheap row insertion. Rows and columns here are 0-based; the
// object model above translates from the 1-based addresses of its callers.
//
// Rows live in a gap buffer, so inserting row after row at the same place
// (or moving slowly down the sheet) costs constant time per insertion
// instead of the sheet's height.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "spreadsheet/cell.h"

namespace spreadsheet {

class CellGrid {
 public:
  // Returns the cell, or nullptr when nothing was ever stored there.
  const Cell* Find(std::uint32_t row, std::uint32_t column) const;

  // Returns the cell for writing, creating it (and its row) when needed.
  // The caller has checked the address against the sheet's limits.
  Cell& Touch(std::uint32_t row, std::uint32_t column);

  // Inserts an empty row at `row`; that row and every row below move down
  // by one. Raises Error when the sheet's last row holds anything, because
  // nothing is ever pushed off the sheet.
  void InsertRow(std::uint32_t row);

  // Number of stored rows; every row at or beyond it is empty.
  std::uint32_t RowExtent() const;

  // Returns the stored cells of `row` from column 0 on; empty beyond the
  // extent. Cells inside the span may be blank.
  std::span<const Cell> Row(std::uint32_t row) const;

  // Stores a text and returns its id for Cell::SetText.
  TextId AddText(std::u16string text);
  const std::u16string& Text(TextId id) const { return texts_[id]; }

 private:
  using CellRow = std::vector<Cell>;

  std::size_t Physical(std::uint32_t row) const;
  void MoveGapTo(std::size_t position);
  void GrowGap();

  std::vector<CellRow> rows_;  // logical rows with a gap of unused slots
  std::size_t gap_start_ = 0;
  std::size_t gap_length_ = 0;
  std::vector<std::u16string> texts_;
};

}  // namespace spreadsheet
