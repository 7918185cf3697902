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
  if (!empty()) execute();
  tilesX_ = tx;
  tilesY_ = ty;
  bins_.assign(static_cast<size_t>(tx) * static_cast<size_t>(ty), {});
}

void TileQueue::bin(uint32_t command, const ClipRect& area) {
  if (area.empty()) return;
  int tx0 = area.x0 / kTileWidth, tx1 = (area.x1 - 1) / kTileWidth;
  int ty0 = area.y0 / kTileHeight, ty1 = (area.y1 - 1) / kTileHeight;
  for (int ty = ty0; ty <= ty1; ++ty) {
    for (int tx = tx0; tx <= tx1; ++tx) bins_[static_cast<size_t>(ty * tilesX_ + tx)].push_back(command);
  }
  ++commandCount_;
}

void TileQueue::addDraw(const State& state, const TextureView textures[2], const DrawTarget& target, const Draw& draw,
                        VectorLevel level, std::vector<std::vector<uint8_t>> ownedCopies) {
  useGrid(target.colour);
  auto queued = std::make_unique<QueuedDraw>();
  compileDraw(queued->compiled, state, textures, target, level);
  queued->copies = std::move(ownedCopies);
  uint32_t drawIndex = static_cast<uint32_t>(draws_.size());
  draws_.push_back(std::move(queued));

  Triangle setUp[kMaxTrianglesPerInput];
  forEachInputTriangle(draw, [&](const Vertex* const v[3]) {
    int n = setupTriangle(state, v, setUp);
    for (int i = 0; i < n; ++i) {
      const Triangle& t = setUp[i];
      ClipRect area = intersect(target.clip, ClipRect{t.minX, t.minY, t.maxX + 1, t.maxY + 1});
      if (area.empty()) continue;
      uint32_t index = static_cast<uint32_t>(triangles_.size());
      triangles_.push_back(QueuedTriangle{t, drawIndex});
      bin(index, area);
    }
  });
  // Bound the memory a long scene takes; running early keeps the order.
  if (triangles_.size() >= kMaxQueuedTriangles) execute();
}

void TileQueue::addClear(const DrawTarget& target, const Rect& rect, const ClearRequest& request) {
  useGrid(target.colour);
  ClipRect area = intersect(target.clip, ClipRect{rect.x1, rect.y1, rect.x2, rect.y2});
  if (area.empty()) return;
  uint32_t index = static_cast<uint32_t>(clears_.size());
  clears_.push_back(QueuedClear{target, rect, request});
  bin(index | kClearBit, area);
}

void TileQueue::runTile(int tile) {
  std::vector<uint32_t>& commands = bins_[static_cast<size_t>(tile)];
  int tx = tile % tilesX_, ty = tile / tilesX_;
  ClipRect tileRect{tx * kTileWidth, ty * kTileHeight, (tx + 1) * kTileWidth, (ty + 1) * kTileHeight};
  for (uint32_t command : commands) {
    if (command & kClearBit) {
      const QueuedClear& c = clears_[command & ~kClearBit];
      clearRect(c.target, c.rect, c.request, tileRect);
      continue;
    }
    const QueuedTriangle& q = triangles_[command];
    const CompiledDraw& d = draws_[q.draw]->compiled;
    ClipRect clip = intersect(d.target.clip, tileRect);
    if (!clip.empty()) fastFillTriangle(d, q.triangle, clip);
  }
  commands.clear();
}

void TileQueue::execute() {
  if (empty()) return;
  pool_->run(static_cast<int>(bins_.size()), [this](int tile) { runTile(tile); });
  draws_.clear();
  triangles_.clear();
  clears_.clear();
  commandCount_ = 0;
}

}  // namespace raster
