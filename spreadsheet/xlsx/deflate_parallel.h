#pragma once
// A large part deflated on several threads: its bytes are cut into chunks,
// the chunks deflated by the workers of an OrderedWorkQueue (ChunkDeflater,
// each ended by a full flush, the last one by the final block) and handed
// on in their order, which joins them into one deflate stream; their
// CRC-32s are combined into the part's. At most two chunks per worker are
// in flight, each with its input and its deflated bytes (with the defaults
// about 1.2 MB): the producer waits when the workers fall behind, so memory
// stays bounded whatever the part's size. The output does not depend on the
// number of workers.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "spreadsheet/xlsx/deflate_chunk.h"
#include "spreadsheet/xlsx/ordered_work_queue.h"

namespace spreadsheet::xlsx {

struct ParallelDeflateOptions {
  int level = kDefaultDeflateLevel;
  // Bytes of input per chunk.
  std::size_t chunk_size = std::size_t{1} << 20;
  // Chunks handed to the workers and not yet passed on, per worker.
  std::size_t chunks_in_flight_per_worker = 2;
};

class ParallelDeflater {
 public:
  // Receives the deflated stream, piece by piece in order, on the thread
  // that calls Write() and Finish().
  using Sink = std::function<void(std::string_view deflated)>;

  // `workers` threads deflate the chunks while the calling thread cuts
  // them and passes their output on; with none, the calling thread
  // deflates each chunk once it is full.
  ParallelDeflater(Sink sink, unsigned workers, const ParallelDeflateOptions& options = {});
  // Stops the workers; what is not passed on yet is dropped.
  ~ParallelDeflater() = default;
  ParallelDeflater(const ParallelDeflater&) = delete;
  ParallelDeflater& operator=(const ParallelDeflater&) = delete;

  // Adds `data` to the part. May pass finished chunks to the sink, and
  // waits while the chunks in flight are at their limit. Raises what the
  // sink raises, or spreadsheet::Error when deflating failed.
  void Write(std::string_view data);
  // Deflates the rest as the stream's end and passes everything on. Raises
  // as Write().
  void Finish();

  // After Finish(): the part's length, its CRC-32 and the stream's length.
  std::uint64_t uncompressed_size() const { return uncompressed_size_; }
  std::uint32_t crc32() const { return crc32_; }
  std::uint64_t compressed_size() const { return compressed_size_; }

 private:
  // A slot of the queue: its compressor and buffers serve chunk after
  // chunk.
  struct Chunk {
    std::string input;
    bool last = false;
    std::unique_ptr<ChunkDeflater> deflater;
    std::string output;
    std::uint32_t crc32 = 0;
  };

  void Submit(bool last);
  void PassOn(const Chunk& chunk);

  Sink sink_;
  int level_;
  std::size_t chunk_size_;
  std::string pending_;
  bool finished_ = false;

  std::uint64_t uncompressed_size_ = 0;
  std::uint32_t crc32_ = 0;
  std::uint64_t compressed_size_ = 0;

  OrderedWorkQueue<Chunk> queue_;  // last: its workers stop first
};

}  // namespace spreadsheet::xlsx
