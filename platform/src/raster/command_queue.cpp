#include "command_queue.h"

#include <algorithm>
#include <optional>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>
#endif

namespace raster {

// The processors this process may run on: a program started under taskset, or
// in a container given two cores of a larger machine, gets that many, not the
// machine's count (which would start workers that only take turns).
int hardwareThreads() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    int n = CPU_COUNT(&allowed);
    if (n > 0) return n;
  }
#endif
  unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

// The program's thread takes bands whenever it waits, so it counts as one of
// the drawing threads: a worker per other core keeps every core busy without a
// third thread sharing two cores (measured faster, with less processor time).
int defaultWorkers() { return std::max(1, hardwareThreads() - 1); }

CommandQueue::CommandQueue(int workers) : workers_(workers > 0 ? workers : defaultWorkers()) {
  for (int i = 0; i < workers_; ++i) threads_.emplace_back([this] { workerLoop(); });
}

CommandQueue::~CommandQueue() {
  finish();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    workReady_.notify_all();
  }
  for (std::thread& t : threads_) t.join();
}

void CommandQueue::startBatch() {
  if (free_.empty()) {
    recording_ = std::make_unique<Slot>();
  } else {
    recording_ = std::move(free_.back());
    free_.pop_back();
  }
  recording_->batch.reset(rows_);
}

TileBatch& CommandQueue::recording() {
  if (recording_ == nullptr) startBatch();
  return recording_->batch;
}

bool CommandQueue::writtenBehind(const ByteRange& bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const std::unique_ptr<Slot>& s : pending_) {
    if (s->unfinished == 0) continue;
    for (const ByteRange& w : s->writes) {
      if (w.overlaps(bytes)) return true;
    }
  }
  return false;
}

// Only while nothing is being recorded: the batch started is for `rows` rows.
void CommandQueue::useRows(int32_t rows) {
  rows_ = rows;
  if (recording_ != nullptr) recording_->batch.reset(rows_);
}

void CommandQueue::setTarget(const Surface& colour) {
  submit();
  useRows(colour.height);
}

void CommandQueue::addDraw(const State& state, const TextureView textures[2], const DrawTarget& target,
                           const Draw& draw, VectorLevel level, const SharedBytes keep[2]) {
  const uint32_t total = triangleCount(draw);
  if (total == 0) return;
  // A draw that samples what a batch still running writes holds the batch it
  // joins back until that one is done: what was recorded before it goes as a
  // batch of its own, to be drawn meanwhile (the background before the trail).
  // Once a batch samples the texture, the draws after it join it.
  if (recording_ != nullptr && !recording_->batch.empty()) {
    for (int i = 0; i < 2; ++i) {
      const ByteRange bytes = textureBytes(textures[i]);
      if (bytes.begin != bytes.end && !recording_->batch.samples(bytes) && writtenBehind(bytes)) {
        submit();
        break;
      }
    }
  }
  // The draw's state is compiled once per batch: draws after it in the same
  // state refer to the same record (their snapshots, the same textures, are
  // kept already).
  std::optional<CompiledDraw> compiled;
  auto begin = [&](TileBatch& batch) {
    if (batch.lastDrawIs(state, textures, target, level)) return batch.lastDraw();
    if (!compiled) compileDraw(compiled.emplace(), state, textures, target, level);
    for (int i = 0; i < 2; ++i) {
      if (keep != nullptr && keep[i] != nullptr) batch.keep(keep[i]);
    }
    return batch.addCompiled(*compiled, level);
  };
  TileBatch* batch = &recording();
  uint32_t index = begin(*batch);
  for (uint32_t done = 0; done < total;) {
    uint32_t take = std::min(total - done, batch->room());
    if (take == 0) {
      // A long scene goes on in the next batch (the order stays).
      submit();
      batch = &recording();
      index = begin(*batch);
      continue;
    }
    batch->addRun(index, draw, done, take);
    done += take;
  }
}

void CommandQueue::addClear(const DrawTarget& target, const Rect& rect, const ClearRequest& request) {
  if (recording().room() == 0) submit();
  recording().addClear(target, rect, request);
}

// The copy is a batch of its own, cut into bands of the texture's rows: it runs
// after the batches before it, and the draws that read the copy after it.
void CommandQueue::copyBatch(const TextureView& from, uint8_t* to, int32_t toPitch, SharedBytes keep) {
  submit();
  const int32_t rows = rows_;
  useRows(from.height);
  recording().addCopy(from, to, toPitch);
  if (keep != nullptr) recording().keep(std::move(keep));
  submit();
  useRows(rows);
}

void CommandQueue::addCopy(const TextureView& from, SharedBytes to) {
  // Read before the call, because the order in which arguments are evaluated is unspecified and
  // std::move(to) may empty the pointer first.
  uint8_t* bytes = to->data();
  copyBatch(from, bytes, from.width * from.bytesPerTexel, std::move(to));
}

uint64_t CommandQueue::copyOut(const TextureView& from, uint8_t* to, int32_t toPitch) {
  copyBatch(from, to, toPitch, nullptr);
  std::lock_guard<std::mutex> lock(mutex_);
  return handedOver_;
}

void CommandQueue::waitFor(uint64_t ticket) {
  std::vector<std::unique_ptr<Slot>> finished;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    helpUntil(lock, [&] { return finished_ >= ticket; });
    finished.swap(done_);
  }
  reclaim(finished);
}

// Batches that have run let go of their snapshots here, on the program's thread,
// which is the only one that shares them out.
void CommandQueue::reclaim(std::vector<std::unique_ptr<Slot>>& finished) {
  for (std::unique_ptr<Slot>& s : finished) {
    s->batch.reset(0);
    free_.push_back(std::move(s));
  }
}

void CommandQueue::submit() {
  if (recording_ == nullptr || recording_->batch.empty()) return;
  Slot& slot = *recording_;
  const int bands = slot.batch.bands();
  if (bands == 0) {  // a target without rows: nothing to draw
    slot.batch.reset(rows_);
    return;
  }
  planBands(slot);
  std::vector<std::unique_ptr<Slot>> finished;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    slot.ticket = ++handedOver_;
    slot.waits.clear();
    for (const std::unique_ptr<Slot>& earlier : pending_) {
      if (earlier->unfinished == 0) continue;
      const Wait w = waitOf(*earlier, slot);
      if (w != Wait::None) slot.waits.emplace_back(earlier->ticket, w);
    }
    pendingTriangles_ += slot.batch.triangles();
    pending_.push_back(std::move(recording_));
    finished.swap(done_);
    wakeHelper();
    // The program has run too far ahead: it draws until the queue is short again.
    auto shortEnough = [&] {
      return pendingTriangles_ <= kMaxPendingTriangles && pending_.size() <= kMaxPendingBatches;
    };
    if (!shortEnough()) helpUntil(lock, shortEnough);
  }
  reclaim(finished);
}

void CommandQueue::finish() {
  submit();
  std::vector<std::unique_ptr<Slot>> finished;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // A batch leaves pending_ when its last band is done, so an empty queue also means that nobody
    // is still drawing.
    helpUntil(lock, [&] { return pending_.empty(); });
    finished.swap(done_);
  }
  reclaim(finished);
}

// A band counts as heavy when it costs more than this many times the average
// (1.5 measured best on the demo at both sizes, and no worse than taking the
// bands in order on the general benchmark).
constexpr float kHeavyBand = 1.5f;

void CommandQueue::planBands(Slot& slot) {
  const int bands = slot.batch.bands();
  float total = 0.0f;
  for (int band = 0; band < bands; ++band) total += slot.batch.bandCost(band);
  const float threshold = kHeavyBand * total / static_cast<float>(bands);
  slot.heavy.clear();
  for (int band = 0; band < bands; ++band) {
    if (slot.batch.bandCost(band) > threshold) slot.heavy.push_back(band);
  }
  std::stable_sort(slot.heavy.begin(), slot.heavy.end(),
                   [&](int a, int b) { return slot.batch.bandCost(a) > slot.batch.bandCost(b); });
  // The workers' share ends where half the estimated work is behind it.
  float sum = 0.0f;
  slot.split = 0;
  while (slot.split < bands && sum < 0.5f * total) sum += slot.batch.bandCost(slot.split++);
  if (slot.split == 0) slot.split = (bands + 1) / 2;
  slot.taken.assign(static_cast<size_t>(bands), 0);
  slot.drawn.assign(static_cast<size_t>(bands), 0);
  slot.untaken = slot.unfinished = bands;
  slot.untakenCost = total;
  slot.reads.clear();
  slot.writes.clear();
  slot.batch.memory(slot.reads, slot.writes);
}

namespace {

bool anyOverlap(const std::vector<ByteRange>& a, const std::vector<ByteRange>& b) {
  for (const ByteRange& x : a) {
    for (const ByteRange& y : b) {
      if (x.overlaps(y)) return true;
    }
  }
  return false;
}

bool sameRanges(const std::vector<ByteRange>& a, const std::vector<ByteRange>& b) {
  if (a.size() != b.size()) return false;
  for (const ByteRange& x : a) {
    bool found = false;
    for (const ByteRange& y : b) found = found || (x.begin == y.begin && x.end == y.end);
    if (!found) return false;
  }
  return true;
}

}  // namespace

// A copy of the whole of the surface that a draw batch draws into, into memory
// the draw batch does not touch (a presentation, before or after the frame
// drawn there): band b of the copy reads only the rows that band b of the draw
// batch writes, so either may wait for the other band by band.
bool CommandQueue::copiesRowByRow(const Slot& copy, const Slot& draw) {
  if (!copy.batch.copies() || draw.batch.copies() || copy.batch.bands() != draw.batch.bands() ||
      copy.reads.size() != 1)
    return false;
  const TileBatch::Rows a = copy.batch.rows(), b = draw.batch.rows();
  if (a.bits == nullptr || a.bits != b.bits || a.pitch != b.pitch) return false;
  if (anyOverlap(draw.reads, copy.writes) || anyOverlap(draw.writes, copy.writes)) return false;
  // Of the draw batch's memory the copy reads that surface alone, all of it.
  const ByteRange& source = copy.reads[0];
  for (const ByteRange& w : draw.writes) {
    if (w.overlaps(source) && (w.begin != source.begin || w.end != source.end)) return false;
  }
  return true;
}

CommandQueue::Wait CommandQueue::waitOf(const Slot& earlier, const Slot& later) {
  if (anyOverlap(earlier.writes, later.reads) || anyOverlap(earlier.reads, later.writes))
    return copiesRowByRow(earlier, later) || copiesRowByRow(later, earlier) ? Wait::Band : Wait::Whole;
  if (!anyOverlap(earlier.writes, later.writes)) return Wait::None;
  // Draws and clears into the same surfaces, cut into the same bands: band b of
  // one touches only band b's rows of the other. Copies write rows of their own.
  const bool bandwise = !earlier.batch.copies() && !later.batch.copies() &&
                        earlier.batch.bands() == later.batch.bands() && sameRanges(earlier.writes, later.writes);
  return bandwise ? Wait::Band : Wait::Whole;
}

bool CommandQueue::ready(const Slot& s, int band) const {
  for (const auto& [ticket, wait] : s.waits) {
    if (ticket <= finished_) continue;
    const Slot& earlier = *pending_[static_cast<size_t>(ticket - finished_ - 1)];
    if (earlier.unfinished == 0) continue;
    if (wait == Wait::Band && earlier.drawn[static_cast<size_t>(band)] != 0) continue;
    return false;
  }
  return true;
}

int CommandQueue::takeBand(bool fromTop, Slot*& slot, int& count) {
  // First this thread's own bands (the workers' from the top, the program's
  // thread's from the bottom), in the oldest batch that has one ready; then,
  // rather than wait, any band ready, oldest batch first.
  const size_t look = std::min(pending_.size(), kLookAhead);
  count = 1;
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < look; ++i) {
      Slot& s = *pending_[i];
      if (s.untaken == 0) continue;
      const int bands = s.batch.bands();
      auto mine = [&](int b) { return pass == 1 || (fromTop ? b < s.split : b >= s.split); };
      auto untakenMine = [&](int b) { return b >= 0 && b < bands && mine(b) && s.taken[static_cast<size_t>(b)] == 0; };
      // An own band takes with it the own bands next to it in the thread's
      // direction that are ready, as long as one more of its own stays behind
      // them for the end of the batch, when threads share out what is left.
      auto take = [&](int b) {
        int first = takeFrom(s, b, slot);
        while (pass == 0 && count < TileBatch::kMaxBandRun) {
          const int next = fromTop ? first + count : first - 1;
          if (!untakenMine(next) || !untakenMine(fromTop ? next + 1 : next - 1) || !ready(s, next)) break;
          takeFrom(s, next, slot);
          if (!fromTop) first = next;
          ++count;
        }
        return first;
      };
      for (int b : s.heavy) {
        if (s.taken[static_cast<size_t>(b)] == 0 && mine(b) && ready(s, b)) return take(b);
      }
      for (int k = 0; k < bands; ++k) {
        const int b = fromTop ? k : bands - 1 - k;
        if (s.taken[static_cast<size_t>(b)] == 0 && mine(b) && ready(s, b)) return take(b);
      }
    }
  }
  return -1;
}

int CommandQueue::takeFrom(Slot& s, int band, Slot*& slot) {
  s.taken[static_cast<size_t>(band)] = 1;
  --s.untaken;
  s.untakenCost -= s.batch.bandCost(band);
  slot = &s;
  return band;
}

int CommandQueue::takeFollowing(uint64_t ticket, int first, int& count, TileBatch::Rows rows, Slot*& slot) {
  const size_t look = std::min(pending_.size(), kLookAhead);
  for (size_t i = 0; i < look; ++i) {
    Slot& s = *pending_[i];
    if (s.ticket <= ticket || s.untaken == 0 || first >= s.batch.bands() || !s.batch.copies()) continue;
    const TileBatch::Rows r = s.batch.rows();
    if (r.bits != rows.bits || r.pitch != rows.pitch) continue;
    // Of the rows just drawn, those this copy may take now, from the first on.
    const int end = std::min(first + count, s.batch.bands());
    int n = 0;
    while (first + n < end && s.taken[static_cast<size_t>(first + n)] == 0 && ready(s, first + n)) {
      takeFrom(s, first + n, slot);
      ++n;
    }
    if (n == 0) continue;
    count = n;
    return first;
  }
  return -1;
}

void CommandQueue::bandDone(Slot& s, int band) {
  s.drawn[static_cast<size_t>(band)] = 1;
  // The program's thread, when it sleeps waiting for the queue, is woken at
  // every band drawn, as bands of later batches may have become ready.
  wakeProgram();
  if (--s.unfinished != 0) return;  // this thread goes on to another band itself
  pendingTriangles_ -= s.batch.triangles();
  // Batches count as run in order: the oldest ones that are done leave.
  while (!pending_.empty() && pending_.front()->unfinished == 0) {
    ++finished_;
    done_.push_back(std::move(pending_.front()));
    pending_.pop_front();
  }
}

void CommandQueue::wakeProgram() {
  if (programSleeps_ && !programWoken_) {
    programWoken_ = true;
    programReady_.notify_one();
  }
}

void CommandQueue::wakeHelper() {
  if (programSleeps_ && !programWoken_) {
    wakeProgram();
  } else if (sleepingWorkers_ > workerWakes_) {
    ++workerWakes_;
    workReady_.notify_one();
  }
}

template <typename Done>
void CommandQueue::helpUntil(std::unique_lock<std::mutex>& lock, Done&& done) {
  while (!done()) {
    if (drawTakenBand(lock, false)) continue;
    programSleeps_ = true;
    programReady_.wait(lock, [this] { return programWoken_; });
    programSleeps_ = programWoken_ = false;
  }
}

// Estimated work (about 64 rows of 1024 pixels shaded, a few hundred
// microseconds) that a batch must have left for each thread drawing it before
// one more is woken. Measured on the demo at both sizes with 1 to 14 workers:
// a quarter of it woke threads for too little work on a large machine, and it
// changes nothing on two processors.
constexpr float kWorkPerThread = 65536.0f;

bool CommandQueue::drawTakenBand(std::unique_lock<std::mutex>& lock, bool fromTop) {
  Slot* slot = nullptr;
  int count = 1;
  int band = takeBand(fromTop, slot, count);
  if (band < 0) return false;
  ++drawing_;
  if (slot->untaken > 0 && slot->untakenCost > kWorkPerThread * static_cast<float>(drawing_)) wakeHelper();
  for (;;) {
    lock.unlock();
    slot->batch.drawBands(band, count);
    lock.lock();
    const uint64_t ticket = slot->ticket;
    const TileBatch::Rows rows = slot->batch.rows();
    for (int i = 0; i < count; ++i) bandDone(*slot, band + i);
    if (takeFollowing(ticket, band, count, rows, slot) < 0) break;
  }
  --drawing_;
  return true;
}

void CommandQueue::workerLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (drawTakenBand(lock, true)) continue;
    if (stopping_) return;
    ++sleepingWorkers_;
    workReady_.wait(lock, [this] { return workerWakes_ > 0 || stopping_; });
    --sleepingWorkers_;
    if (workerWakes_ > 0) --workerWakes_;
  }
}

bool CommandQueue::busy() {
  if (recording_ && !recording_->batch.empty()) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  return !pending_.empty();
}

}  // namespace raster
