// The multi-core path. draw() and clear() only record their inputs; execute()
// then works in two parallel passes: batches of inputs are set up and binned into
// screen tiles (each batch on its own, in order), then every core takes whole
// tiles and replays each tile's commands batch by batch, in submission order.
// Tiles never share a pixel, so the result is the single-threaded fast path's,
// byte for byte.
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
  bool empty() const { return inputs_.empty(); }
  // Runs everything queued and empties the queue.
  void execute();

 private:
  static constexpr int kTileWidth = 128;
  static constexpr int kTileHeight = 64;
  static constexpr size_t kMaxQueuedInputs = size_t{1} << 16;
  static constexpr size_t kBatchInputs = 512;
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
  // One command in submission order: a triangle of draw `command`, or (with
  // kClearBit) clear number `command`.
  struct Input {
    uint32_t command;
    Vertex v[3];
  };
  struct QueuedTriangle {
    Triangle triangle;
    uint32_t draw;
  };
  // One batch's set-up triangles and its commands sorted by tile: the commands
  // of tile i are entries[first[i]] to entries[first[i + 1] - 1].
  struct Batch {
    std::vector<QueuedTriangle> triangles;
    std::vector<uint32_t> first;
    std::vector<uint32_t> entries;
    std::vector<ClipRect> areas;  // per command, its clipped bounds (scratch)
    std::vector<uint32_t> commands;
  };

  void useGrid(const Surface& colour);
  void setUpBatch(size_t batch, size_t begin, size_t end);
  void runTile(int tile, size_t batchCount);

  std::unique_ptr<ThreadPool> pool_;
  int tilesX_ = 0, tilesY_ = 0;
  std::vector<std::shared_ptr<QueuedDraw>> draws_;  // shared: a draw may outlive one execute()
  std::vector<QueuedClear> clears_;
  std::vector<Input> inputs_;
  std::vector<Batch> batches_;
};

}  // namespace raster
