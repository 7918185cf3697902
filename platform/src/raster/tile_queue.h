// The multi-core path. draw() and clear() only record their inputs (a draw's
// vertices gathered in the order its primitive walks them); execute() then works
// in two parallel passes: batches of triangles are set up and binned into screen
// tiles (each batch on its own, in order), then every core takes whole tiles and
// replays each tile's commands batch by batch, in submission order. Tiles never
// share a pixel, so the result is the single-threaded fast path's, byte for byte.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "clear.h"
#include "compiled_draw.h"
#include "draw_target.h"
#include "thread_pool.h"
#include "triangle_setup.h"

namespace raster {

class TileQueue {
 public:
  TileQueue();
  ~TileQueue();
  TileQueue(const TileQueue&) = delete;
  TileQueue& operator=(const TileQueue&) = delete;

  // Queues a draw. Its textures must stay valid until execute(); `ownedCopies`
  // holds texture snapshots the queue keeps alive until then.
  void addDraw(const State& state, const TextureView textures[2], const DrawTarget& target, const Draw& draw,
               VectorLevel level, std::vector<std::vector<uint8_t>> ownedCopies);
  void addClear(const DrawTarget& target, const Rect& rect, const ClearRequest& request);
  bool empty() const { return commands_.empty(); }
  // Runs everything queued and empties the queue.
  void execute();
  // Texture snapshot buffers of draws that have run, for reuse (moves them out).
  std::vector<std::vector<uint8_t>>& spentCopies() { return spentCopies_; }

 private:
  static constexpr int kTileWidth = 128;
  static constexpr int kTileHeight = 64;
  static constexpr uint32_t kMaxQueuedTriangles = uint32_t{1} << 16;
  static constexpr uint32_t kBatchTriangles = 512;
  static constexpr uint32_t kClearBit = 0x80000000u;

  struct QueuedDraw {
    CompiledDraw compiled;
    std::vector<std::vector<uint8_t>> copies;
  };
  struct QueuedClear {
    DrawTarget target;
    Rect rect;
    ClearRequest request;
  };
  // One command in submission order: a run of `triangles` triangles of draw
  // `index` whose vertices start at vertices_[firstVertex], or (with kClearBit)
  // clear number `index`. A run of a strip that starts at an odd triangle of its
  // draw keeps that triangle's winding.
  struct Command {
    uint32_t index;
    uint32_t firstVertex;
    uint32_t triangles;
    Primitive primitive;
    bool oddStart;
  };
  // A batch: triangles [first, end) of command `command`, then what follows.
  struct BatchStart {
    uint32_t command;
    uint32_t first;
  };
  // One batch's set-up triangles and its entries sorted by tile: the entries of
  // tile i are entries[first[i]] to entries[first[i + 1] - 1], each the offset
  // of a triangle's record in `records` or kClearBit with a clear number. A
  // record is the draw number, then the triangle up to its colour planes, then
  // the diffuse and specular planes where the colour varies: most triangles
  // leave half of a Triangle out, and the tile pass reads that much less.
  struct Batch {
    std::vector<uint32_t> records;  // grows, never shrinks; `used` words in use
    size_t used = 0;
    std::vector<uint32_t> first;
    std::vector<uint32_t> entries;
    std::vector<ClipRect> areas;  // per entry, its clipped bounds (scratch)
    std::vector<uint32_t> items;  // per entry, what it draws (scratch)
    std::vector<uint32_t> next;   // counting sort cursor (scratch)
  };

  void useGrid(const Surface& colour);
  // Hands snapshot buffers no draw needs any more to spentCopies() (a few at most).
  void keepSpent(std::vector<std::vector<uint8_t>>& copies);
  void gatherRun(const Draw& draw, Primitive primitive, uint32_t firstTriangle, uint32_t triangles);
  void setUpBatch(size_t batch, BatchStart start, uint32_t count);
  void runTile(int tile, size_t batchCount);
  static void storeTriangle(Batch& b, uint32_t draw, const Triangle& t);
  static uint32_t loadTriangle(const Batch& b, uint32_t offset, Triangle& t);

  std::unique_ptr<ThreadPool> pool_;
  int tilesX_ = 0, tilesY_ = 0;
  std::vector<std::shared_ptr<QueuedDraw>> draws_;  // shared: a draw may outlive one execute()
  std::vector<QueuedClear> clears_;
  std::vector<Command> commands_;
  std::vector<Vertex> vertices_;
  uint32_t queuedTriangles_ = 0;
  std::vector<BatchStart> batchStarts_;
  std::vector<Batch> batches_;
  std::vector<std::vector<uint8_t>> spentCopies_;
};

}  // namespace raster
