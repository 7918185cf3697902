// The multi-core path. draw() and clear() only record their inputs (a draw's
// vertices gathered in the order its primitive walks them); execute() then runs
// one worker per core over the whole record. The target is cut into tiles that
// span its width, bands of kBandRows rows, dealt out to the workers in turn,
// each band to the same worker every time: a worker bins each triangle against
// the bands (its vertices' rows first, which rejects most of another worker's
// small triangles before any set-up), sets up those that reach a band of its
// own and draws them there, in submission order. Bands never share a pixel, so
// the result is the single-threaded fast path's, byte for byte. A band's
// colour and depth stay in the cache of the core that draws it, frame after
// frame; nothing a worker makes is read by another; and no two cores write the
// same rows at once (which costs far more than writing different ones).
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
  // `workers` 0: one per core.
  explicit TileQueue(int workers = 0);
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
  static constexpr int kBandShift = 6;
  static constexpr int kBandRows = 1 << kBandShift;
  static constexpr uint32_t kMaxQueuedTriangles = uint32_t{1} << 16;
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

  void useBands(const Surface& colour);
  // Hands snapshot buffers no draw needs any more to spentCopies() (a few at most).
  void keepSpent(std::vector<std::vector<uint8_t>>& copies);
  void gatherRun(const Draw& draw, Primitive primitive, uint32_t firstTriangle, uint32_t triangles);
  // Everything queued, in order, in the bands of `worker`.
  void drawOwnBands(int worker);
  // Calls f(the part of `area` in the band) for each band of `worker` that
  // `area` reaches.
  template <typename F>
  void forOwnBands(int worker, const ClipRect& area, F&& f) const;

  std::unique_ptr<ThreadPool> pool_;
  int workers_ = 1;
  int bands_ = 0;
  const uint8_t* runTarget_ = nullptr;  // the colour memory the queued commands draw into
  std::vector<int> owner_;  // per band, its worker
  std::vector<std::shared_ptr<QueuedDraw>> draws_;  // shared: a draw may outlive one execute()
  std::vector<QueuedClear> clears_;
  std::vector<Command> commands_;
  std::vector<Vertex> vertices_;
  uint32_t queuedTriangles_ = 0;
  std::vector<std::vector<uint8_t>> spentCopies_;
};

}  // namespace raster
