#pragma once
// The writer's one pipeline of threads: jobs submitted one by one on the
// calling thread are done by worker threads, and handed back to the calling
// thread in the order they were submitted. At most a fixed number of jobs
// are submitted and not yet handed back, so that memory stays bounded: a
// submission waits for the oldest one and hands it on first. The first
// exception of a job or of the calling thread's handling stops the work
// and is raised once on the calling thread; the workers are stopped and
// joined however the queue ends.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace spreadsheet::xlsx {

// The queue's bookkeeping, apart from the jobs' type: its slots are
// numbered, the jobs live with OrderedWorkQueue.
class OrderedSlots {
 public:
  using SlotFunction = std::function<void(std::size_t slot)>;

  // `slots` is at least one. With no workers the calling thread does each
  // job when it is submitted.
  OrderedSlots(unsigned workers, std::size_t slots, SlotFunction work, SlotFunction consume);
  ~OrderedSlots();
  OrderedSlots(const OrderedSlots&) = delete;
  OrderedSlots& operator=(const OrderedSlots&) = delete;

  std::size_t slot_count() const { return done_.size(); }

  // The slot of the next job, once it is free.
  std::size_t Acquire();
  // Hands the job in the slot Acquire() gave to the workers.
  void Submit();
  // Consumes the oldest jobs: every one when `wait`, else those done.
  void Consume(bool wait);

 private:
  void CheckUsable() const;
  // Consumes the oldest job; false when it is not done and `wait` is not
  // set.
  bool ConsumeOldest(bool wait);
  // Records `error` unless an earlier one is recorded, stops the workers
  // taking jobs; returns the first.
  std::exception_ptr Stop(std::exception_ptr error);
  // Stops the work and raises the first exception on the calling thread.
  [[noreturn]] void Raise(std::exception_ptr error);
  void StopAndJoin();
  void Run();

  SlotFunction work_;
  SlotFunction consume_;
  bool failed_ = false;  // an exception left a call: the queue is spent

  std::mutex mutex_;
  std::condition_variable work_ready_;  // a job to take, or stop
  std::condition_variable job_done_;    // a job done, or stop
  std::vector<char> done_;              // per slot
  // Jobs in submission order: [consumed_, taken_) are with the workers or
  // done, [taken_, submitted_) wait for one.
  std::size_t submitted_ = 0;
  std::size_t taken_ = 0;
  std::size_t consumed_ = 0;
  bool stop_ = false;
  std::exception_ptr error_;  // the first of a job or a consumption
  std::vector<std::thread> workers_;
};

// `Job` holds a job's input and its result. `work(job)` does it on a worker
// (or, with no workers, on the calling thread), `consume(job)` hands it on
// on the calling thread; both may raise.
template <typename Job>
class OrderedWorkQueue {
 public:
  // At most `slots` jobs (at least one) in flight; with no workers, one.
  OrderedWorkQueue(unsigned workers, std::size_t slots, std::function<void(Job&)> work,
                   std::function<void(Job&)> consume)
      : jobs_(workers == 0 ? 1 : std::max<std::size_t>(slots, 1)),
        slots_(
            workers, jobs_.size(),
            [this, work = std::move(work)](std::size_t s) { work(jobs_[s]); },
            [this, consume = std::move(consume)](std::size_t s) { consume(jobs_[s]); }) {}

  // Waits for a free slot, consuming the oldest jobs, then lets `fill(job)`
  // put the next job's input into it on this thread, and hands it to the
  // workers. The slot's job is as the last consumption left it, so that
  // its buffers are used again. Raises what a job or a consumption raised.
  template <typename Fill>
  void Submit(Fill&& fill) {
    fill(jobs_[slots_.Acquire()]);
    slots_.Submit();
  }
  // Consumes, in order, the oldest jobs that are done.
  void ConsumeReady() { slots_.Consume(false); }
  // Waits for every job submitted and consumes them.
  void Drain() { slots_.Consume(true); }

 private:
  std::vector<Job> jobs_;
  OrderedSlots slots_;  // after jobs_: its workers stop before the jobs go
};

}  // namespace spreadsheet::xlsx
