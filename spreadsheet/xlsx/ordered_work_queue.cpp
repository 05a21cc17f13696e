#include "spreadsheet/xlsx/ordered_work_queue.h"

#include <stdexcept>

namespace spreadsheet::xlsx {

OrderedSlots::OrderedSlots(unsigned workers, std::size_t slots, SlotFunction work,
                           SlotFunction consume)
    : work_(std::move(work)), consume_(std::move(consume)), done_(slots) {
  workers_.reserve(workers);
  try {
    for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { Run(); });
  } catch (...) {
    StopAndJoin();
    throw;
  }
}

OrderedSlots::~OrderedSlots() { StopAndJoin(); }

std::size_t OrderedSlots::Acquire() {
  CheckUsable();
  while (submitted_ - consumed_ >= done_.size()) ConsumeOldest(true);
  return submitted_ % done_.size();
}

void OrderedSlots::Submit() {
  const std::size_t slot = submitted_ % done_.size();
  if (workers_.empty()) {
    ++submitted_;
    try {
      work_(slot);
    } catch (...) {
      Raise(std::current_exception());
    }
    done_[slot] = 1;
    ConsumeOldest(false);
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    ++submitted_;
  }
  work_ready_.notify_one();
}

void OrderedSlots::Consume(bool wait) {
  CheckUsable();
  while (consumed_ < submitted_ && ConsumeOldest(wait)) {
  }
}

void OrderedSlots::CheckUsable() const {
  if (failed_) throw std::logic_error("OrderedWorkQueue used after a failure");
}

bool OrderedSlots::ConsumeOldest(bool wait) {
  const std::size_t slot = consumed_ % done_.size();
  {
    std::unique_lock lock(mutex_);
    if (wait) job_done_.wait(lock, [&] { return done_[slot] != 0 || error_ != nullptr; });
    if (error_ != nullptr) {
      lock.unlock();
      Raise(nullptr);
    }
    if (done_[slot] == 0) return false;
  }
  try {
    consume_(slot);
  } catch (...) {
    Raise(std::current_exception());
  }
  const std::lock_guard lock(mutex_);
  done_[slot] = 0;
  ++consumed_;
  return true;
}

std::exception_ptr OrderedSlots::Stop(std::exception_ptr error) {
  std::exception_ptr first;
  {
    const std::lock_guard lock(mutex_);
    if (error_ == nullptr) error_ = std::move(error);
    first = error_;
    stop_ = true;
  }
  work_ready_.notify_all();
  job_done_.notify_all();
  return first;
}

void OrderedSlots::Raise(std::exception_ptr error) {
  failed_ = true;
  std::rethrow_exception(Stop(std::move(error)));
}

void OrderedSlots::StopAndJoin() {
  Stop(nullptr);
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
}

void OrderedSlots::Run() {
  for (;;) {
    std::size_t slot = 0;
    {
      std::unique_lock lock(mutex_);
      work_ready_.wait(lock, [this] { return stop_ || taken_ < submitted_; });
      if (stop_) return;
      slot = taken_++ % done_.size();
    }
    try {
      work_(slot);
    } catch (...) {
      Stop(std::current_exception());
      return;
    }
    {
      const std::lock_guard lock(mutex_);
      done_[slot] = 1;
    }
    job_done_.notify_one();
  }
}

}  // namespace spreadsheet::xlsx
