#include "tile_queue.h"

#include "check/check.h"

#include <algorithm>
#include <limits>

namespace raster {
namespace {

// Stands in for a vertex an index names beyond the buffer: a triangle with it
// is not a number, so set-up skips it, as it skips a triangle naming no vertex.
constexpr Vertex kMissingVertex{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(),
                                0.0f, 0.0f, 0, 0, 0.0f, 0.0f};

// Buffers of texture snapshots kept for reuse between executions.
constexpr size_t kMaxSpentCopies = 4;

uint32_t triangleCount(const Draw& draw) {
  if (draw.vertices == nullptr) return 0;
  uint32_t count = draw.indices != nullptr ? draw.indexCount : draw.vertexCount;
  if (draw.primitive == Primitive::TriangleList) return count / 3;
  return count >= 3 ? count - 2 : 0;
}

}  // namespace

TileQueue::TileQueue(int workers)
    : pool_(std::make_unique<ThreadPool>((workers > 0 ? workers : hardwareThreads()) - 1)),
      workers_(pool_->threadCount()) {}
TileQueue::~TileQueue() = default;

// Every command of one queue has the same target (switching targets executes the
// queue first), so one set of bands covers them all.
void TileQueue::useBands(const Surface& colour) {
  VANTREL_CHECK(commands_.empty() || colour.bits == runTarget_,
                "one target per queue run (switching targets executes the queue first)");
  runTarget_ = colour.bits;
  int bands = (colour.height + kBandRows - 1) >> kBandShift;
  if (bands == bands_) return;
  execute();
  bands_ = bands;
  // In turn from the top: neighbouring bands never share a worker.
  owner_.resize(static_cast<size_t>(bands));
  for (int band = 0; band < bands; ++band) owner_[static_cast<size_t>(band)] = band % workers_;
}

// Appends the vertices triangles [first, first + triangles) of `draw` use, in
// the order the run's triangles name them: a list's three per triangle, a
// strip's window, a fan's centre and then its rim.
void TileQueue::gatherRun(const Draw& draw, Primitive primitive, uint32_t first, uint32_t triangles) {
  uint32_t begin = first, end = first + triangles + 2;
  if (primitive == Primitive::TriangleList) {
    begin = 3 * first;
    end = 3 * (first + triangles);
  }
  auto gather = [&](uint32_t from, uint32_t to) {
    if (draw.indices == nullptr) {
      vertices_.insert(vertices_.end(), draw.vertices + from, draw.vertices + to);
      return;
    }
    for (uint32_t k = from; k < to; ++k) {
      uint32_t i = draw.indices[k];
      vertices_.push_back(i < draw.vertexCount ? draw.vertices[i] : kMissingVertex);
    }
  };
  if (primitive == Primitive::TriangleFan) {
    gather(0, 1);
    begin += 1;
  }
  gather(begin, end);
}

void TileQueue::keepSpent(std::vector<std::vector<uint8_t>>& copies) {
  for (auto& copy : copies) {
    if (spentCopies_.size() < kMaxSpentCopies) spentCopies_.push_back(std::move(copy));
  }
}

void TileQueue::addDraw(const State& state, const TextureView textures[2], const DrawTarget& target, const Draw& draw,
                        VectorLevel level, std::vector<std::vector<uint8_t>> ownedCopies) {
  useBands(target.colour);
  uint32_t total = triangleCount(draw);
  if (total == 0) {
    keepSpent(ownedCopies);
    return;
  }
  auto queued = std::make_shared<QueuedDraw>();
  compileDraw(queued->compiled, state, textures, target, level);
  queued->copies = std::move(ownedCopies);
  uint32_t drawIndex = static_cast<uint32_t>(draws_.size());
  draws_.push_back(std::move(queued));
  for (uint32_t done = 0; done < total;) {
    uint32_t take = std::min(total - done, kMaxQueuedTriangles - queuedTriangles_);
    commands_.push_back(Command{drawIndex, static_cast<uint32_t>(vertices_.size()), take, draw.primitive,
                                draw.primitive == Primitive::TriangleStrip && (done & 1) != 0});
    gatherRun(draw, draw.primitive, done, take);
    done += take;
    queuedTriangles_ += take;
    if (queuedTriangles_ < kMaxQueuedTriangles || done == total) continue;
    // Bound the memory a long scene takes: run what is queued (the order stays)
    // and carry on with this draw.
    std::shared_ptr<QueuedDraw> current = draws_.back();
    execute();
    drawIndex = 0;
    draws_.push_back(std::move(current));
  }
  if (queuedTriangles_ >= kMaxQueuedTriangles) execute();
}

void TileQueue::addClear(const DrawTarget& target, const Rect& rect, const ClearRequest& request) {
  useBands(target.colour);
  clears_.push_back(QueuedClear{target, rect, request});
  commands_.push_back(Command{static_cast<uint32_t>(clears_.size() - 1) | kClearBit, 0, 1, Primitive::TriangleList,
                             false});
  if (++queuedTriangles_ >= kMaxQueuedTriangles) execute();
}

template <typename F>
void TileQueue::forOwnBands(int worker, const ClipRect& area, F&& f) const {
  if (area.empty()) return;
  int32_t first = area.y0 >> kBandShift, last = (area.y1 - 1) >> kBandShift;
  VANTREL_CHECK(first >= 0 && last < bands_, "band indices in range (areas are clipped to the target)");
  for (int32_t band = first; band <= last; ++band) {
    if (owner_[static_cast<size_t>(band)] == worker) {
      f(intersect(area, ClipRect{area.x0, band << kBandShift, area.x1, (band + 1) << kBandShift}));
    }
  }
}

void TileQueue::drawOwnBands(int worker) {
  if (worker >= bands_) return;  // more cores than bands: this one owns none
  const float bottom = static_cast<float>(bands_ << kBandShift) - 1.0f;
  // Whether the triangle may reach one of this worker's bands, from its
  // vertices alone: a pixel more above and below covers snapping. A coordinate
  // that is not a number leaves the answer to set-up (which rejects it).
  auto mayReachOwnBand = [&](const Vertex* const v[3]) {
    float y0 = std::min(v[0]->y, std::min(v[1]->y, v[2]->y)), y1 = std::max(v[0]->y, std::max(v[1]->y, v[2]->y));
    if (!(y0 <= y1)) return true;
    int32_t first = static_cast<int32_t>(std::clamp(y0 - 1.0f, 0.0f, bottom)) >> kBandShift;
    int32_t last = static_cast<int32_t>(std::clamp(y1 + 1.0f, 0.0f, bottom)) >> kBandShift;
    if (last - first >= workers_ - 1) return true;  // one band of each worker at least
    for (int32_t band = first; band <= last; ++band) {
      if (owner_[static_cast<size_t>(band)] == worker) return true;
    }
    return false;
  };
  Triangle setUp[kMaxTrianglesPerInput];
  for (const Command& command : commands_) {
    if (command.index & kClearBit) {
      const QueuedClear& c = clears_[command.index & ~kClearBit];
      ClipRect area = intersect(c.target.clip, ClipRect{c.rect.x1, c.rect.y1, c.rect.x2, c.rect.y2});
      forOwnBands(worker, area, [&](const ClipRect& band) { clearRect(c.target, c.rect, c.request, band); });
      continue;
    }
    const CompiledDraw& d = draws_[command.index]->compiled;
    const Vertex* base = vertices_.data() + command.firstVertex;
    for (uint32_t k = 0; k < command.triangles; ++k) {
      const Vertex* v[3];
      switch (command.primitive) {
        case Primitive::TriangleList:
          v[0] = base + 3 * k;
          v[1] = v[0] + 1;
          v[2] = v[0] + 2;
          break;
        case Primitive::TriangleStrip: {
          // Every second triangle swaps its last two vertices to keep the winding.
          bool odd = ((k & 1) != 0) != command.oddStart;
          v[0] = base + k;
          v[1] = base + k + (odd ? 2 : 1);
          v[2] = base + k + (odd ? 1 : 2);
          break;
        }
        case Primitive::TriangleFan:
          v[0] = base + k + 1;
          v[1] = base + k + 2;
          v[2] = base;
          break;
      }
      if (!mayReachOwnBand(v)) continue;
      int n = setupTriangle(d.state, v, d.readsSpecular, setUp);
      for (int i = 0; i < n; ++i) {
        const Triangle& t = setUp[i];
        ClipRect area = intersect(d.target.clip, ClipRect{t.minX, t.minY, t.maxX + 1, t.maxY + 1});
        forOwnBands(worker, area, [&](const ClipRect& band) { fastFillTriangle(d, t, band); });
      }
    }
  }
}

void TileQueue::execute() {
  if (commands_.empty()) return;
  pool_->runOnEach([&](int worker) { drawOwnBands(worker); });
  for (std::shared_ptr<QueuedDraw>& d : draws_) {
    if (d.use_count() == 1) keepSpent(d->copies);  // the draw under way goes on after this
  }
  draws_.clear();
  clears_.clear();
  commands_.clear();
  vertices_.clear();
  queuedTriangles_ = 0;
}

}  // namespace raster
