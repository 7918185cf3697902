#include "tile_queue.h"

#include <algorithm>

namespace raster {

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

void TileQueue::addDraw(const State& state, const TextureView textures[2], const DrawTarget& target, const Draw& draw,
                        VectorLevel level, std::vector<std::vector<uint8_t>> ownedCopies) {
  useGrid(target.colour);
  auto queued = std::make_shared<QueuedDraw>();
  compileDraw(queued->compiled, state, textures, target, level);
  queued->copies = std::move(ownedCopies);
  uint32_t drawIndex = static_cast<uint32_t>(draws_.size());
  draws_.push_back(std::move(queued));
  forEachInputTriangle(draw, [&](const Vertex* const v[3]) {
    inputs_.push_back(Input{drawIndex, {*v[0], *v[1], *v[2]}});
    if (inputs_.size() < kMaxQueuedInputs) return;
    // Bound the memory a long scene takes: run what is queued (the order stays)
    // and carry on with this draw.
    std::shared_ptr<QueuedDraw> current = draws_.back();
    execute();
    drawIndex = 0;
    draws_.push_back(std::move(current));
  });
}

void TileQueue::addClear(const DrawTarget& target, const Rect& rect, const ClearRequest& request) {
  useGrid(target.colour);
  clears_.push_back(QueuedClear{target, rect, request});
  inputs_.push_back(Input{static_cast<uint32_t>(clears_.size() - 1) | kClearBit, {}});
}

void TileQueue::setUpBatch(size_t batchIndex, size_t begin, size_t end) {
  Batch& b = batches_[batchIndex];
  b.triangles.clear();
  b.areas.clear();
  b.commands.clear();
  Triangle setUp[kMaxTrianglesPerInput];
  for (size_t i = begin; i < end; ++i) {
    const Input& in = inputs_[i];
    if (in.command & kClearBit) {
      const QueuedClear& c = clears_[in.command & ~kClearBit];
      b.areas.push_back(intersect(c.target.clip, ClipRect{c.rect.x1, c.rect.y1, c.rect.x2, c.rect.y2}));
      b.commands.push_back(in.command);
      continue;
    }
    const CompiledDraw& d = draws_[in.command]->compiled;
    const Vertex* v[3] = {&in.v[0], &in.v[1], &in.v[2]};
    int n = setupTriangle(d.state, v, d.readsSpecular, setUp);
    for (int k = 0; k < n; ++k) {
      const Triangle& t = setUp[k];
      ClipRect area = intersect(d.target.clip, ClipRect{t.minX, t.minY, t.maxX + 1, t.maxY + 1});
      if (area.empty()) continue;
      b.areas.push_back(area);
      b.commands.push_back(static_cast<uint32_t>(b.triangles.size()));
      b.triangles.push_back(QueuedTriangle{t, in.command});
    }
  }
  // Counting sort of the commands by tile, keeping their order within a tile.
  size_t tiles = static_cast<size_t>(tilesX_) * static_cast<size_t>(tilesY_);
  b.first.assign(tiles + 1, 0);
  auto forEachTile = [&](const ClipRect& a, auto&& f) {
    if (a.empty()) return;
    int tx0 = a.x0 / kTileWidth, tx1 = (a.x1 - 1) / kTileWidth;
    int ty0 = a.y0 / kTileHeight, ty1 = (a.y1 - 1) / kTileHeight;
    for (int ty = ty0; ty <= ty1; ++ty)
      for (int tx = tx0; tx <= tx1; ++tx) f(static_cast<size_t>(ty * tilesX_ + tx));
  };
  for (const ClipRect& a : b.areas) forEachTile(a, [&](size_t tile) { ++b.first[tile + 1]; });
  for (size_t t = 0; t < tiles; ++t) b.first[t + 1] += b.first[t];
  b.entries.resize(b.first[tiles]);
  std::vector<uint32_t> next(b.first.begin(), b.first.end() - 1);
  for (size_t c = 0; c < b.commands.size(); ++c) {
    forEachTile(b.areas[c], [&](size_t tile) { b.entries[next[tile]++] = b.commands[c]; });
  }
}

void TileQueue::runTile(int tile, size_t batchCount) {
  int tx = tile % tilesX_, ty = tile / tilesX_;
  ClipRect tileRect{tx * kTileWidth, ty * kTileHeight, (tx + 1) * kTileWidth, (ty + 1) * kTileHeight};
  for (size_t bi = 0; bi < batchCount; ++bi) {
    const Batch& b = batches_[bi];
    for (uint32_t e = b.first[static_cast<size_t>(tile)]; e < b.first[static_cast<size_t>(tile) + 1]; ++e) {
      uint32_t command = b.entries[e];
      if (command & kClearBit) {
        const QueuedClear& c = clears_[command & ~kClearBit];
        clearRect(c.target, c.rect, c.request, tileRect);
        continue;
      }
      const QueuedTriangle& q = b.triangles[command];
      const CompiledDraw& d = draws_[q.draw]->compiled;
      ClipRect clip = intersect(d.target.clip, tileRect);
      if (!clip.empty()) fastFillTriangle(d, q.triangle, clip);
    }
  }
}

void TileQueue::execute() {
  if (inputs_.empty()) return;
  size_t batchCount = (inputs_.size() + kBatchInputs - 1) / kBatchInputs;
  if (batches_.size() < batchCount) batches_.resize(batchCount);
  pool_->run(static_cast<int>(batchCount), [&](int b) {
    size_t begin = static_cast<size_t>(b) * kBatchInputs;
    setUpBatch(static_cast<size_t>(b), begin, std::min(begin + kBatchInputs, inputs_.size()));
  });
  pool_->run(tilesX_ * tilesY_, [&](int tile) { runTile(tile, batchCount); });
  draws_.clear();
  clears_.clear();
  inputs_.clear();
}

}  // namespace raster
