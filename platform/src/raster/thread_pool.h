// A small persistent pool: run(count, task) calls task(i) for every i in
// 0..count-1 on the pool's threads and the calling thread, and returns when all
// calls have finished. Threads sleep between runs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace raster {

class ThreadPool {
 public:
  // `helpers` threads besides the caller (0: everything runs on the caller).
  explicit ThreadPool(int helpers);
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  void run(int count, const std::function<void(int)>& task);
  int threadCount() const { return static_cast<int>(helpers_.size()) + 1; }

 private:
  void helperLoop();
  void work();

  std::vector<std::thread> helpers_;
  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  const std::function<void(int)>* task_ = nullptr;
  int count_ = 0;
  std::atomic<int> next_{0};
  int busyHelpers_ = 0;
  uint64_t generation_ = 0;
  bool stopping_ = false;
};

// Threads the machine can run at once (at least 1).
int hardwareThreads();

}  // namespace raster
