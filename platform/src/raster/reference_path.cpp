/*
 * Fills a triangle by testing each pixel of its bounding box, cut to the clip, and taking the
 * covered ones through texturing, tests, blending and the final write. makeReferenceDraw gathers a
 * draw's inputs once, and referenceFillTriangle then uses them for each triangle. The gathered
 * draw keeps pointers to the caller's state and target, so both must outlive the fills.
 */
#include "reference_path.h"

#include <algorithm>

namespace raster {
namespace {

void shadePixel(const ReferenceDraw& d, const Triangle& t, int32_t px, int32_t py) {
  const State& s = *d.state;
  const DrawTarget& target = *d.target;
  PixelAttributes a = interpolateAt(t, px, py);

  // An inactive stage keeps opaque white as its texel.
  uint32_t texel[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
  for (int i = 0; i < 2; ++i) {
    if (stageActive(s, i)) texel[i] = sampleTexture(d.textures[i], d.samplers[i], a.u, a.v);
  }
  uint32_t colour = combineStages(s, texel, a.diffuse, a.specular);
  if (s.specular) colour = addSpecular(colour, a.specular);
  // Must precede the depth block, so that a pixel rejected by alpha leaves the stored depth alone.
  if (s.alphaTest && !comparePasses(s.alphaFunc, alphaOf(colour), s.alphaRef)) return;

  if (s.zEnable && target.hasDepth) {
    uint8_t* zp = pixelAddress(target.depth, px, py);
    uint32_t z = depthToInt(target.depth.format, a.z);
    if (!comparePasses(s.zFunc, z, readDepth(target.depth.format, zp))) return;
    if (s.zWrite) writeDepth(target.depth.format, zp, z);
  }

  uint8_t* cp = pixelAddress(target.colour, px, py);
  if (s.alphaBlend) colour = blendColours(s.srcBlend, s.destBlend, colour, decodeColour(target.colour.format, cp));
  encodeColour(target.colour.format, cp, colour, ditherThreshold(s.dither, px, py));
}

}  // namespace

ReferenceDraw makeReferenceDraw(const State& state, const TextureView textures[2], const DrawTarget& target) {
  ReferenceDraw d{};
  d.state = &state;
  for (int i = 0; i < 2; ++i) {
    d.textures[i] = textures[i];
    d.samplers[i] = samplerStateOf(state.stage[i]);
  }
  d.target = &target;
  return d;
}

void referenceFillTriangle(const ReferenceDraw& d, const Triangle& t) {
  const ClipRect& clip = d.target->clip;
  // maxX is inclusive and clip.x1 exclusive, hence the + 1: maxX 9 gives x1 = 10 and a last pixel
  // of 9.
  int32_t x0 = std::max(t.minX, clip.x0), x1 = std::min(t.maxX + 1, clip.x1);
  int32_t y0 = std::max(t.minY, clip.y0), y1 = std::min(t.maxY + 1, clip.y1);
  for (int32_t py = y0; py < y1; ++py) {
    for (int32_t px = x0; px < x1; ++px) {
      if (coversPixel(t, px, py)) shadePixel(d, t, px, py);
    }
  }
}

}  // namespace raster
