#include "spreadsheet/cell_grid.h"

#include <algorithm>
#include <utility>

#include "spreadsheet/error.h"
#include "spreadsheet/limits.h"

namespace spreadsheet {

std::uint32_t CellGrid::RowExtent() const {
  return static_cast<std::uint32_t>(rows_.size() - gap_length_);
}

std::size_t CellGrid::Physical(std::uint32_t row) const {
  return row < gap_start_ ? row : row + gap_length_;
}

const Cell* CellGrid::Find(std::uint32_t row, std::uint32_t column) const {
  if (row >= RowExtent()) return nullptr;
  const CellRow& cells = rows_[Physical(row)];
  return column < cells.size() ? &cells[column] : nullptr;
}

std::span<const Cell> CellGrid::Row(std::uint32_t row) const {
  if (row >= RowExtent()) return {};
  return rows_[Physical(row)];
}

Cell& CellGrid::Touch(std::uint32_t row, std::uint32_t column) {
  while (row >= RowExtent()) {
    // Extending the sheet happens at its end, where the gap then stays.
    MoveGapTo(RowExtent());
    if (gap_length_ == 0) GrowGap();
    rows_[gap_start_].clear();
    ++gap_start_;
    --gap_length_;
  }
  CellRow& cells = rows_[Physical(row)];
  if (column >= cells.size()) cells.resize(column + 1);
  return cells[column];
}

void CellGrid::InsertRow(std::uint32_t row) {
  const std::uint32_t extent = RowExtent();
  if (row >= extent) return;  // nothing at or below `row` to move
  if (extent == kMaxRows) {
    const CellRow& last = rows_[Physical(extent - 1)];
    if (std::any_of(last.begin(), last.end(), [](const Cell& c) { return !c.IsBlank(); })) {
      throw Error(
          "Zeile kann nicht eingefügt werden: die letzte Zeile des Tabellenblatts ist belegt");
    }
    // The empty last row falls off; the gap takes its slot.
    MoveGapTo(extent - 1);
    ++gap_length_;
  }
  MoveGapTo(row);
  if (gap_length_ == 0) GrowGap();
  rows_[gap_start_].clear();
  ++gap_start_;
  --gap_length_;
}

void CellGrid::MoveGapTo(std::size_t position) {
  if (gap_length_ == 0) {
    gap_start_ = position;  // an empty gap can stand anywhere
    return;
  }
  while (gap_start_ > position) {
    --gap_start_;
    rows_[gap_start_ + gap_length_] = std::move(rows_[gap_start_]);
  }
  while (gap_start_ < position) {
    rows_[gap_start_] = std::move(rows_[gap_start_ + gap_length_]);
    ++gap_start_;
  }
}

void CellGrid::GrowGap() {
  // Doubling keeps the cost of growth constant per row over the sheet's life.
  const std::size_t added = std::max<std::size_t>(rows_.size(), 64);
  const std::size_t tail = rows_.size() - gap_start_ - gap_length_;
  rows_.resize(rows_.size() + added);
  std::move_backward(rows_.end() - static_cast<std::ptrdiff_t>(added + tail),
                     rows_.end() - static_cast<std::ptrdiff_t>(added), rows_.end());
  gap_length_ += added;
}

TextId CellGrid::AddText(std::u16string text) {
  texts_.push_back(std::move(text));
  return static_cast<TextId>(texts_.size() - 1);
}

}  // namespace spreadsheet
