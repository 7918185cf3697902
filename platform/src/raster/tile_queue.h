// The multi-core path: draws and clears are set up on the calling thread and
// binned into screen tiles; execute() then lets every core take whole tiles and
// replay each tile's commands in submission order. Tiles never share a pixel, so
// the result is the single-threaded fast path's, byte for byte.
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

  // Queues a draw. `textures` must stay valid until execute(); `ownedCopies`
  // holds texture snapshots the queue keeps alive until then.
  void addDraw(const State& state, const TextureView textures[2], const DrawTarget& target, const Draw& draw,
               VectorLevel level, std::vector<std::vector<uint8_t>> ownedCopies);
  void addClear(const DrawTarget& target, const Rect& rect, const ClearRequest& request);
  bool empty() const { return commandCount_ == 0; }
  // Runs everything queued and empties the queue.
  void execute();

 private:
  static constexpr int kTileWidth = 128;
  static constexpr int kTileHeight = 64;
  static constexpr size_t kMaxQueuedTriangles = 1u << 16;

  struct QueuedDraw {
    CompiledDraw compiled;
    std::vector<std::vector<uint8_t>> copies;
  };
  struct QueuedClear {
    DrawTarget target;
    Rect rect;
    ClearRequest request;
  };
  struct QueuedTriangle {
    Triangle triangle;
    uint32_t draw;
  };
  static constexpr uint32_t kClearBit = 0x80000000u;

  void useGrid(const Surface& colour);
  void bin(uint32_t command, const ClipRect& area);
  void runTile(int tile);

  std::unique_ptr<ThreadPool> pool_;
  int tilesX_ = 0, tilesY_ = 0;
  std::vector<std::vector<uint32_t>> bins_;
  std::vector<std::unique_ptr<QueuedDraw>> draws_;
  std::vector<QueuedTriangle> triangles_;
  std::vector<QueuedClear> clears_;
  size_t commandCount_ = 0;
};

}  // namespace raster
