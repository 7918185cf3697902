// The multi-core path runs behind the program, as a driver's command buffer
// does: the program's thread records commands into a batch (one target each)
// and hands it over at a target switch, a texture snapshot, a scene's end, when
// it is full or before a draw that samples what a batch still running writes,
// then goes on recording while the workers draw.
//
// A batch waits for an earlier one only as far as their memory requires: not
// at all when they share none, band by band when they draw into the same
// surfaces cut into the same bands (band b of the later one after band b of
// the earlier one) or when one copies the whole of the surface the other draws
// into, elsewhere (a presentation: the copy's band b reads the rows the
// drawing's band b writes), for the whole of it when one reads what the other
// writes otherwise (a texture drawn and then sampled, a snapshot). Results are
// those of running the batches one after the other.
//
// Each batch's bands are shared by where they lie: the workers own the top
// ones and the program's thread the bottom ones, split where half the work
// estimated while binning lies above, so the same rows of a surface stay with
// the same thread from batch to batch and frame to frame, and the memory they
// touch stays in that processor's caches (handing it to another processor is
// what costs). A thread draws its own bands in the oldest batch that has one
// ready, going on to later batches where their waits allow it; only when none
// of its own is ready does it take another's, oldest batch first. With one of
// its own it takes the next ones in its direction that are ready (up to
// TileBatch::kMaxBandRun in all, one of its own always left behind them for
// the threads to share out at the end) and draws them in one pass, where a
// triangle reaching two of them is set up and walked once. Within a
// batch the bands that cost far more than the others go first, so that a model
// drawn over a few bands does not start last and keep everyone waiting. A
// thread that has drawn a band copies the same rows next, where a later batch
// copies them and may now (a presentation, a texture snapshot): they are still
// in its caches, where the other processor would fetch them from this one's.
//
// The program waits only in finish() (someone needs the memory of a surface),
// waitFor() or when too much is queued; it then takes bands itself instead of
// sleeping.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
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
  // How a batch waits for an earlier one that is still running: not at all
  // (they share no memory), band by band (they draw into the same surfaces,
  // cut into the same bands, and neither reads what the other writes; or one
  // copies the whole of the surface the other draws into), or for the whole of
  // it.
  enum class Wait : uint8_t { None, Band, Whole };
  struct Slot {
    TileBatch batch;
    uint64_t ticket = 0;
    std::vector<int> heavy;       // bands far costlier than the average, costliest first
    std::vector<uint8_t> taken;   // per band: a thread has it
    std::vector<uint8_t> drawn;   // per band: it has been drawn
    int split = 0;                // bands [0, split) are the workers', the rest the program's thread's
    int untaken = 0;
    int unfinished = 0;
    float untakenCost = 0.0f;     // the estimated work of the bands not taken yet
    std::vector<ByteRange> reads, writes;            // the memory its commands touch
    std::vector<std::pair<uint64_t, Wait>> waits;  // on earlier batches, by ticket
  };
  // Bounds what may be queued and not yet drawn, in triangles and in batches
  // (each batch handed over is checked against those still running, and a
  // thread looks for bands in the oldest kLookAhead of them).
  static constexpr uint32_t kMaxPendingTriangles = 4 * TileBatch::kMaxTriangles;
  static constexpr size_t kMaxPendingBatches = 64;
  static constexpr size_t kLookAhead = 8;

  TileBatch& recording();
  // Whether a batch handed over and not run yet writes any of `bytes`.
  bool writtenBehind(const ByteRange& bytes);
  // A batch of its own that copies `from` into `to`; `keep` (may be null) stays
  // alive until the batch has run.
  void copyBatch(const TextureView& from, uint8_t* to, int32_t toPitch, SharedBytes keep);
  void useRows(int32_t rows);
  void startBatch();
  // With the mutex held: bands [result, result + count) for a worker
  // (`fromTop`) or for the program's thread, whose batch is in `slot`; -1 when
  // none can be drawn now.
  int takeBand(bool fromTop, Slot*& slot, int& count);
  // With the mutex held: band `band` of `s` for this thread.
  int takeFrom(Slot& s, int band, Slot*& slot);
  // With the mutex held, after bands [first, first + count) of the batch with
  // ticket `ticket` were drawn: those of them, from `first` on, of a later batch
  // that copies the rows `rows`, when they may be drawn now (`count` becomes how
  // many; returns `first`); -1 when not even the first may.
  int takeFollowing(uint64_t ticket, int first, int& count, TileBatch::Rows rows, Slot*& slot);
  // With the mutex held: whether band `band` of `s` may be drawn now.
  bool ready(const Slot& s, int band) const;
  // With the mutex held: what `later` must wait for of `earlier`.
  static Wait waitOf(const Slot& earlier, const Slot& later);
  // Whether `copy` copies the whole of the surface `draw` draws into, into
  // memory `draw` does not touch, so that they wait for each other band by band.
  static bool copiesRowByRow(const Slot& copy, const Slot& draw);
  // Before a batch is handed over: the order and the owners of its bands, and
  // the memory it touches.
  static void planBands(Slot& slot);
  // With the mutex held: band `band` of `s` is done.
  void bandDone(Slot& s, int band);
  // Draws bands (the caller's thread taking part) until `done()` holds; mutex held.
  template <typename Done>
  void helpUntil(std::unique_lock<std::mutex>& lock, Done&& done);
  // Mutex held: wakes one sleeping thread to draw, the program's thread first
  // (it waits for the queue anyway), if any sleeps and has not been woken yet.
  void wakeHelper();
  // Mutex held: wakes the program's thread if it sleeps in helpUntil().
  void wakeProgram();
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

  // Threads sleep until woken one at a time: a thread that takes a band wakes
  // another only while the work left in that batch is more than the threads
  // drawing can share out with profit (each wake-up costs a few microseconds
  // of two processors' time), so a batch of a few cheap bands does not wake
  // every worker of a large machine, and a large one wakes them in a chain.
  std::mutex mutex_;
  std::condition_variable workReady_;     // a worker was woken, or stop
  std::condition_variable programReady_;  // the program's thread was woken
  int sleepingWorkers_ = 0;
  int workerWakes_ = 0;  // wake-ups given to sleeping workers and not yet taken
  bool programSleeps_ = false;
  bool programWoken_ = false;
  int drawing_ = 0;  // threads drawing a band now
  // Handed over, in order; the oldest is never done (a batch leaves once it and
  // every one before it are), so pending_[i] has ticket finished_ + 1 + i.
  std::deque<std::unique_ptr<Slot>> pending_;
  std::vector<std::unique_ptr<Slot>> done_;    // run, for the program's thread to reuse
  uint64_t pendingTriangles_ = 0;
  uint64_t handedOver_ = 0;  // batches handed over so far: the last one's ticket
  uint64_t finished_ = 0;    // batches that have run, with every one before them
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// Threads the machine can run at once (at least 1).
int hardwareThreads();
// The workers a queue starts when not told: one fewer than hardwareThreads(),
// at least one.
int defaultWorkers();

}  // namespace raster
