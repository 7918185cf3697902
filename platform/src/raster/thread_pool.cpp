/*
 * Each run is published by bumping a counter under the mutex, and the caller leaves only once the
 * helpers have counted themselves out. One task slot and one count serve the pool, so runs must
 * not overlap.
 */
#include "thread_pool.h"

namespace raster {

int hardwareThreads() {
  unsigned n = std::thread::hardware_concurrency();
  // The standard allows 0 here when the count is unknown.
  return n == 0 ? 1 : static_cast<int>(n);
}

ThreadPool::ThreadPool(int helpers) {
  for (int i = 0; i < helpers; ++i) helpers_.emplace_back([this, i] { helperLoop(i + 1); });
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock, so a helper about to sleep cannot miss the wake-up.
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : helpers_) t.join();
}

void ThreadPool::runOnEach(const std::function<void(int)>& task) {
  if (helpers_.empty()) {
    task(0);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the address is kept; the wait below keeps the task alive while helpers use it unlocked.
    task_ = &task;
    busyHelpers_ = static_cast<int>(helpers_.size());
    ++generation_;
  }
  wake_.notify_all();
  task(0);
  std::unique_lock<std::mutex> lock(mutex_);
  finished_.wait(lock, [this] { return busyHelpers_ == 0; });
  task_ = nullptr;
}

void ThreadPool::helperLoop(int number) {
  uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // Comparing counters lets a helper that was not yet waiting still take the run, and take it
      // once.
      wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
      if (stopping_) return;
      seen = generation_;
    }
    (*task_)(number);
    std::lock_guard<std::mutex> lock(mutex_);
    // With 3 helpers the count goes 2, 1, 0, and the last one wakes the caller.
    if (--busyHelpers_ == 0) finished_.notify_one();
  }
}

}  // namespace raster
