#include "conversion/background_worker.h"

#include <utility>

namespace conversion {

BackgroundWorker::~BackgroundWorker() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void BackgroundWorker::Start(std::function<void()> task) {
  if (!thread_.joinable()) thread_ = std::thread(&BackgroundWorker::Run, this);
  {
    const std::lock_guard lock(mutex_);
    task_ = std::move(task);
  }
  busy_ = true;
  changed_.notify_all();
}

void BackgroundWorker::Wait() {
  if (!busy_) return;
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !task_ && !running_; });
  busy_ = false;
}

void BackgroundWorker::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // A task handed over runs before the thread ends.
    changed_.wait(lock, [this] { return task_ || stopping_; });
    if (!task_) return;
    const std::function<void()> task = std::exchange(task_, nullptr);
    running_ = true;
    lock.unlock();
    task();
    lock.lock();
    running_ = false;
    changed_.notify_all();
  }
}

}  // namespace conversion
