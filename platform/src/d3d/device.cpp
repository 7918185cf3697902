// The device: creation, render targets, scenes, states, textures and Load.
#include "device.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "core/desktop.h"
#include "ddraw/direct_draw.h"
#include "device_desc.h"
#include "direct3d.h"
#include "dxcore/calls.h"
#include "dxcore/flag_text.h"
#include "dxcore/pixel_format.h"
#include "raster_glue.h"
#include "raster_switches.h"

namespace d3d {
namespace {

// The braces zero all sixteen elements first, so just the diagonal is left to set.
D3DMATRIX identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

// The colour formats that a render target may have. Anything else, Unknown included, makes
// checkTarget refuse the surface.
bool renderableFormat(raster::Format f) {
  switch (f) {
    case raster::Format::R5G6B5:
    case raster::Format::X1R5G5B5:
    case raster::Format::R8G8B8:
    case raster::Format::X8R8G8B8:
    case raster::Format::A8R8G8B8:
      return true;
    default:
      return false;
  }
}

std::string stateArgs(DWORD state, DWORD value) {
  // With formatting off the string stays empty and nothing is printed, which matters for calls
  // made many times a frame.
  if (!dxcore::formatting()) return {};
  char text[48];
  std::snprintf(text, sizeof text, "%u=0x%X", static_cast<unsigned>(state), static_cast<unsigned>(value));
  return text;
}

std::string stageArgs(DWORD stage, DWORD state, DWORD value) {
  if (!dxcore::formatting()) return {};
  // Large enough for the longest text: "stage ", two numbers of ten digits, the separators and
  // eight hex digits come to 38 characters.
  char text[64];
  std::snprintf(text, sizeof text, "stage %u %u=0x%X", static_cast<unsigned>(stage), static_cast<unsigned>(state),
                static_cast<unsigned>(value));
  return text;
}

// Null for a type without a name here; transformArgs then prints its number.
const char* transformName(D3DTRANSFORMSTATETYPE type) {
  switch (type) {
    case D3DTRANSFORMSTATE_WORLD: return "D3DTRANSFORMSTATE_WORLD";
    case D3DTRANSFORMSTATE_VIEW: return "D3DTRANSFORMSTATE_VIEW";
    case D3DTRANSFORMSTATE_PROJECTION: return "D3DTRANSFORMSTATE_PROJECTION";
    case D3DTRANSFORMSTATE_WORLD1: return "D3DTRANSFORMSTATE_WORLD1";
    case D3DTRANSFORMSTATE_WORLD2: return "D3DTRANSFORMSTATE_WORLD2";
    case D3DTRANSFORMSTATE_WORLD3: return "D3DTRANSFORMSTATE_WORLD3";
    case D3DTRANSFORMSTATE_TEXTURE0: return "D3DTRANSFORMSTATE_TEXTURE0";
    case D3DTRANSFORMSTATE_TEXTURE1: return "D3DTRANSFORMSTATE_TEXTURE1";
    case D3DTRANSFORMSTATE_TEXTURE2: return "D3DTRANSFORMSTATE_TEXTURE2";
    case D3DTRANSFORMSTATE_TEXTURE3: return "D3DTRANSFORMSTATE_TEXTURE3";
    case D3DTRANSFORMSTATE_TEXTURE4: return "D3DTRANSFORMSTATE_TEXTURE4";
    case D3DTRANSFORMSTATE_TEXTURE5: return "D3DTRANSFORMSTATE_TEXTURE5";
    case D3DTRANSFORMSTATE_TEXTURE6: return "D3DTRANSFORMSTATE_TEXTURE6";
    case D3DTRANSFORMSTATE_TEXTURE7: return "D3DTRANSFORMSTATE_TEXTURE7";
    default: return nullptr;
  }
}

// The transform state by name, an unknown one by number; "null" after it when no
// matrix is given.
std::string transformArgs(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) {
  if (!dxcore::formatting()) return {};
  const char* name = transformName(type);
  std::string text = name ? std::string(name) : std::to_string(static_cast<unsigned>(type));
  if (matrix == nullptr) text += " null";
  return text;
}

}  // namespace

// Chooses how a device draws. The reference device has its own mode on every platform; the others
// get a fast one, parallel where the device counts as hardware and the build has threads.
raster::Mode rasterModeFor(const platform::DeviceSpec& device) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  // A browser page without threads: every device draws on the program's thread.
  if (device.kind != platform::DeviceKind::Reference) return raster::Mode::Fast;
#endif
  switch (device.kind) {
    case platform::DeviceKind::Reference: return raster::Mode::Reference;
    case platform::DeviceKind::Hal:
    case platform::DeviceKind::TnLHal: return raster::Mode::FastParallel;
    // Other kinds go by the hardware flag: the RGB emulation device of the default machine has it
    // false and gets Fast.
    default: return device.hardware ? raster::Mode::FastParallel : raster::Mode::Fast;
  }
}

// ---------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------

Device::Device(Direct3D* direct3D, const platform::DeviceSpec& spec)
    : direct3D_(dxcore::ComPtr<IDirect3D7>::retain(direct3D)),
      spec_(spec),
      raster_(rasterChoiceFor(rasterModeFor(spec)).mode, rasterChoiceFor(rasterModeFor(spec)).workers) {
  // Until the program sets a transform, GetTransform returns the identity and MultiplyTransform
  // yields the given matrix unchanged.
  for (D3DMATRIX& m : transforms_) m = identity();
  // Hands out a plain pointer to this device, so the destructor has to take it back.
  dxcore::addRenderingClient(this);
}

Device::~Device() {
  // Queued draws may still use the memory of the target, the Z-buffer and the textures, so they
  // are finished before the members release those surfaces.
  raster_.flush();
  dxcore::removeRenderingClient(this);
}

// Checks the target, builds the device and binds the target to it. `out` is written on success
// alone; a failure leaves it as the caller had it.
HRESULT Device::create(Direct3D* direct3D, const platform::DeviceSpec& spec, LPDIRECTDRAWSURFACE7 target,
                       LPDIRECT3DDEVICE7* out) {
  ddraw::Surface* surface = ddraw::Surface::from(target);
  if (surface == nullptr) return DDERR_INVALIDPARAMS;
  // Drivers are compared by address: the surface must come from the very driver object that this
  // Direct3D object uses, not from one with equal properties.
  if (&surface->driver() != &direct3D->driver()) return DDERR_INVALIDPARAMS;
  auto* device = new (std::nothrow) Device(direct3D, spec);
  if (device == nullptr) return DDERR_OUTOFMEMORY;
  // checkTarget needs the device's own spec, so the device exists before its target is accepted; a
  // refused target gives it back through Release.
  if (HRESULT hr = device->checkTarget(surface); hr != D3D_OK) {
    device->Release();
    return hr;
  }
  device->attachTarget(surface);
  // Must follow attachTarget, which fills depth_: the defaults depend on whether there is a
  // Z-buffer.
  device->state_.setDefaults(device->depth() != nullptr);
  *out = device;
  return D3D_OK;
}

void Device::finishRendering() { raster_.flush(); }

// Queues a copy of the rows behind the draws already queued, so the program need not wait for
// them. A return of 0 from the checks here means that nothing was copied or queued and the caller
// still has the copy to make; otherwise the result is what copyAfterDraws gives.
uint64_t Device::copyAfterRendering(const dxcore::PixelRows& rows, uint8_t* to, int32_t toPitch) {
  if (!raster_.queued() || rows.bits == nullptr || rows.width == 0 || rows.height == 0) return 0;
  // The copy moves bytes: any colour format of the pixel's size will do.
  raster::Format format = raster::Format::Unknown;
  switch (rows.bytesPerPixel) {
    case 2: format = raster::Format::R5G6B5; break;
    case 3: format = raster::Format::R8G8B8; break;
    case 4: format = raster::Format::X8R8G8B8; break;
    default: return 0;
  }
  // raster::Surface holds a writable pointer, hence the cast; the rows serve as the source of the
  // copy.
  raster::Surface from{const_cast<uint8_t*>(rows.bits), rows.pitch, static_cast<int32_t>(rows.width),
                       static_cast<int32_t>(rows.height), format};
  return raster_.copyAfterDraws(from, to, toPitch);
}

HRESULT Device::QueryInterface(REFIID riid, void** object) {
  // Like most methods of this class, the body is a lambda passed to traced with the method's name
  // and arguments. A return inside it ends the lambda and gives the call's result, so early exits
  // are traced too.
  return dxcore::traced("IDirect3DDevice7::QueryInterface", dxcore::text::iid(riid), [&] {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // The caller's pointer is already null here, so a refused interface never leaves an old value
    // behind.
    if (riid != IID_IDirect3DDevice7 && riid != dxcore::kIidUnknown) return E_NOINTERFACE;
    // The pointer handed out carries a reference of its own, which the caller releases.
    AddRef();
    *object = static_cast<IDirect3DDevice7*>(this);
    return S_OK;
  });
}

// ---------------------------------------------------------------------------
// Render targets
// ---------------------------------------------------------------------------

// Hardware devices draw only into video memory and need their Z-buffer there;
// the software rasterizers need theirs in system memory.
HRESULT Device::checkTarget(ddraw::Surface* target) const {
  // The order of the checks decides which error a surface with several faults reports: capability
  // first, then loss, format, memory and last the Z-buffer.
  if (!(target->caps().dwCaps & DDSCAPS_3DDEVICE)) return DDERR_INVALIDCAPS;
  if (target->lost()) return DDERR_SURFACELOST;
  const DDPIXELFORMAT format = target->format();
  if (!renderableFormat(dxcore::rasterFormat(format))) return DDERR_INVALIDPIXELFORMAT;
  // A second test, against this device: the add-on HAL renders at 16 bits alone, so it refuses an
  // X8R8G8B8 target that renderableFormat has just let through.
  if (!(dxcore::bitDepthFlag(format.dwRGBBitCount) & spec_.renderBitDepths)) return DDERR_INVALIDPIXELFORMAT;
  if (spec_.hardware && !target->inVideoMemory()) return D3DERR_SURFACENOTINVIDMEM;
  // A Z-buffer is optional, but one that is attached has to pass as well, or the whole target is
  // refused.
  ddraw::Surface* z = target->attachedZBuffer();
  if (z == nullptr) return D3D_OK;
  if (z->lost()) return DDERR_SURFACELOST;
  if (dxcore::rasterFormat(z->format()) == raster::Format::Unknown) return DDERR_INVALIDPIXELFORMAT;
  if (spec_.hardware && !z->inVideoMemory()) return D3DERR_ZBUFF_NEEDS_VIDEOMEMORY;
  if (!spec_.hardware && z->inVideoMemory()) return D3DERR_ZBUFF_NEEDS_SYSTEMMEMORY;
  return D3D_OK;
}

// Binds a target that checkTarget has accepted; it checks nothing itself. References are held on
// both surfaces, so they outlive the program's own release of them.
void Device::attachTarget(ddraw::Surface* target) {
  target_ = dxcore::ComPtr<IDirectDrawSurface7>::retain(target);
  // Takes the Z-buffer attached at this moment, or none.
  depth_ = dxcore::ComPtr<IDirectDrawSurface7>::retain(target->attachedZBuffer());
  // A new target resets the viewport to its full size and the depth range 0 to 1, so a viewport
  // the program set before is lost and must be set again.
  viewport_ = D3DVIEWPORT7{0, 0, target->width(), target->height(), 0.0f, 1.0f};
  // Emptied, so that it does not go on describing the target just replaced.
  boundColor_ = raster::Surface{};
}

HRESULT Device::SetRenderTarget(LPDIRECTDRAWSURFACE7 target, DWORD flags) {
  return dxcore::traced("IDirect3DDevice7::SetRenderTarget", {}, [&] {
    ddraw::Surface* surface = ddraw::Surface::from(target);
    if (surface == nullptr || flags != 0) return DDERR_INVALIDPARAMS;
    // `this->` is needed because the parameter hides the method target().
    if (&surface->driver() != &this->target()->driver()) return DDERR_INVALIDPARAMS;
    // Checked before anything changes: a refused surface leaves the old target, Z-buffer and
    // viewport in force.
    if (HRESULT hr = checkTarget(surface); hr != D3D_OK) return hr;
    // The draws queued for the old target go on; only the old target's memory
    // going away (its last release) waits for them.
    attachTarget(surface);
    return D3D_OK;
  });
}

HRESULT Device::GetRenderTarget(LPDIRECTDRAWSURFACE7* target) {
  return dxcore::traced("IDirect3DDevice7::GetRenderTarget", {}, [&] {
    // What share() hands out is a reference for the caller to release, as COM asks; the device
    // keeps its own.
    if (target == nullptr) return DDERR_INVALIDPARAMS;
    *target = target_.share();
    return D3D_OK;
  });
}

// checkTarget looks at a surface when it is bound, but a surface can be lost later, by a mode
// change for instance, so a scene asks again before it starts.
HRESULT Device::checkTargetAlive() const {
  if (target()->lost()) return DDERR_SURFACELOST;
  if (depth() != nullptr && depth()->lost()) return DDERR_SURFACELOST;
  return D3D_OK;
}

// ---------------------------------------------------------------------------
// Scenes
// ---------------------------------------------------------------------------

HRESULT Device::BeginScene() {
  return dxcore::traced("IDirect3DDevice7::BeginScene", {}, [&] {
    // Scenes do not nest: a second BeginScene fails and leaves the first one open.
    if (inScene_) return D3DERR_SCENE_IN_SCENE;
    // On a lost surface inScene_ stays false, so the program owes no EndScene.
    if (HRESULT hr = checkTargetAlive(); hr != D3D_OK) return hr;
    inScene_ = true;
    return D3D_OK;
  });
}

HRESULT Device::EndScene() {
  return dxcore::traced("IDirect3DDevice7::EndScene", {}, [&] {
    if (!inScene_) return D3DERR_SCENE_NOT_IN_SCENE;
    // Cleared before the drawing is finished or submitted, so a new scene can begin once this call
    // returns.
    inScene_ = false;
    // Drawing straight into the primary surface is its presentation: nothing flips
    // or blits it afterwards, so the scene is finished here. Any other scene runs
    // on behind the program until someone needs its memory.
    if (target()->isScreen()) {
      // Must come before framePresented, which shows the screen memory: the other way round, draws
      // still queued would be missing from the picture.
      finishRendering();
      platform::desktop::framePresented();
    } else {
      raster_.submit();
    }
    return D3D_OK;
  });
}

// ---------------------------------------------------------------------------
// Viewport and transforms
// ---------------------------------------------------------------------------

HRESULT Device::SetViewport(LPD3DVIEWPORT7 viewport) {
  std::string args;
  // The text is built out here because traced takes it ready-made. A null viewport is legal input
  // at this point and is refused further down.
  if (dxcore::formatting())
    args = viewport == nullptr
               ? "null"
               : dxcore::text::printed("%u,%u %ux%u z %g-%g", static_cast<unsigned>(viewport->dwX),
                                       static_cast<unsigned>(viewport->dwY), static_cast<unsigned>(viewport->dwWidth),
                                       static_cast<unsigned>(viewport->dwHeight), static_cast<double>(viewport->dvMinZ),
                                       static_cast<double>(viewport->dvMaxZ));
  return dxcore::traced("IDirect3DDevice7::SetViewport", std::move(args), [&] {
    if (viewport == nullptr || viewport->dwWidth == 0 || viewport->dwHeight == 0) return DDERR_INVALIDPARAMS;
    // Added in 64 bits so that a huge offset cannot wrap: x 0xFFFFFFFF with width 2 gives
    // 4294967297 and is refused, where a 32-bit sum would give 1 and pass.
    const uint64_t right = uint64_t{viewport->dwX} + viewport->dwWidth;
    const uint64_t bottom = uint64_t{viewport->dwY} + viewport->dwHeight;
    if (right > target()->width() || bottom > target()->height()) return DDERR_INVALIDPARAMS;
    // Written as the negation of the valid range, so that a NaN, for which every comparison is
    // false, is refused too. Equal limits are allowed.
    if (!(viewport->dvMinZ >= 0.0f && viewport->dvMaxZ <= 1.0f && viewport->dvMinZ <= viewport->dvMaxZ))
      return DDERR_INVALIDPARAMS;
    // Reached after all checks, so a refused viewport leaves the current one untouched.
    viewport_ = *viewport;
    return D3D_OK;
  });
}

HRESULT Device::GetViewport(LPD3DVIEWPORT7 viewport) {
  return dxcore::traced("IDirect3DDevice7::GetViewport", {}, [&] {
    if (viewport == nullptr) return DDERR_INVALIDPARAMS;
    *viewport = viewport_;
    return D3D_OK;
  });
}

// Finds the slot of a transform, or null for a type without one; the three transform methods turn
// that null into DDERR_INVALIDPARAMS.
D3DMATRIX* Device::transform(D3DTRANSFORMSTATETYPE type) {
  const DWORD t = static_cast<DWORD>(type);
  // World, view, projection and world 1 to 3 are numbered 1 to 6 and take slots 0 to 5.
  if (t >= D3DTRANSFORMSTATE_WORLD && t <= D3DTRANSFORMSTATE_WORLD3) return &transforms_[t - 1];
  // The texture transforms are numbered from 16 and follow in slots 6 to 13: texture 2 is 18, and
  // 6 + 18 - 16 gives slot 8.
  if (t >= D3DTRANSFORMSTATE_TEXTURE0 && t <= D3DTRANSFORMSTATE_TEXTURE7)
    return &transforms_[6 + t - D3DTRANSFORMSTATE_TEXTURE0];
  return nullptr;
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE type, LPD3DMATRIX matrix) {
  return dxcore::traced("IDirect3DDevice7::SetTransform", transformArgs(type, matrix), [&] {
    D3DMATRIX* slot = transform(type);
    if (slot == nullptr || matrix == nullptr) return DDERR_INVALIDPARAMS;
    *slot = *matrix;
    return D3D_OK;
  });
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE type, LPD3DMATRIX matrix) {
  return dxcore::traced("IDirect3DDevice7::GetTransform", transformArgs(type, matrix), [&] {
    D3DMATRIX* slot = transform(type);
    if (slot == nullptr || matrix == nullptr) return DDERR_INVALIDPARAMS;
    *matrix = *slot;
    return D3D_OK;
  });
}

// The given matrix times the current one, as DirectX orders it.
HRESULT Device::MultiplyTransform(D3DTRANSFORMSTATETYPE type, LPD3DMATRIX matrix) {
  return dxcore::traced("IDirect3DDevice7::MultiplyTransform", transformArgs(type, matrix), [&] {
    D3DMATRIX* slot = transform(type);
    if (slot == nullptr || matrix == nullptr) return DDERR_INVALIDPARAMS;
    // The product goes into its own array because each element needs a whole row and column of the
    // inputs; written in place, it would overwrite values still to be read. The copies rely on
    // D3DMATRIX being sixteen floats in row order.
    float a[4][4], b[4][4], r[4][4];
    std::memcpy(a, matrix, sizeof a);
    std::memcpy(b, slot, sizeof b);
    // With DirectX's row vectors the given matrix acts first. Moving x by 5 onto a current scale
    // of 2 gives r[3][0] = 5 * 2 = 10: the move is scaled too.
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
    std::memcpy(slot, r, sizeof r);
    return D3D_OK;
  });
}

// ---------------------------------------------------------------------------
// States
// ---------------------------------------------------------------------------

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  return dxcore::traced("IDirect3DDevice7::SetRenderState", stateArgs(state, value), [&] {
    // The number indexes state_.render directly, so this check keeps the access inside the array.
    if (!StateBlock::validRenderState(state)) return DDERR_INVALIDPARAMS;
    // The value is stored as given, without a check of its meaning, and GetRenderState returns the
    // same number.
    state_.render[state] = value;
    return D3D_OK;
  });
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, LPDWORD value) {
  return dxcore::traced("IDirect3DDevice7::GetRenderState", {}, [&] {
    if (value == nullptr || !StateBlock::validRenderState(state)) return DDERR_INVALIDPARAMS;
    *value = state_.render[state];
    return D3D_OK;
  });
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) {
  return dxcore::traced("IDirect3DDevice7::SetTextureStageState", stageArgs(stage, state, value), [&] {
    // Stage and state are both array indexes, so both must be valid before state_.stage is
    // touched.
    if (!StateBlock::validStage(stage) || !StateBlock::validStageState(state)) return DDERR_INVALIDPARAMS;
    // ADDRESS keeps its own copy as well. Setting ADDRESSU or ADDRESSV later changes that
    // direction alone, and reading ADDRESS then still gives the last combined value.
    state_.stage[stage][state] = value;
    // The old combined addressing state sets both directions.
    if (state == D3DTSS_ADDRESS) state_.stage[stage][D3DTSS_ADDRESSU] = state_.stage[stage][D3DTSS_ADDRESSV] = value;
    return D3D_OK;
  });
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, LPDWORD value) {
  return dxcore::traced("IDirect3DDevice7::GetTextureStageState", {}, [&] {
    if (value == nullptr || !StateBlock::validStage(stage) || !StateBlock::validStageState(state))
      return DDERR_INVALIDPARAMS;
    *value = state_.stage[stage][state];
    return D3D_OK;
  });
}

// Judges the texture stages as they are set now and answers whether they can be drawn in one pass.
// On each refusal after the null check `passes` is left at 0.
HRESULT Device::ValidateDevice(LPDWORD passes) {
  return dxcore::traced("IDirect3DDevice7::ValidateDevice", {}, [&] {
    if (passes == nullptr) return DDERR_INVALIDPARAMS;
    *passes = 0;
    // The colour operation of a stage is tested before its alpha operation, and stage 0 before
    // stage 1, which settles the error reported when several are unsupported.
    for (int i = 0; i < 2; ++i) {
      if (!supportedTextureOp(state_.stage[i][D3DTSS_COLOROP])) return D3DERR_UNSUPPORTEDCOLOROPERATION;
      if (!supportedTextureOp(state_.stage[i][D3DTSS_ALPHAOP])) return D3DERR_UNSUPPORTEDALPHAOPERATION;
    }
    // Two stages are the limit: stage 2 has to be disabled, even if its operation is one that
    // stages 0 and 1 accept.
    if (state_.stage[2][D3DTSS_COLOROP] != D3DTOP_DISABLE) return D3DERR_TOOMANYOPERATIONS;
    *passes = 1;
    return D3D_OK;
  });
}

// ---------------------------------------------------------------------------
// Textures
// ---------------------------------------------------------------------------

HRESULT Device::SetTexture(DWORD stage, LPDIRECTDRAWSURFACE7 texture) {
  // The trace borrows the format of stage states: binding a texture to stage 0 reads "stage 0
  // 0=0x1", and unbinding it "stage 0 0=0x0".
  return dxcore::traced("IDirect3DDevice7::SetTexture", stageArgs(stage, 0, texture != nullptr), [&] {
    if (!StateBlock::validStage(stage)) return DDERR_INVALIDPARAMS;
    // Null is valid and unbinds the stage; the texture capability is asked of a real surface
    // alone.
    if (texture != nullptr) {
      ddraw::Surface* surface = ddraw::Surface::from(texture);
      if (surface == nullptr || !(surface->caps().dwCaps & DDSCAPS_TEXTURE)) return DDERR_INVALIDPARAMS;
    }
    // The stage holds a reference, so a bound texture stays alive after the program releases it;
    // the texture bound before gives up its reference here.
    textures_[stage] = dxcore::ComPtr<IDirectDrawSurface7>::retain(texture);
    return D3D_OK;
  });
}

HRESULT Device::GetTexture(DWORD stage, LPDIRECTDRAWSURFACE7* texture) {
  return dxcore::traced("IDirect3DDevice7::GetTexture", {}, [&] {
    // The stage is checked before it indexes textures_. An empty stage is not an error.
    if (texture == nullptr || !StateBlock::validStage(stage)) return DDERR_INVALIDPARAMS;
    *texture = textures_[stage].share();
    return D3D_OK;
  });
}

// A straight copy: the two textures must share a pixel format.
HRESULT Device::Load(LPDIRECTDRAWSURFACE7 destination, LPPOINT destinationPoint, LPDIRECTDRAWSURFACE7 source,
                     LPRECT sourceRect, DWORD flags) {
  return dxcore::traced("IDirect3DDevice7::Load", {}, [&] {
    ddraw::Surface* to = ddraw::Surface::from(destination);
    ddraw::Surface* from = ddraw::Surface::from(source);
    if (to == nullptr || from == nullptr || flags != 0) return DDERR_INVALIDPARAMS;
    if (!(to->caps().dwCaps & DDSCAPS_TEXTURE) || !(from->caps().dwCaps & DDSCAPS_TEXTURE)) return DDERR_INVALIDPARAMS;
    // Rows are copied as raw bytes with no conversion, so equal formats are what makes the copy
    // meaningful. It also lets one pixel size serve both sides below.
    if (!dxcore::samePixelFormat(to->format(), from->format())) return DDERR_INVALIDPIXELFORMAT;
    if (to->lost() || from->lost()) return DDERR_SURFACELOST;
    // A locked surface is refused rather than waited for, since the program may be using its
    // memory at this moment.
    if (to->locked() || from->locked()) return DDERR_SURFACEBUSY;
    // No rectangle means the whole source, and no point means the top left corner of the
    // destination. Right and bottom lie just outside the area, so the width is right - left.
    const RECT area =
        sourceRect ? *sourceRect : RECT{0, 0, static_cast<LONG>(from->width()), static_cast<LONG>(from->height())};
    const POINT at = destinationPoint ? *destinationPoint : POINT{0, 0};
    // An area that is empty, inverted or partly outside the source is refused, not clipped, so the
    // row size worked out below is positive.
    if (area.left < 0 || area.top < 0 || area.right <= area.left || area.bottom <= area.top ||
        area.right > static_cast<LONG>(from->width()) || area.bottom > static_cast<LONG>(from->height()))
      return DDERR_INVALIDRECT;
    if (at.x < 0 || at.y < 0 || at.x + (area.right - area.left) > static_cast<LONG>(to->width()) ||
        at.y + (area.bottom - area.top) > static_cast<LONG>(to->height()))
      return DDERR_INVALIDRECT;
    // Queued draws may still write the source or read the destination. They are finished before
    // the memory is looked up, so the copy sees final pixels and changes no earlier draw.
    dxcore::finishAllRendering();
    ddraw::MemoryView d = to->memory();
    ddraw::MemoryView s = from->memory();
    if (d.bits == nullptr || s.bits == nullptr) return DDERR_SURFACELOST;
    // For an area 32 pixels wide at 16 bits this is 64 bytes; the rest of each row in the
    // destination stays as it was.
    const size_t rowBytes = static_cast<size_t>(area.right - area.left) * s.bytesPerPixel;
    // Row by row, because the two pitches may differ and the area may be narrower than either
    // surface.
    for (LONG y = 0; y < area.bottom - area.top; ++y)
      std::memcpy(
          d.bits + static_cast<intptr_t>(at.y + y) * d.pitch + static_cast<intptr_t>(at.x) * d.bytesPerPixel,
          s.bits + static_cast<intptr_t>(area.top + y) * s.pitch + static_cast<intptr_t>(area.left) * s.bytesPerPixel,
          rowBytes);
    return D3D_OK;
  });
}

// ---------------------------------------------------------------------------
// Description
// ---------------------------------------------------------------------------

HRESULT Device::GetCaps(LPD3DDEVICEDESC7 desc) {
  return dxcore::traced("IDirect3DDevice7::GetCaps", {}, [&] {
    if (desc == nullptr) return DDERR_INVALIDPARAMS;
    // The description is worked out from the machine's device spec, not from the current states.
    describeDevice(spec_, *desc);
    return D3D_OK;
  });
}

HRESULT Device::EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context) {
  return dxcore::traced("IDirect3DDevice7::EnumTextureFormats", {}, [&] {
    if (callback == nullptr) return DDERR_INVALIDPARAMS;
    for (const auto& spec : spec_.textureFormats) {
      // A fresh structure for each call, so a callback that writes to it does not alter the
      // device's own list.
      DDPIXELFORMAT format = dxcore::toPixelFormat(spec);
      // Cancelling is a normal end: the remaining formats are skipped and the result is still
      // D3D_OK.
      if (callback(&format, context) == D3DENUMRET_CANCEL) break;
    }
    return D3D_OK;
  });
}

HRESULT Device::GetDirect3D(LPDIRECT3D7* direct3D) {
  return dxcore::traced("IDirect3DDevice7::GetDirect3D", {}, [&] {
    if (direct3D == nullptr) return DDERR_INVALIDPARAMS;
    *direct3D = direct3D_.share();
    return D3D_OK;
  });
}

// Every texture is in memory the rasterizer reads already: nothing to load ahead.
HRESULT Device::PreLoad(LPDIRECTDRAWSURFACE7) {
  // The argument is not looked at, so a null texture succeeds as well.
  return dxcore::traced("IDirect3DDevice7::PreLoad", {}, [] { return D3D_OK; });
}

// Not part of this layer: the program transforms and lights its own vertices,
// and keeps no state blocks, clip planes or lights on the device.
HRESULT Device::SetMaterial(LPD3DMATERIAL7) { return dxcore::unsupported("IDirect3DDevice7::SetMaterial"); }
// Here and in the other getters below, just the method's name is passed on, so the caller's output
// is left unwritten and must not be read.
HRESULT Device::GetMaterial(LPD3DMATERIAL7) { return dxcore::unsupported("IDirect3DDevice7::GetMaterial"); }
HRESULT Device::SetLight(DWORD, LPD3DLIGHT7) { return dxcore::unsupported("IDirect3DDevice7::SetLight"); }
HRESULT Device::GetLight(DWORD, LPD3DLIGHT7) { return dxcore::unsupported("IDirect3DDevice7::GetLight"); }
// No recording starts: the state setters go on changing the device's states at once.
HRESULT Device::BeginStateBlock() { return dxcore::unsupported("IDirect3DDevice7::BeginStateBlock"); }
HRESULT Device::EndStateBlock(LPDWORD) { return dxcore::unsupported("IDirect3DDevice7::EndStateBlock"); }
HRESULT Device::SetClipStatus(LPD3DCLIPSTATUS) { return dxcore::unsupported("IDirect3DDevice7::SetClipStatus"); }
HRESULT Device::GetClipStatus(LPD3DCLIPSTATUS) { return dxcore::unsupported("IDirect3DDevice7::GetClipStatus"); }
// Neither strided draw reads its vertex data or queues anything.
HRESULT Device::DrawPrimitiveStrided(D3DPRIMITIVETYPE, DWORD, LPD3DDRAWPRIMITIVESTRIDEDDATA, DWORD, DWORD) {
  return dxcore::unsupported("IDirect3DDevice7::DrawPrimitiveStrided");
}
HRESULT Device::DrawIndexedPrimitiveStrided(D3DPRIMITIVETYPE, DWORD, LPD3DDRAWPRIMITIVESTRIDEDDATA, DWORD, LPWORD,
                                            DWORD, DWORD) {
  return dxcore::unsupported("IDirect3DDevice7::DrawIndexedPrimitiveStrided");
}
HRESULT Device::ComputeSphereVisibility(LPD3DVECTOR, LPD3DVALUE, DWORD, DWORD, LPDWORD) {
  return dxcore::unsupported("IDirect3DDevice7::ComputeSphereVisibility");
}
HRESULT Device::ApplyStateBlock(DWORD) { return dxcore::unsupported("IDirect3DDevice7::ApplyStateBlock"); }
HRESULT Device::CaptureStateBlock(DWORD) { return dxcore::unsupported("IDirect3DDevice7::CaptureStateBlock"); }
HRESULT Device::DeleteStateBlock(DWORD) { return dxcore::unsupported("IDirect3DDevice7::DeleteStateBlock"); }
// No block handle is produced, so there is none to apply, capture or delete with the methods
// above.
HRESULT Device::CreateStateBlock(D3DSTATEBLOCKTYPE, LPDWORD) {
  return dxcore::unsupported("IDirect3DDevice7::CreateStateBlock");
}
HRESULT Device::LightEnable(DWORD, BOOL) { return dxcore::unsupported("IDirect3DDevice7::LightEnable"); }
HRESULT Device::GetLightEnable(DWORD, BOOL*) { return dxcore::unsupported("IDirect3DDevice7::GetLightEnable"); }
HRESULT Device::SetClipPlane(DWORD, D3DVALUE*) { return dxcore::unsupported("IDirect3DDevice7::SetClipPlane"); }
HRESULT Device::GetClipPlane(DWORD, D3DVALUE*) { return dxcore::unsupported("IDirect3DDevice7::GetClipPlane"); }
HRESULT Device::GetInfo(DWORD, LPVOID, DWORD) { return dxcore::unsupported("IDirect3DDevice7::GetInfo"); }

}  // namespace d3d
