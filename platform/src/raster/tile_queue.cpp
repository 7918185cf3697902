#include "tile_queue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace raster {
namespace {

// Stands in for a vertex an index names beyond the buffer: a triangle with it
// is not a number, so set-up skips it, as it skips a triangle naming no vertex.
constexpr Vertex kMissingVertex{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(),
                                0.0f, 0.0f, 0, 0, 0.0f, 0.0f};

// The vertices of triangle `k` of a run whose gathered vertices start at `base`.
void runTriangle(Primitive primitive, bool oddStart, const Vertex* base, uint32_t k, const Vertex* v[3]) {
  switch (primitive) {
    case Primitive::TriangleList:
      v[0] = base + 3 * k;
      v[1] = v[0] + 1;
      v[2] = v[0] + 2;
      return;
    case Primitive::TriangleStrip: {
      // Every second triangle swaps its last two vertices to keep the winding.
      bool odd = ((k & 1) != 0) != oddStart;
      v[0] = base + k;
      v[1] = base + k + (odd ? 2 : 1);
      v[2] = base + k + (odd ? 1 : 2);
      return;
    }
    case Primitive::TriangleFan: break;
  }
  // A fan: every triangle shares the first vertex.
  v[0] = base + k + 1;
  v[1] = base + k + 2;
  v[2] = base;
}

// Adds `r` to `to` unless it is empty or there already.
void addRange(std::vector<ByteRange>& to, ByteRange r) {
  if (r.begin >= r.end) return;
  for (const ByteRange& e : to) {
    if (e.begin == r.begin && e.end == r.end) return;
  }
  to.push_back(r);
}

}  // namespace

uint32_t triangleCount(const Draw& draw) {
  if (draw.vertices == nullptr) return 0;
  uint32_t count = draw.indices != nullptr ? draw.indexCount : draw.vertexCount;
  if (draw.primitive == Primitive::TriangleList) return count / 3;
  return count >= 3 ? count - 2 : 0;
}

ByteRange textureBytes(const TextureView& t) {
  if (!t.valid) return {nullptr, nullptr};
  return rowsBytes(t.bits, t.pitch, t.height, static_cast<int64_t>(t.width) * t.bytesPerTexel);
}

void TileBatch::reset(int32_t rows) {
  bands_ = rows > 0 ? (rows + kBandRows - 1) >> kBandShift : 0;
  if (bandItems_.size() < static_cast<size_t>(bands_)) bandItems_.resize(static_cast<size_t>(bands_));
  for (std::vector<BandItem>& items : bandItems_) items.clear();
  bandCost_.assign(static_cast<size_t>(bands_), 0.0f);
  draws_.clear();
  sampled_.clear();
  clears_.clear();
  copies_.clear();
  commands_.clear();
  vertices_.clear();
  kept_.clear();
  triangles_ = 0;
}

uint32_t TileBatch::addCompiled(const CompiledDraw& compiled, VectorLevel level) {
  draws_.push_back(compiled);
  lastLevel_ = level;
  addRange(sampled_, textureBytes(compiled.textures[0]));
  addRange(sampled_, textureBytes(compiled.textures[1]));
  return static_cast<uint32_t>(draws_.size() - 1);
}

bool TileBatch::lastDrawIs(const State& state, const TextureView textures[2], const DrawTarget& target,
                           VectorLevel level) const {
  if (draws_.empty()) return false;
  const CompiledDraw& last = draws_.back();
  return lastLevel_ == level && last.state == state && last.target == target && last.textures[0] == textures[0] &&
         last.textures[1] == textures[1];
}

bool TileBatch::samples(const ByteRange& bytes) const {
  for (const ByteRange& r : sampled_) {
    if (r.overlaps(bytes)) return true;
  }
  return false;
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

// What a pixel and a triangle cost, roughly, against a shaded pixel: setting a
// triangle up and walking its edges in a band is worth a few dozen pixels;
// clearing or copying a pixel is a small part of shading one.
constexpr float kTrianglePixels = 64.0f;
constexpr float kMemoryPixel = 0.1f;

void TileBatch::addCost(int from, int to, float y0, float y1, float width, float perPixel, float fixed) {
  for (int band = from; band <= to; ++band) {
    const float top = std::max(y0, static_cast<float>(band << kBandShift));
    const float bottom = std::min(y1, static_cast<float>((band + 1) << kBandShift));
    bandCost_[static_cast<size_t>(band)] += fixed + std::max(bottom - top, 0.0f) * width * perPixel;
  }
}

void TileBatch::bin(uint32_t first, uint32_t count, int from, int to) {
  const uint32_t command = static_cast<uint32_t>(commands_.size() - 1);
  for (int band = from; band <= to; ++band) {
    std::vector<BandItem>& items = bandItems_[static_cast<size_t>(band)];
    if (!items.empty() && items.back().command == command && items.back().first + items.back().count == first) {
      items.back().count += count;
    } else {
      items.push_back(BandItem{command, first, count});
    }
  }
}

// For vertices whose extremes all lie inside the guard band: the bands [from,
// to] that hold the rows set-up will find their triangles covering (from > to
// when they cover no pixel centre of the target). False outside the guard
// band, where clipping decides. Snapping keeps the order, so the extremes
// snapped are set-up's own.
bool TileBatch::coveredBands(float x0, float x1, float y0, float y1, int& from, int& to) const {
  if (!(x0 >= -kGuardBand && x1 <= kGuardBand && y0 >= -kGuardBand && y1 <= kGuardBand)) return false;
  const int32_t firstRow = ceilPixel(snap(y0)), lastRow = floorPixel(snap(y1));
  from = std::max(firstRow, 0) >> kBandShift;
  to = std::min(lastRow, (bands_ << kBandShift) - 1) >> kBandShift;
  if (firstRow > lastRow) to = from - 1;
  return true;
}

// A run whose vertices all lie inside the guard band, within the rows of one
// band (most of a model's strips), goes to that band whole: no triangle of it
// covers a pixel centre elsewhere. False, and nothing binned, otherwise. A
// vertex that is not a number either drops out of the extremes (set-up rejects
// the triangles that use it) or leaves the run to be binned triangle by
// triangle.
bool TileBatch::binWhole(const Command& command) {
  const Vertex* v = vertices_.data() + command.firstVertex;
  const size_t count = vertices_.size() - command.firstVertex;
  float y0 = v[0].y, y1 = v[0].y, x0 = v[0].x, x1 = v[0].x;
  for (size_t i = 1; i < count; ++i) {
    y0 = std::min(y0, v[i].y);
    y1 = std::max(y1, v[i].y);
    x0 = std::min(x0, v[i].x);
    x1 = std::max(x1, v[i].x);
  }
  int from = 0, to = -1;
  if (!coveredBands(x0, x1, y0, y1, from, to)) return false;
  if (from > to) return true;  // covers no pixel centre of the target
  if (from != to) return false;
  bin(0, command.triangles, from, to);
  // Half the run's bounding box covered, as a triangle's.
  addCost(from, to, y0, y1, x1 - x0, 0.5f, kTrianglePixels * static_cast<float>(command.triangles));
  return true;
}

// Bins each triangle of the last command by the rows it may cover: exactly
// those set-up finds, for a triangle inside the guard band; for one that
// clipping cuts, its vertices' rows and a pixel more above and below (the
// pieces lie within them, but for rounding). Rows that are not numbers leave
// the answer to set-up (which rejects the triangle) in every band; so does any
// band that takes a triangle with a vertex that is not a number.
void TileBatch::binRun(const Command& command) {
  const Vertex* base = vertices_.data() + command.firstVertex;
  const float rows = static_cast<float>(kBandRows), bands = static_cast<float>(bands_);
  if (binWhole(command)) return;
  // Triangles [runFirst, runFirst + runCount) go to bands [runFrom, runTo]: a
  // strip's neighbours mostly reach the same bands, and go in together.
  uint32_t runFirst = 0, runCount = 0;
  int runFrom = 0, runTo = -1;
  auto endRun = [&] {
    if (runCount != 0) bin(runFirst, runCount, runFrom, runTo);
  };
  auto binTriangle = [&](uint32_t k, int from, int to) {
    if (runCount != 0 && from == runFrom && to == runTo && k == runFirst + runCount) {
      ++runCount;
      return;
    }
    endRun();
    runFirst = k;
    runCount = 1;
    runFrom = from;
    runTo = to;
  };
  for (uint32_t k = 0; k < command.triangles; ++k) {
    const Vertex* v[3];
    runTriangle(command.primitive, command.oddStart, base, k, v);
    const float y0 = std::min(v[0]->y, std::min(v[1]->y, v[2]->y)), y1 = std::max(v[0]->y, std::max(v[1]->y, v[2]->y));
    const float x0 = std::min(v[0]->x, std::min(v[1]->x, v[2]->x)), x1 = std::max(v[0]->x, std::max(v[1]->x, v[2]->x));
    int from = 0, to = -1;
    if (coveredBands(x0, x1, y0, y1, from, to)) {
      if (from > to) continue;  // covers no pixel centre of the target
    } else if (!(y0 <= y1)) {
      binTriangle(k, 0, bands_ - 1);
      continue;
    } else {
      // Band b reaches rows [b * rows, (b + 1) * rows): it takes the triangle when
      // y0 - 1 < (b + 1) * rows and b * rows <= y1 + 1. Dividing by a power of two
      // is exact, so these are the comparisons themselves.
      float first = std::floor((y0 - 1.0f) / rows), last = std::floor((y1 + 1.0f) / rows);
      from = first <= 0.0f ? 0 : first >= bands ? bands_ : static_cast<int>(first);
      to = last >= bands - 1.0f ? bands_ - 1 : last < 0.0f ? -1 : static_cast<int>(last);
    }
    binTriangle(k, from, to);
    // About half its bounding box is covered.
    const float width = x1 - x0 >= 0.0f && x1 - x0 < kGuardBand ? x1 - x0 : kGuardBand;
    addCost(from, to, y0, y1, width, 0.5f, kTrianglePixels);
  }
  endRun();
}

void TileBatch::addRun(uint32_t compiled, const Draw& draw, uint32_t first, uint32_t count) {
  commands_.push_back(Command{Kind::Run, draw.primitive, draw.primitive == Primitive::TriangleStrip && (first & 1) != 0,
                              compiled, static_cast<uint32_t>(vertices_.size()), count});
  gatherRun(draw, first, count);
  binRun(commands_.back());
  triangles_ += count;
}

void TileBatch::addClear(const DrawTarget& target, const Rect& rect, const ClearRequest& request) {
  clears_.push_back(QueuedClear{target, rect, request});
  commands_.push_back(
      Command{Kind::Clear, Primitive::TriangleList, false, static_cast<uint32_t>(clears_.size() - 1), 0, 1});
  triangles_ += 1;
  ClipRect area = intersect(target.clip, ClipRect{rect.x1, rect.y1, rect.x2, rect.y2});
  if (area.empty() || bands_ == 0) return;
  int from = std::max(area.y0, 0) >> kBandShift, to = std::min(area.y1 - 1, (bands_ << kBandShift) - 1) >> kBandShift;
  if (from <= to) {
    bin(0, 1, from, to);
    addCost(from, to, static_cast<float>(area.y0), static_cast<float>(area.y1), static_cast<float>(area.x1 - area.x0),
            kMemoryPixel, 0.0f);
  }
}

void TileBatch::addCopy(const TextureView& from, uint8_t* to, int32_t toPitch) {
  copies_.push_back(QueuedCopy{from, to, toPitch});
  commands_.push_back(
      Command{Kind::Copy, Primitive::TriangleList, false, static_cast<uint32_t>(copies_.size() - 1), 0, 1});
  triangles_ += 1;
  bin(0, 1, 0, bands_ - 1);
  addCost(0, bands_ - 1, 0.0f, static_cast<float>(from.height), static_cast<float>(from.width), kMemoryPixel, 0.0f);
}

void TileBatch::keep(SharedBytes bytes) { kept_.push_back(std::move(bytes)); }

TileBatch::Rows TileBatch::rows() const {
  if (!copies_.empty()) return {copies_.front().from.bits, copies_.front().from.pitch};
  if (!draws_.empty()) return {draws_.front().target.colour.bits, draws_.front().target.colour.pitch};
  if (!clears_.empty()) return {clears_.front().target.colour.bits, clears_.front().target.colour.pitch};
  return {};
}

namespace {

void addSurface(std::vector<ByteRange>& to, const Surface& s) {
  if (s.bits == nullptr || s.height <= 0) return;
  addRange(to, bytesOf(s));
}

void addTarget(std::vector<ByteRange>& to, const DrawTarget& t) {
  if (t.hasColour) addSurface(to, t.colour);
  if (t.hasDepth) addSurface(to, t.depth);
}

}  // namespace

void TileBatch::memory(std::vector<ByteRange>& reads, std::vector<ByteRange>& writes) const {
  for (const ByteRange& r : sampled_) addRange(reads, r);
  for (const CompiledDraw& d : draws_) addTarget(writes, d.target);
  for (const QueuedClear& c : clears_) {
    if (!c.target.hasColour) continue;  // draws nothing
    if ((c.request.flags & ClearTarget) != 0) addSurface(writes, c.target.colour);
    if (c.target.hasDepth && (c.request.flags & (ClearZ | ClearStencil)) != 0) addSurface(writes, c.target.depth);
  }
  for (const QueuedCopy& c : copies_) {
    addRange(reads, textureBytes(c.from));
    addRange(writes, rowsBytes(c.to, c.toPitch, c.from.height, static_cast<int64_t>(c.from.width) * c.from.bytesPerTexel));
  }
}

void TileBatch::drawItem(const Command& command, const BandItem& item, const ClipRect& band) const {
  switch (command.kind) {
    case Kind::Run: {
      const CompiledDraw& d = draws_[command.index];
      const Vertex* base = vertices_.data() + command.firstVertex;
      const ClipRect clip = intersect(d.target.clip, band);
      Triangle setUp[kMaxTrianglesPerInput];
      for (uint32_t k = item.first; k < item.first + item.count; ++k) {
        const Vertex* v[3];
        runTriangle(command.primitive, command.oddStart, base, k, v);
        int n = setupTriangle(d.state, v, d.readsSpecular, setUp);
        for (int i = 0; i < n; ++i) {
          const Triangle& t = setUp[i];
          ClipRect area = intersect(clip, ClipRect{t.minX, t.minY, t.maxX + 1, t.maxY + 1});
          if (!area.empty()) fastFillTriangle(d, t, area);
        }
      }
      return;
    }
    case Kind::Clear: {
      const QueuedClear& c = clears_[command.index];
      ClipRect area = intersect(intersect(c.target.clip, ClipRect{c.rect.x1, c.rect.y1, c.rect.x2, c.rect.y2}), band);
      if (!area.empty()) clearRect(c.target, c.rect, c.request, area);
      return;
    }
    case Kind::Copy: {
      const QueuedCopy& c = copies_[command.index];
      const size_t rowBytes = static_cast<size_t>(c.from.width) * static_cast<size_t>(c.from.bytesPerTexel);
      const int32_t last = std::min(band.y1, c.from.height);
      for (int32_t y = band.y0; y < last; ++y) {
        std::memcpy(c.to + static_cast<intptr_t>(y) * c.toPitch, c.from.bits + static_cast<intptr_t>(y) * c.from.pitch,
                    rowBytes);
      }
      return;
    }
  }
}

void TileBatch::drawBands(int first, int count) const {
  const ClipRect rows{INT32_MIN, first << kBandShift, INT32_MAX, (first + count) << kBandShift};
  if (count == 1) {
    for (const BandItem& item : bandItems_[static_cast<size_t>(first)]) drawItem(commands_[item.command], item, rows);
    return;
  }
  // The bands' lists merged in submission order, the triangles two of them
  // share drawn once: bands never share a pixel, so this draws what drawing
  // them one after the other would, each pixel's commands in the same order.
  const std::vector<BandItem>* lists[kMaxBandRun];
  size_t at[kMaxBandRun] = {};
  for (int i = 0; i < count; ++i) lists[i] = &bandItems_[static_cast<size_t>(first + i)];
  BandItem pending{};
  bool have = false;
  for (;;) {
    int best = -1;
    for (int i = 0; i < count; ++i) {
      if (at[i] == lists[i]->size()) continue;
      const BandItem& it = (*lists[i])[at[i]];
      if (best < 0) {
        best = i;
        continue;
      }
      const BandItem& b = (*lists[best])[at[best]];
      if (it.command < b.command || (it.command == b.command && it.first < b.first)) best = i;
    }
    if (best < 0) break;
    const BandItem& it = (*lists[best])[at[best]++];
    if (have && it.command == pending.command && it.first <= pending.first + pending.count) {
      pending.count = std::max(pending.first + pending.count, it.first + it.count) - pending.first;
      continue;
    }
    if (have) drawItem(commands_[pending.command], pending, rows);
    pending = it;
    have = true;
  }
  if (have) drawItem(commands_[pending.command], pending, rows);
}

}  // namespace raster
