/*
 * Splits one byte stream into chunks, deflates them on worker threads and hands the results to the
 * sink in the original order. Write() fills pending_, Submit() puts a full chunk on two deques,
 * queue_ for the workers and in_flight_ for the order, and PassOn() takes finished chunks from the
 * front of in_flight_. The mutex guards queue_, stop_ and a job's results until done is set, while
 * in_flight_, pending_ and the totals belong to the calling thread alone.
 */
#include "spreadsheet/xlsx/deflate_parallel.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace spreadsheet::xlsx {

ParallelDeflater::ParallelDeflater(Sink sink, const ParallelDeflateOptions& options)
    : sink_(std::move(sink)), chunk_size_(std::max<std::size_t>(options.chunk_size, 1)) {
  unsigned threads = options.threads;
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  // At least 1: with a limit of 0 the wait loop in Submit() would spin forever on an empty
  // in_flight_. Four threads with 2 chunks each give 8.
  max_in_flight_ = std::max<std::size_t>(threads * options.chunks_in_flight_per_thread, 1);
  pending_.reserve(chunk_size_);
  workers_.reserve(threads);
  // When a thread fails to start, those already running must be stopped and joined here, since the
  // destructor does not run for a half-built object and destroying a joinable thread ends the
  // program.
  try {
    for (unsigned i = 0; i < threads; ++i) {
      workers_.emplace_back([this, level = options.level] { Work(level); });
    }
  } catch (...) {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    work_ready_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    throw;
  }
}

ParallelDeflater::~ParallelDeflater() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void ParallelDeflater::Write(std::string_view data) {
  if (finished_) throw std::logic_error("ParallelDeflater::Write after Finish");
  while (!data.empty()) {
    const std::size_t take = std::min(data.size(), chunk_size_ - pending_.size());
    pending_.append(data.substr(0, take));
    data.remove_prefix(take);
    if (pending_.size() == chunk_size_) Submit(false);
  }
  PassOn(false);
}

void ParallelDeflater::Finish() {
  if (finished_) throw std::logic_error("ParallelDeflater::Finish twice");
  finished_ = true;
  // This chunk may be empty, because Write() submits each full chunk at once, but it still has to
  // carry the final block.
  Submit(true);
  while (!in_flight_.empty()) PassOn(true);
}

void ParallelDeflater::Submit(bool last) {
  while (in_flight_.size() >= max_in_flight_) PassOn(true);
  auto job = std::make_shared<Job>();
  job->input = std::exchange(pending_, {});
  job->last = last;
  uncompressed_size_ += job->input.size();
  if (!last) pending_.reserve(chunk_size_);
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(job);
  }
  in_flight_.push_back(std::move(job));
  work_ready_.notify_one();
}

void ParallelDeflater::PassOn(bool wait) {
  while (!in_flight_.empty()) {
    const std::shared_ptr<Job>& oldest = in_flight_.front();
    {
      std::unique_lock lock(mutex_);
      if (!oldest->done) {
        if (!wait) return;
        job_done_.wait(lock, [&] { return oldest->done; });
      }
    }
    // Done: the worker no longer touches it.
    const std::shared_ptr<Job> job = std::move(in_flight_.front());
    // Taken off before anything below can throw, so that no later call passes the same job on
    // again.
    in_flight_.pop_front();
    if (job->error) std::rethrow_exception(job->error);
    crc32_ = Crc32Combine(crc32_, job->crc32, job->input.size());
    compressed_size_ += job->output.size();
    sink_(job->output);
    wait = false;  // one waited for is enough; the rest only when ready
  }
}

void ParallelDeflater::Work(int level) {
  std::unique_ptr<ChunkDeflater> deflater;
  // Kept and reported through the jobs this worker takes; if the thread just ended, the producer
  // could wait forever for done.
  std::exception_ptr setup_error;
  try {
    deflater = std::make_unique<ChunkDeflater>(level);
  } catch (...) {
    setup_error = std::current_exception();
  }
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock lock(mutex_);
      work_ready_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (stop_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    std::exception_ptr error = setup_error;
    std::string output;
    std::uint32_t crc = 0;
    if (!error) {
      try {
        crc = Crc32(job->input);
        deflater->Deflate(job->input, job->last, output);
      } catch (...) {
        error = std::current_exception();
      }
    }
    {
      std::lock_guard lock(mutex_);
      job->output = std::move(output);
      job->crc32 = crc;
      job->error = error;
      job->done = true;
    }
    job_done_.notify_all();
  }
}

}  // namespace spreadsheet::xlsx
