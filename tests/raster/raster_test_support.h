// Small helpers the raster tests share: owned surfaces, quads and triangles.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "raster.h"

namespace rastertest {

// A surface with its own memory, zero-filled, rows packed (or padded by `extra`
// bytes, to catch pitch mistakes).
struct OwnedSurface {
  std::vector<uint8_t> memory;
  raster::Surface surface{};

  OwnedSurface() = default;
  OwnedSurface(int32_t width, int32_t height, raster::Format format, int32_t extra = 0) {
    int32_t pitch = width * raster::bytesPerPixel(format) + extra;
    memory.assign(static_cast<size_t>(pitch) * static_cast<size_t>(height), 0);
    surface = raster::Surface{memory.data(), pitch, width, height, format};
  }
  uint8_t* at(int32_t x, int32_t y) {
    return memory.data() + static_cast<size_t>(y) * static_cast<size_t>(surface.pitch) +
           static_cast<size_t>(x) * static_cast<size_t>(raster::bytesPerPixel(surface.format));
  }
  uint32_t pixel32(int32_t x, int32_t y) {
    uint32_t v;
    std::memcpy(&v, at(x, y), 4);
    return v;
  }
  uint16_t pixel16(int32_t x, int32_t y) {
    uint16_t v;
    std::memcpy(&v, at(x, y), 2);
    return v;
  }
  void setPixel32(int32_t x, int32_t y, uint32_t v) { std::memcpy(at(x, y), &v, 4); }
  void setPixel16(int32_t x, int32_t y, uint16_t v) { std::memcpy(at(x, y), &v, 2); }
  void fill32(uint32_t v) {
    for (int32_t y = 0; y < surface.height; ++y)
      for (int32_t x = 0; x < surface.width; ++x) setPixel32(x, y, v);
  }
};

inline raster::Vertex vertex(float x, float y, uint32_t diffuse = 0xFFFFFFFFu, float u = 0.0f, float v = 0.0f,
                             float z = 0.5f, float rhw = 1.0f) {
  return raster::Vertex{x, y, z, rhw, diffuse, 0u, u, v};
}

// A state that draws the plain diffuse colour: no texture, no Z, no culling.
inline raster::State flatColourState() {
  raster::State s;
  s.cull = raster::Cull::None;
  s.stage[0].colorOp = raster::TexOp::SelectArg1;
  s.stage[0].colorArg1 = raster::ArgDiffuse;
  s.stage[0].alphaOp = raster::TexOp::SelectArg1;
  s.stage[0].alphaArg1 = raster::ArgDiffuse;
  return s;
}

inline raster::Draw listOf(const std::vector<raster::Vertex>& v) {
  raster::Draw d;
  d.primitive = raster::Primitive::TriangleList;
  d.vertices = v.data();
  d.vertexCount = static_cast<uint32_t>(v.size());
  return d;
}

}  // namespace rastertest

namespace rastertest {

inline const char* modeName(raster::Mode m) {
  switch (m) {
    case raster::Mode::Reference: return "Reference";
    case raster::Mode::Fast: return "Fast";
    case raster::Mode::FastParallel: return "FastParallel";
  }
  return "?";
}

// Names parameterised tests after their mode.
struct ModeName {
  template <typename Info>
  std::string operator()(const Info& info) const {
    return modeName(info.param);
  }
};

// Every test of pixel rules runs on all three paths.
inline const raster::Mode kAllModes[] = {raster::Mode::Reference, raster::Mode::Fast, raster::Mode::FastParallel};

// Draws one triangle list with `state` into `target` (and `depth` when given).
inline void drawList(raster::Mode mode, OwnedSurface& target, const raster::State& state,
                     const std::vector<raster::Vertex>& vertices, const raster::Surface* texture = nullptr,
                     OwnedSurface* depth = nullptr, const raster::Viewport* viewport = nullptr) {
  raster::Rasterizer r(mode);
  r.setTarget(target.surface, depth != nullptr ? depth->surface : raster::Surface{});
  if (viewport != nullptr) r.setViewport(*viewport);
  const raster::Surface* textures[2] = {texture, nullptr};
  r.draw(state, textures, listOf(vertices));
  r.flush();
}

// A state that adds the diffuse colour to the target: drawing with colour 1 and
// reading the blue channel back counts how often each pixel was covered.
inline raster::State coverageCountingState() {
  raster::State s = flatColourState();
  s.alphaBlend = true;
  s.srcBlend = raster::Blend::One;
  s.destBlend = raster::Blend::One;
  return s;
}

// The blue channel of an X8R8G8B8 target as rows of digits ('.' for 0).
inline std::vector<std::string> coverageRows(OwnedSurface& target) {
  std::vector<std::string> rows;
  for (int y = 0; y < target.surface.height; ++y) {
    std::string row;
    for (int x = 0; x < target.surface.width; ++x) {
      uint32_t n = target.pixel32(x, y) & 0xFF;
      row += n == 0 ? '.' : static_cast<char>('0' + std::min<uint32_t>(n, 9));
    }
    rows.push_back(row);
  }
  return rows;
}

// Triangles covering the rectangle (x0, y0)-(x1, y1), in the order and winding given.
inline std::vector<raster::Vertex> quad(float x0, float y0, float x1, float y1, uint32_t colour = 0x01010101u,
                                        bool clockwise = true) {
  if (clockwise) {
    return {vertex(x0, y0, colour), vertex(x1, y0, colour), vertex(x1, y1, colour),
            vertex(x0, y0, colour), vertex(x1, y1, colour), vertex(x0, y1, colour)};
  }
  return {vertex(x0, y0, colour), vertex(x1, y1, colour), vertex(x1, y0, colour),
          vertex(x0, y0, colour), vertex(x0, y1, colour), vertex(x1, y1, colour)};
}

}  // namespace rastertest
