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
// The grid is made for a sheet's limits (an Excel 97 or an .xlsx sheet) and
// its memory follows what is written: a table holds one pointer per column
// of the sheet, and a column gets its stretch of address space, room for
// every row of the sheet, only when a cell of it is first written. The
// system fills that stretch with zeros on first touch (a zero cell is
// blank), so only the pages written take memory, and no column is ever
// grown or copied. Until then the column's entry points at one read-only
// stretch of zeros, the blank column. A read of an id at or past the
// highest one ever written in its column is answered without touching the
// column: a page first read maps the system's zero page and its first write
// then faults again to copy it, which for a reading checked before it is
// stored would double the page faults of filling a column.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "spreadsheet/cells/cell.h"
#include "spreadsheet/cells/limits.h"

namespace spreadsheet {

class CellGrid;

// Reads the rows of a grid that does not change while it reads, one after
// the other as CellGrid::Row does, with a block of rows of its own: readers
// on several threads may read one grid at the same time.
class RowReader {
 public:
  // A block holds up to 32 rows and about 8192 cells: 32 rows of an Excel
  // 97 sheet's 256 columns, a single row of a wide .xlsx sheet, so that
  // reading any one row never costs many more rows' worth of copying.
  static constexpr std::size_t kDefaultBlockCells = 8192;

  // A reader whose blocks hold about `block_cells` cells: at least one row,
  // at most 32 rows or block_cells / 256 rows, whichever is more, and never
  // more than 65,536. Larger blocks read each column in longer runs, for a
  // reader that goes through many rows in sequence.
  explicit RowReader(const CellGrid& grid, std::size_t block_cells = kDefaultBlockCells)
      : grid_(&grid),
        block_cells_(block_cells),
        max_rows_(static_cast<std::uint32_t>(
            std::clamp<std::size_t>(block_cells / kNarrowWidth, kMinBlockRows, kMaxBlockRows))) {}

  // As CellGrid::Row; the span stays valid until the next call.
  std::span<const Cell> Row(std::uint32_t row);

 private:
  friend class CellGrid;
  static constexpr std::uint32_t kMinBlockRows = 32;
  static constexpr std::uint32_t kMaxBlockRows = 1u << 16;
  static constexpr std::size_t kNarrowWidth = 256;

  void Gather(std::uint32_t first_row);
  void GatherDense();
  void GatherSparse();

  const CellGrid* grid_;
  std::size_t block_cells_;
  std::uint32_t max_rows_;
  std::vector<std::uint32_t> ids_;  // of the block's rows
  // Rows [first_, first_ + rows_) copied out of the columns, each
  // used_columns_ cells wide.
  std::vector<Cell> block_;
  std::vector<std::uint32_t> widths_;
  std::uint32_t first_ = 0;
  std::uint32_t rows_ = 0;
};

class CellGrid {
 public:
  // An empty grid for a sheet of `limits`.
  explicit CellGrid(SheetLimits limits);
  ~CellGrid();
  CellGrid(CellGrid&& other) noexcept;
  CellGrid& operator=(CellGrid&& other) noexcept;
  CellGrid(const CellGrid&) = delete;
  CellGrid& operator=(const CellGrid&) = delete;

  // The sheet's rows and columns, as given when the grid was made.
  SheetLimits limits() const { return limits_; }

  // Returns the cell, or nullptr below the stored rows (RowExtent). A cell
  // never written is blank; the one returned for it may be no cell of the
  // column.
  [[gnu::always_inline]] const Cell* Find(std::uint32_t row, std::uint32_t column) const;

  // Returns the cell for writing, creating it (and its row) when needed.
  // The caller has checked the address against the sheet's limits.
  [[gnu::always_inline]] Cell& Touch(std::uint32_t row, std::uint32_t column);

  // Inserts an empty row at `row`; that row and every row below move down
  // by one. Raises SheetFullError when the sheet's last row holds anything, because
  // nothing is ever pushed off the sheet.
  void InsertRow(std::uint32_t row);
  // Inserts `count` empty rows at `row`, or none at all when the last rows
  // that would be pushed off the sheet hold anything (then raises
  // SheetFullError).
  void InsertRows(std::uint32_t row, std::uint32_t count);

  // Number of stored rows; every row at or beyond it is empty.
  std::uint32_t RowExtent() const;

  // Returns the cells of `row` from column 0 up to its last non-blank cell;
  // empty beyond the extent. Cells inside the span may be blank. The span
  // stays valid until the next call or change. Meant for reading the sheet
  // row after row: rows are gathered from the columns a block at a time.
  // Not for several threads at once: each takes a RowReader of its own.
  std::span<const Cell> Row(std::uint32_t row) const { return reader_.Row(row); }

  // Stores a text and returns its id for Cell::SetText.
  TextId AddText(std::u16string text);
  const std::u16string& Text(TextId id) const { return texts_[id]; }
  // Number of texts stored; every TextId is below it.
  std::size_t TextCount() const { return texts_.size(); }

  // Stores a date-time and returns its id for Cell::SetDateTime.
  DateTimeId AddDateTime(double days);
  double DateTime(DateTimeId id) const { return date_times_[id]; }
  // Number of date-times stored; every DateTimeId is below it.
  std::size_t DateTimeCount() const { return date_times_.size(); }

  // Stores a number and returns its id for Cell::SetNumber.
  NumberId AddNumber(double value) {
    numbers_.push_back(value);
    return static_cast<NumberId>(numbers_.size() - 1);
  }
  double Number(NumberId id) const { return numbers_[id]; }
  // Number of numbers stored; every NumberId is below it.
  std::size_t NumberCount() const { return numbers_.size(); }

 private:
  friend class RowReader;
  using RowId = std::uint32_t;

  RowId IdOf(std::uint32_t row) const;
  // Adds empty rows up to and including `row`.
  void ExtendTo(std::uint32_t row);
  bool HoldsAnything(RowId id) const;
  void InsertId(std::size_t position, RowId id);
  // Makes every written column's cells usable through `id`, and somewhat
  // beyond (column_memory.h).
  void CommitRowsThrough(RowId id);
  void MoveGapTo(std::size_t position);
  void GrowGap();
  // Reserves the column's cells on its first write.
  [[gnu::noinline, gnu::cold]] Cell* ReserveColumn(std::size_t column);
  void ReleaseColumns();
  std::size_t ColumnBytes() const { return std::size_t{limits_.rows} * sizeof(Cell); }
  void ForgetBlock();

  SheetLimits limits_;
  std::vector<RowId> ids_;  // sheet rows in order, with a gap of unused slots
  std::size_t gap_start_ = 0;
  std::size_t gap_length_ = 0;
  RowId next_id_ = 0;
  RowId committed_rows_ = 0;  // ids below it are usable in every written column
  // One entry per column of the sheet: its limits_.rows cells by id, or
  // blank_column_ while nothing was written in it.
  std::vector<Cell*> columns_;
  // One entry per column of the sheet: 1 + the highest id written in it.
  std::vector<RowId> written_ids_;
  Cell* blank_column_ = nullptr;                // limits_.rows zero cells, read-only
  std::size_t used_columns_ = 0;                // 1 + the highest column ever written
  std::vector<std::uint32_t> written_columns_;  // the columns reserved, ascending
  std::deque<std::u16string> texts_;            // a deque: cell reads hand out views of them
  std::vector<double> date_times_;
  std::vector<double> numbers_;
  mutable RowReader reader_{*this};  // for Row
};

// Cell reads and writes are the conversion's most frequent operations: inline.

inline std::uint32_t CellGrid::RowExtent() const {
  return static_cast<std::uint32_t>(ids_.size() - gap_length_);
}

inline CellGrid::RowId CellGrid::IdOf(std::uint32_t row) const {
  return ids_[row < gap_start_ ? row : row + gap_length_];
}

inline void CellGrid::ForgetBlock() { reader_.rows_ = 0; }

inline Cell& CellGrid::Touch(std::uint32_t row, std::uint32_t column) {
  ForgetBlock();
  if (row >= RowExtent()) ExtendTo(row);
  Cell* cells = columns_[column];
  if (cells == blank_column_) [[unlikely]]
    cells = ReserveColumn(column);
  const RowId id = IdOf(row);
  RowId& written = written_ids_[column];
  written = std::max(written, id + 1);
  return cells[id];
}

inline const Cell* CellGrid::Find(std::uint32_t row, std::uint32_t column) const {
  if (row >= RowExtent()) return nullptr;
  const RowId id = IdOf(row);
  // Never null (a column not written is the blank one): said, so that a
  // caller's own test for null folds into the row test above.
  if (blank_column_ == nullptr) __builtin_unreachable();
  if (id >= written_ids_[column]) return blank_column_;
  return columns_[column] + id;
}

inline std::span<const Cell> RowReader::Row(std::uint32_t row) {
  if (row >= grid_->RowExtent()) return {};
  if (row < first_ || row - first_ >= rows_) Gather(row);
  const std::uint32_t index = row - first_;
  return {block_.data() + std::size_t{index} * grid_->used_columns_, widths_[index]};
}

}  // namespace spreadsheet
