#pragma once
// A large part deflated on all cores: its bytes are cut into chunks, the
// chunks deflated by worker threads (ChunkDeflater, each ended by a full
// flush, the last one by the final block) and handed on in their order,
// which joins them into one deflate stream; their CRC-32s are combined into
// the part's. At most two chunks per worker are in flight (with the
// defaults on 15 cores about 40 MB of input and output): the producer waits
// when the workers fall behind, so memory stays bounded whatever the part's
// size. The output does not depend on the number of threads.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "spreadsheet/xlsx/deflate_chunk.h"

namespace spreadsheet::xlsx {

struct ParallelDeflateOptions {
  int level = kDefaultDeflateLevel;
  // Worker threads; 0: one per core (std::thread::hardware_concurrency).
  unsigned threads = 0;
  // Bytes of input per chunk.
  std::size_t chunk_size = std::size_t{1} << 20;
  // Chunks handed to the workers and not yet passed on, per worker.
  std::size_t chunks_in_flight_per_thread = 2;
};

class ParallelDeflater {
 public:
  // Receives the deflated stream, piece by piece in order, on the thread
  // that calls Write() and Finish().
  using Sink = std::function<void(std::string_view deflated)>;

  ParallelDeflater(Sink sink, const ParallelDeflateOptions& options = {});
  // Stops the workers; what is not passed on yet is dropped.
  ~ParallelDeflater();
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
  struct Job {
    std::string input;
    bool last = false;
    bool done = false;
    std::string output;
    std::uint32_t crc32 = 0;
    std::exception_ptr error;
  };

  void Submit(bool last);
  // Passes on the oldest jobs that are done; with `wait`, waits for the
  // oldest one first.
  void PassOn(bool wait);
  void Work(int level);

  Sink sink_;
  std::size_t chunk_size_;
  std::size_t max_in_flight_;
  std::string pending_;
  bool finished_ = false;

  std::uint64_t uncompressed_size_ = 0;
  std::uint32_t crc32_ = 0;
  std::uint64_t compressed_size_ = 0;

  std::mutex mutex_;
  std::condition_variable work_ready_;  // a job to take, or stop
  std::condition_variable job_done_;
  std::deque<std::shared_ptr<Job>> in_flight_;  // in order, oldest first
  std::deque<std::shared_ptr<Job>> queue_;      // not yet taken by a worker
  bool stop_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace spreadsheet::xlsx
