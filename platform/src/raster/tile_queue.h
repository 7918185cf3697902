// One batch of the multi-core path: the commands for one target, recorded in
// submission order by the program's thread (a draw's vertices gathered in the
// order its primitive walks them), then drawn band by band by whichever threads
// take the bands. The target is cut into bands of kBandRows rows spanning its
// width. Each command is binned as it is recorded: a band keeps the list of the
// triangles (by the rows set-up will find them covering) and clears that may
// reach it, in submission order, so drawing a band sets up and draws only
// those, and the bands can be narrow enough to share a batch evenly between the
// cores. Bands never share a pixel, so different bands of one batch may be drawn
// at once on different cores, and the result is the single-threaded fast path's,
// byte for byte.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "clear.h"
#include "compiled_draw.h"
#include "draw_target.h"
#include "triangle_setup.h"

namespace raster {

// Memory a batch keeps alive until it has run: a texture snapshot.
using SharedBytes = std::shared_ptr<std::vector<uint8_t>>;

class TileBatch {
 public:
  static constexpr int kBandShift = 5;
  static constexpr int kBandRows = 1 << kBandShift;
  // Bounds the memory one batch takes (its vertices); a longer scene goes on in
  // the next batch.
  static constexpr uint32_t kMaxTriangles = uint32_t{1} << 16;

  // Empties the batch for a target of `rows` rows; its memory is kept for reuse.
  void reset(int32_t rows);
  int bands() const { return bands_; }
  bool empty() const { return commands_.empty(); }
  bool copies() const { return !copies_.empty(); }  // it holds a copy
  // Band b covers rows [b * kBandRows, (b + 1) * kBandRows) of the memory at
  // `bits`, rows `pitch` apart: the colour target of its draws and clears, or
  // its copy's source (null while it holds no command).
  struct Rows {
    const uint8_t* bits = nullptr;
    int32_t pitch = 0;
  };
  Rows rows() const;
  uint32_t triangles() const { return triangles_; }
  // How many more triangles (a clear counts one) the batch takes.
  uint32_t room() const { return kMaxTriangles - triangles_; }

  // Adds a draw compiled at `level`; runs of its triangles then refer to it by
  // the result.
  uint32_t addCompiled(const CompiledDraw& compiled, VectorLevel level);
  // Whether the draw added last was compiled from these very inputs, so that
  // the next runs may refer to it too: a model drawn as hundreds of strips in
  // one state keeps one record, compiled once, that the threads drawing the
  // bands read, rather than one each.
  bool lastDrawIs(const State& state, const TextureView textures[2], const DrawTarget& target,
                  VectorLevel level) const;
  uint32_t lastDraw() const { return static_cast<uint32_t>(draws_.size() - 1); }
  // Whether a draw of the batch samples any of `bytes`.
  bool samples(const ByteRange& bytes) const;
  // Records triangles [first, first + count) of `draw` (count <= room()).
  void addRun(uint32_t compiled, const Draw& draw, uint32_t first, uint32_t count);
  void addClear(const DrawTarget& target, const Rect& rect, const ClearRequest& request);
  // Records a copy of `from` into `to` (rows `toPitch` bytes apart), memory that
  // stays alive until the batch has run (see keep()). The batch's rows are the
  // texture's, so it holds nothing else.
  void addCopy(const TextureView& from, uint8_t* to, int32_t toPitch);
  void keep(SharedBytes bytes);
  // The memory the batch's commands read (textures, copy sources) and write
  // (targets and Z-buffers, those a clear leaves alone excepted; copy
  // destinations), each range once. A draw reads what it writes too.
  void memory(std::vector<ByteRange>& reads, std::vector<ByteRange>& writes) const;

  // Runs every command in bands [first, first + count) (count at most
  // kMaxBandRun), in one pass: a triangle that reaches several of them is set up
  // once. Different bands may be drawn at the same time; the record must not
  // change meanwhile.
  static constexpr int kMaxBandRun = 3;
  void drawBands(int first, int count) const;
  // An estimate of the work in band `band` (0 <= band < bands()), in pixels
  // shaded: the bands that cost most are drawn first, so that the last ones to
  // finish, with the other threads waiting, are short.
  float bandCost(int band) const { return bandCost_[static_cast<size_t>(band)]; }

 private:
  enum class Kind : uint8_t { Run, Clear, Copy };
  struct QueuedClear {
    DrawTarget target;
    Rect rect;
    ClearRequest request;
  };
  struct QueuedCopy {
    TextureView from;
    uint8_t* to;
    int32_t toPitch;
  };
  // One command in submission order: a run of `triangles` triangles of compiled
  // draw `index` whose vertices start at vertices_[firstVertex], or clear or
  // copy number `index`. A run of a strip that starts at an odd triangle of its
  // draw keeps that triangle's winding.
  struct Command {
    Kind kind;
    Primitive primitive;
    bool oddStart;
    uint32_t index;
    uint32_t firstVertex;
    uint32_t triangles;
  };
  // What a band draws of command `command`: its triangles [first, first + count)
  // (a clear or a copy: 0, 1).
  struct BandItem {
    uint32_t command;
    uint32_t first;
    uint32_t count;
  };

  void gatherRun(const Draw& draw, uint32_t first, uint32_t triangles);
  // Adds triangles [first, first + count) of the last command to bands [from, to].
  void bin(uint32_t first, uint32_t count, int from, int to);
  // Adds to bands [from, to] the estimated work of a shape over rows [y0, y1)
  // and `width` columns: `perPixel` a pixel, `fixed` once per band.
  void addCost(int from, int to, float y0, float y1, float width, float perPixel, float fixed);
  void binRun(const Command& command);
  bool binWhole(const Command& command);
  bool coveredBands(float x0, float x1, float y0, float y1, int& from, int& to) const;
  void drawItem(const Command& command, const BandItem& item, const ClipRect& band) const;

  int bands_ = 0;
  std::vector<CompiledDraw> draws_;
  VectorLevel lastLevel_ = VectorLevel::Portable;  // of draws_.back()
  std::vector<ByteRange> sampled_;  // the textures its draws read, each once
  std::vector<QueuedClear> clears_;
  std::vector<QueuedCopy> copies_;
  std::vector<Command> commands_;
  std::vector<std::vector<BandItem>> bandItems_;  // per band, in submission order
  std::vector<float> bandCost_;                   // per band
  std::vector<Vertex> vertices_;
  std::vector<SharedBytes> kept_;
  uint32_t triangles_ = 0;
};

// Triangles a draw describes (0 without vertices).
uint32_t triangleCount(const Draw& draw);
// The memory a texture's texels lie in (empty for an invalid view).
ByteRange textureBytes(const TextureView& t);

}  // namespace raster
