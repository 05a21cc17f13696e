#pragma once
// The memory of the cell storage's columns: each column's cells are one
// range reserved for the sheet's full height, of which only the rows in use
// need memory. Each system has its file (column_memory_posix.cpp,
// column_memory_windows.cpp): POSIX systems give a page on its first write,
// so a commit costs nothing there; Windows does not overcommit, so the
// rows' memory is committed in steps as rows are added.

#include <cstddef>

#include "spreadsheet/cells/cell.h"

namespace spreadsheet::column_memory {

// Reserves `bytes` of cells; raises std::bad_alloc when the address space
// is short. A read-only range reads as blank cells throughout; a writable
// one is usable up to what Commit made usable.
Cell* Reserve(std::size_t bytes, bool writable);
// Makes the first `bytes` of the writable range `cells` usable, blank where
// they were not written; raises std::bad_alloc when the memory is short.
void Commit(Cell* cells, std::size_t bytes);
// Gives back the range `cells` of `bytes` that Reserve gave.
void Release(Cell* cells, std::size_t bytes);

}  // namespace spreadsheet::column_memory
