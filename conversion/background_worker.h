#pragma once
// A thread of its own that runs one task at a time for its owner: a task
// handed over with Start runs there while the owner goes on, and Wait
// returns once it has run. The thread starts with the first task and ends
// with the worker, so that a reader of a large file starts one thread, not
// one for each block it reads ahead: starting a thread costs little on
// Linux but about a millisecond on some systems.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace conversion {

class BackgroundWorker {
 public:
  BackgroundWorker() = default;
  // Lets a task under way finish, then ends the thread.
  ~BackgroundWorker();
  BackgroundWorker(const BackgroundWorker&) = delete;
  BackgroundWorker& operator=(const BackgroundWorker&) = delete;

  // Hands `task`, which raises nothing, to the thread; no other task may be
  // under way. Raises std::system_error when the thread cannot be started.
  void Start(std::function<void()> task);
  // Returns once the task under way has run; at once when there is none.
  void Wait();
  // Whether a task was started and not yet waited for.
  bool Busy() const { return busy_; }

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> task_;  // handed over, not yet taken by the thread
  bool running_ = false;        // the thread has taken the task and runs it
  bool stopping_ = false;
  bool busy_ = false;  // the owner's view: started and not yet waited for
  std::thread thread_;
};

}  // namespace conversion
