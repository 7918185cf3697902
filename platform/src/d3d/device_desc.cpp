// Device capabilities: what the rasterizer does, the rest from the machine.
#include "device_desc.h"

#include <cstring>

#include "ddraw/driver.h"

namespace d3d {
namespace {

// Fills in the capability description a program reads before choosing how to draw. The flags come
// in layers: a base set for each device, an addition for hardware ones and one more for the
// transform-and-light kind. Depths, texture size limits and Z comparisons are copied from the
// machine's device specification, while blending, shading and filtering are fixed here to suit the
// rasterizer. A change to what the rasterizer can do therefore needs a matching change in these
// constants.
constexpr DWORD kSoftwareDevCaps = D3DDEVCAPS_FLOATTLVERTEX | D3DDEVCAPS_EXECUTESYSTEMMEMORY |
                                   D3DDEVCAPS_TLVERTEXSYSTEMMEMORY | D3DDEVCAPS_TEXTURESYSTEMMEMORY |
                                   D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_DRAWPRIMITIVES2 |
                                   D3DDEVCAPS_DRAWPRIMITIVES2EX;
// Added to the software set, not used in its place, so a hardware device still reports
// system-memory vertices and textures.
constexpr DWORD kHardwareDevCaps = D3DDEVCAPS_EXECUTEVIDEOMEMORY | D3DDEVCAPS_TLVERTEXVIDEOMEMORY |
                                   D3DDEVCAPS_TEXTUREVIDEOMEMORY | D3DDEVCAPS_CANRENDERAFTERFLIP |
                                   D3DDEVCAPS_HWRASTERIZATION;

// The factors valid on both sides of a blend. Those that apply to the source alone are added where
// the source caps are set.
constexpr DWORD kBlendCaps = D3DPBLENDCAPS_ZERO | D3DPBLENDCAPS_ONE | D3DPBLENDCAPS_SRCCOLOR |
                             D3DPBLENDCAPS_INVSRCCOLOR | D3DPBLENDCAPS_SRCALPHA | D3DPBLENDCAPS_INVSRCALPHA |
                             D3DPBLENDCAPS_DESTALPHA | D3DPBLENDCAPS_INVDESTALPHA | D3DPBLENDCAPS_DESTCOLOR |
                             D3DPBLENDCAPS_INVDESTCOLOR | D3DPBLENDCAPS_SRCALPHASAT;

// The structure starts zeroed, so a capability not named below is reported as absent.
D3DPRIMCAPS triangleCaps(const platform::DeviceSpec& device) {
  D3DPRIMCAPS c{};
  c.dwSize = sizeof c;
  c.dwMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW;
  c.dwRasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_SUBPIXEL;
  c.dwZCmpCaps = device.zCmpCaps;
  c.dwSrcBlendCaps = kBlendCaps | D3DPBLENDCAPS_BOTHSRCALPHA | D3DPBLENDCAPS_BOTHINVSRCALPHA;
  c.dwDestBlendCaps = kBlendCaps;
  c.dwAlphaCmpCaps = 0xFF;
  c.dwShadeCaps = D3DPSHADECAPS_COLORFLATRGB | D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_SPECULARFLATRGB |
                  D3DPSHADECAPS_SPECULARGOURAUDRGB | D3DPSHADECAPS_ALPHAFLATBLEND | D3DPSHADECAPS_ALPHAGOURAUDBLEND;
  c.dwTextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA;
  // Mipmapping is offered with point selection only: MIPFLINEAR is left out, so blending between
  // two levels is not advertised.
  c.dwTextureFilterCaps = D3DPTFILTERCAPS_NEAREST | D3DPTFILTERCAPS_LINEAR | D3DPTFILTERCAPS_MINFPOINT |
                          D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MAGFPOINT |
                          D3DPTFILTERCAPS_MAGFLINEAR;
  c.dwTextureBlendCaps = D3DPTBLENDCAPS_MODULATE | D3DPTBLENDCAPS_COPY | D3DPTBLENDCAPS_ADD;
  c.dwTextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                           D3DPTADDRESSCAPS_INDEPENDENTUV;
  return c;
}

}  // namespace

// Overwrites the whole structure, so nothing the caller stored in it beforehand survives.
void describeDevice(const platform::DeviceSpec& device, D3DDEVICEDESC7& desc) {
  std::memset(&desc, 0, sizeof desc);
  desc.dwDevCaps = kSoftwareDevCaps;
  if (device.hardware) desc.dwDevCaps |= kHardwareDevCaps;
  // Tests the kind separately from the hardware flag. A TnLHal device with hardware set thus gets
  // all three layers, and another hardware device gets two.
  if (device.kind == platform::DeviceKind::TnLHal) desc.dwDevCaps |= D3DDEVCAPS_HWTRANSFORMANDLIGHT;
  desc.dpcTriCaps = triangleCaps(device);
  desc.dpcLineCaps = desc.dpcTriCaps;
  desc.dwDeviceRenderBitDepth = device.renderBitDepths;
  desc.dwDeviceZBufferBitDepth = device.zBufferBitDepths;
  desc.dwMinTextureWidth = 1;
  desc.dwMinTextureHeight = 1;
  desc.dwMaxTextureWidth = device.maxTextureWidth;
  desc.dwMaxTextureHeight = device.maxTextureHeight;
  desc.dwMaxTextureRepeat = 8192;
  desc.dwMaxTextureAspectRatio = 0;
  desc.dwMaxAnisotropy = 1;
  desc.dwFVFCaps = 1;  // one set of texture coordinates
  desc.dwTextureOpCaps = D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 |
                         D3DTEXOPCAPS_MODULATE | D3DTEXOPCAPS_MODULATE2X | D3DTEXOPCAPS_MODULATE4X |
                         D3DTEXOPCAPS_ADD;
  // Both limits must agree with Device::draw, which passes exactly two texture slots to the
  // rasterizer. Raising them here alone would promise stages whose textures are not handed over.
  desc.wMaxTextureBlendStages = 2;
  desc.wMaxSimultaneousTextures = 2;
  desc.dvMaxVertexW = 1.0e10f;
  desc.deviceGUID = ddraw::deviceGuid(device);
}

}  // namespace d3d
