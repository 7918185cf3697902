// The oracle: every covered pixel tested on its own against the fill rule and
// shaded by the scalar pixel pipeline, in the plainest order. Slow on purpose;
// the Reference Rasterizer device uses it and the tests compare the fast path
// with it.
#pragma once

#include "draw_target.h"
#include "pixel_pipeline.h"
#include "raster.h"
#include "triangle_setup.h"

namespace raster {

struct ReferenceDraw {
  const State* state;
  TextureView textures[2];
  SamplerState samplers[2];
  const DrawTarget* target;
};

ReferenceDraw makeReferenceDraw(const State& state, const TextureView textures[2], const DrawTarget& target);
void referenceFillTriangle(const ReferenceDraw& draw, const Triangle& t);

}  // namespace raster
