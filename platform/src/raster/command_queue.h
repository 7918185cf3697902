// The multi-core path runs behind the program, as a driver's command buffer
// does: the program's thread records commands into a batch (one target each)
// and hands it over at a target switch, a texture snapshot, a scene's end or
// when it is full, then goes on recording while the workers draw. Batches run
// one after the other, in order (a batch may read what the one before wrote);
// within a batch the threads take whole bands: first any band that costs far
// more than the others (by the estimate the batch makes as it bins: a model
// drawn over a few bands), so that it does not start last and keep everyone
// waiting for it, then the rest in order, the workers from the top and the
// program's thread from the bottom, so that each thread draws neighbouring
// bands, whose texels and vertices it has just read.
//
// The program waits only in finish() (someone needs the memory of a surface)
// or when too much is queued; it then takes bands itself instead of sleeping.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tile_queue.h"

namespace raster {

class CommandQueue {
 public:
  // `workers` threads draw behind the program (0: one per core but the
  // program's own, at least one).
  explicit CommandQueue(int workers = 0);
  ~CommandQueue();  // finishes first
  CommandQueue(const CommandQueue&) = delete;
  CommandQueue& operator=(const CommandQueue&) = delete;

  // The target the following commands draw into; a new one starts a new batch.
  void setTarget(const Surface& colour);
  // `keep`: snapshot buffers the draw's textures point into (may be null).
  void addDraw(const State& state, const TextureView textures[2], const DrawTarget& target, const Draw& draw,
               VectorLevel level, const SharedBytes keep[2]);
  void addClear(const DrawTarget& target, const Rect& rect, const ClearRequest& request);
  // Copies `from` into `to` (rows packed) after everything queued so far and
  // before anything queued later.
  void addCopy(const TextureView& from, SharedBytes to);
  // A copy of `from` into memory the caller keeps alive until it has run (rows
  // `toPitch` bytes apart), handed over at once: returns its ticket for waitFor().
  uint64_t copyOut(const TextureView& from, uint8_t* to, int32_t toPitch);
  // Returns when the batch with ticket `ticket` (and every one before it) has run;
  // the caller draws bands meanwhile. Later batches may still be running.
  void waitFor(uint64_t ticket);
  // Hands the batch being recorded to the workers; does not wait.
  void submit();
  // Returns when everything recorded has run (the caller draws bands meanwhile).
  void finish();
  // True while something recorded has not run yet (the program's thread only).
  bool busy();

 private:
  struct Slot {
    TileBatch batch;
    std::vector<int> heavy;       // bands far costlier than the average, costliest first
    size_t heavyTaken = 0;        // heavy[0, heavyTaken) have been taken
    std::vector<uint8_t> taken;   // per band: a thread has it
    int low = 0, high = 0;        // every band not taken lies in [low, high]
    int untaken = 0;
    int unfinished = 0;
  };
  // Bounds what may be queued and not yet drawn, in triangles.
  static constexpr uint32_t kMaxPendingTriangles = 4 * TileBatch::kMaxTriangles;

  TileBatch& recording();
  // A batch of its own that copies `from` into `to`; `keep` (may be null) stays
  // alive until the batch has run.
  void copyBatch(const TextureView& from, uint8_t* to, int32_t toPitch, SharedBytes keep);
  void useRows(int32_t rows);
  void startBatch();
  // With the mutex held: the next band of the oldest batch for a worker
  // (`fromTop`) or for the program's thread, or -1.
  int takeBand(bool fromTop);
  // The order in which the bands of a batch about to be handed over are taken.
  static void planBands(Slot& slot);
  // With the mutex held: band `band` of the oldest batch is done.
  void bandDone();
  // Draws bands (the caller's thread taking part) until `done()` holds; mutex held.
  template <typename Done>
  void helpUntil(std::unique_lock<std::mutex>& lock, Done&& done);
  // Mutex held: takes a band and draws it with the mutex released; false when
  // there is none to take.
  bool drawTakenBand(std::unique_lock<std::mutex>& lock, bool fromTop);
  // The program's thread: takes back the slots of batches that have run.
  void reclaim(std::vector<std::unique_ptr<Slot>>& finished);
  void workerLoop();

  int workers_ = 1;
  int32_t rows_ = 0;  // of the current target
  std::unique_ptr<Slot> recording_;            // the program's thread only
  std::vector<std::unique_ptr<Slot>> free_;    // the program's thread only

  std::mutex mutex_;
  std::condition_variable workReady_;  // a batch was handed over, a batch finished, or stop
  std::condition_variable batchDone_;
  std::deque<std::unique_ptr<Slot>> pending_;  // handed over, oldest (running) first
  std::vector<std::unique_ptr<Slot>> done_;    // run, for the program's thread to reuse
  uint64_t pendingTriangles_ = 0;
  uint64_t handedOver_ = 0;  // batches handed over so far: the last one's ticket
  uint64_t finished_ = 0;    // batches that have run (they finish in order)
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// Threads the machine can run at once (at least 1).
int hardwareThreads();
// The workers a queue starts when not told: one fewer than hardwareThreads(),
// at least one.
int defaultWorkers();

}  // namespace raster
