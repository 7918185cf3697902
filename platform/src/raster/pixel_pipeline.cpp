#include "pixel_pipeline.h"

namespace raster {

TextureView makeTextureView(const Surface* s) {
  TextureView t;
  if (s == nullptr || !isUsableSurface(*s) || !isColourFormat(s->format)) return t;
  t.bits = s->bits;
  t.pitch = s->pitch;
  t.width = s->width;
  t.height = s->height;
  t.format = s->format;
  t.bytesPerTexel = bytesPerPixel(s->format);
  t.valid = true;
  return t;
}

namespace {

Address normalisedAddress(Address a) {
  return a == Address::Wrap || a == Address::Mirror ? a : Address::Clamp;
}

}  // namespace

// Without mip levels there is no level of detail to tell magnification from
// minification per pixel: the two filters agree in everything the demo draws, and
// where they differ the draw filters linearly (the smoother choice for both).
SamplerState samplerStateOf(const StageState& stage) {
  SamplerState s;
  bool point = stage.magFilter == Filter::Point && stage.minFilter == Filter::Point;
  s.filter = point ? Filter::Point : Filter::Linear;
  s.addressU = normalisedAddress(stage.addressU);
  s.addressV = normalisedAddress(stage.addressV);
  return s;
}

}  // namespace raster
