// The vector kernels: the demo's pixels (a texture modulated by the vertex
// colour, written opaque, added, or alpha-blended over an 8-8-8-8 or a 16-bit
// target, with or without a depth test) N pixels at a time. The body is written
// once against an instruction-set wrapper V (simd_sse2.cpp, simd_avx2.cpp include
// this file inside their own anonymous namespace, after defining V), and
// instantiated per texel format, filter, blend, depth layout and target width, so
// the loops test no state.
//
// Every lane computes exactly what the scalar pipeline computes (pixel_pipeline.h,
// colour_math.h): the same float operations in the same order, the same integer
// rounding. Keep the two in step; the differential tests compare them bit for bit.
//
// Expects, in the including scope: raster's types (vector_kernels.h), and a
// struct V with the lane operations used below.

#define RASTER_LANES [[gnu::always_inline]] inline
#define RASTER_LAMBDA __attribute__((always_inline))

template <TexelKind K>
constexpr int texelBytes() {
  return K == TexelKind::Argb8888 ? 4 : 2;
}

// A colour as red/blue and alpha/green pairs (0x00RR00BB, 0x00AA00GG).
struct ChannelPairs {
  typename V::I rb, ag;
};

RASTER_LANES ChannelPairs splitPairs(typename V::I argb) {
  typename V::I m = V::splat(0x00FF00FF);
  return {V::andI(argb, m), V::andI(V::srli(argb, 8), m)};
}

// Stored texels straight to red/blue and alpha/green pairs, widening narrow
// channels by bit replication (decodeColour's values, laid out for blending).
template <TexelKind K>
RASTER_LANES ChannelPairs decodePairs(typename V::I raw, typename V::I alphaOr) {
  using I = typename V::I;
  I low3 = V::splat(0x00070007);
  if constexpr (K == TexelKind::Argb8888) {
    ChannelPairs p = splitPairs(raw);
    p.ag = V::orI(p.ag, V::srli(alphaOr, 8));
    return p;
  } else if constexpr (K == TexelKind::Rgb565) {
    I rb5 = V::orI(V::slli(V::andI(raw, V::splat(0xF800)), 5), V::andI(raw, V::splat(0x001F)));
    I g6 = V::andI(V::srli(raw, 5), V::splat(63));
    I g8 = V::orI(V::slli(g6, 2), V::srli(g6, 4));
    return {V::orI(V::slli(rb5, 3), V::andI(V::srli(rb5, 2), low3)), V::orI(g8, V::splat(0x00FF0000))};
  } else if constexpr (K == TexelKind::Argb4444) {
    // One nibble per pair half, then n * 17 == (n << 4) | n.
    I rb4 = V::orI(V::slli(V::andI(raw, V::splat(0x0F00)), 8), V::andI(raw, V::splat(0x000F)));
    I ag4 = V::orI(V::slli(V::andI(raw, V::splat(0xF000)), 4), V::andI(V::srli(raw, 4), V::splat(0x000F)));
    return {V::orI(V::slli(rb4, 4), rb4), V::orI(V::slli(ag4, 4), ag4)};
  } else {
    I rb5 = V::orI(V::slli(V::andI(raw, V::splat(0x7C00)), 6), V::andI(raw, V::splat(0x001F)));
    I g5 = V::andI(V::srli(raw, 5), V::splat(31));
    I g8 = V::orI(V::slli(g5, 3), V::srli(g5, 2));
    // Bit 15 to all of bits 16..23: shift it to the top, then arithmetic back.
    I a = V::andI(V::srai(V::slli(raw, 16), 31), V::splat(0x00FF0000));
    I ag = V::orI(V::orI(a, V::srli(alphaOr, 8)), g8);
    return {V::orI(V::slli(rb5, 3), V::andI(V::srli(rb5, 2), low3)), ag};
  }
}

// floor(clamp(s)) as floorToInt(clampTexelCoord(s)).
RASTER_LANES typename V::I floorClamped(typename V::F s) {
  return V::floorToInt(V::minF(V::maxF(s, V::splatF(-kTexelCoordLimit)), V::splatF(kTexelCoordLimit)));
}

// Wrap (power of two) or clamp, as addressTexel does for those modes.
RASTER_LANES typename V::I addressLanes(typename V::I i, typename V::I wrapMask, typename V::I maxIndex) {
  return V::minI(V::maxI(V::andI(i, wrapMask), V::zero()), maxIndex);
}

// One bilinear step on two channels held in the 16-bit halves of each lane, as
// lerp256: (a * (256 - w) + b * w + 128) >> 8.
RASTER_LANES typename V::I lerpPairs(typename V::I a, typename V::I b, typename V::I w, typename V::I inverseW) {
  typename V::I sum = V::add16(V::mul16(a, inverseW), V::mul16(b, w));
  return V::srli16(V::add16(sum, V::splat(0x00800080)), 8);
}

// mul255 on two channels per lane. With t = a * b + 128, (t + (t >> 8)) >> 8 is
// (t * 257) >> 16 for every 16-bit t: one high multiply.
RASTER_LANES typename V::I mulDiv255Pairs(typename V::I a, typename V::I b) {
  typename V::I t = V::add16(V::mul16(a, b), V::splat(0x00800080));
  return V::mulHigh16(t, V::splat(0x01010101));
}

// The stored texels at (x, y) per lane. When the lanes of both rows fall inside
// 16 texels of one row each (magnified or 1:1 texturing, most of the time), two
// loads and a permute per row replace the gathers; the texels are the same.
template <TexelKind K, bool Bilinear>
RASTER_LANES void fetchTexels(const KernelParams& k, typename V::I x0, typename V::I x1, typename V::I y0,
                              typename V::I y1, typename V::I rowIndex, typename V::I out[4]) {
  using I = typename V::I;
  constexpr int bytes = texelBytes<K>();
  if constexpr (!Bilinear) {
    // Texel columns first, first + 1, ... on one row (a texture drawn 1:1, as the
    // fade copy is): one plain load. Addressed columns all lie in 0..width-1,
    // so the whole vector does.
    int32_t first = V::firstLane(x0);
    I expected = V::addI(V::splat(first), V::ramp());
    if (V::noBitsOutside(V::orI(V::xorI(x0, expected), V::xorI(y0, V::broadcastFirst(y0))), 0)) {
      const uint8_t* p = k.texels + static_cast<intptr_t>(V::firstLane(y0)) * k.texPitch + first * bytes;
      if constexpr (bytes == 4) out[0] = V::load32(p);
      else out[0] = V::load16(reinterpret_cast<const uint16_t*>(p));
      return;
    }
  }
  if constexpr (V::kHasWindow) {
    if (k.texWidth >= 16) {
      int32_t first = V::firstLane(x0), last = V::lastLane(x0);
      int32_t start = first < last ? first : last;
      start = start < 0 ? 0 : (start > k.texWidth - 16 ? k.texWidth - 16 : start);
      I base = V::splat(start);
      I d0 = V::subI(x0, base), d1 = Bilinear ? V::subI(x1, base) : d0;
      // One texel row per lane set: the unaddressed row index is the same in
      // every lane (then so are both addressed rows).
      I rows = V::xorI(rowIndex, V::broadcastFirst(rowIndex));
      if (V::noBitsOutside(V::orI(d0, d1), 15) && V::noBitsOutside(rows, 0)) {
        const uint8_t* row0 = k.texels + static_cast<intptr_t>(V::firstLane(y0)) * k.texPitch + start * bytes;
        I lo, hi;
        V::template loadWindow<bytes>(row0, lo, hi);
        out[0] = V::permuteWindow(lo, hi, d0);
        if constexpr (Bilinear) {
          out[1] = V::permuteWindow(lo, hi, d1);
          const uint8_t* row1 = k.texels + static_cast<intptr_t>(V::firstLane(y1)) * k.texPitch + start * bytes;
          V::template loadWindow<bytes>(row1, lo, hi);
          out[2] = V::permuteWindow(lo, hi, d0);
          out[3] = V::permuteWindow(lo, hi, d1);
        }
        return;
      }
    }
  }
  I row0 = V::rowOffsets(y0, k.texPitch);
  out[0] = V::template gather<bytes>(k.texels, row0, x0);
  if constexpr (Bilinear) {
    I row1 = V::rowOffsets(y1, k.texPitch);
    out[1] = V::template gather<bytes>(k.texels, row0, x1);
    out[2] = V::template gather<bytes>(k.texels, row1, x0);
    out[3] = V::template gather<bytes>(k.texels, row1, x1);
  }
}

template <TexelKind K, Filter FL>
RASTER_LANES ChannelPairs sampleLanes(const KernelParams& k, typename V::F u, typename V::F v) {
  using I = typename V::I;
  I wrapU = V::splat(k.wrapMaskU), wrapV = V::splat(k.wrapMaskV);
  I maxU = V::splat(k.texWidth - 1), maxV = V::splat(k.texHeight - 1);
  I alphaOr = V::splat(static_cast<int32_t>(k.texAlphaOr));
  I raw[4];
  if constexpr (FL == Filter::Point) {
    I x = addressLanes(V::srai(floorClamped(V::mulF(u, V::splatF(k.texScaleU))), 8), wrapU, maxU);
    I y = addressLanes(V::srai(floorClamped(V::mulF(v, V::splatF(k.texScaleV))), 8), wrapV, maxV);
    fetchTexels<K, false>(k, x, x, y, y, y, raw);
    return decodePairs<K>(raw[0], alphaOr);
  } else {
    typename V::F bias = V::splatF(kBilinearBias);
    I su = floorClamped(V::subF(V::mulF(u, V::splatF(k.texScaleU)), bias));
    I sv = floorClamped(V::subF(V::mulF(v, V::splatF(k.texScaleV)), bias));
    I one = V::splat(1);
    I xi = V::srai(su, 8), yi = V::srai(sv, 8);
    I x0 = addressLanes(xi, wrapU, maxU), x1 = addressLanes(V::addI(xi, one), wrapU, maxU);
    I y0 = addressLanes(yi, wrapV, maxV), y1 = addressLanes(V::addI(yi, one), wrapV, maxV);
    fetchTexels<K, true>(k, x0, x1, y0, y1, yi, raw);
    ChannelPairs t00 = decodePairs<K>(raw[0], alphaOr);
    ChannelPairs t10 = decodePairs<K>(raw[1], alphaOr);
    ChannelPairs t01 = decodePairs<K>(raw[2], alphaOr);
    ChannelPairs t11 = decodePairs<K>(raw[3], alphaOr);
    I wx = V::andI(su, V::splat(255)), wy = V::andI(sv, V::splat(255));
    I wx2 = V::orI(wx, V::slli(wx, 16)), wy2 = V::orI(wy, V::slli(wy, 16));
    I full = V::splat(0x01000100);
    I iwx2 = V::subI(full, wx2), iwy2 = V::subI(full, wy2);
    ChannelPairs out;
    out.rb = lerpPairs(lerpPairs(t00.rb, t01.rb, wy2, iwy2), lerpPairs(t10.rb, t11.rb, wy2, iwy2), wx2, iwx2);
    out.ag = lerpPairs(lerpPairs(t00.ag, t01.ag, wy2, iwy2), lerpPairs(t10.ag, t11.ag, wy2, iwy2), wx2, iwx2);
    return out;
  }
}

// ---- Spans whose v does not change (affine, v constant along x: every screen-
// aligned quad). The two texel rows are blended once per span, over the texel
// columns the span reaches, into `filtered`; each pixel then blends two
// neighbours of that row. Same texels, same weights, same order as sampleLanes.

constexpr int kMaxFilteredRow = 2048;

struct RowFilter {
  int32_t first = 0;  // unaddressed texel column of filtered[0]
  int32_t count = 0;
  alignas(32) uint32_t filtered[kMaxFilteredRow];
};

template <TexelKind K>
RASTER_LANES typename V::I loadTexels(const uint8_t* p) {
  if constexpr (texelBytes<K>() == 4) return V::load32(p);
  else return V::load16(reinterpret_cast<const uint16_t*>(p));
}

// Blends texel rows y0 and y1 by wy (0..255) over the unaddressed columns
// r.first .. r.first + r.count - 1 into r.filtered.
template <TexelKind K>
void filterRows(const KernelParams& k, int32_t y0, int32_t y1, int32_t wy, RowFilter& r) {
  using I = typename V::I;
  constexpr int N = V::N;
  constexpr int bytes = texelBytes<K>();
  const uint8_t* row0 = k.texels + static_cast<intptr_t>(y0) * k.texPitch;
  const uint8_t* row1 = k.texels + static_cast<intptr_t>(y1) * k.texPitch;
  I alphaOr = V::splat(static_cast<int32_t>(k.texAlphaOr));
  I wy2 = V::splat(wy | (wy << 16)), iwy2 = V::splat((256 - wy) | ((256 - wy) << 16));
  I wrap = V::splat(k.wrapMaskU), last = V::splat(k.texWidth - 1), lanes = V::ramp();
  for (int32_t i = 0; i < r.count; i += N) {
    I column = addressLanes(V::addI(V::splat(r.first + i), lanes), wrap, last);
    int32_t x = V::firstLane(column);
    I a, b;
    if (V::noBitsOutside(V::xorI(column, V::addI(V::splat(x), lanes)), 0)) {
      // N neighbouring columns: plain loads (the usual case, away from the edges).
      a = loadTexels<K>(row0 + x * bytes);
      b = loadTexels<K>(row1 + x * bytes);
    } else {
      I rows = V::rowOffsets(V::zero(), 0);
      a = V::template gather<bytes>(row0, rows, column);
      b = V::template gather<bytes>(row1, rows, column);
    }
    ChannelPairs pa = decodePairs<K>(a, alphaOr), pb = decodePairs<K>(b, alphaOr);
    I rb = lerpPairs(pa.rb, pb.rb, wy2, iwy2), ag = lerpPairs(pa.ag, pb.ag, wy2, iwy2);
    V::store32(r.filtered + i, V::orI(rb, V::slli(ag, 8)));
  }
}

// The columns a span reaches, from its first and last pixels: u, and so the
// texel column, is monotonic along an affine span whose plane is finite (an
// infinite or NaN plane can make NaN in the middle of a span). False when they
// do not fit.
inline bool spanColumns(const KernelParams& k, const Triangle& t, const Span& span, float uRow, RowFilter& r) {
  if (!std::isfinite(uRow) || !std::isfinite(t.u.dx)) return false;
  auto column = [&](int32_t x) {
    float u = uRow + t.u.dx * static_cast<float>(x - t.refX);
    return floorToInt(clampTexelCoord(u * k.texScaleU - kBilinearBias)) >> 8;
  };
  // The last chunk's idle lanes compute pixels past the span: cover them too.
  int32_t lastLane = span.x0 + (span.x1 - span.x0 + V::N - 1) / V::N * V::N - 1;
  int32_t a = column(span.x0), b = column(lastLane);
  int64_t first = a < b ? a : b, lastNeeded = (a < b ? b : a) + 1;
  // At least 16 columns, so that the window reads always have them.
  int64_t count = lastNeeded - first + 1 < 16 ? 16 : lastNeeded - first + 1;
  // Whole vectors are filtered: room for the rounding up.
  if (count > kMaxFilteredRow - V::N) return false;
  r.first = static_cast<int32_t>(first);
  r.count = static_cast<int32_t>(count);
  return true;
}

// The horizontal half of the blend, from the filtered row.
RASTER_LANES ChannelPairs sampleFilteredRow(const KernelParams& k, const RowFilter& r, typename V::F u) {
  using I = typename V::I;
  I su = floorClamped(V::subF(V::mulF(u, V::splatF(k.texScaleU)), V::splatF(kBilinearBias)));
  // Inside the filtered columns for every lane already (spanColumns); the clamp
  // only guards the reads.
  I x0 = V::minI(V::maxI(V::subI(V::srai(su, 8), V::splat(r.first)), V::zero()), V::splat(r.count - 2));
  I x1 = V::addI(x0, V::splat(1));
  I raw[4];
  KernelParams row = k;
  row.texels = reinterpret_cast<const uint8_t*>(r.filtered);
  row.texPitch = 0;
  row.texWidth = r.count;
  fetchTexels<TexelKind::Argb8888, true>(row, x0, x1, V::zero(), V::zero(), V::zero(), raw);
  ChannelPairs left = splitPairs(raw[0]), right = splitPairs(raw[1]);
  I wx = V::andI(su, V::splat(255));
  I wx2 = V::orI(wx, V::slli(wx, 16)), iwx2 = V::subI(V::splat(0x01000100), wx2);
  return {lerpPairs(left.rb, right.rb, wx2, iwx2), lerpPairs(left.ag, right.ag, wx2, iwx2)};
}

// Where a chunk's lanes read and write: n pixels from one place on one row, or
// (two short spans of neighbouring rows shaded as one chunk) the first half of
// the lanes on one row and the second half on the next. A lane past n reads and
// writes nothing: the rest of the row may belong to another thread, or lie past
// the surface.
struct RowLanes {
  uint8_t* colour;
  uint8_t* depth;
  int n;
};
struct PairLanes {
  uint8_t* colour[2];
  uint8_t* depth[2];
  int n[2];
};

RASTER_LANES typename V::I loadColour(const RowLanes& m) {
  return m.n == V::N ? V::load32(m.colour) : V::loadPartial32(m.colour, m.n);
}
RASTER_LANES void storeColour(const RowLanes& m, typename V::I v) {
  if (m.n == V::N) V::store32(m.colour, v);
  else V::storePartial32(m.colour, v, m.n);
}
RASTER_LANES typename V::I loadColour(const PairLanes& m) {
  return V::loadHalves32(m.colour[0], m.n[0], m.colour[1], m.n[1]);
}
RASTER_LANES void storeColour(const PairLanes& m, typename V::I v) {
  V::storeHalves32(m.colour[0], m.n[0], m.colour[1], m.n[1], v);
}

// A chunk's target pixels; a 16-bit target's are widened to one per lane.
template <TargetKind TK>
constexpr int targetBytes() {
  return TK == TargetKind::Argb8888 ? 4 : 2;
}

template <TargetKind TK>
RASTER_LANES typename V::I loadTarget(const RowLanes& m) {
  if constexpr (TK == TargetKind::Argb8888) return loadColour(m);
  const uint16_t* p = reinterpret_cast<const uint16_t*>(m.colour);
  return m.n == V::N ? V::load16(p) : V::loadPartial16(p, m.n);
}
template <TargetKind TK>
RASTER_LANES void storeTarget(const RowLanes& m, typename V::I v) {
  if constexpr (TK == TargetKind::Argb8888) {
    storeColour(m, v);
  } else {
    uint16_t* p = reinterpret_cast<uint16_t*>(m.colour);
    if (m.n == V::N) V::store16(p, v);
    else V::storePartial16(p, v, m.n);
  }
}
template <TargetKind TK>
RASTER_LANES typename V::I loadTarget(const PairLanes& m) {
  if constexpr (TK == TargetKind::Argb8888) return loadColour(m);
  return V::loadHalves16(reinterpret_cast<const uint16_t*>(m.colour[0]), m.n[0],
                         reinterpret_cast<const uint16_t*>(m.colour[1]), m.n[1]);
}
template <TargetKind TK>
RASTER_LANES void storeTarget(const PairLanes& m, typename V::I v) {
  if constexpr (TK == TargetKind::Argb8888) {
    storeColour(m, v);
  } else {
    V::storeHalves16(reinterpret_cast<uint16_t*>(m.colour[0]), m.n[0], reinterpret_cast<uint16_t*>(m.colour[1]),
                     m.n[1], v);
  }
}

// A 16-bit target's pixels as pairs, opaque (decodeColour's values).
RASTER_LANES ChannelPairs decodeTarget16(const KernelParams& k, typename V::I raw) {
  using I = typename V::I;
  I red = V::andI(V::srlVar(raw, k.redShift), V::splat(31));
  I rb5 = V::orI(V::slli(red, 16), V::andI(raw, V::splat(31)));
  I green = V::andI(V::srli(raw, 5), V::splat(k.greenMax));
  I g8 = V::orI(V::sllVar(green, k.greenWiden), V::srlVar(green, k.greenRefill));
  return {V::orI(V::slli(rb5, 3), V::andI(V::srli(rb5, 2), V::splat(0x00070007))), V::orI(g8, V::splat(0x00FF0000))};
}

// Pairs narrowed to a 16-bit target's pixels as narrowChannel does:
// (v * max + threshold) / 255, the division as (x * 0x8081) >> 23, exact for
// every x below 65536 (here x < 16384).
RASTER_LANES typename V::I encodeTarget16(const KernelParams& k, typename V::I rb, typename V::I ag,
                                          typename V::I threshold) {
  using I = typename V::I;
  I divide = V::splat(static_cast<int32_t>(0x80818081u));
  I rb5 = V::srli16(V::mulHigh16(V::add16(V::mul16(rb, V::splat(0x001F001F)), threshold), divide), 7);
  // Alpha times 0 plus a threshold below 255 divides to 0: only green is left.
  I green = V::srli16(V::mulHigh16(V::add16(V::mul16(ag, V::splat(k.greenMax)), threshold), divide), 7);
  I red = V::srlVar(rb5, 16 - k.redShift);  // blue, below bit 5, shifts out
  return V::orI(V::orI(red, V::andI(rb5, V::splat(31))), V::orI(V::slli(green, 5), V::splat(k.topBits)));
}

// Depth cells: 16-bit ones widened to a lane each, 32-bit ones as they are.
template <DepthKind DK>
RASTER_LANES typename V::I loadDepth(const RowLanes& m) {
  if constexpr (DK == DepthKind::Z16) {
    const uint16_t* p = reinterpret_cast<const uint16_t*>(m.depth);
    return m.n == V::N ? V::load16(p) : V::loadPartial16(p, m.n);
  } else {
    return m.n == V::N ? V::load32(m.depth) : V::loadPartial32(m.depth, m.n);
  }
}
template <DepthKind DK>
RASTER_LANES void storeDepth(const RowLanes& m, typename V::I v) {
  if constexpr (DK == DepthKind::Z16) {
    uint16_t* p = reinterpret_cast<uint16_t*>(m.depth);
    if (m.n == V::N) V::store16(p, v);
    else V::storePartial16(p, v, m.n);
  } else {
    if (m.n == V::N) V::store32(m.depth, v);
    else V::storePartial32(m.depth, v, m.n);
  }
}
template <DepthKind DK>
RASTER_LANES typename V::I loadDepth(const PairLanes& m) {
  if constexpr (DK == DepthKind::Z16) {
    return V::loadHalves16(reinterpret_cast<const uint16_t*>(m.depth[0]), m.n[0],
                           reinterpret_cast<const uint16_t*>(m.depth[1]), m.n[1]);
  } else {
    return V::loadHalves32(m.depth[0], m.n[0], m.depth[1], m.n[1]);
  }
}
template <DepthKind DK>
RASTER_LANES void storeDepth(const PairLanes& m, typename V::I v) {
  if constexpr (DK == DepthKind::Z16) {
    V::storeHalves16(reinterpret_cast<uint16_t*>(m.depth[0]), m.n[0], reinterpret_cast<uint16_t*>(m.depth[1]), m.n[1], v);
  } else {
    V::storeHalves32(m.depth[0], m.n[0], m.depth[1], m.n[1], v);
  }
}

// The stored Z of each lane's z, clamped to [0, 1] and rounded.
RASTER_LANES typename V::I depthValues(const KernelParams& k, typename V::F z) {
  typename V::F zc = V::minF(V::maxF(z, V::zeroF()), V::splatF(1.0f));
  return V::roundToInt(V::mulF(zc, V::splatF(k.depthScale)));
}

// Depth test and write for one chunk; returns the lanes that pass.
template <DepthKind DK, typename Lanes>
RASTER_LANES typename V::I depthLanes(const KernelParams& k, const Lanes& m, typename V::I value, typename V::I live) {
  using I = typename V::I;
  I cell = loadDepth<DK>(m);
  I stored = cell;
  if constexpr (DK != DepthKind::Z16) stored = V::srlVar(V::andI(cell, V::splat(static_cast<int32_t>(k.depthMask))), k.depthShift);
  I less = V::gtI(stored, value), greater = V::gtI(value, stored), equal = V::eqI(value, stored);
  I pass = V::orI(V::orI(V::andI(less, V::splat(k.lessMask)), V::andI(greater, V::splat(k.greaterMask))),
                  V::andI(equal, V::splat(k.equalMask)));
  pass = V::andI(pass, live);
  I write = V::andI(pass, V::splat(k.writeMask));
  if constexpr (DK == DepthKind::Z16) {
    storeDepth<DK>(m, V::select(write, value, cell));
  } else {
    I mask = V::splat(static_cast<int32_t>(k.depthMask));
    I placed = V::orI(V::andNot(mask, cell), V::andI(V::sllVar(value, k.depthShift), mask));
    storeDepth<DK>(m, V::select(write, placed, cell));
  }
  return pass;
}

// The planes along the rows of a chunk's lanes: c + dy * fy, per lane (the rows
// of a paired chunk differ), with the stored Z where z is flat along x.
struct RowPlanes {
  typename V::F q, u, v, z;
  typename V::F colour[4];
  typename V::I zFlat;
};

// Perspective: whether u, v divide by the q plane (w is exactly 1 otherwise).
template <TexelKind K, Filter FL, BlendKind BK, DepthKind DK, TargetKind TK, bool Perspective>
void texturedSpansAs(const CompiledDraw& d, const Triangle& t, const Span* spans, int count) {
  using I = typename V::I;
  using F = typename V::F;
  constexpr int N = V::N;
  constexpr int half = N / 2;
  const KernelParams& k = d.kernel;
  const I diffuseRb = V::splat(static_cast<int32_t>(t.diffuse & 0x00FF00FFu));
  const I diffuseAg = V::splat(static_cast<int32_t>((t.diffuse >> 8) & 0x00FF00FFu));
  const I targetAlphaOr = V::splat(static_cast<int32_t>(k.targetAlphaOr));
  const I lanes = V::ramp();
  const Surface& colourSurface = d.target.colour;
  const Surface& depthSurface = d.target.depth;
  constexpr int depthBytes = DK == DepthKind::Z16 ? 2 : 4;
  // What does not change from span to span is worked out once per triangle.
  const F qDx = V::splatF(t.q.dx), uDx = V::splatF(t.u.dx), vDx = V::splatF(t.v.dx), zDx = V::splatF(t.z.dx);
  const bool gouraud = !t.diffuseConstant;
  // Modulating by 255 gives back every channel (mul255(a, 255) == a for a in
  // 0..255): the full-white quads (background, trail) skip the products.
  const bool white = t.diffuseConstant && t.diffuse == 0xFFFFFFFFu;
  F colourDx[4] = {};
  if (gouraud) {
    for (int c = 0; c < 4; ++c) colourDx[c] = V::splatF(t.diffusePlane[c].dx);
  }
  // z.dx == 0: zRow + 0 * fx is zRow (or a zero of the other sign, which the
  // clamp makes +0 all the same), so a row's stored Z is worked out once.
  const bool flatZ = t.z.dx == 0.0f;
  // Affine bilinear spans with v constant along x (every screen-aligned quad)
  // filter the texel rows once per span; the others sample each pixel.
  const bool filtersRows = FL == Filter::Linear && !Perspective && t.v.dx == 0.0f;
  // Only the row-filtering variants touch it.
  RowFilter rowFilter;

  // The planes at rows fy (per lane).
  auto planesAt = [&](F fy) RASTER_LAMBDA {
    RowPlanes row;
    row.q = V::addF(V::splatF(t.q.c), V::mulF(V::splatF(t.q.dy), fy));
    row.u = V::addF(V::splatF(t.u.c), V::mulF(V::splatF(t.u.dy), fy));
    row.v = V::addF(V::splatF(t.v.c), V::mulF(V::splatF(t.v.dy), fy));
    row.z = V::addF(V::splatF(t.z.c), V::mulF(V::splatF(t.z.dy), fy));
    row.zFlat = V::zero();
    if constexpr (DK != DepthKind::None) {
      if (flatZ) row.zFlat = depthValues(k, row.z);
    }
    // Gouraud colour (a, r, g, b planes), when the colour varies over the triangle.
    for (int c = 0; c < 4; ++c) {
      row.colour[c] = gouraud ? V::addF(V::splatF(t.diffusePlane[c].c), V::mulF(V::splatF(t.diffusePlane[c].dy), fy))
                              : V::zeroF();
    }
    return row;
  };

  // One chunk: lanes at columns fx from the reference pixel, `live` those that
  // are pixels of the triangle.
  // `rounding`: a 16-bit target's thresholds for the chunk's pixels (roundingRows).
  auto shadeChunk = [&](const RowPlanes& row, F fx, I live, I rounding, const auto& memory,
                        auto&& sample) RASTER_LAMBDA {
    if constexpr (DK != DepthKind::None) {
      I value = flatZ ? row.zFlat : depthValues(k, V::addF(row.z, V::mulF(zDx, fx)));
      live = depthLanes<DK>(k, memory, value, live);
    }
    if (!V::anyLane(live)) return;
    F u = V::addF(row.u, V::mulF(uDx, fx));
    F v = V::addF(row.v, V::mulF(vDx, fx));
    F w = V::splatF(1.0f);
    if constexpr (Perspective) {
      w = V::divF(V::splatF(1.0f), V::addF(row.q, V::mulF(qDx, fx)));
      u = V::mulF(u, w);
      v = V::mulF(v, w);
    }
    ChannelPairs texel = sample(u, v);
    I colourRb = diffuseRb, colourAg = diffuseAg;
    // The triangle decides, not the pixel: the branch goes the same way for the
    // whole triangle.
    if (gouraud) {
      I channels[4];
      for (int c = 0; c < 4; ++c) {
        F value = V::addF(row.colour[c], V::mulF(colourDx[c], fx));
        if constexpr (Perspective) value = V::mulF(value, w);
        channels[c] = V::roundToInt(V::minF(V::maxF(value, V::zeroF()), V::splatF(255.0f)));
      }
      colourRb = V::orI(V::slli(channels[1], 16), channels[3]);
      colourAg = V::orI(V::slli(channels[0], 16), channels[2]);
    }
    I rb = texel.rb, ag = texel.ag;
    if (!white) {
      rb = mulDiv255Pairs(texel.rb, colourRb);
      ag = mulDiv255Pairs(texel.ag, colourAg);
    }
    I out;
    I dst = loadTarget<TK>(memory);
    if constexpr (TK == TargetKind::Argb8888) {
      if constexpr (BK == BlendKind::Opaque) {
        out = V::orI(V::orI(rb, V::slli(ag, 8)), targetAlphaOr);
      } else if constexpr (BK == BlendKind::Add) {
        out = V::orI(V::addSaturate8(V::orI(rb, V::slli(ag, 8)), dst), targetAlphaOr);
      } else {
        I alpha = V::srli(ag, 16);
        I alpha2 = V::orI(alpha, V::slli(alpha, 16));
        I inverse2 = V::subI(V::splat(0x00FF00FF), alpha2);
        ChannelPairs back = splitPairs(dst);
        I outRb = V::add16(mulDiv255Pairs(rb, alpha2), mulDiv255Pairs(back.rb, inverse2));
        I outAg = V::add16(mulDiv255Pairs(ag, alpha2), mulDiv255Pairs(back.ag, inverse2));
        out = V::orI(V::orI(outRb, V::slli(outAg, 8)), targetAlphaOr);
      }
    } else {
      // The same blends on the target's pixels widened to 8 bits, then narrowed.
      I outRb = rb, outAg = ag;
      if constexpr (BK == BlendKind::Add) {
        ChannelPairs back = decodeTarget16(k, dst);
        ChannelPairs sum =
            splitPairs(V::addSaturate8(V::orI(rb, V::slli(ag, 8)), V::orI(back.rb, V::slli(back.ag, 8))));
        outRb = sum.rb;
        outAg = sum.ag;
      } else if constexpr (BK == BlendKind::Alpha) {
        I alpha = V::srli(ag, 16);
        I alpha2 = V::orI(alpha, V::slli(alpha, 16));
        I inverse2 = V::subI(V::splat(0x00FF00FF), alpha2);
        ChannelPairs back = decodeTarget16(k, dst);
        outRb = V::add16(mulDiv255Pairs(rb, alpha2), mulDiv255Pairs(back.rb, inverse2));
        outAg = V::add16(mulDiv255Pairs(ag, alpha2), mulDiv255Pairs(back.ag, inverse2));
      }
      out = encodeTarget16(k, outRb, outAg, rounding);
    }
    storeTarget<TK>(memory, V::select(live, out, dst));
  };

  auto sampleEach = [&](F u, F v) RASTER_LAMBDA { return sampleLanes<K, FL>(k, u, v); };
  auto colourAt = [&](const Span& span, int32_t x) {
    return colourSurface.bits + static_cast<intptr_t>(span.y) * colourSurface.pitch +
           static_cast<intptr_t>(x) * targetBytes<TK>();
  };
  // N thresholds from column x of row y's pattern (unused on 8-8-8-8 targets).
  auto roundingAt = [&](int32_t y, int32_t x) RASTER_LAMBDA {
    if constexpr (TK == TargetKind::Argb8888) return V::zero();
    return V::load32(&d.roundingRows[y & 3][x & 3]);
  };
  auto depthAt = [&](const Span& span, int32_t x) -> uint8_t* {
    if constexpr (DK == DepthKind::None) return nullptr;
    return depthSurface.bits + static_cast<intptr_t>(span.y) * depthSurface.pitch + static_cast<intptr_t>(x) * depthBytes;
  };

  for (int s = 0; s < count; ++s) {
    const Span& span = spans[s];
    // Two short spans on neighbouring rows (a small triangle's) share a chunk:
    // half the lanes each, one pass of the pipeline for both.
    if (!filtersRows && s + 1 < count && span.x1 - span.x0 <= half && spans[s + 1].x1 - spans[s + 1].x0 <= half &&
        spans[s + 1].y == span.y + 1) {
      const Span& next = spans[s + 1];
      PairLanes memory{{colourAt(span, span.x0), colourAt(next, next.x0)},
                       {depthAt(span, span.x0), depthAt(next, next.x0)},
                       {span.x1 - span.x0, next.x1 - next.x0}};
      I halfLanes = V::halfRamp();
      I live = V::gtI(V::halves(memory.n[0], memory.n[1]), halfLanes);
      F fx = V::toFloat(V::addI(V::halves(span.x0 - t.refX, next.x0 - t.refX), halfLanes));
      F fy = V::halvesF(static_cast<float>(span.y - t.refY), static_cast<float>(next.y - t.refY));
      I rounding = V::zero();
      if constexpr (TK != TargetKind::Argb8888) {
        rounding = V::loadHalves32(&d.roundingRows[span.y & 3][span.x0 & 3], half,
                                   &d.roundingRows[next.y & 3][next.x0 & 3], half);
      }
      shadeChunk(planesAt(fy), fx, live, rounding, memory, sampleEach);
      ++s;
      continue;
    }
    float fy = static_cast<float>(span.y - t.refY);
    RowPlanes row = planesAt(V::splatF(fy));
    auto shadeSpan = [&](auto&& sample) RASTER_LAMBDA {
      for (int32_t x = span.x0; x < span.x1; x += N) {
        RowLanes memory{colourAt(span, x), depthAt(span, x), span.x1 - x < N ? span.x1 - x : N};
        I live = V::gtI(V::splat(memory.n), lanes);
        F fx = V::toFloat(V::addI(V::splat(x - t.refX), lanes));
        shadeChunk(row, fx, live, roundingAt(span.y, x), memory, sample);
      }
    };
    if constexpr (FL == Filter::Linear && !Perspective) {
      float uRow = t.u.c + t.u.dy * fy;
      if (filtersRows && spanColumns(k, t, span, uRow, rowFilter)) {
        // v is vRow at every pixel (vRow + 0 * fx), so the rows and their weight
        // are the span's.
        float vRow = t.v.c + t.v.dy * fy;
        int32_t sv = floorToInt(clampTexelCoord(vRow * k.texScaleV - kBilinearBias));
        int32_t yi = sv >> 8;
        auto address = [&](int32_t i) {
          int32_t m = i & k.wrapMaskV;
          return m < 0 ? 0 : (m > k.texHeight - 1 ? k.texHeight - 1 : m);
        };
        filterRows<K>(k, address(yi), address(yi + 1), sv & 255, rowFilter);
        shadeSpan([&](F u, F) RASTER_LAMBDA { return sampleFilteredRow(k, rowFilter, u); });
        continue;
      }
    }
    shadeSpan(sampleEach);
  }
}

// Picks the variant for this triangle: a branch per triangle, none per pixel.
template <TexelKind K, Filter FL, BlendKind BK, DepthKind DK, TargetKind TK>
void texturedSpans(const CompiledDraw& d, const Triangle& t, const Span* spans, int count) {
  if (t.perspective) texturedSpansAs<K, FL, BK, DK, TK, true>(d, t, spans, count);
  else texturedSpansAs<K, FL, BK, DK, TK, false>(d, t, spans, count);
}

template <TexelKind K, Filter FL, BlendKind BK, DepthKind DK>
SpanRoutine pickTargetKind(TargetKind tk) {
  if (tk == TargetKind::Packed16) return &texturedSpans<K, FL, BK, DK, TargetKind::Packed16>;
  return &texturedSpans<K, FL, BK, DK, TargetKind::Argb8888>;
}

template <TexelKind K, Filter FL, BlendKind BK>
SpanRoutine pickDepthKind(DepthKind dk, TargetKind tk) {
  switch (dk) {
    case DepthKind::Z16: return pickTargetKind<K, FL, BK, DepthKind::Z16>(tk);
    case DepthKind::Z32Cell: return pickTargetKind<K, FL, BK, DepthKind::Z32Cell>(tk);
    default: return pickTargetKind<K, FL, BK, DepthKind::None>(tk);
  }
}

template <TexelKind K, Filter FL>
SpanRoutine pickBlendKind(const KernelKey& key) {
  switch (key.blend) {
    case BlendKind::Add: return pickDepthKind<K, FL, BlendKind::Add>(key.depth, key.target);
    case BlendKind::Alpha: return pickDepthKind<K, FL, BlendKind::Alpha>(key.depth, key.target);
    default: return pickDepthKind<K, FL, BlendKind::Opaque>(key.depth, key.target);
  }
}

// Point sampling is the fade copy's, from the render texture: 8-8-8-8 or 5-6-5.
// Other point-sampled draws take the generic pipeline.
inline SpanRoutine pickTexturedKernel(const KernelKey& key) {
  if (key.filter == Filter::Point) {
    switch (key.texel) {
      case TexelKind::Rgb565: return pickBlendKind<TexelKind::Rgb565, Filter::Point>(key);
      case TexelKind::Argb8888: return pickBlendKind<TexelKind::Argb8888, Filter::Point>(key);
      default: return nullptr;
    }
  }
  switch (key.texel) {
    case TexelKind::Rgb565: return pickBlendKind<TexelKind::Rgb565, Filter::Linear>(key);
    case TexelKind::Argb4444: return pickBlendKind<TexelKind::Argb4444, Filter::Linear>(key);
    case TexelKind::Argb1555: return pickBlendKind<TexelKind::Argb1555, Filter::Linear>(key);
    default: return pickBlendKind<TexelKind::Argb8888, Filter::Linear>(key);
  }
}

#undef RASTER_LANES
#undef RASTER_LAMBDA
