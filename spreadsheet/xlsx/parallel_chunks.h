#pragma once
// Work on a sheet cut into chunks of rows, on several threads: either in
// any order (ForEachChunk, for planning), or with the results handed on in
// their order on the calling thread (ProduceInOrder, for the sheet's XML),
// at most a few chunks ahead so that memory stays bounded.

#include <cstddef>
#include <functional>
#include <string_view>

#include "spreadsheet/xlsx/xml_buffer.h"

namespace spreadsheet::xlsx {

// Threads for `threads` as asked (0: one per core), never more than there
// are chunks, at least one.
unsigned WorkerThreads(unsigned threads, std::size_t chunks);

// Calls `work(index)` for every index below `count`, on `threads` threads
// (the calling one among them). Raises the first exception a call raised,
// once every thread has stopped; the calls not begun then are skipped.
void ForEachChunk(std::size_t count, unsigned threads,
                  const std::function<void(std::size_t index)>& work);

// Calls `produce(index, out)` for every index below `count` on `threads`
// worker threads, each into an empty buffer, and `consume(bytes)` with the
// buffers' contents in index order on the calling thread; at most
// `ahead` buffers are produced and not yet consumed. Raises the first
// exception of either, once the workers have stopped.
void ProduceInOrder(std::size_t count, unsigned threads, std::size_t ahead,
                    const std::function<void(std::size_t index, XmlBuffer& out)>& produce,
                    const std::function<void(std::string_view bytes)>& consume);

}  // namespace spreadsheet::xlsx
