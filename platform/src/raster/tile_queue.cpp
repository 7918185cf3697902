#include "tile_queue.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace raster {
namespace {

// Stands in for a vertex an index names beyond the buffer: a triangle with it
// is not a number, so set-up skips it, as it skips a triangle naming no vertex.
constexpr Vertex kMissingVertex{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(),
                                0.0f, 0.0f, 0, 0, 0.0f, 0.0f};

}  // namespace

uint32_t triangleCount(const Draw& draw) {
  if (draw.vertices == nullptr) return 0;
  uint32_t count = draw.indices != nullptr ? draw.indexCount : draw.vertexCount;
  if (draw.primitive == Primitive::TriangleList) return count / 3;
  return count >= 3 ? count - 2 : 0;
}

void TileBatch::reset(int32_t rows) {
  bands_ = rows > 0 ? (rows + kBandRows - 1) >> kBandShift : 0;
  draws_.clear();
  clears_.clear();
  copies_.clear();
  commands_.clear();
  vertices_.clear();
  kept_.clear();
  triangles_ = 0;
}

uint32_t TileBatch::addCompiled(const CompiledDraw& compiled) {
  draws_.push_back(compiled);
  return static_cast<uint32_t>(draws_.size() - 1);
}

// Appends the vertices triangles [first, first + triangles) of `draw` use, in
// the order the run's triangles name them: a list's three per triangle, a
// strip's window, a fan's centre and then its rim.
void TileBatch::gatherRun(const Draw& draw, uint32_t first, uint32_t triangles) {
  uint32_t begin = first, end = first + triangles + 2;
  if (draw.primitive == Primitive::TriangleList) {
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
  if (draw.primitive == Primitive::TriangleFan) {
    gather(0, 1);
    begin += 1;
  }
  gather(begin, end);
}

void TileBatch::addRun(uint32_t compiled, const Draw& draw, uint32_t first, uint32_t count) {
  commands_.push_back(Command{Kind::Run, draw.primitive, draw.primitive == Primitive::TriangleStrip && (first & 1) != 0,
                              compiled, static_cast<uint32_t>(vertices_.size()), count});
  gatherRun(draw, first, count);
  triangles_ += count;
}

void TileBatch::addClear(const DrawTarget& target, const Rect& rect, const ClearRequest& request) {
  clears_.push_back(QueuedClear{target, rect, request});
  commands_.push_back(
      Command{Kind::Clear, Primitive::TriangleList, false, static_cast<uint32_t>(clears_.size() - 1), 0, 1});
  triangles_ += 1;
}

void TileBatch::addCopy(const TextureView& from, SharedBytes to) {
  copies_.push_back(QueuedCopy{from, to->data()});
  kept_.push_back(std::move(to));
  commands_.push_back(
      Command{Kind::Copy, Primitive::TriangleList, false, static_cast<uint32_t>(copies_.size() - 1), 0, 1});
  triangles_ += 1;
}

void TileBatch::keep(SharedBytes bytes) { kept_.push_back(std::move(bytes)); }

void TileBatch::drawRun(const Command& command, const ClipRect& band) const {
  const CompiledDraw& d = draws_[command.index];
  const Vertex* base = vertices_.data() + command.firstVertex;
  const float top = static_cast<float>(band.y0), bottom = static_cast<float>(band.y1);
  Triangle setUp[kMaxTrianglesPerInput];
  for (uint32_t k = 0; k < command.triangles; ++k) {
    const Vertex* v[3] = {base, base, base};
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
    // Whether the triangle may reach the band, from its vertices alone: a pixel
    // more above and below covers snapping. A coordinate that is not a number
    // leaves the answer to set-up (which rejects it).
    float y0 = std::min(v[0]->y, std::min(v[1]->y, v[2]->y)), y1 = std::max(v[0]->y, std::max(v[1]->y, v[2]->y));
    if (y0 <= y1 && (y1 + 1.0f < top || y0 - 1.0f >= bottom)) continue;
    int n = setupTriangle(d.state, v, d.readsSpecular, setUp);
    for (int i = 0; i < n; ++i) {
      const Triangle& t = setUp[i];
      ClipRect area = intersect(intersect(d.target.clip, ClipRect{t.minX, t.minY, t.maxX + 1, t.maxY + 1}), band);
      if (!area.empty()) fastFillTriangle(d, t, area);
    }
  }
}

void TileBatch::drawBand(int band) const {
  const ClipRect rows{INT32_MIN, band << kBandShift, INT32_MAX, (band + 1) << kBandShift};
  for (const Command& command : commands_) {
    switch (command.kind) {
      case Kind::Run:
        drawRun(command, rows);
        break;
      case Kind::Clear: {
        const QueuedClear& c = clears_[command.index];
        ClipRect area = intersect(intersect(c.target.clip, ClipRect{c.rect.x1, c.rect.y1, c.rect.x2, c.rect.y2}), rows);
        if (!area.empty()) clearRect(c.target, c.rect, c.request, area);
        break;
      }
      case Kind::Copy: {
        const QueuedCopy& c = copies_[command.index];
        const size_t rowBytes = static_cast<size_t>(c.from.width) * static_cast<size_t>(c.from.bytesPerTexel);
        const int32_t last = std::min(rows.y1, c.from.height);
        for (int32_t y = rows.y0; y < last; ++y) {
          std::memcpy(c.to + rowBytes * static_cast<size_t>(y), c.from.bits + static_cast<intptr_t>(y) * c.from.pitch,
                      rowBytes);
        }
        break;
      }
    }
  }
}

}  // namespace raster
