// The fast path's generic pipeline: any state the vector kernels do not cover
// runs here. Each step of the pixel pipeline is a template instantiated for the
// settings it depends on and chosen once per draw, so the loops over a chunk
// carry no test of the state; the per-pixel arithmetic is the scalar pipeline's
// own (pixel_pipeline.h), which keeps this path equal to the reference.
#include <algorithm>

#include "compiled_draw.h"

namespace raster {
namespace {

// ---- sampling

template <Format F, Filter FL, Address AU, Address AV>
void sampleChunk(const TextureView& t, const float* u, const float* v, uint32_t* out, int n) {
  // The format, filter and address modes are template arguments; just the coordinates vary from
  // pixel to pixel.
  for (int i = 0; i < n; ++i) out[i] = sampleTextureAs(t, F, FL, AU, AV, u[i], v[i]);
}

// Last link of the chain pickSample, pickSampleFilter, pickSampleU, pickSampleV. Each link turns
// one run-time setting into a template argument, and together they instantiate 7 formats x 2
// filters x 3 x 3 address modes = 126 samplers. A new format or mode needs its case in the
// matching link.
template <Format F, Filter FL, Address AU>
SampleStep pickSampleV(Address av) {
  switch (av) {
    case Address::Wrap: return &sampleChunk<F, FL, AU, Address::Wrap>;
    case Address::Mirror: return &sampleChunk<F, FL, AU, Address::Mirror>;
    default: return &sampleChunk<F, FL, AU, Address::Clamp>;
  }
}

template <Format F, Filter FL>
SampleStep pickSampleU(Address au, Address av) {
  switch (au) {
    case Address::Wrap: return pickSampleV<F, FL, Address::Wrap>(av);
    case Address::Mirror: return pickSampleV<F, FL, Address::Mirror>(av);
    default: return pickSampleV<F, FL, Address::Clamp>(av);
  }
}

template <Format F>
SampleStep pickSampleFilter(const SamplerState& s) {
  return s.filter == Filter::Point ? pickSampleU<F, Filter::Point>(s.addressU, s.addressV)
                                   : pickSampleU<F, Filter::Linear>(s.addressU, s.addressV);
}

// Null stands for a texture that cannot be sampled, because it is invalid or its format has no
// case here; runChunk() then supplies opaque white texels.
SampleStep pickSample(const TextureView& t, const SamplerState& s) {
  if (!t.valid) return nullptr;
  switch (t.format) {
    case Format::R5G6B5: return pickSampleFilter<Format::R5G6B5>(s);
    case Format::X1R5G5B5: return pickSampleFilter<Format::X1R5G5B5>(s);
    case Format::A1R5G5B5: return pickSampleFilter<Format::A1R5G5B5>(s);
    case Format::A4R4G4B4: return pickSampleFilter<Format::A4R4G4B4>(s);
    case Format::R8G8B8: return pickSampleFilter<Format::R8G8B8>(s);
    case Format::X8R8G8B8: return pickSampleFilter<Format::X8R8G8B8>(s);
    case Format::A8R8G8B8: return pickSampleFilter<Format::A8R8G8B8>(s);
    default: return nullptr;
  }
}

// ---- texture stages

template <int Source, bool Complement, bool Replicate>
void argumentChunk(const ArgInputs& in, uint32_t* out, int n) {
  // Source is a compile-time constant, so the choice is fixed per instantiation. Any value not
  // listed reads the current colour, as the default of pickArgument() does.
  const uint32_t* src = Source == ArgDiffuse    ? in.diffuse
                        : Source == ArgTexture  ? in.texel
                        : Source == ArgTFactor  ? in.factor
                        : Source == ArgSpecular ? in.specular
                                                : in.current;
  for (int i = 0; i < n; ++i) {
    uint32_t value = src[i];
    if (Complement) value = ~value;
    // Replication comes after the complement, so the inverted alpha is what spreads. With both
    // modifiers 0x40112233 becomes 0xBFEEDDCC and then 0xBFBFBFBF.
    if (Replicate) value = (value & 0xFF000000u) | ((value >> 24) * 0x010101u);
    out[i] = value;
  }
}

template <int Source>
ArgStep pickArgumentModifiers(uint8_t selector) {
  bool complement = (selector & ArgComplement) != 0, replicate = (selector & ArgAlphaReplicate) != 0;
  if (complement && replicate) return &argumentChunk<Source, true, true>;
  if (complement) return &argumentChunk<Source, true, false>;
  if (replicate) return &argumentChunk<Source, false, true>;
  return &argumentChunk<Source, false, false>;
}

ArgStep pickArgument(uint8_t selector) {
  // The low four bits name the source; the modifiers are tested on the whole selector in
  // pickArgumentModifiers().
  switch (selector & 0x0F) {
    case ArgDiffuse: return pickArgumentModifiers<ArgDiffuse>(selector);
    case ArgTexture: return pickArgumentModifiers<ArgTexture>(selector);
    case ArgTFactor: return pickArgumentModifiers<ArgTFactor>(selector);
    case ArgSpecular: return pickArgumentModifiers<ArgSpecular>(selector);
    default: return pickArgumentModifiers<ArgCurrent>(selector);
  }
}

template <TexOp Op>
void colourOpChunk(const uint32_t* a, const uint32_t* b, uint32_t* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = stageChannels(Op, a[i], b[i], 0, 16);
}

template <TexOp Op>
void alphaOpChunk(const uint32_t* a, const uint32_t* b, uint32_t* out, int n) {
  // Keeps the colour bytes already in `out` and replaces the top byte, so the colour step must
  // have run on the same buffer first.
  for (int i = 0; i < n; ++i) out[i] = (out[i] & 0x00FFFFFFu) | stageChannels(Op, a[i], b[i], 24, 24);
}

// One switch serves both channel groups: Holder is ColourOp or AlphaOp, and its `step` is the
// function instantiated for the operation.
template <template <TexOp> class Holder>
OpStep pickOp(TexOp op) {
  switch (op) {
    case TexOp::SelectArg2: return Holder<TexOp::SelectArg2>::step;
    case TexOp::Modulate: return Holder<TexOp::Modulate>::step;
    case TexOp::Modulate2X: return Holder<TexOp::Modulate2X>::step;
    case TexOp::Modulate4X: return Holder<TexOp::Modulate4X>::step;
    case TexOp::Add: return Holder<TexOp::Add>::step;
    default: return Holder<TexOp::SelectArg1>::step;  // unknown operations select their first argument
  }
}
template <TexOp Op>
struct ColourOp {
  static constexpr OpStep step = &colourOpChunk<Op>;
};
template <TexOp Op>
struct AlphaOp {
  static constexpr OpStep step = &alphaOpChunk<Op>;
};

// ---- alpha test, depth

template <Cmp C>
uint32_t alphaTestChunk(const uint32_t* colour, uint32_t reference, uint32_t live, int n) {
  for (int i = 0; i < n; ++i) {
    // Bit i of `live` stands for pixel i of the chunk. If pixel 2 of four fails, 0b1111 becomes
    // 0b1011. Pixels that are already dead are tested too, which changes nothing as bits are just
    // cleared.
    if (!comparePasses(C, alphaOf(colour[i]), reference)) live &= ~(1u << i);
  }
  return live;
}

// Step cannot be deduced from the arguments, so callers name it along with the holder:
// AlphaTestStep for the alpha test, DepthStep for depth.
template <template <Cmp> class Holder, typename Step>
Step pickCompare(Cmp c) {
  switch (c) {
    case Cmp::Never: return Holder<Cmp::Never>::step;
    case Cmp::Less: return Holder<Cmp::Less>::step;
    case Cmp::Equal: return Holder<Cmp::Equal>::step;
    case Cmp::LessEqual: return Holder<Cmp::LessEqual>::step;
    case Cmp::Greater: return Holder<Cmp::Greater>::step;
    case Cmp::NotEqual: return Holder<Cmp::NotEqual>::step;
    case Cmp::GreaterEqual: return Holder<Cmp::GreaterEqual>::step;
    default: return Holder<Cmp::Always>::step;
  }
}
template <Cmp C>
struct AlphaTest {
  static constexpr AlphaTestStep step = &alphaTestChunk<C>;
};

template <Format DF, Cmp C, bool Write>
uint32_t depthChunk(uint8_t* depth, const float* z, uint32_t live, int n) {
  // Must agree with the storage of the depth surface: Z16 takes 2 bytes, the other depth formats
  // 4.
  constexpr int bpp = DF == Format::Z16 ? 2 : 4;
  for (int i = 0; i < n; ++i) {
    // A pixel rejected earlier neither reads nor writes depth, so the holes of an alpha-tested
    // texture do not hide what is drawn behind them later.
    if ((live & (1u << i)) == 0) continue;
    uint8_t* p = depth + i * bpp;
    // The interpolated depth is converted to the buffer's own integer form before the comparison,
    // so both sides have the same precision.
    uint32_t value = depthToInt(DF, z[i]);
    if (!comparePasses(C, value, readDepth(DF, p))) {
      live &= ~(1u << i);
    } else if (Write) {
      writeDepth(DF, p, value);
    }
  }
  return live;
}
template <Format DF, bool Write>
struct DepthHolder {
  // pickCompare() wants a template with a single Cmp parameter; this nested one fixes the format
  // and the write flag and leaves the comparison open.
  template <Cmp C>
  struct With {
    static constexpr DepthStep step = &depthChunk<DF, C, Write>;
  };
};
template <Format DF>
DepthStep pickDepthFormat(Cmp c, bool write) {
  return write ? pickCompare<DepthHolder<DF, true>::template With, DepthStep>(c)
               : pickCompare<DepthHolder<DF, false>::template With, DepthStep>(c);
}
DepthStep pickDepth(Format f, Cmp c, bool write) {
  switch (f) {
    case Format::Z16: return pickDepthFormat<Format::Z16>(c, write);
    case Format::Z24X8: return pickDepthFormat<Format::Z24X8>(c, write);
    case Format::Z24S8: return pickDepthFormat<Format::Z24S8>(c, write);
    default: return pickDepthFormat<Format::Z32>(c, write);
  }
}

// ---- blending and writing

template <Format F>
void readChunk(const uint8_t* pixels, uint32_t* out, int n) {
  // Bytes per pixel: 3 for R8G8B8, 4 for the two 32-bit formats and 2 for the rest. A new format
  // of another size must be added here and in writeChunk().
  constexpr int bpp = F == Format::R8G8B8 ? 3 : (F == Format::X8R8G8B8 || F == Format::A8R8G8B8) ? 4 : 2;
  for (int i = 0; i < n; ++i) out[i] = decodeColour(F, pixels + i * bpp);
}

template <Format F, bool Dither>
void writeChunk(uint8_t* pixels, int32_t x, int32_t y, const uint32_t* colour, uint32_t live, int n) {
  constexpr int bpp = F == Format::R8G8B8 ? 3 : (F == Format::X8R8G8B8 || F == Format::A8R8G8B8) ? 4 : 2;
  for (int i = 0; i < n; ++i) {
    // The dither threshold takes the pixel's place on the target, x + i and y, not its index in
    // the chunk, so the pattern runs on across chunk borders.
    if (live & (1u << i)) encodeColour(F, pixels + i * bpp, colour[i], ditherThreshold(Dither, x + i, y));
  }
}

template <Format F>
struct FormatSteps {
  static constexpr ReadStep read = &readChunk<F>;
  static constexpr WriteStep write = &writeChunk<F, false>;
  static constexpr WriteStep writeDithered = &writeChunk<F, true>;
};

ReadStep pickRead(Format f) {
  switch (f) {
    case Format::R5G6B5: return FormatSteps<Format::R5G6B5>::read;
    case Format::X1R5G5B5: return FormatSteps<Format::X1R5G5B5>::read;
    case Format::A1R5G5B5: return FormatSteps<Format::A1R5G5B5>::read;
    case Format::A4R4G4B4: return FormatSteps<Format::A4R4G4B4>::read;
    case Format::R8G8B8: return FormatSteps<Format::R8G8B8>::read;
    case Format::A8R8G8B8: return FormatSteps<Format::A8R8G8B8>::read;
    default: return FormatSteps<Format::X8R8G8B8>::read;
  }
}

WriteStep pickWrite(Format f, bool dither) {
  switch (f) {
    case Format::R5G6B5: return dither ? FormatSteps<Format::R5G6B5>::writeDithered : FormatSteps<Format::R5G6B5>::write;
    case Format::X1R5G5B5:
      return dither ? FormatSteps<Format::X1R5G5B5>::writeDithered : FormatSteps<Format::X1R5G5B5>::write;
    case Format::A1R5G5B5:
      return dither ? FormatSteps<Format::A1R5G5B5>::writeDithered : FormatSteps<Format::A1R5G5B5>::write;
    case Format::A4R4G4B4:
      return dither ? FormatSteps<Format::A4R4G4B4>::writeDithered : FormatSteps<Format::A4R4G4B4>::write;
    // Formats with 8 bits per channel ignore the dither setting.
    case Format::R8G8B8: return FormatSteps<Format::R8G8B8>::write;
    case Format::A8R8G8B8: return FormatSteps<Format::A8R8G8B8>::write;
    default: return FormatSteps<Format::X8R8G8B8>::write;
  }
}

template <Blend B, bool Source>
void factorChunk(const uint32_t* src, const uint32_t* dst, uint32_t* factors, int n) {
  for (int i = 0; i < n; ++i) {
    uint32_t f = 0;
    // Computes a factor for each of the four channels and packs them as the colours are packed, so
    // mixChunk() can take factor and colour with the same shift.
    for (int shift = 0; shift < 32; shift += 8) f |= blendFactor(B, Source, src[i], dst[i], shift) << shift;
    factors[i] = f;
  }
}

template <bool Source>
FactorStep pickFactor(Blend b) {
  switch (b) {
    case Blend::Zero: return &factorChunk<Blend::Zero, Source>;
    case Blend::One: return &factorChunk<Blend::One, Source>;
    case Blend::SrcColor: return &factorChunk<Blend::SrcColor, Source>;
    case Blend::InvSrcColor: return &factorChunk<Blend::InvSrcColor, Source>;
    case Blend::SrcAlpha: return &factorChunk<Blend::SrcAlpha, Source>;
    case Blend::InvSrcAlpha: return &factorChunk<Blend::InvSrcAlpha, Source>;
    case Blend::DestAlpha: return &factorChunk<Blend::DestAlpha, Source>;
    case Blend::InvDestAlpha: return &factorChunk<Blend::InvDestAlpha, Source>;
    case Blend::DestColor: return &factorChunk<Blend::DestColor, Source>;
    case Blend::InvDestColor: return &factorChunk<Blend::InvDestColor, Source>;
    case Blend::SrcAlphaSat: return &factorChunk<Blend::SrcAlphaSat, Source>;
    // An unknown factor counts as One for the source and Zero for the target, which amounts to
    // drawing without blending.
    default: return Source ? &factorChunk<Blend::One, Source> : &factorChunk<Blend::Zero, Source>;
  }
}

void mixChunk(uint32_t* colour, const uint32_t* dst, const uint32_t* sf, const uint32_t* df, int n) {
  for (int i = 0; i < n; ++i) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      // Each channel is worked out in its own 32-bit value. A sum such as 200 + 100 = 300 is
      // limited to 255 before it is shifted back, or it would carry into the next channel.
      uint32_t s = mul255(channel(colour[i], shift), channel(sf[i], shift));
      uint32_t d = mul255(channel(dst[i], shift), channel(df[i], shift));
      out |= saturate255(s + d) << shift;
    }
    colour[i] = out;
  }
}

// Draws n neighbouring pixels of row y, from x on. The order is that of the pixel pipeline:
// interpolation, texture stages, specular, alpha test, depth, blending, write. n must be at least
// 1 and at most kChunk, the size of the arrays.
void runChunk(const CompiledDraw& d, const Triangle& t, int32_t x, int32_t y, int n) {
  const ChunkProgram& p = d.generic;
  Chunk c;
  c.x = x;
  c.y = y;
  c.count = n;
  // Sets one bit per pixel: n = 5 gives 0x1F. The shift needs n below 32, which limits how large
  // kChunk may be.
  c.live = (1u << n) - 1u;
  for (int i = 0; i < n; ++i) {
    // Attributes are evaluated from the pixel's absolute position, not stepped from its neighbour,
    // so no error builds up along the row and the place where a span is cut does not matter.
    PixelAttributes a = interpolateAt(t, x + i, y);
    c.u[i] = a.u;
    c.v[i] = a.v;
    c.z[i] = a.z;
    c.diffuse[i] = a.diffuse;
    c.specular[i] = a.specular;
  }

  // One buffer per stage: a stage reads the previous result through `current` while it writes its
  // own. With a single buffer the colour step would overwrite the alpha that is still needed
  // below.
  uint32_t buffers[2][kChunk];
  const uint32_t* current = c.diffuse;
  for (int s = 0; s < p.stageCount; ++s) {
    if (p.sample[s] != nullptr) p.sample[s](d.textures[s], c.u, c.v, c.texel[s], n);
    else std::fill(c.texel[s], c.texel[s] + n, 0xFFFFFFFFu);
    const StageSteps& st = p.stages[s];
    ArgInputs in{c.diffuse, current, c.texel[s], c.specular, d.textureFactor};
    uint32_t arg1[kChunk], arg2[kChunk];
    uint32_t* out = buffers[s];
    st.colourArg1(in, arg1, n);
    st.colourArg2(in, arg2, n);
    st.colourOp(arg1, arg2, out, n);
    if (st.alphaOp != nullptr) {
      // The colour step is done with arg1 and arg2 by now, so the alpha arguments can reuse them.
      st.alphaArg1(in, arg1, n);
      st.alphaArg2(in, arg2, n);
      st.alphaOp(arg1, arg2, out, n);
    } else {
      // With its alpha operation disabled, a stage passes on the alpha it received.
      for (int i = 0; i < n; ++i) out[i] = (out[i] & 0x00FFFFFFu) | (current[i] & 0xFF000000u);
    }
    current = out;
  }
  // With no active stage `current` still points at the diffuse colour, which then becomes the
  // pixel's colour.
  std::copy(current, current + n, c.colour);

  if (p.addSpecular) {
    for (int i = 0; i < n; ++i) c.colour[i] = addSpecular(c.colour[i], c.specular[i]);
  }
  if (p.alphaTest != nullptr) c.live = p.alphaTest(c.colour, d.state.alphaRef, c.live, n);
  // Runs after the alpha test and just while some pixel is live, since this step may also write
  // depth.
  if (p.depth != nullptr && c.live != 0) c.live = p.depth(pixelAddress(d.target.depth, x, y), c.z, c.live, n);
  if (c.live == 0) return;

  uint8_t* pixels = pixelAddress(d.target.colour, x, y);
  // Set just when blending is on, and compileChunkProgram() sets both factor steps along with it.
  // Blending works on the whole chunk, dead pixels included; the live mask is applied by the write
  // step.
  if (p.readTarget != nullptr) {
    uint32_t dst[kChunk], sf[kChunk], df[kChunk];
    p.readTarget(pixels, dst, n);
    p.sourceFactor(c.colour, dst, sf, n);
    p.destFactor(c.colour, dst, df, n);
    mixChunk(c.colour, dst, sf, df, n);
  }
  p.write(pixels, x, y, c.colour, c.live, n);
}

}  // namespace

// Chooses the steps that runChunk() calls for this draw. The state, textures, samplers, target and
// depthActive must be final before this runs, because the steps are not chosen again when they
// change later.
void compileChunkProgram(CompiledDraw& d) {
  const State& s = d.state;
  ChunkProgram& p = d.generic;
  // Clears the steps of an earlier compile: runChunk() takes a null pointer as "skip this step",
  // so a stale one would still run.
  p = ChunkProgram{};
  // Stages end at the first disabled one, so stage 1 has no effect while stage 0 is disabled, even
  // if it is set up.
  for (int i = 0; i < 2 && s.stage[i].colorOp != TexOp::Disable; ++i) {
    const StageState& st = s.stage[i];
    p.sample[i] = pickSample(d.textures[i], d.samplers[i]);
    StageSteps& steps = p.stages[i];
    steps.colourArg1 = pickArgument(st.colorArg1);
    steps.colourArg2 = pickArgument(st.colorArg2);
    steps.colourOp = pickOp<ColourOp>(st.colorOp);
    // When disabled, alphaOp stays null and runChunk() carries the previous alpha through.
    if (st.alphaOp != TexOp::Disable) {
      steps.alphaArg1 = pickArgument(st.alphaArg1);
      steps.alphaArg2 = pickArgument(st.alphaArg2);
      steps.alphaOp = pickOp<AlphaOp>(st.alphaOp);
    }
    p.stageCount = i + 1;
  }
  p.addSpecular = s.specular;
  if (s.alphaTest) p.alphaTest = pickCompare<AlphaTest, AlphaTestStep>(s.alphaFunc);
  if (d.depthActive) p.depth = pickDepth(d.target.depth.format, s.zFunc, s.zWrite);
  if (s.alphaBlend) {
    p.readTarget = pickRead(d.target.colour.format);
    p.sourceFactor = pickFactor<true>(s.srcBlend);
    p.destFactor = pickFactor<false>(s.destBlend);
  }
  p.write = pickWrite(d.target.colour.format, s.dither);
}

void genericSpans(const CompiledDraw& d, const Triangle& t, const Span* spans, int count) {
  for (int k = 0; k < count; ++k) {
    const Span& span = spans[k];
    // x1 is exclusive, so a span with x0 equal to x1 draws nothing. Longer spans are cut into full
    // chunks and a shorter last one, which keeps n within 1 to kChunk.
    for (int32_t x = span.x0; x < span.x1; x += kChunk) runChunk(d, t, x, span.y, std::min(kChunk, span.x1 - x));
  }
}

}  // namespace raster
