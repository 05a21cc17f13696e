#include "spreadsheet/xlsx/deflate_parallel.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace spreadsheet::xlsx {

ParallelDeflater::ParallelDeflater(Sink sink, unsigned workers,
                                   const ParallelDeflateOptions& options)
    : sink_(std::move(sink)),
      level_(options.level),
      chunk_size_(std::max<std::size_t>(options.chunk_size, 1)),
      queue_(
          workers, std::size_t{workers} * options.chunks_in_flight_per_worker,
          [this](Chunk& chunk) {
            if (!chunk.deflater) chunk.deflater = std::make_unique<ChunkDeflater>(level_);
            chunk.crc32 = Crc32(chunk.input);
            chunk.output.clear();
            chunk.deflater->Deflate(chunk.input, chunk.last, chunk.output);
          },
          [this](Chunk& chunk) { PassOn(chunk); }) {
  pending_.reserve(chunk_size_);
}

void ParallelDeflater::Write(std::string_view data) {
  if (finished_) throw std::logic_error("ParallelDeflater::Write after Finish");
  while (!data.empty()) {
    const std::size_t take = std::min(data.size(), chunk_size_ - pending_.size());
    pending_.append(data.substr(0, take));
    data.remove_prefix(take);
    if (pending_.size() == chunk_size_) Submit(false);
  }
  queue_.ConsumeReady();
}

void ParallelDeflater::Finish() {
  if (finished_) throw std::logic_error("ParallelDeflater::Finish twice");
  finished_ = true;
  Submit(true);
  queue_.Drain();
}

void ParallelDeflater::Submit(bool last) {
  uncompressed_size_ += pending_.size();
  queue_.Submit([&](Chunk& chunk) {
    // The slot's old input becomes the next pending chunk, its room kept.
    chunk.input.swap(pending_);
    chunk.last = last;
  });
  pending_.clear();
  if (!last) pending_.reserve(chunk_size_);
}

void ParallelDeflater::PassOn(const Chunk& chunk) {
  crc32_ = Crc32Combine(crc32_, chunk.crc32, chunk.input.size());
  compressed_size_ += chunk.output.size();
  sink_(chunk.output);
}

}  // namespace spreadsheet::xlsx
