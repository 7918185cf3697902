// The Rasterizer front: keeps the target and viewport, turns each draw into
// triangles and hands them to the path its mode selects.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "clear.h"
#include "compiled_draw.h"
#include "draw_target.h"
#include "pixel_pipeline.h"
#include "raster.h"
#include "reference_path.h"
#include "tile_queue.h"
#include "triangle_setup.h"

namespace raster {
namespace {

struct ByteRange {
  const uint8_t* begin;
  const uint8_t* end;
};

ByteRange bytesOf(const Surface& s) {
  intptr_t lastRow = static_cast<intptr_t>(s.height - 1) * s.pitch;
  intptr_t rowBytes = static_cast<intptr_t>(s.width) * bytesPerPixel(s.format);
  const uint8_t* first = s.bits + (lastRow < 0 ? lastRow : 0);
  const uint8_t* last = s.bits + (lastRow > 0 ? lastRow : 0) + rowBytes;
  return {first, last};
}

bool overlaps(const Surface& a, const Surface& b) {
  ByteRange ra = bytesOf(a), rb = bytesOf(b);
  return ra.begin < rb.end && rb.begin < ra.end;
}

// Copies a texture into `bytes` (rows packed) and returns a view of the copy. A
// buffer reused from an earlier copy only grows: no bytes are cleared that the
// copy overwrites anyway.
TextureView snapshot(const TextureView& t, std::vector<uint8_t>& bytes) {
  size_t rowBytes = static_cast<size_t>(t.width) * static_cast<size_t>(t.bytesPerTexel);
  size_t size = rowBytes * static_cast<size_t>(t.height);
  if (bytes.size() < size) bytes.resize(size);
  for (int32_t y = 0; y < t.height; ++y) {
    std::memcpy(bytes.data() + rowBytes * static_cast<size_t>(y), t.bits + static_cast<intptr_t>(y) * t.pitch, rowBytes);
  }
  TextureView copy = t;
  copy.bits = bytes.data();
  copy.pitch = static_cast<int32_t>(rowBytes);
  return copy;
}

}  // namespace

struct Rasterizer::Impl {
  Mode mode;
  int workers = 0;
  VectorLevel vectorLevel = bestVectorLevel();
  CompiledDraw compiled;
  Surface colour{};
  Surface depth{};
  Viewport viewport{};
  bool viewportSet = false;
  std::vector<std::vector<uint8_t>> copies;  // texture snapshots of the draw under way
  std::vector<std::vector<uint8_t>> spare;   // snapshot buffers no draw uses any more
  std::unique_ptr<TileQueue> queue;           // FastParallel only

  DrawTarget target() const { return makeDrawTarget(colour, depth, viewportSet ? &viewport : nullptr); }

  // Textures that share memory with the target are read as they were before the
  // draw: copied first (after the queued draws that write them). Others are read
  // in place, so the copy costs nothing when nothing aliases.
  void resolveTextures(const Surface* textures[2], const DrawTarget& t, TextureView out[2]) {
    retire(copies);
    for (int i = 0; i < 2; ++i) {
      out[i] = makeTextureView(textures != nullptr ? textures[i] : nullptr);
      if (!out[i].valid) continue;
      const Surface& s = *textures[i];
      bool aliased = (t.hasColour && overlaps(s, t.colour)) || (t.hasDepth && overlaps(s, t.depth));
      if (!aliased) continue;
      if (queue != nullptr) {
        queue->execute();
        retire(queue->spentCopies());
      }
      copies.push_back(takeBuffer());
      out[i] = snapshot(out[i], copies.back());
    }
  }

  // The fade copy snapshots the same texture every frame: its buffer is kept,
  // so no frame allocates (and clears) fresh memory for it.
  static constexpr size_t kMaxSpare = 4;
  void retire(std::vector<std::vector<uint8_t>>& buffers) {
    for (std::vector<uint8_t>& b : buffers) {
      if (spare.size() < kMaxSpare) spare.push_back(std::move(b));
    }
    buffers.clear();
  }
  // A spare buffer (snapshot() grows it when it is too small), or a new one.
  std::vector<uint8_t> takeBuffer() {
    if (spare.empty()) return {};
    std::vector<uint8_t> b = std::move(spare.back());
    spare.pop_back();
    return b;
  }

  void drawReference(const State& state, const TextureView textures[2], const DrawTarget& t, const Draw& draw) {
    ReferenceDraw d = makeReferenceDraw(state, textures, t);
    Triangle triangles[kMaxTrianglesPerInput];
    bool specular = readsSpecular(state);
    forEachInputTriangle(draw, [&](const Vertex* const v[3]) {
      int n = setupTriangle(state, v, specular, triangles);
      for (int i = 0; i < n; ++i) referenceFillTriangle(d, triangles[i]);
    });
  }

  TileQueue& tiles() {
    if (queue == nullptr) queue = std::make_unique<TileQueue>(workers);
    return *queue;
  }

  void drawFast(const State& state, const TextureView textures[2], const DrawTarget& t, const Draw& draw) {
    compileDraw(compiled, state, textures, t, vectorLevel);
    Triangle triangles[kMaxTrianglesPerInput];
    forEachInputTriangle(draw, [&](const Vertex* const v[3]) {
      int n = setupTriangle(state, v, compiled.readsSpecular, triangles);
      for (int i = 0; i < n; ++i) fastFillTriangle(compiled, triangles[i], t.clip);
    });
  }
};

Rasterizer::Rasterizer(Mode mode, int workers) : impl_(std::make_unique<Impl>()) {
  impl_->mode = mode;
  impl_->workers = workers;
}
Rasterizer::~Rasterizer() { flush(); }

Mode Rasterizer::mode() const { return impl_->mode; }

VectorLevel Rasterizer::limitVectorLevel(VectorLevel level) {
  flush();
  impl_->vectorLevel = std::min(level, bestVectorLevel());
  return impl_->vectorLevel;
}

void Rasterizer::setTarget(const Surface& color, const Surface& depth) {
  flush();
  impl_->colour = color;
  impl_->depth = depth.bits != nullptr ? depth : Surface{};
}

void Rasterizer::setViewport(const Viewport& viewport) {
  impl_->viewport = viewport;
  impl_->viewportSet = true;
}

void Rasterizer::draw(const State& state, const Surface* textures[2], const Draw& draw) {
  DrawTarget t = impl_->target();
  if (!t.hasColour || t.clip.empty()) return;
  TextureView views[2];
  impl_->resolveTextures(textures, t, views);
  if (impl_->mode == Mode::Reference) {
    impl_->drawReference(state, views, t, draw);
    return;
  }
  if (impl_->mode == Mode::Fast) {
    impl_->drawFast(state, views, t, draw);
    return;
  }
  impl_->tiles().addDraw(state, views, t, draw, impl_->vectorLevel, std::move(impl_->copies));
}

void Rasterizer::clear(const Rect* rects, uint32_t rectCount, uint32_t flags, uint32_t color, float z,
                       uint32_t stencil) {
  DrawTarget t = impl_->target();
  if (!t.hasColour || t.clip.empty()) return;
  ClearRequest request{flags, color, z, stencil};
  Rect whole{t.clip.x0, t.clip.y0, t.clip.x1, t.clip.y1};
  bool all = rects == nullptr || rectCount == 0;
  uint32_t count = all ? 1 : rectCount;
  for (uint32_t i = 0; i < count; ++i) {
    const Rect& r = all ? whole : rects[i];
    if (impl_->mode == Mode::FastParallel) {
      impl_->tiles().addClear(t, r, request);
    } else {
      clearRect(t, r, request, ClipRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
    }
  }
}

void Rasterizer::flush() {
  if (impl_->queue != nullptr) impl_->queue->execute();
}

bool Rasterizer::queued() const { return impl_->queue != nullptr && !impl_->queue->empty(); }

}  // namespace raster
