#include <sys/mman.h>

#include <new>

#include "spreadsheet/cells/column_memory.h"

namespace spreadsheet::column_memory {

Cell* Reserve(std::size_t bytes, bool writable) {
  void* memory = mmap(nullptr, bytes, writable ? PROT_READ | PROT_WRITE : PROT_READ,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
  return static_cast<Cell*>(memory);
}

void Commit(Cell* /*cells*/, std::size_t /*bytes*/) {}

void Release(Cell* cells, std::size_t bytes) { munmap(cells, bytes); }

}  // namespace spreadsheet::column_memory
