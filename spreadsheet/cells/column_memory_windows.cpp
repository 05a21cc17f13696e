#include <windows.h>

#include <new>

#include "spreadsheet/cells/column_memory.h"

namespace spreadsheet::column_memory {

Cell* Reserve(std::size_t bytes, bool writable) {
  // The blank range is read only: committed whole, its zero pages cost the
  // commit charge but no memory.
  void* memory = writable ? VirtualAlloc(nullptr, bytes, MEM_RESERVE, PAGE_NOACCESS)
                          : VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READONLY);
  if (memory == nullptr) throw std::bad_alloc();
  return static_cast<Cell*>(memory);
}

void Commit(Cell* cells, std::size_t bytes) {
  // Pages committed before stay as they are.
  if (bytes > 0 && VirtualAlloc(cells, bytes, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
    throw std::bad_alloc();
  }
}

void Release(Cell* cells, std::size_t /*bytes*/) { VirtualFree(cells, 0, MEM_RELEASE); }

}  // namespace spreadsheet::column_memory
