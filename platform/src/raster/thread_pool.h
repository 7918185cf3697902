// A small persistent pool of numbered threads: runOnEach(task) calls task(i)
// once on each thread, i its fixed number (the calling thread is 0), and returns
// when every call has finished. Work handed out by number stays on one thread
// from run to run, and so does the memory it touches. Threads sleep between runs.
#pragma once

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

  void runOnEach(const std::function<void(int)>& task);
  int threadCount() const { return static_cast<int>(helpers_.size()) + 1; }

 private:
  void helperLoop(int number);

  std::vector<std::thread> helpers_;
  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  const std::function<void(int)>* task_ = nullptr;
  int busyHelpers_ = 0;
  uint64_t generation_ = 0;
  bool stopping_ = false;
};

// Threads the machine can run at once (at least 1).
int hardwareThreads();

}  // namespace raster
