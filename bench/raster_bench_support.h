// What the rasterizer benchmarks share: pixel memory that owns its bytes (filled
// with a fixed pseudo-random pattern, so every run draws over the same picture),
// the demo's texture stage and its screen quad.
#pragma once

#include <cstdint>
#include <vector>

#include "raster.h"

struct OwnedSurface {
  std::vector<uint8_t> memory;
  raster::Surface surface{};
  OwnedSurface(int w, int h, raster::Format f, uint32_t seed = 12345) {
    int pitch = w * raster::bytesPerPixel(f);
    memory.resize(static_cast<size_t>(pitch) * static_cast<size_t>(h));
    for (uint8_t& b : memory) {
      seed = seed * 1664525u + 1013904223u;
      b = static_cast<uint8_t>(seed >> 24);
    }
    surface = raster::Surface{memory.data(), pitch, w, h, f};
  }
};

// Stage 0 as the demo sets it: texture times diffuse, colour and alpha.
inline raster::State texturedState(raster::Filter filter) {
  using namespace raster;
  State s;
  s.cull = Cull::None;
  s.dither = true;
  s.stage[0].colorOp = TexOp::Modulate;
  s.stage[0].colorArg1 = ArgTexture;
  s.stage[0].colorArg2 = ArgDiffuse;
  s.stage[0].alphaOp = TexOp::Modulate;
  s.stage[0].alphaArg1 = ArgTexture;
  s.stage[0].alphaArg2 = ArgDiffuse;
  s.stage[0].magFilter = s.stage[0].minFilter = filter;
  return s;
}

// The demo's screen quad: from -1 to (w, h), texture 0..1, depth z, rhw 1/z.
inline std::vector<raster::Vertex> screenQuad(float w, float h, uint32_t colour, float z) {
  float rhw = 1.0f / z;
  return {{-1, -1, z, rhw, colour, 0, 0, 0}, {w, -1, z, rhw, colour, 0, 1, 0}, {w, h, z, rhw, colour, 0, 1, 1},
          {-1, -1, z, rhw, colour, 0, 0, 0}, {w, h, z, rhw, colour, 0, 1, 1},  {-1, h, z, rhw, colour, 0, 0, 1}};
}
