// State translation. Values out of range fall back to what DirectX treats them
// as, so a program cannot hand the rasterizer an enumerator it does not know.
#include "raster_glue.h"

namespace d3d {
namespace {

// Translates a Direct3D state block into the record the rasterizer draws with, and viewports and
// clear flags into its own types. compileState reads the raw DWORDs once, sends each enumerator
// through a range check with a fallback, and then settles which texture stages are off. Nothing is
// stored here, so the result depends on the arguments alone. The enumerator casts rely on the
// raster enums being numbered like the DirectX ones.
raster::Cmp toCmp(DWORD v, raster::Cmp fallback) {
  return (v >= D3DCMP_NEVER && v <= D3DCMP_ALWAYS) ? static_cast<raster::Cmp>(v) : fallback;
}

// The callers' fallbacks are One for the source and Zero for the destination, which together
// simply overwrite the target.
raster::Blend toBlend(DWORD v, raster::Blend fallback) {
  return (v >= D3DBLEND_ZERO && v <= D3DBLEND_SRCALPHASAT) ? static_cast<raster::Blend>(v) : fallback;
}

// BOTHSRCALPHA and BOTHINVSRCALPHA set the source factor and imply the other.
void applyBlend(const DWORD* r, raster::State& s) {
  const DWORD src = r[D3DRENDERSTATE_SRCBLEND];
  // These two ignore DESTBLEND: BOTHSRCALPHA gives SrcAlpha with InvSrcAlpha, and BOTHINVSRCALPHA
  // the reverse.
  if (src == D3DBLEND_BOTHSRCALPHA || src == D3DBLEND_BOTHINVSRCALPHA) {
    const bool inverse = src == D3DBLEND_BOTHINVSRCALPHA;
    s.srcBlend = inverse ? raster::Blend::InvSrcAlpha : raster::Blend::SrcAlpha;
    s.destBlend = inverse ? raster::Blend::SrcAlpha : raster::Blend::InvSrcAlpha;
    return;
  }
  s.srcBlend = toBlend(src, raster::Blend::One);
  s.destBlend = toBlend(r[D3DRENDERSTATE_DESTBLEND], raster::Blend::Zero);
}

raster::TexOp toTexOp(DWORD v) {
  return supportedTextureOp(v) ? static_cast<raster::TexOp>(v) : raster::TexOp::Disable;
}

// An unknown source becomes CURRENT while the modifier bits survive. For example 0x17 has source
// 7, above SPECULAR (4), so it turns into CURRENT (1) with COMPLEMENT (0x10), giving 0x11.
uint8_t toArg(DWORD v) {
  const DWORD source = v & D3DTA_SELECTMASK;
  const DWORD modifiers = v & (D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE);
  return static_cast<uint8_t>((source <= D3DTA_SPECULAR ? source : D3DTA_CURRENT) | modifiers);
}

// Serves both filters because the point enumerators for magnification and minification share the
// value 1. Anything else, anisotropic included, is drawn as linear.
raster::Filter toFilter(DWORD v) { return v == D3DTFG_POINT ? raster::Filter::Point : raster::Filter::Linear; }

raster::Address toAddress(DWORD v) {
  switch (v) {
    case D3DTADDRESS_MIRROR: return raster::Address::Mirror;
    case D3DTADDRESS_CLAMP:
    // Border addressing is drawn as clamping, so the border colour plays no part.
    case D3DTADDRESS_BORDER: return raster::Address::Clamp;
    default: return raster::Address::Wrap;
  }
}

raster::StageState toStage(const DWORD* s) {
  raster::StageState out;
  out.colorOp = toTexOp(s[D3DTSS_COLOROP]);
  out.colorArg1 = toArg(s[D3DTSS_COLORARG1]);
  out.colorArg2 = toArg(s[D3DTSS_COLORARG2]);
  out.alphaOp = toTexOp(s[D3DTSS_ALPHAOP]);
  out.alphaArg1 = toArg(s[D3DTSS_ALPHAARG1]);
  out.alphaArg2 = toArg(s[D3DTSS_ALPHAARG2]);
  out.magFilter = toFilter(s[D3DTSS_MAGFILTER]);
  out.minFilter = toFilter(s[D3DTSS_MINFILTER]);
  out.addressU = toAddress(s[D3DTSS_ADDRESSU]);
  out.addressV = toAddress(s[D3DTSS_ADDRESSV]);
  // The upper half carries the flags for generated coordinates; only the set index is kept, so
  // 0x00010001 becomes 1.
  out.texCoordIndex = s[D3DTSS_TEXCOORDINDEX] & 0xFFFF;
  return out;
}

}  // namespace

// Accepts 1 (DISABLE) to 7 (ADD); zero is refused too, so toTexOp turns a stage still holding zero
// into a disabled one.
bool supportedTextureOp(DWORD op) { return op >= D3DTOP_DISABLE && op <= D3DTOP_ADD; }

raster::State compileState(const StateBlock& block, bool hasDepth) {
  const DWORD* r = block.render;
  raster::State s;
  // Any value but FALSE enables the test, so USEW acts like TRUE here.
  s.zEnable = hasDepth && r[D3DRENDERSTATE_ZENABLE] != D3DZB_FALSE;
  s.zWrite = r[D3DRENDERSTATE_ZWRITEENABLE] != FALSE;
  s.zFunc = toCmp(r[D3DRENDERSTATE_ZFUNC], raster::Cmp::LessEqual);
  s.alphaBlend = r[D3DRENDERSTATE_ALPHABLENDENABLE] != FALSE;
  applyBlend(r, s);
  s.alphaTest = r[D3DRENDERSTATE_ALPHATESTENABLE] != FALSE;
  s.alphaFunc = toCmp(r[D3DRENDERSTATE_ALPHAFUNC], raster::Cmp::Always);
  // Only the low byte counts: 0x1FF compares as 0xFF.
  s.alphaRef = static_cast<uint8_t>(r[D3DRENDERSTATE_ALPHAREF] & 0xFF);
  const DWORD cull = r[D3DRENDERSTATE_CULLMODE];
  s.cull = (cull >= D3DCULL_NONE && cull <= D3DCULL_CCW) ? static_cast<raster::Cull>(cull) : raster::Cull::CCW;
  const DWORD shade = r[D3DRENDERSTATE_SHADEMODE];
  s.shade = (shade >= D3DSHADE_FLAT && shade <= D3DSHADE_PHONG) ? static_cast<raster::Shade>(shade)
                                                                  : raster::Shade::Gouraud;
  s.dither = r[D3DRENDERSTATE_DITHERENABLE] != FALSE;
  s.specular = r[D3DRENDERSTATE_SPECULARENABLE] != FALSE;
  s.perspective = r[D3DRENDERSTATE_TEXTUREPERSPECTIVE] != FALSE;
  s.textureFactor = r[D3DRENDERSTATE_TEXTUREFACTOR];
  // Of the eight stages in the block only the first two reach the rasterizer.
  s.stage[0] = toStage(block.stage[0]);
  s.stage[1] = toStage(block.stage[1]);
  // A disabled stage ends the cascade: later stages are off whatever they say.
  if (s.stage[0].colorOp == raster::TexOp::Disable) {
    s.stage[0].alphaOp = raster::TexOp::Disable;
    s.stage[1].colorOp = raster::TexOp::Disable;
  }
  // Must come after the check on stage 0, which may just have switched this colour operation off;
  // the alpha operation then follows it.
  if (s.stage[1].colorOp == raster::TexOp::Disable) s.stage[1].alphaOp = raster::TexOp::Disable;
  return s;
}

raster::Viewport toRasterViewport(const D3DVIEWPORT7& v) {
  raster::Viewport out;
  out.x = static_cast<int32_t>(v.dwX);
  out.y = static_cast<int32_t>(v.dwY);
  out.width = static_cast<int32_t>(v.dwWidth);
  out.height = static_cast<int32_t>(v.dwHeight);
  out.minZ = v.dvMinZ;
  out.maxZ = v.dvMaxZ;
  return out;
}

// Bits other than these three are dropped.
uint32_t toRasterClearFlags(DWORD flags) {
  uint32_t out = 0;
  if (flags & D3DCLEAR_TARGET) out |= raster::ClearTarget;
  if (flags & D3DCLEAR_ZBUFFER) out |= raster::ClearZ;
  if (flags & D3DCLEAR_STENCIL) out |= raster::ClearStencil;
  return out;
}

}  // namespace d3d
