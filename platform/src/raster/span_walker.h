// Turns a triangle into horizontal spans of covered pixels, row by row, with the
// same answer as testing every pixel against the fill rule (coversPixel) but
// without touching the pixels outside. Each edge bounds the row on one side; the
// bound moves by a fixed rational step per row, kept exact as quotient and
// remainder, so no row needs a division after the first.
#pragma once

#include <algorithm>
#include <cstdint>

#include "draw_target.h"
#include "triangle_setup.h"

namespace raster {

struct Span {
  int32_t y, x0, x1;  // x1 exclusive
};

// q = floor(n / d) and r = n - q * d (0 <= r < d), for d > 0 and |n| < 2^53. A
// double division lands within one of q (and costs far less than a 64-bit
// integer one); the integer steps make it exact.
inline void floorDivide(int64_t n, int64_t d, int64_t& q, int64_t& r) {
  q = static_cast<int64_t>(static_cast<double>(n) / static_cast<double>(d));
  r = n - q * d;
  while (r < 0) {
    --q;
    r += d;
  }
  while (r >= d) {
    ++q;
    r -= d;
  }
}

class SpanWalker {
 public:
  // Walks the rows of `t` inside `clip`.
  SpanWalker(const Triangle& t, const ClipRect& clip) : clip_(clip) {
    y_ = std::max(t.minY, clip.y0);
    yEnd_ = std::min(t.maxY + 1, clip.y1);
    if (y_ >= yEnd_ || std::max(t.minX, clip.x0) > std::min(t.maxX, clip.x1 - 1)) {
      yEnd_ = y_;
      return;
    }
    for (int i = 0; i < 3; ++i) setupEdge(t, i);
  }

  // Fills up to `capacity` non-empty spans; returns how many (0: done).
  int next(Span* out, int capacity) {
    int n = 0;
    while (n < capacity && y_ < yEnd_) {
      int64_t x0 = clip_.x0, x1 = clip_.x1;
      bool empty = false;
      for (int i = 0; i < 3; ++i) {
        Edge& e = edges_[i];
        switch (e.kind) {
          case Edge::Left:
            x0 = std::max(x0, e.q + 1);
            break;
          case Edge::Right:
            x1 = std::min(x1, -e.q);
            break;
          case Edge::Flat:
            empty |= e.b <= 0;
            break;
        }
        e.step();
      }
      // Both bounds stay inside the clip rectangle, so they fit 32 bits here.
      if (!empty && x0 < x1) out[n++] = Span{y_, static_cast<int32_t>(x0), static_cast<int32_t>(x1)};
      ++y_;
    }
    return n;
  }

 private:
  // Edge function at pixel x of the current row: a * x + b, covered where > 0.
  // Left and right edges track q = floor(-b / |a|) exactly as b moves by `rowStep`.
  struct Edge {
    enum Kind { Left, Right, Flat } kind;
    int64_t b = 0, rowStep = 0;
    int64_t q = 0, r = 0, divisor = 1, stepQ = 0, stepR = 0;
    void step() {
      b += rowStep;
      q -= stepQ;
      r -= stepR;
      if (r < 0) {
        r += divisor;
        q -= 1;
      }
    }
  };

  void setupEdge(const Triangle& t, int i) {
    int b = (i + 1) % 3;
    int64_t dx = static_cast<int64_t>(t.x[b]) - t.x[i];
    int64_t dy = static_cast<int64_t>(t.y[b]) - t.y[i];
    Edge& e = edges_[i];
    int64_t a = -dy * kSubPixelOne;
    e.b = dx * (static_cast<int64_t>(y_) * kSubPixelOne - t.y[i]) + dy * t.x[i] + (t.topLeft[i] ? 1 : 0);
    e.rowStep = dx * kSubPixelOne;
    if (a == 0) {
      e.kind = Edge::Flat;
      return;
    }
    e.kind = a > 0 ? Edge::Left : Edge::Right;
    e.divisor = a > 0 ? a : -a;
    // -b moves by -rowStep per row.
    floorDivide(-e.b, e.divisor, e.q, e.r);
    floorDivide(e.rowStep, e.divisor, e.stepQ, e.stepR);
  }

  ClipRect clip_;
  int32_t y_ = 0, yEnd_ = 0;
  Edge edges_[3];
};

}  // namespace raster
