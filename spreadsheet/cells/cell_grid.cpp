#include "spreadsheet/cells/cell_grid.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "spreadsheet/cells/error.h"
#include "spreadsheet/cells/limits.h"

namespace spreadsheet {
namespace {

constexpr std::size_t kArenaBytes = std::size_t{kMaxRows} * kMaxColumns * sizeof(Cell);

Cell* ReserveArena() {
  void* memory = mmap(nullptr, kArenaBytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
  return static_cast<Cell*>(memory);
}

}  // namespace

static_assert(std::is_trivially_destructible_v<Cell>);

CellGrid::CellGrid() : cells_(ReserveArena()) {}

CellGrid::~CellGrid() {
  if (cells_ != nullptr) munmap(cells_, kArenaBytes);
}

CellGrid::CellGrid(CellGrid&& other) noexcept { *this = std::move(other); }

CellGrid& CellGrid::operator=(CellGrid&& other) noexcept {
  if (this != &other) {
    if (cells_ != nullptr) munmap(cells_, kArenaBytes);
    ids_ = std::move(other.ids_);
    gap_start_ = std::exchange(other.gap_start_, 0);
    gap_length_ = std::exchange(other.gap_length_, 0);
    next_id_ = std::exchange(other.next_id_, 0);
    cells_ = std::exchange(other.cells_, nullptr);
    used_columns_ = std::exchange(other.used_columns_, 0);
    texts_ = std::move(other.texts_);
    date_times_ = std::move(other.date_times_);
    block_rows_ = 0;
    other.block_rows_ = 0;
  }
  return *this;
}

void CellGrid::ExtendTo(std::uint32_t row) {
  while (row >= RowExtent()) InsertId(RowExtent(), next_id_++);
}

bool CellGrid::HoldsAnything(RowId id) const {
  for (std::size_t column = 0; column < used_columns_; ++column) {
    if (!Column(column)[id].IsBlank()) return true;
  }
  return false;
}

std::span<const Cell> CellGrid::Row(std::uint32_t row) const {
  if (row >= RowExtent()) return {};
  if (row < block_first_ || row - block_first_ >= block_rows_) GatherBlock(row);
  const std::uint32_t index = row - block_first_;
  return {block_.data() + std::size_t{index} * used_columns_, block_widths_[index]};
}

void CellGrid::GatherBlock(std::uint32_t first_row) const {
  // Column by column down the block: every column is read in sequence, which
  // the processor can fetch ahead; across all columns row by row it cannot.
  const std::size_t width = used_columns_;
  block_first_ = first_row;
  block_rows_ = std::min(kBlockRows, RowExtent() - first_row);
  RowId ids[kBlockRows];
  for (std::uint32_t i = 0; i < block_rows_; ++i) ids[i] = IdOf(first_row + i);
  block_.resize(std::size_t{block_rows_} * width);
  for (std::size_t column = 0; column < width; ++column) {
    const Cell* cells = Column(column);
    Cell* out = block_.data() + column;
    for (std::uint32_t i = 0; i < block_rows_; ++i, out += width) {
      std::memcpy(static_cast<void*>(out), &cells[ids[i]], sizeof(Cell));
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

namespace {

[[noreturn]] void ThrowLastRowInUse() {
  throw Error("Zeile kann nicht eingefügt werden: die letzte Zeile des Tabellenblatts ist belegt");
}

}  // namespace

void CellGrid::InsertRows(std::uint32_t row, std::uint32_t count) {
  const std::uint32_t extent = RowExtent();
  if (row >= extent) return;
  if (std::uint64_t{extent} + count > kMaxRows) {
    // Every row that would fall off must be empty, before anything moves.
    const auto first_pushed_off =
        static_cast<std::uint32_t>(std::max<std::int64_t>(row, std::int64_t{kMaxRows} - count));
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
  if (extent == kMaxRows) {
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

DateTimeId CellGrid::AddDateTime(double days) {
  date_times_.push_back(days);
  return static_cast<DateTimeId>(date_times_.size() - 1);
}

}  // namespace spreadsheet
