// Turns a triangle into horizontal spans of covered pixels, row by row, with the
// same answer as testing every pixel against the fill rule (coversPixel) but
// without touching the pixels outside. Each sloped edge bounds the row on one
// side; the bound moves by a fixed rational step per row, kept exact as quotient
// and remainder, so no row needs a division after the first. A horizontal edge
// only decides whether the row it lies on is in, so it trims the rows once.
#pragma once

#include <algorithm>
#include <cstdint>

#include "draw_target.h"
#include "triangle_setup.h"

namespace raster {

struct Span {
  int32_t y, x0, x1;  // x1 exclusive
};

// q = floor(n / d) and r = n - q * d (0 <= r < d), for d > 0 and |n| < 2^53,
// given inverse = 1.0 / d. The double product lands within one or two of q (and
// costs far less than a 64-bit integer division); the integer steps make it
// exact.
inline void floorDivide(int64_t n, int64_t d, double inverse, int64_t& q, int64_t& r) {
  q = static_cast<int64_t>(static_cast<double>(n) * inverse);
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
  SpanWalker(const Triangle& t, const ClipRect& clip) : clipX0_(clip.x0), clipX1_(clip.x1) {
    y_ = std::max(t.minY, clip.y0);
    yEnd_ = std::min(t.maxY + 1, clip.y1);
    if (y_ >= yEnd_ || std::max(t.minX, clip.x0) > std::min(t.maxX, clip.x1 - 1)) {
      yEnd_ = y_;
      return;
    }
    // Horizontal edges first: the sloped ones start from the first row left.
    for (int i = 0; i < 3; ++i) {
      int b = i == 2 ? 0 : i + 1;
      if (t.y[b] == t.y[i]) trimRows(static_cast<int64_t>(t.x[b]) - t.x[i], t.y[i], t.topLeft[i] ? 1 : 0);
    }
    // A triangle has one or two sloped edges on each side (their rises sum to
    // zero): the lone one of one side goes first, then those of the other side.
    int rising = 0;
    for (int i = 0; i < 3; ++i) rising += t.y[i == 2 ? 0 : i + 1] < t.y[i] ? 1 : 0;
    pairIsLeft_ = rising == 2;
    int lone = 0, pair = 1;
    for (int i = 0; i < 3; ++i) {
      int b = i == 2 ? 0 : i + 1;
      int64_t dx = static_cast<int64_t>(t.x[b]) - t.x[i];
      int64_t dy = static_cast<int64_t>(t.y[b]) - t.y[i];
      if (dy == 0) continue;
      int64_t tieBreak = t.topLeft[i] ? 1 : 0;
      // Edge function at pixel x of row y: a * x + b(y), covered where > 0.
      // Edges with a > 0 (rising on screen) bound the row on the left.
      int64_t a = -dy * kSubPixelOne;
      int64_t b0 = dx * (static_cast<int64_t>(y_) * kSubPixelOne - t.y[i]) + dy * t.x[i] + tieBreak;
      Edge& e = (a > 0) == pairIsLeft_ ? edges_[pair++] : edges_[lone++];
      e.divisor = a > 0 ? a : -a;
      // q = floor(-b / |a|); -b moves by -dx * kSubPixelOne per row.
      double inverse = 1.0 / static_cast<double>(e.divisor);
      floorDivide(-b0, e.divisor, inverse, e.q, e.r);
      floorDivide(dx * kSubPixelOne, e.divisor, inverse, e.stepQ, e.stepR);
    }
  }

  // Fills up to `capacity` non-empty spans; returns how many (0: done).
  int next(Span* out, int capacity) {
    int n = 0;
    while (n < capacity && y_ < yEnd_) {
      // Left edges cover x > q, right edges x < -q. Both bounds end inside the
      // clip rectangle, so they fit 32 bits.
      int64_t pairQ = std::max(edges_[1].q, edges_[2].q);
      int64_t leftQ = pairIsLeft_ ? pairQ : edges_[0].q, rightQ = pairIsLeft_ ? edges_[0].q : pairQ;
      int64_t x0 = std::max<int64_t>(clipX0_, leftQ + 1);
      int64_t x1 = std::min<int64_t>(clipX1_, -rightQ);
      for (Edge& e : edges_) e.step();
      if (x0 < x1) out[n++] = Span{y_, static_cast<int32_t>(x0), static_cast<int32_t>(x1)};
      ++y_;
    }
    return n;
  }

 private:
  // One sloped edge: q = floor(-b / divisor) and its remainder r. A slot no edge
  // takes keeps q far below any pixel and never moves, so it bounds nothing.
  struct Edge {
    int64_t q = INT64_MIN / 4, r = 0, divisor = 1, stepQ = 0, stepR = 0;
    void step() {
      q -= stepQ;
      r -= stepR;
      int64_t borrow = r >> 63;  // -1 when r went negative, else 0
      r += divisor & borrow;
      q += borrow;
    }
  };

  // A horizontal edge from y = yFixed: its function dx * (y * kSubPixelOne -
  // yFixed) + tieBreak is the same along a row and monotonic down the rows, and
  // within the triangle's rows it can fail only on the row it lies on.
  void trimRows(int64_t dx, int32_t yFixed, int64_t tieBreak) {
    auto in = [&](int32_t y) { return dx * (static_cast<int64_t>(y) * kSubPixelOne - yFixed) + tieBreak > 0; };
    while (y_ < yEnd_ && !in(y_)) ++y_;
    while (yEnd_ > y_ && !in(yEnd_ - 1)) --yEnd_;
  }

  int32_t clipX0_, clipX1_;
  int32_t y_ = 0, yEnd_ = 0;
  bool pairIsLeft_ = false;
  Edge edges_[3];  // the lone edge of one side, then the one or two of the other
};

}  // namespace raster
