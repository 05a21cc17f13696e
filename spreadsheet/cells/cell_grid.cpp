#include "spreadsheet/cells/cell_grid.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "spreadsheet/cells/column_memory.h"
#include "spreadsheet/cells/error.h"
#include "spreadsheet/cells/limits.h"

namespace spreadsheet {

static_assert(std::is_trivially_destructible_v<Cell>);

namespace {

// Rows are committed at least a page of cells at a time, and in steps that
// grow with the rows already committed, so that a tall sheet takes few
// steps and a wide sheet of few rows little memory.
constexpr std::uint32_t kMinCommitRows = 4096 / sizeof(Cell);
constexpr std::uint32_t kCommitGrowthDivisor = 4;

}  // namespace

CellGrid::CellGrid(SheetLimits limits)
    : limits_(limits), blank_column_(column_memory::Reserve(ColumnBytes(), false)) {
  columns_.assign(limits.columns, blank_column_);
  written_ids_.assign(limits.columns, 0);
}

CellGrid::~CellGrid() {
  ReleaseColumns();
  if (blank_column_ != nullptr) column_memory::Release(blank_column_, ColumnBytes());
}

CellGrid::CellGrid(CellGrid&& other) noexcept : limits_(other.limits_) { *this = std::move(other); }

CellGrid& CellGrid::operator=(CellGrid&& other) noexcept {
  if (this != &other) {
    ReleaseColumns();
    if (blank_column_ != nullptr) column_memory::Release(blank_column_, ColumnBytes());
    limits_ = other.limits_;
    blank_column_ = std::exchange(other.blank_column_, nullptr);
    ids_ = std::move(other.ids_);
    gap_start_ = std::exchange(other.gap_start_, 0);
    gap_length_ = std::exchange(other.gap_length_, 0);
    next_id_ = std::exchange(other.next_id_, 0);
    committed_rows_ = std::exchange(other.committed_rows_, 0);
    columns_ = std::exchange(other.columns_, {});  // the other grid can only go now
    written_ids_ = std::exchange(other.written_ids_, {});
    used_columns_ = std::exchange(other.used_columns_, 0);
    written_columns_ = std::exchange(other.written_columns_, {});
    texts_ = std::move(other.texts_);
    date_times_ = std::move(other.date_times_);
    numbers_ = std::move(other.numbers_);
    ForgetBlock();
    other.ForgetBlock();
  }
  return *this;
}

Cell* CellGrid::ReserveColumn(std::size_t column) {
  Cell* const cells = column_memory::Reserve(ColumnBytes(), true);
  try {
    column_memory::Commit(cells, std::size_t{committed_rows_} * sizeof(Cell));
  } catch (...) {
    column_memory::Release(cells, ColumnBytes());
    throw;
  }
  columns_[column] = cells;
  used_columns_ = std::max(used_columns_, column + 1);
  const auto value = static_cast<std::uint32_t>(column);
  written_columns_.insert(std::lower_bound(written_columns_.begin(), written_columns_.end(), value),
                          value);
  return columns_[column];
}

void CellGrid::ReleaseColumns() {
  for (const std::uint32_t column : written_columns_) {
    column_memory::Release(columns_[column], ColumnBytes());
    columns_[column] = blank_column_;
    written_ids_[column] = 0;
  }
  written_columns_.clear();
  used_columns_ = 0;
}

void CellGrid::ExtendTo(std::uint32_t row) {
  while (row >= RowExtent()) InsertId(RowExtent(), next_id_++);
}

bool CellGrid::HoldsAnything(RowId id) const {
  for (const std::uint32_t column : written_columns_) {
    if (!columns_[column][id].IsBlank()) return true;
  }
  return false;
}

void RowReader::Gather(std::uint32_t first_row) {
  const CellGrid& grid = *grid_;
  const std::size_t width = grid.used_columns_;
  const auto rows_per_block = static_cast<std::uint32_t>(
      std::clamp<std::size_t>(block_cells_ / std::max<std::size_t>(width, 1), 1, max_rows_));
  first_ = first_row;
  rows_ = std::min(rows_per_block, grid.RowExtent() - first_row);
  ids_.resize(rows_);
  for (std::uint32_t i = 0; i < rows_; ++i) ids_[i] = grid.IdOf(first_row + i);
  block_.resize(std::size_t{rows_} * width);
  widths_.resize(rows_);
  if (grid.written_columns_.size() == width) {
    GatherDense();
  } else {
    GatherSparse();
  }
}

void RowReader::GatherDense() {
  const std::uint32_t* ids = ids_.data();
  // Every column up to the widest was written. Column by column down the
  // block: every column is read in sequence, which the processor can fetch
  // ahead; across all columns row by row it cannot.
  const CellGrid& grid = *grid_;
  const std::size_t width = grid.used_columns_;
  for (std::size_t column = 0; column < width; ++column) {
    const Cell* cells = grid.columns_[column];
    Cell* out = block_.data() + column;
    for (std::uint32_t i = 0; i < rows_; ++i, out += width) {
      std::memcpy(static_cast<void*>(out), &cells[ids[i]], sizeof(Cell));
    }
  }
  for (std::uint32_t i = 0; i < rows_; ++i) {
    const Cell* row = block_.data() + i * width;
    std::size_t used = width;
    while (used > 0 && row[used - 1].IsBlank()) --used;
    widths_[i] = static_cast<std::uint32_t>(used);
  }
}

void RowReader::GatherSparse() {
  const std::uint32_t* ids = ids_.data();
  // Some columns were never written: only the written ones are read, and a
  // row is filled in only up to its last cell, so that a wide sheet with
  // few columns in use costs what those columns hold.
  const CellGrid& grid = *grid_;
  const std::size_t width = grid.used_columns_;
  std::fill(widths_.begin(), widths_.end(), 0u);
  for (const std::uint32_t column : grid.written_columns_) {
    const Cell* cells = grid.columns_[column];
    for (std::uint32_t i = 0; i < rows_; ++i) {
      if (!cells[ids[i]].IsBlank()) widths_[i] = column + 1;
    }
  }
  for (std::uint32_t i = 0; i < rows_; ++i) {
    // Zero bytes, as in a column never written: a blank cell.
    std::memset(static_cast<void*>(block_.data() + i * width), 0, widths_[i] * sizeof(Cell));
  }
  for (const std::uint32_t column : grid.written_columns_) {
    const Cell* cells = grid.columns_[column];
    for (std::uint32_t i = 0; i < rows_; ++i) {
      if (column < widths_[i]) {
        std::memcpy(static_cast<void*>(&block_[i * width + column]), &cells[ids[i]], sizeof(Cell));
      }
    }
  }
}

namespace {

[[noreturn]] void ThrowLastRowInUse() {
  throw SheetFullError(
      "Zeile kann nicht eingefügt werden: die letzte Zeile des Tabellenblatts ist belegt");
}

}  // namespace

void CellGrid::InsertRows(std::uint32_t row, std::uint32_t count) {
  const std::uint32_t extent = RowExtent();
  if (row >= extent) return;
  if (std::uint64_t{extent} + count > limits_.rows) {
    // Every row that would fall off must be empty, before anything moves.
    const auto first_pushed_off =
        static_cast<std::uint32_t>(std::max<std::int64_t>(row, std::int64_t{limits_.rows} - count));
    for (std::uint32_t r = first_pushed_off; r < extent; ++r) {
      if (HoldsAnything(IdOf(r))) ThrowLastRowInUse();
    }
  }
  for (std::uint32_t i = 0; i < count; ++i) InsertRow(row);
}

void CellGrid::InsertRow(std::uint32_t row) {
  const std::uint32_t extent = RowExtent();
  if (row >= extent) return;  // nothing at or below `row` to move
  ForgetBlock();
  RowId id = next_id_;
  if (extent == limits_.rows) {
    const RowId last = IdOf(extent - 1);
    if (HoldsAnything(last)) ThrowLastRowInUse();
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

void CellGrid::CommitRowsThrough(RowId id) {
  const std::uint32_t step = std::max(kMinCommitRows, committed_rows_ / kCommitGrowthDivisor);
  const std::uint32_t rows = static_cast<std::uint32_t>(std::min<std::uint64_t>(
      std::max<std::uint64_t>(std::uint64_t{id} + 1, std::uint64_t{committed_rows_} + step),
      limits_.rows));
  for (const std::uint32_t column : written_columns_) {
    column_memory::Commit(columns_[column], std::size_t{rows} * sizeof(Cell));
  }
  committed_rows_ = rows;
}

void CellGrid::InsertId(std::size_t position, RowId id) {
  if (id >= committed_rows_) CommitRowsThrough(id);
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

DateTimeId CellGrid::AddDateTime(double days) {
  date_times_.push_back(days);
  return static_cast<DateTimeId>(date_times_.size() - 1);
}

}  // namespace spreadsheet
