#include "triangle_setup.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "colour_math.h"

namespace raster {
namespace {

// A vertex on its way through clipping: doubles, so that clipped vertices lose
// nothing before they are snapped. Colours stay packed until clipping needs them
// as numbers (channels, 0..255 in a, r, g, b order); most triangles never do.
struct ClipVertex {
  double x, y, z, rhw;
  double u, v;
  uint32_t diffuseArgb, specularArgb;
  bool hasChannels;
  double diffuse[4], specular[4];
};

constexpr int kMaxPolygon = 3 + 4;

ClipVertex fromVertex(const Vertex& v, const Vertex& flatSource, bool flat) {
  ClipVertex c;
  c.x = v.x;
  c.y = v.y;
  c.z = v.z;
  c.rhw = v.rhw;
  c.u = v.tu;
  c.v = v.tv;
  const Vertex& colourSource = flat ? flatSource : v;
  c.diffuseArgb = colourSource.diffuse;
  c.specularArgb = colourSource.specular;
  c.hasChannels = false;
  return c;
}

void unpackChannels(ClipVertex& c) {
  for (int i = 0; i < 4; ++i) {
    int shift = 24 - 8 * i;
    c.diffuse[i] = static_cast<double>(channel(c.diffuseArgb, shift));
    c.specular[i] = static_cast<double>(channel(c.specularArgb, shift));
  }
  c.hasChannels = true;
}

double colourChannel(const ClipVertex& v, bool diffuse, int i) {
  if (v.hasChannels) return diffuse ? v.diffuse[i] : v.specular[i];
  return static_cast<double>(channel(diffuse ? v.diffuseArgb : v.specularArgb, 24 - 8 * i));
}

bool insideGuardBand(const ClipVertex& v) { return std::fabs(v.x) <= kGuardBand && std::fabs(v.y) <= kGuardBand; }

// Equal ends stay exactly equal, so constant attributes survive clipping as
// constants (and a quad of equal rhw stays affine).
double lerpLinear(double a, double b, double t) { return a == b ? a : a + (b - a) * t; }

ClipVertex clipPoint(const ClipVertex& a, const ClipVertex& b, double t, bool perspective) {
  ClipVertex r{};
  r.hasChannels = true;
  r.x = lerpLinear(a.x, b.x, t);
  r.y = lerpLinear(a.y, b.y, t);
  r.z = lerpLinear(a.z, b.z, t);
  r.rhw = lerpLinear(a.rhw, b.rhw, t);
  // Attributes are linear in screen space only once multiplied by rhw.
  bool divide = perspective && a.rhw != b.rhw && r.rhw != 0.0 && std::isfinite(r.rhw);
  auto attribute = [&](double va, double vb) {
    if (va == vb) return va;
    if (!divide) return va + (vb - va) * t;
    double pa = va * a.rhw, pb = vb * b.rhw;
    return (pa + (pb - pa) * t) / r.rhw;
  };
  for (int i = 0; i < 4; ++i) {
    r.diffuse[i] = attribute(a.diffuse[i], b.diffuse[i]);
    r.specular[i] = attribute(a.specular[i], b.specular[i]);
  }
  r.u = attribute(a.u, b.u);
  r.v = attribute(a.v, b.v);
  return r;
}

// One Sutherland-Hodgman pass against axis `axis` (0: x, 1: y), keeping
// sign * coordinate <= kGuardBand.
int clipAgainst(const ClipVertex* in, int n, ClipVertex* out, int axis, double sign, bool perspective) {
  auto distance = [&](const ClipVertex& v) { return kGuardBand - sign * (axis == 0 ? v.x : v.y); };
  int m = 0;
  for (int i = 0; i < n; ++i) {
    const ClipVertex& a = in[i];
    const ClipVertex& b = in[(i + 1) % n];
    double da = distance(a), db = distance(b);
    if (da >= 0) out[m++] = a;
    if ((da >= 0) != (db >= 0)) {
      ClipVertex c = clipPoint(a, b, da / (da - db), perspective);
      // On the plane exactly: from a vertex at 1e38 the interpolation alone can
      // miss it by far more than the guard band.
      (axis == 0 ? c.x : c.y) = sign * kGuardBand;
      out[m++] = c;
    }
  }
  return m;
}

int64_t snappedArea(const int32_t x[3], const int32_t y[3]) {
  return (static_cast<int64_t>(x[1]) - x[0]) * (static_cast<int64_t>(y[2]) - y[0]) -
         (static_cast<int64_t>(x[2]) - x[0]) * (static_cast<int64_t>(y[1]) - y[0]);
}

// Gradients of any attribute over the triangle: dx = d1 * dx1 + d2 * dx2 and
// dy = d1 * dy1 + d2 * dy2 for the attribute's differences d1, d2 from vertex 0.
struct PlaneBasis {
  double dx1, dx2, dy1, dy2, offX, offY;
  Plane plane(double a0, double a1, double a2) const {
    Plane p;
    if (a0 == a1 && a0 == a2) {
      p.c = static_cast<float>(a0);  // exactly the constant, NaN and infinities too
      return p;
    }
    double d1 = a1 - a0, d2 = a2 - a0;
    double dx = d1 * dx1 + d2 * dx2;
    double dy = d1 * dy1 + d2 * dy2;
    p.c = static_cast<float>(a0 + dx * offX + dy * offY);
    p.dx = static_cast<float>(dx);
    p.dy = static_cast<float>(dy);
    return p;
  }
};

uint32_t packedColour(const ClipVertex& v, bool diffuse) {
  if (!v.hasChannels) return diffuse ? v.diffuseArgb : v.specularArgb;
  const double* c = diffuse ? v.diffuse : v.specular;
  return packArgb(colourToByte(static_cast<float>(c[0])), colourToByte(static_cast<float>(c[1])),
                  colourToByte(static_cast<float>(c[2])), colourToByte(static_cast<float>(c[3])));
}

bool sameColour(const ClipVertex* v[3], bool diffuse) {
  if (!v[0]->hasChannels && !v[1]->hasChannels && !v[2]->hasChannels) {
    uint32_t a = diffuse ? v[0]->diffuseArgb : v[0]->specularArgb;
    return a == (diffuse ? v[1]->diffuseArgb : v[1]->specularArgb) &&
           a == (diffuse ? v[2]->diffuseArgb : v[2]->specularArgb);
  }
  for (int i = 0; i < 4; ++i) {
    double a = colourChannel(*v[0], diffuse, i), b = colourChannel(*v[1], diffuse, i);
    double c = colourChannel(*v[2], diffuse, i);
    if (!(a == b && a == c)) return false;
  }
  return true;
}

// Fills `t` from three vertices already inside the guard band. `wantPositive`
// says which winding the input triangle had, so that a clipped piece that
// snapping flipped is dropped rather than drawn inside out.
bool buildTriangle(const State& state, const ClipVertex* v[3], int wantSign, bool specularPlanes, Triangle& t) {
  int32_t x[3], y[3];
  for (int i = 0; i < 3; ++i) {
    x[i] = snap(v[i]->x);
    y[i] = snap(v[i]->y);
  }
  int64_t area = snappedArea(x, y);
  if (area == 0) return false;
  int sign = area > 0 ? 1 : -1;
  if (wantSign != 0 && sign != wantSign) return false;
  // Positive area is clockwise on screen (y grows downwards).
  if (state.cull == Cull::CW && sign > 0) return false;
  if (state.cull == Cull::CCW && sign < 0) return false;

  int order[3] = {0, 1, 2};
  if (sign < 0) std::swap(order[1], order[2]);
  for (int i = 0; i < 3; ++i) {
    t.x[i] = x[order[i]];
    t.y[i] = y[order[i]];
  }
  for (int i = 0; i < 3; ++i) {
    int b = (i + 1) % 3;
    // Inside lies to the right of each edge as drawn on screen: a top edge runs
    // to the right, a left edge runs upwards.
    t.topLeft[i] = (t.y[b] == t.y[i] && t.x[b] > t.x[i]) || t.y[b] < t.y[i];
  }
  int32_t loX = std::min(x[0], std::min(x[1], x[2])), hiX = std::max(x[0], std::max(x[1], x[2]));
  int32_t loY = std::min(y[0], std::min(y[1], y[2])), hiY = std::max(y[0], std::max(y[1], y[2]));
  t.minX = ceilPixel(loX);
  t.maxX = floorPixel(hiX);
  t.minY = ceilPixel(loY);
  t.maxY = floorPixel(hiY);
  t.refX = floorPixel(x[0]);
  t.refY = floorPixel(y[0]);

  // Planes over the snapped positions, in the input order whatever the winding.
  PlaneBasis basis{};
  double px[3], py[3];
  for (int i = 0; i < 3; ++i) {
    px[i] = static_cast<double>(x[i]) / kSubPixelOne;
    py[i] = static_cast<double>(y[i]) / kSubPixelOne;
  }
  double e1x = px[1] - px[0], e1y = py[1] - py[0], e2x = px[2] - px[0], e2y = py[2] - py[0];
  double inverseDet = 1.0 / (e1x * e2y - e2x * e1y);
  basis.dx1 = e2y * inverseDet;
  basis.dx2 = -e1y * inverseDet;
  basis.dy1 = -e2x * inverseDet;
  basis.dy2 = e1x * inverseDet;
  basis.offX = t.refX - px[0];
  basis.offY = t.refY - py[0];

  t.perspective = state.perspective && !(v[0]->rhw == v[1]->rhw && v[0]->rhw == v[2]->rhw);
  auto weighted = [&](int i, double a) { return t.perspective ? a * v[i]->rhw : a; };
  t.z = basis.plane(v[0]->z, v[1]->z, v[2]->z);
  t.q = basis.plane(v[0]->rhw, v[1]->rhw, v[2]->rhw);
  t.u = basis.plane(weighted(0, v[0]->u), weighted(1, v[1]->u), weighted(2, v[2]->u));
  t.v = basis.plane(weighted(0, v[0]->v), weighted(1, v[1]->v), weighted(2, v[2]->v));
  // Colour planes only where the colour varies (constant colours are used as
  // they are), specular ones only where something reads them.
  t.diffuseConstant = sameColour(v, true);
  t.specularConstant = !specularPlanes || sameColour(v, false);
  t.diffuse = packedColour(*v[0], true);
  t.specular = packedColour(*v[0], false);
  auto colourPlane = [&](bool diffuse, int c) {
    return basis.plane(weighted(0, colourChannel(*v[0], diffuse, c)), weighted(1, colourChannel(*v[1], diffuse, c)),
                       weighted(2, colourChannel(*v[2], diffuse, c)));
  };
  for (int c = 0; c < 4; ++c) {
    t.diffusePlane[c] = t.diffuseConstant ? Plane{} : colourPlane(true, c);
    t.specularPlane[c] = t.specularConstant ? Plane{} : colourPlane(false, c);
  }
  return true;
}

}  // namespace

int setupTriangle(const State& state, const Vertex* const v[3], bool specularPlanes, Triangle out[kMaxTrianglesPerInput]) {
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(v[i]->x) || !std::isfinite(v[i]->y)) return 0;
  }
  bool flat = state.shade == Shade::Flat;
  ClipVertex poly[kMaxPolygon];
  for (int i = 0; i < 3; ++i) poly[i] = fromVertex(*v[i], *v[0], flat);

  if (insideGuardBand(poly[0]) && insideGuardBand(poly[1]) && insideGuardBand(poly[2])) {
    const ClipVertex* tri[3] = {&poly[0], &poly[1], &poly[2]};
    return buildTriangle(state, tri, 0, specularPlanes, out[0]) ? 1 : 0;
  }

  for (int i = 0; i < 3; ++i) unpackChannels(poly[i]);
  double area = (poly[1].x - poly[0].x) * (poly[2].y - poly[0].y) - (poly[2].x - poly[0].x) * (poly[1].y - poly[0].y);
  if (!(area != 0.0) || !std::isfinite(area)) return 0;
  int sign = area > 0 ? 1 : -1;
  ClipVertex scratch[kMaxPolygon];
  int n = 3;
  n = clipAgainst(poly, n, scratch, 0, 1.0, state.perspective);
  n = clipAgainst(scratch, n, poly, 0, -1.0, state.perspective);
  n = clipAgainst(poly, n, scratch, 1, 1.0, state.perspective);
  n = clipAgainst(scratch, n, poly, 1, -1.0, state.perspective);
  int count = 0;
  for (int i = 1; i + 1 < n; ++i) {
    const ClipVertex* tri[3] = {&poly[0], &poly[i], &poly[i + 1]};
    if (buildTriangle(state, tri, sign, specularPlanes, out[count])) ++count;
  }
  return count;
}

bool coversPixel(const Triangle& t, int32_t px, int32_t py) {
  int64_t cx = static_cast<int64_t>(px) * kSubPixelOne, cy = static_cast<int64_t>(py) * kSubPixelOne;
  for (int i = 0; i < 3; ++i) {
    int b = (i + 1) % 3;
    int64_t e = (static_cast<int64_t>(t.x[b]) - t.x[i]) * (cy - t.y[i]) -
                (static_cast<int64_t>(t.y[b]) - t.y[i]) * (cx - t.x[i]);
    if (e < 0 || (e == 0 && !t.topLeft[i])) return false;
  }
  return true;
}

}  // namespace raster
