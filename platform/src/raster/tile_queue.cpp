#include "tile_queue.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <type_traits>

namespace raster {
namespace {

// Stands in for a vertex an index names beyond the buffer: a triangle with it
// is not a number, so set-up skips it, as it skips a triangle naming no vertex.
constexpr Vertex kMissingVertex{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(),
                                0.0f, 0.0f, 0, 0, 0.0f, 0.0f};

// Buffers of texture snapshots kept for reuse between executions.
constexpr size_t kMaxSpentCopies = 4;

constexpr size_t kCoreBytes = offsetof(Triangle, diffusePlane);
constexpr size_t kPlanesBytes = sizeof(Plane) * 4;
static_assert(offsetof(Triangle, specularPlane) == kCoreBytes + kPlanesBytes &&
                  sizeof(Triangle) == kCoreBytes + 2 * kPlanesBytes,
              "the colour planes close the triangle record");
static_assert(std::is_trivially_copyable_v<Triangle>);
static_assert(kCoreBytes % 4 == 0 && kPlanesBytes % 4 == 0 && alignof(Triangle) <= 4);
constexpr size_t kCoreWords = kCoreBytes / 4, kPlanesWords = kPlanesBytes / 4;

uint32_t triangleCount(const Draw& draw) {
  if (draw.vertices == nullptr) return 0;
  uint32_t count = draw.indices != nullptr ? draw.indexCount : draw.vertexCount;
  if (draw.primitive == Primitive::TriangleList) return count / 3;
  return count >= 3 ? count - 2 : 0;
}

}  // namespace

TileQueue::TileQueue() : pool_(std::make_unique<ThreadPool>(hardwareThreads() - 1)) {}
TileQueue::~TileQueue() = default;

// Every command of one queue has the same target (switching targets executes the
// queue first), so one grid covers them all.
void TileQueue::useGrid(const Surface& colour) {
  int tx = (colour.width + kTileWidth - 1) / kTileWidth, ty = (colour.height + kTileHeight - 1) / kTileHeight;
  if (tx == tilesX_ && ty == tilesY_) return;
  execute();
  tilesX_ = tx;
  tilesY_ = ty;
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
  useGrid(target.colour);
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
  useGrid(target.colour);
  clears_.push_back(QueuedClear{target, rect, request});
  commands_.push_back(Command{static_cast<uint32_t>(clears_.size() - 1) | kClearBit, 0, 1, Primitive::TriangleList,
                             false});
  if (++queuedTriangles_ >= kMaxQueuedTriangles) execute();
}

void TileQueue::storeTriangle(Batch& b, uint32_t draw, const Triangle& t) {
  size_t words = 1 + kCoreWords + (t.diffuseConstant ? 0 : kPlanesWords) + (t.specularConstant ? 0 : kPlanesWords);
  if (b.used + words > b.records.size()) b.records.resize(std::max(2 * b.records.size(), b.used + words + 4096));
  uint32_t* at = b.records.data() + b.used;
  b.used += words;
  *at++ = draw;
  std::memcpy(at, &t, kCoreBytes);
  at += kCoreWords;
  if (!t.diffuseConstant) {
    std::memcpy(at, t.diffusePlane, kPlanesBytes);
    at += kPlanesWords;
  }
  if (!t.specularConstant) std::memcpy(at, t.specularPlane, kPlanesBytes);
}

// `t` must hold zero colour planes, as set-up leaves them for a constant colour.
uint32_t TileQueue::loadTriangle(const Batch& b, uint32_t offset, Triangle& t) {
  const uint32_t* at = b.records.data() + offset;
  uint32_t draw = *at++;
  std::memcpy(static_cast<void*>(&t), at, kCoreBytes);
  at += kCoreWords;
  if (!t.diffuseConstant) {
    std::memcpy(static_cast<void*>(t.diffusePlane), at, kPlanesBytes);
    at += kPlanesWords;
  }
  if (!t.specularConstant) std::memcpy(static_cast<void*>(t.specularPlane), at, kPlanesBytes);
  return draw;
}

void TileQueue::setUpBatch(size_t batchIndex, BatchStart start, uint32_t count) {
  Batch& b = batches_[batchIndex];
  b.used = 0;
  b.areas.clear();
  b.items.clear();
  Triangle setUp[kMaxTrianglesPerInput];
  uint32_t left = count;
  for (size_t c = start.command, first = start.first; c < commands_.size() && left > 0; ++c, first = 0) {
    const Command& command = commands_[c];
    if (command.index & kClearBit) {
      const QueuedClear& clear = clears_[command.index & ~kClearBit];
      b.areas.push_back(intersect(clear.target.clip, ClipRect{clear.rect.x1, clear.rect.y1, clear.rect.x2, clear.rect.y2}));
      b.items.push_back(command.index);
      --left;
      continue;
    }
    uint32_t end = std::min<uint32_t>(command.triangles, static_cast<uint32_t>(first) + left);
    left -= end - static_cast<uint32_t>(first);
    const CompiledDraw& d = draws_[command.index]->compiled;
    const Vertex* base = vertices_.data() + command.firstVertex;
    for (uint32_t k = static_cast<uint32_t>(first); k < end; ++k) {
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
      int n = setupTriangle(d.state, v, d.readsSpecular, setUp);
      for (int i = 0; i < n; ++i) {
        const Triangle& t = setUp[i];
        ClipRect area = intersect(d.target.clip, ClipRect{t.minX, t.minY, t.maxX + 1, t.maxY + 1});
        if (area.empty()) continue;
        b.areas.push_back(area);
        b.items.push_back(static_cast<uint32_t>(b.used));
        storeTriangle(b, command.index, t);
      }
    }
  }
  // Counting sort of the entries by tile, keeping their order within a tile.
  size_t tiles = static_cast<size_t>(tilesX_) * static_cast<size_t>(tilesY_);
  b.first.assign(tiles + 1, 0);
  auto forEachTile = [&](const ClipRect& a, auto&& f) {
    int tx0 = a.x0 / kTileWidth, tx1 = (a.x1 - 1) / kTileWidth;
    int ty0 = a.y0 / kTileHeight, ty1 = (a.y1 - 1) / kTileHeight;
    for (int ty = ty0; ty <= ty1; ++ty)
      for (int tx = tx0; tx <= tx1; ++tx) f(static_cast<size_t>(ty * tilesX_ + tx));
  };
  for (const ClipRect& a : b.areas) {
    if (!a.empty()) forEachTile(a, [&](size_t tile) { ++b.first[tile + 1]; });
  }
  for (size_t t = 0; t < tiles; ++t) b.first[t + 1] += b.first[t];
  b.entries.resize(b.first[tiles]);
  b.next.assign(b.first.begin(), b.first.end() - 1);
  for (size_t e = 0; e < b.items.size(); ++e) {
    if (!b.areas[e].empty()) forEachTile(b.areas[e], [&](size_t tile) { b.entries[b.next[tile]++] = b.items[e]; });
  }
}

void TileQueue::runTile(int tile, size_t batchCount) {
  int tx = tile % tilesX_, ty = tile / tilesX_;
  ClipRect tileRect{tx * kTileWidth, ty * kTileHeight, (tx + 1) * kTileWidth, (ty + 1) * kTileHeight};
  // Colour planes stay zero until a triangle with varying colour sets them.
  Triangle t{};
  t.diffuseConstant = t.specularConstant = true;
  for (size_t bi = 0; bi < batchCount; ++bi) {
    const Batch& b = batches_[bi];
    for (uint32_t e = b.first[static_cast<size_t>(tile)]; e < b.first[static_cast<size_t>(tile) + 1]; ++e) {
      uint32_t item = b.entries[e];
      if (item & kClearBit) {
        const QueuedClear& c = clears_[item & ~kClearBit];
        clearRect(c.target, c.rect, c.request, tileRect);
        continue;
      }
      bool hadDiffuse = !t.diffuseConstant, hadSpecular = !t.specularConstant;
      const CompiledDraw& d = draws_[loadTriangle(b, item, t)]->compiled;
      if (hadDiffuse && t.diffuseConstant) std::fill(t.diffusePlane, t.diffusePlane + 4, Plane{});
      if (hadSpecular && t.specularConstant) std::fill(t.specularPlane, t.specularPlane + 4, Plane{});
      ClipRect clip = intersect(d.target.clip, tileRect);
      if (!clip.empty()) fastFillTriangle(d, t, clip);
    }
  }
}

void TileQueue::execute() {
  if (commands_.empty()) return;
  // Batches of kBatchTriangles items (a clear is one), cut across commands.
  batchStarts_.clear();
  uint32_t inBatch = kBatchTriangles;
  for (size_t c = 0; c < commands_.size(); ++c) {
    for (uint32_t first = 0; first < commands_[c].triangles;) {
      if (inBatch == kBatchTriangles) {
        batchStarts_.push_back(BatchStart{static_cast<uint32_t>(c), first});
        inBatch = 0;
      }
      uint32_t take = std::min(commands_[c].triangles - first, kBatchTriangles - inBatch);
      first += take;
      inBatch += take;
    }
  }
  size_t batchCount = batchStarts_.size();
  if (batches_.size() < batchCount) batches_.resize(batchCount);
  pool_->run(static_cast<int>(batchCount),
             [&](int b) { setUpBatch(static_cast<size_t>(b), batchStarts_[static_cast<size_t>(b)], kBatchTriangles); });
  pool_->run(tilesX_ * tilesY_, [&](int tile) { runTile(tile, batchCount); });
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
