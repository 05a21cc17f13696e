/*
 * Runs numbered chunks on several threads in two ways. In ForEachChunk() the caller and its
 * helpers draw indices from an atomic counter, and chunks may finish in any order. In
 * ProduceInOrder() workers fill a ring of buffers while the caller consumes them strictly by
 * index, which frees each slot for a later chunk. In both, the first exception recorded keeps new
 * chunks from starting and is rethrown in the caller once the threads are joined.
 */
#include "spreadsheet/xlsx/parallel_chunks.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace spreadsheet::xlsx {

unsigned WorkerThreads(unsigned threads, std::size_t chunks) {
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  // No more threads than chunks, but at least one: with 8 threads, 3 chunks give 3, 20 give 8 and
  // 0 give 1.
  return static_cast<unsigned>(std::clamp<std::size_t>(chunks, 1, threads));
}

void ForEachChunk(std::size_t count, unsigned threads,
                  const std::function<void(std::size_t index)>& work) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex mutex;
  std::exception_ptr error;
  const auto run = [&] {
    for (std::size_t index = next++; index < count && !failed; index = next++) {
      try {
        work(index);
      } catch (...) {
        const std::lock_guard lock(mutex);
        if (!error) error = std::current_exception();
        failed = true;
      }
    }
  };
  std::vector<std::thread> helpers;
  const unsigned total = WorkerThreads(threads, count);
  // Starts at 1 because the calling thread does a share of the work itself.
  for (unsigned i = 1; i < total; ++i) helpers.emplace_back(run);
  run();
  for (std::thread& helper : helpers) helper.join();
  // Needs no lock, since the joins above have ended every other thread that could write it.
  if (error) std::rethrow_exception(error);
}

namespace {

// The chunks between the workers and the consumer: slot index % ahead holds
// chunk index while it is produced and until it is consumed.
class OrderedSlots {
 public:
  explicit OrderedSlots(std::size_t ahead) : slots_(ahead) {}

  // The next chunk to produce, once its slot is free; false when there is
  // none left or the work stopped.
  bool Take(std::size_t count, std::size_t& index) {
    std::unique_lock lock(mutex_);
    if (next_ >= count || stop_) return false;
    // Claimed before the wait, so chunks are handed out in order. With 4 slots and 2 chunks
    // consumed, chunk 5 may start (5 < 6), while chunk 6 waits until chunk 2 leaves their common
    // slot.
    index = next_++;
    free_.wait(lock, [&] { return stop_ || index < consumed_ + slots_.size(); });
    return !stop_;
  }
  // Takes no lock: the buffer belongs to the worker from Take() to Done(), then to the consumer
  // until Consumed().
  XmlBuffer& Buffer(std::size_t index) { return slots_[index % slots_.size()].buffer; }
  void Done(std::size_t index) {
    {
      const std::lock_guard lock(mutex_);
      slots_[index % slots_.size()].done = true;
    }
    ready_.notify_all();
  }
  // Waits for chunk `index`; false when the work stopped.
  bool WaitFor(std::size_t index) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return stop_ || slots_[index % slots_.size()].done; });
    // Returns done rather than !stop_, so a chunk that was finished before the stop is still
    // consumed.
    return slots_[index % slots_.size()].done;
  }
  void Consumed(std::size_t index) {
    {
      const std::lock_guard lock(mutex_);
      Slot& slot = slots_[index % slots_.size()];
      slot.done = false;
      // Emptied before consumed_ moves on, because from then on another worker may write to this
      // buffer.
      slot.buffer.Clear();
      consumed_ = index + 1;
    }
    // Wakes all, since each waiting worker has its own index and a single wake-up could reach one
    // that still cannot go on.
    free_.notify_all();
  }
  void Stop(std::exception_ptr error) {
    {
      const std::lock_guard lock(mutex_);
      // Keeps the first error; a null one only stops the work and leaves a stored error in place.
      if (!error_ && error) error_ = error;
      stop_ = true;
    }
    free_.notify_all();
    ready_.notify_all();
  }
  std::exception_ptr error() {
    const std::lock_guard lock(mutex_);
    return error_;
  }

 private:
  struct Slot {
    XmlBuffer buffer;
    bool done = false;
  };

  std::mutex mutex_;
  std::condition_variable free_;
  std::condition_variable ready_;
  std::vector<Slot> slots_;
  std::size_t next_ = 0;
  std::size_t consumed_ = 0;
  bool stop_ = false;
  std::exception_ptr error_;
};

}  // namespace

void ProduceInOrder(std::size_t count, unsigned threads, std::size_t ahead,
                    const std::function<void(std::size_t index, XmlBuffer& out)>& produce,
                    const std::function<void(std::string_view bytes)>& consume) {
  if (count == 0) return;
  OrderedSlots slots(std::max<std::size_t>(ahead, 1));
  const auto work = [&] {
    std::size_t index = 0;
    while (slots.Take(count, index)) {
      try {
        produce(index, slots.Buffer(index));
      } catch (...) {
        slots.Stop(std::current_exception());
        return;
      }
      slots.Done(index);
    }
  };
  std::vector<std::thread> workers;
  const unsigned total = WorkerThreads(threads, count);
  // Starts at 0, unlike ForEachChunk(), because the calling thread is busy consuming.
  for (unsigned i = 0; i < total; ++i) workers.emplace_back(work);
  try {
    for (std::size_t index = 0; index < count; ++index) {
      if (!slots.WaitFor(index)) break;
      consume(slots.Buffer(index).view());
      slots.Consumed(index);
    }
  } catch (...) {
    // Stored instead of leaving at once, since the workers use slots and must be joined before it
    // is destroyed.
    slots.Stop(std::current_exception());
  }
  slots.Stop(nullptr);
  for (std::thread& worker : workers) worker.join();
  if (const std::exception_ptr error = slots.error()) std::rethrow_exception(error);
}

}  // namespace spreadsheet::xlsx
