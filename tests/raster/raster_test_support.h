// Small helpers the raster tests share: owned surfaces, quads and triangles.
#pragma once

#include <cstdint>
#include <cstring>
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
