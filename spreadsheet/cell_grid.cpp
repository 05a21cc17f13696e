#include "spreadsheet/cell_grid.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "spreadsheet/error.h"
#include "spreadsheet/limits.h"

namespace spreadsheet {
namespace {

// Columns grow in steps of at least this many ids, so that a sheet grown
// row by row does not grow its columns cell by cell.
constexpr std::size_t kColumnGrowth = 1024;

}  // namespace

Cell& CellGrid::Touch(std::uint32_t row, std::uint32_t column) {
  ForgetBlock();
  while (row >= RowExtent()) InsertId(RowExtent(), next_id_++);
  if (column >= columns_.size()) columns_.resize(column + 1);
  std::vector<Cell>& cells = columns_[column];
  const RowId id = IdOf(row);
  if (id >= cells.size()) {
    cells.resize(std::min<std::size_t>(
        std::max<std::size_t>({id + 1, cells.size() * 2, kColumnGrowth}), kMaxRows));
  }
  return cells[id];
}

bool CellGrid::HoldsAnything(RowId id) const {
  return std::any_of(columns_.begin(), columns_.end(), [id](const std::vector<Cell>& cells) {
    return id < cells.size() && !cells[id].IsBlank();
  });
}

std::span<const Cell> CellGrid::Row(std::uint32_t row) const {
  if (row >= RowExtent()) return {};
  if (row < block_first_ || row - block_first_ >= block_rows_) GatherBlock(row);
  const std::uint32_t index = row - block_first_;
  return {block_.data() + std::size_t{index} * columns_.size(), block_widths_[index]};
}

void CellGrid::GatherBlock(std::uint32_t first_row) const {
  // Column by column down the block: every column is read in sequence, which
  // the processor can fetch ahead; across all columns row by row it cannot.
  const std::size_t width = columns_.size();
  block_first_ = first_row;
  block_rows_ = std::min(kBlockRows, RowExtent() - first_row);
  RowId ids[kBlockRows];
  for (std::uint32_t i = 0; i < block_rows_; ++i) ids[i] = IdOf(first_row + i);
  block_.resize(std::size_t{block_rows_} * width);
  const Cell blank{};
  for (std::size_t column = 0; column < width; ++column) {
    const std::vector<Cell>& cells = columns_[column];
    Cell* out = block_.data() + column;
    for (std::uint32_t i = 0; i < block_rows_; ++i, out += width) {
      std::memcpy(static_cast<void*>(out), ids[i] < cells.size() ? &cells[ids[i]] : &blank,
                  sizeof(Cell));
    }
  }
  block_widths_.resize(block_rows_);
  for (std::uint32_t i = 0; i < block_rows_; ++i) {
    const Cell* row = block_.data() + i * width;
    std::size_t used = width;
    while (used > 0 && row[used - 1].IsBlank()) --used;
    block_widths_[i] = static_cast<std::uint32_t>(used);
  }
}

void CellGrid::InsertRow(std::uint32_t row) {
  const std::uint32_t extent = RowExtent();
  if (row >= extent) return;  // nothing at or below `row` to move
  ForgetBlock();
  RowId id = next_id_;
  if (extent == kMaxRows) {
    const RowId last = IdOf(extent - 1);
    if (HoldsAnything(last)) {
      throw Error(
          "Zeile kann nicht eingefügt werden: die letzte Zeile des Tabellenblatts ist belegt");
    }
    // The empty last row falls off the sheet; its id, blank in every column,
    // serves the new row, so ids never exceed the sheet's rows.
    MoveGapTo(extent - 1);
    ++gap_length_;
    id = last;
  } else {
    ++next_id_;
  }
  InsertId(row, id);
}

void CellGrid::InsertId(std::size_t position, RowId id) {
  MoveGapTo(position);
  if (gap_length_ == 0) GrowGap();
  ids_[gap_start_] = id;
  ++gap_start_;
  --gap_length_;
}

void CellGrid::MoveGapTo(std::size_t position) {
  if (gap_length_ == 0) {
    gap_start_ = position;  // an empty gap can stand anywhere
    return;
  }
  if (position < gap_start_) {
    std::move_backward(ids_.begin() + static_cast<std::ptrdiff_t>(position),
                       ids_.begin() + static_cast<std::ptrdiff_t>(gap_start_),
                       ids_.begin() + static_cast<std::ptrdiff_t>(gap_start_ + gap_length_));
  } else if (position > gap_start_) {
    std::move(ids_.begin() + static_cast<std::ptrdiff_t>(gap_start_ + gap_length_),
              ids_.begin() + static_cast<std::ptrdiff_t>(position + gap_length_),
              ids_.begin() + static_cast<std::ptrdiff_t>(gap_start_));
  }
  gap_start_ = position;
}

void CellGrid::GrowGap() {
  // Doubling keeps the cost of growth constant per row over the sheet's life.
  const std::size_t added = std::max<std::size_t>(ids_.size(), 64);
  const std::size_t tail = ids_.size() - gap_start_ - gap_length_;
  ids_.resize(ids_.size() + added);
  std::move_backward(ids_.end() - static_cast<std::ptrdiff_t>(added + tail),
                     ids_.end() - static_cast<std::ptrdiff_t>(added), ids_.end());
  gap_length_ += added;
}

TextId CellGrid::AddText(std::u16string text) {
  texts_.push_back(std::move(text));
  return static_cast<TextId>(texts_.size() - 1);
}

}  // namespace spreadsheet
