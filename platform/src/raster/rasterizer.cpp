// The Rasterizer front: keeps the target and viewport, turns each draw into
// triangles and hands them to the path its mode selects (on the parallel path,
// to the command queue that runs behind the caller).
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "clear.h"
#include "command_queue.h"
#include "compiled_draw.h"
#include "draw_target.h"
#include "pixel_pipeline.h"
#include "raster.h"
#include "reference_path.h"
#include "triangle_setup.h"

namespace raster {
namespace {

bool overlaps(const Surface& a, const Surface& b) { return bytesOf(a).overlaps(bytesOf(b)); }

// Copies a texture into `bytes` (rows packed, already large enough).
void copyTexture(const TextureView& t, uint8_t* bytes) {
  size_t rowBytes = static_cast<size_t>(t.width) * static_cast<size_t>(t.bytesPerTexel);
  for (int32_t y = 0; y < t.height; ++y) {
    // Rows are copied one at a time because the source pitch may be wider than a row or negative,
    // while the destination is packed.
    std::memcpy(bytes + rowBytes * static_cast<size_t>(y), t.bits + static_cast<intptr_t>(y) * t.pitch, rowBytes);
  }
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
  // Snapshot buffers. Only this thread shares them out (to queued batches), so a
  // buffer nobody else holds is free to reuse: the fade copies the same texture
  // every frame, and no frame allocates (and clears) fresh memory for it.
  std::vector<SharedBytes> snapshots;
  std::unique_ptr<CommandQueue> queue;  // FastParallel only

  DrawTarget target() const { return makeDrawTarget(colour, depth, viewportSet ? &viewport : nullptr); }

  // Bounds the pool: a buffer made once it is full is not kept here and is freed when its last
  // holder lets go.
  static constexpr size_t kMaxSnapshots = 4;
  SharedBytes takeBuffer(size_t size) {
    SharedBytes buffer;
    for (const SharedBytes& b : snapshots) {
      // A count of 1 means the pool is the sole holder. Taking the buffer raises the count, so the
      // second texture of the same draw cannot be given the first one's snapshot.
      if (b.use_count() == 1) {
        buffer = b;
        break;
      }
    }
    if (buffer == nullptr) {
      buffer = std::make_shared<std::vector<uint8_t>>();
      if (snapshots.size() < kMaxSnapshots) snapshots.push_back(buffer);
    }
    // Buffers grow and do not shrink, so size() may exceed the snapshot; the view's pitch and
    // height tell how much of it is in use.
    if (buffer->size() < size) buffer->resize(size);
    return buffer;
  }

  // Textures that share memory with the target are read as they were before the
  // draw: copied first (after the queued commands that write them; on the
  // parallel path the copy is queued too). Others are read in place, so the copy
  // costs nothing when nothing aliases.
  void resolveTextures(const Surface* textures[2], const DrawTarget& t, TextureView out[2], SharedBytes kept[2]) {
    for (int i = 0; i < 2; ++i) {
      out[i] = makeTextureView(textures != nullptr ? textures[i] : nullptr);
      if (!out[i].valid) continue;
      const Surface& s = *textures[i];
      bool aliased = (t.hasColour && overlaps(s, t.colour)) || (t.hasDepth && overlaps(s, t.depth));
      if (!aliased) continue;
      const size_t rowBytes = static_cast<size_t>(out[i].width) * static_cast<size_t>(out[i].bytesPerTexel);
      kept[i] = takeBuffer(rowBytes * static_cast<size_t>(out[i].height));
      // Both copies read through out[i], so they must come before its bits and pitch are
      // redirected to the snapshot below.
      if (queue != nullptr) {
        queue->addCopy(out[i], kept[i]);
      } else {
        copyTexture(out[i], kept[i]->data());
      }
      out[i].bits = kept[i]->data();
      out[i].pitch = static_cast<int32_t>(rowBytes);
    }
  }

  // The ReferenceDraw points at state and t instead of copying them, which is fine because it does
  // not leave this call.
  void drawReference(const State& state, const TextureView textures[2], const DrawTarget& t, const Draw& draw) {
    ReferenceDraw d = makeReferenceDraw(state, textures, t);
    Triangle triangles[kMaxTrianglesPerInput];
    bool specular = readsSpecular(state);
    forEachInputTriangle(draw, [&](const Vertex* const v[3]) {
      int n = setupTriangle(state, v, specular, triangles);
      for (int i = 0; i < n; ++i) referenceFillTriangle(d, triangles[i]);
    });
  }

  // Creates the queue on first use. Rasterizer::setTarget tells only an existing queue about the
  // target, so a new one must be given the current colour surface here.
  CommandQueue& commands() {
    if (queue == nullptr) {
      queue = std::make_unique<CommandQueue>(workers);
      queue->setTarget(colour);
    }
    return *queue;
  }

  void drawFast(const State& state, const TextureView textures[2], const DrawTarget& t, const Draw& draw) {
    // Compiled once per draw and reused for its triangles; the next draw overwrites the same
    // member.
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

// Flushes first so that the new level applies from the next draw on. A request above what
// bestVectorLevel gives is lowered to it, and the level actually in force is returned.
VectorLevel Rasterizer::limitVectorLevel(VectorLevel level) {
  flush();
  impl_->vectorLevel = std::min(level, bestVectorLevel());
  return impl_->vectorLevel;
}

void Rasterizer::setTarget(const Surface& color, const Surface& depth) {
  impl_->colour = color;
  // A depth surface without bits is stored as an empty one, so no stale size or format stays
  // behind. The queue is told about colour only; depth reaches it inside each command's
  // DrawTarget.
  impl_->depth = depth.bits != nullptr ? depth : Surface{};
  if (impl_->queue != nullptr) impl_->queue->setTarget(color);
}

void Rasterizer::setViewport(const Viewport& viewport) {
  impl_->viewport = viewport;
  impl_->viewportSet = true;
}

void Rasterizer::draw(const State& state, const Surface* textures[2], const Draw& draw) {
  DrawTarget t = impl_->target();
  if (!t.hasColour || t.clip.empty()) return;
  TextureView views[2];
  SharedBytes kept[2];
  // The queue must exist before the textures are resolved: resolveTextures takes a non-null queue
  // as the sign to queue its copy, and would otherwise copy at once on the first draw.
  if (impl_->mode == Mode::FastParallel) impl_->commands();
  impl_->resolveTextures(textures, t, views, kept);
  if (impl_->mode == Mode::Reference) {
    impl_->drawReference(state, views, t, draw);
    return;
  }
  if (impl_->mode == Mode::Fast) {
    impl_->drawFast(state, views, t, draw);
    return;
  }
  // The snapshots travel with the draw, so that a batch holding them keeps takeBuffer from handing
  // them out again.
  impl_->commands().addDraw(state, views, t, draw, impl_->vectorLevel, kept);
}

void Rasterizer::clear(const Rect* rects, uint32_t rectCount, uint32_t flags, uint32_t color, float z,
                       uint32_t stencil) {
  DrawTarget t = impl_->target();
  if (!t.hasColour || t.clip.empty()) return;
  ClearRequest request{flags, color, z, stencil};
  Rect whole{t.clip.x0, t.clip.y0, t.clip.x1, t.clip.y1};
  // A null list or a zero count clears the whole clip area, as one rectangle.
  bool all = rects == nullptr || rectCount == 0;
  uint32_t count = all ? 1 : rectCount;
  for (uint32_t i = 0; i < count; ++i) {
    const Rect& r = all ? whole : rects[i];
    if (impl_->mode == Mode::FastParallel) {
      impl_->commands().addClear(t, r, request);
    } else {
      // The widest possible clip adds no limit of its own here.
      clearRect(t, r, request, ClipRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
    }
  }
}

void Rasterizer::submit() {
  if (impl_->queue != nullptr) impl_->queue->submit();
}

void Rasterizer::flush() {
  if (impl_->queue != nullptr) impl_->queue->finish();
}

// Returns 0 when there is nothing to wait for: the source or destination is unusable, or no queue
// exists and the copy is done before returning. Otherwise it returns the queue's ticket, to be
// passed to waitFor before reading the destination.
uint64_t Rasterizer::copyAfterDraws(const Surface& from, uint8_t* to, int32_t toPitch) {
  const TextureView view = makeTextureView(&from);
  if (!view.valid || to == nullptr) return 0;
  if (impl_->queue == nullptr) {
    const size_t rowBytes = static_cast<size_t>(view.width) * static_cast<size_t>(view.bytesPerTexel);
    for (int32_t y = 0; y < view.height; ++y)
      std::memcpy(to + static_cast<intptr_t>(y) * toPitch, view.bits + static_cast<intptr_t>(y) * view.pitch, rowBytes);
    return 0;
  }
  return impl_->queue->copyOut(view, to, toPitch);
}

void Rasterizer::waitFor(uint64_t ticket) {
  if (impl_->queue != nullptr && ticket != 0) impl_->queue->waitFor(ticket);
}

bool Rasterizer::queued() const { return impl_->queue != nullptr && impl_->queue->busy(); }

}  // namespace raster
