// Surface life, description, memory, attachments, lock, loss and restore.
#include "surface.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "clipper.h"
#include "core/desktop.h"
#include "direct_draw.h"
#include "dxcore/calls.h"
#include "dxcore/flag_text.h"
#include "dxcore/pixel_format.h"
#include "dxcore/rendering.h"

namespace ddraw {
namespace {

// Implements surfaces whose pixels lie in their own storage_ or, for screen surfaces, in the
// desktop's buffer; memory() decides which and gives an empty view when there is nothing to touch.
// A surface arrives in create with its pool charge already taken, gives it back when lost or
// destroyed, and takes it again on Restore. Front and back buffers share one FlipChain, which
// attachment lookup, flip status and restoring rely on. generation_ moves on at loss and restore,
// uniqueness_ at Unlock or on request.
int32_t rowPitch(uint32_t width, uint32_t bytesPerPixel) {
  // DWORD-aligned rows, as display drivers lay them out.
  return static_cast<int32_t>((static_cast<uint64_t>(width) * bytesPerPixel + 3) & ~uint64_t{3});
}

// Every wanted bit must be present and extra bits do no harm, so a request of all zeros accepts
// any surface.
bool capsContain(const DDSCAPS2& have, const DDSCAPS2& want) {
  return (have.dwCaps & want.dwCaps) == want.dwCaps && (have.dwCaps2 & want.dwCaps2) == want.dwCaps2 &&
         (have.dwCaps3 & want.dwCaps3) == want.dwCaps3 && (have.dwCaps4 & want.dwCaps4) == want.dwCaps4;
}

}  // namespace

// ---------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------

Surface::Surface(DirectDraw* owner, const SurfaceSetup& setup)
    : owner_(dxcore::ComPtr<IDirectDraw7>::retain(owner)),
      driver_(owner->sharedDriver()),
      role_(setup.role),
      placement_(setup.placement),
      pool_(setup.pool),
      charge_(setup.charge),
      charged_(setup.charge > 0),
      caps_(setup.caps),
      format_(setup.format),
      width_(setup.width),
      height_(setup.height),
      bytesPerPixel_(dxcore::storageBytesPerPixel(setup.format)) {
  // restoreScreen later compares the desktop with this mode.
  if (role_ == Role::FrontBuffer) mode_ = currentScreenMode();
  registerSurface(this);
}

// The caller has already taken setup.charge from the pool. From here on, each failure path has to
// return it, and success leaves it with the surface.
HRESULT Surface::create(DirectDraw* owner, const SurfaceSetup& setup, Surface** out) {
  *out = nullptr;
  auto* surface = new (std::nothrow) Surface(owner, setup);
  if (surface == nullptr) {
    // No object exists whose destructor could return the charge, so it is done directly.
    owner->driver().give(setup.pool, setup.charge);
    return E_OUTOFMEMORY;
  }
  // Screen surfaces get no storage of their own, as memory() points them at the desktop's bytes.
  if (!surface->isScreen()) {
    surface->pitch_ = rowPitch(surface->width_, surface->bytesPerPixel_);
    try {
      surface->storage_.assign(static_cast<size_t>(surface->pitch_) * surface->height_, 0);
    } catch (const std::bad_alloc&) {
      // Dropping the creation reference runs the destructor, which returns the charge; giving it
      // back here as well would credit the pool twice.
      surface->Release();
      return E_OUTOFMEMORY;
    }
  }
  *out = surface;
  return DD_OK;
}

// The front buffer goes in at index 0, followed by the backs in flipping order. FlipChain holds
// plain pointers and keeps no buffer alive; the front's backs_ holds the references to the back
// buffers.
void Surface::linkChain(Surface* front, std::vector<Surface*> backs) {
  auto chain = std::make_shared<FlipChain>();
  chain->buffers.push_back(front);
  for (Surface* back : backs) {
    chain->buffers.push_back(back);
    front->backs_.push_back(dxcore::ComPtr<IDirectDrawSurface7>::adopt(back));
  }
  // Each buffer points to the same chain, so a lookup can start from any of them.
  for (Surface* buffer : chain->buffers) buffer->chain_ = chain;
}

Surface::~Surface() {
  // Rendering has to end before storage_ is destroyed with the other members.
  dxcore::finishAllRendering();
  unregisterSurface(this);
  // A lost surface has already returned its charge, and charged_ keeps it from being returned
  // twice.
  if (charged_) driver_->give(pool_, charge_);
  // Still possible here because owner_ is released only after this body ends.
  if (isScreen()) owner()->primaryDestroyed(this);
  // Back buffers outlive their front only as empty shells.
  if (role_ == Role::FrontBuffer && chain_) {
    // The loop also resets this surface's own chain_. The local reference keeps the FlipChain, and
    // the vector being walked, alive until the loop is over.
    std::shared_ptr<FlipChain> chain = chain_;
    for (Surface* buffer : chain->buffers) buffer->chain_.reset();
  }
}

// Gives null for a null pointer and for an interface implemented by another class, so callers can
// use it to check what a program passes in.
Surface* Surface::from(IDirectDrawSurface7* surface) { return dynamic_cast<Surface*>(surface); }

DirectDraw* Surface::owner() const { return static_cast<DirectDraw*>(owner_.get()); }

// ---------------------------------------------------------------------------
// What the rest of the layer reads
// ---------------------------------------------------------------------------

DDPIXELFORMAT Surface::format() const {
  // A window primary follows the desktop through mode changes, while a front buffer keeps the
  // format it was made with. width() and height() make the same distinction.
  if (role_ == Role::WindowPrimary) return dxcore::screenPixelFormat(platform::desktop::screen().bitsPerPixel);
  return format_;
}

uint32_t Surface::width() const {
  return role_ == Role::WindowPrimary ? platform::desktop::screen().width : width_;
}

uint32_t Surface::height() const {
  return role_ == Role::WindowPrimary ? platform::desktop::screen().height : height_;
}

// AddAttachedSurface uses this to hold a surface to one Z buffer.
Surface* Surface::attachedZBuffer() const {
  for (const auto& a : attached_) {
    Surface* s = Surface::from(a.get());
    if (s && s->role_ == Role::ZBuffer) return s;
  }
  return nullptr;
}

Clipper* Surface::clipper() const { return Clipper::from(clipper_.get()); }

MemoryView Surface::memory() {
  // Loss does not free storage_, so this test is what hides the old pixels until the surface is
  // restored.
  if (lost_) return {};
  if (!isScreen()) {
    if (storage_.empty()) return {};
    return {storage_.data(), pitch_, width_, height_, bytesPerPixel_};
  }
  auto& screen = platform::desktop::screen();
  const uint32_t bpp = screen.bitsPerPixel / 8;
  // A depth below 8 bits divides to 0 bytes per pixel and has no usable view.
  if (screen.bytes.empty() || bpp == 0) return {};
  // A front buffer made at 640x480x16 has no memory while the desktop is at 1024x768x32. A window
  // primary skips the test and takes the desktop as it is.
  if (role_ == Role::FrontBuffer && (screen.width != width_ || screen.height != height_ || bpp != bytesPerPixel_))
    return {};
  return {screen.bytes.data(), static_cast<int32_t>(screen.pitch), screen.width, screen.height, bpp};
}

raster::Surface Surface::rasterSurface() {
  MemoryView m = memory();
  raster::Surface s;
  s.format = dxcore::rasterFormat(format());
  // Lost memory and a format the rasteriser does not know both give a default surface, so callers
  // have one case to check.
  if (m.bits == nullptr || s.format == raster::Format::Unknown) return raster::Surface{};
  s.bits = m.bits;
  s.pitch = m.pitch;
  s.width = static_cast<int32_t>(m.width);
  s.height = static_cast<int32_t>(m.height);
  return s;
}

void Surface::lose() {
  // Only video-memory surfaces can be lost, and a second call changes nothing, so the charge is
  // returned once.
  if (placement_ != Placement::Video || lost_) return;
  // Must come before lost_ is set, while the surface still has its memory for drawing in progress.
  dxcore::finishAllRendering();
  lost_ = true;
  // A lock does not outlive the loss: Unlock then answers DDERR_SURFACELOST, and after a restore
  // DDERR_NOTLOCKED.
  locked_ = false;
  if (charged_) {
    driver_->give(pool_, charge_);
    // charge_ keeps its value, since restoreMemory needs to take the same amount again.
    charged_ = false;
  }
  ++generation_;
}

void Surface::clearMemory() {
  MemoryView m = memory();
  if (m.bits == nullptr) return;
  const size_t rowBytes = static_cast<size_t>(m.width) * m.bytesPerPixel;
  // Clearing row by row leaves the padding alone: 101 pixels of 3 bytes fill 303 bytes of a
  // 304-byte pitch.
  for (uint32_t y = 0; y < m.height; ++y) std::memset(m.bits + static_cast<intptr_t>(y) * m.pitch, 0, rowBytes);
}

// ---------------------------------------------------------------------------
// IUnknown
// ---------------------------------------------------------------------------

HRESULT Surface::QueryInterface(REFIID riid, void** object) {
  return dxcore::traced("IDirectDrawSurface7::QueryInterface", dxcore::text::iid(riid), [&] {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // Older surface interfaces are refused, since only the version 7 one is implemented.
    if (riid != IID_IDirectDrawSurface7 && riid != dxcore::kIidUnknown) return E_NOINTERFACE;
    AddRef();
    *object = static_cast<IDirectDrawSurface7*>(this);
    return S_OK;
  });
}

// ---------------------------------------------------------------------------
// Description
// ---------------------------------------------------------------------------

void Surface::describe(DDSURFACEDESC2& desc) const {
  // The caller's dwSize has to survive the clearing, so it is saved first and put back.
  const DWORD size = desc.dwSize;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = size;
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
  desc.dwWidth = width();
  desc.dwHeight = height();
  desc.lPitch = isScreen() ? static_cast<LONG>(platform::desktop::screen().pitch) : pitch_;
  desc.ddpfPixelFormat = format();
  desc.ddsCaps = caps_;
  // Only the front buffer reports a count, and it leaves itself out: a chain of three buffers
  // gives 2.
  if (role_ == Role::FrontBuffer && chain_ && chain_->buffers.size() > 1) {
    desc.dwFlags |= DDSD_BACKBUFFERCOUNT;
    desc.dwBackBufferCount = static_cast<DWORD>(chain_->buffers.size() - 1);
  }
}

HRESULT Surface::GetSurfaceDesc(LPDDSURFACEDESC2 desc) {
  return dxcore::traced("IDirectDrawSurface7::GetSurfaceDesc", {}, [&] {
    if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
    describe(*desc);
    return DD_OK;
  });
}

// Works on a lost surface too, as the caps do not depend on its memory.
HRESULT Surface::GetCaps(LPDDSCAPS2 caps) {
  return dxcore::traced("IDirectDrawSurface7::GetCaps", {}, [&] {
    if (caps == nullptr) return DDERR_INVALIDPARAMS;
    *caps = caps_;
    return DD_OK;
  });
}

// The parameter hides the method of the same name, which is why the call below is written with
// this->.
HRESULT Surface::GetPixelFormat(LPDDPIXELFORMAT format) {
  return dxcore::traced("IDirectDrawSurface7::GetPixelFormat", {}, [&] {
    if (format == nullptr || format->dwSize != sizeof(DDPIXELFORMAT)) return DDERR_INVALIDPARAMS;
    *format = this->format();
    return DD_OK;
  });
}

HRESULT Surface::GetDDInterface(LPVOID* directDraw) {
  return dxcore::traced("IDirectDrawSurface7::GetDDInterface", {}, [&] {
    if (directDraw == nullptr) return DDERR_INVALIDPARAMS;
    *directDraw = owner_.share();
    return DD_OK;
  });
}

// ---------------------------------------------------------------------------
// Attachments
// ---------------------------------------------------------------------------

std::vector<Surface*> Surface::attachmentCandidates() const {
  std::vector<Surface*> out;
  if (chain_ && chain_->buffers.size() > 1) {
    const auto& buffers = chain_->buffers;
    auto it = std::find(buffers.begin(), buffers.end(), this);
    if (it != buffers.end()) {
      // The chain is treated as a ring: of three buffers, 0 offers 1, 1 offers 2, and 2 offers (2
      // + 1) % 3 = 0. A program can thus walk from the front buffer through the backs and round
      // again.
      size_t next = (static_cast<size_t>(it - buffers.begin()) + 1) % buffers.size();
      out.push_back(buffers[next]);
    }
  }
  // Explicit attachments follow the chain neighbour, so the neighbour wins when both fit a search.
  for (const auto& a : attached_) out.push_back(Surface::from(a.get()));
  return out;
}

HRESULT Surface::AddAttachedSurface(LPDIRECTDRAWSURFACE7 surface) {
  return dxcore::traced("IDirectDrawSurface7::AddAttachedSurface", {}, [&] {
    // Null and foreign interfaces both become null here and are refused by the next line.
    Surface* other = Surface::from(surface);
    if (other == nullptr || other == this) return DDERR_INVALIDPARAMS;
    // Z buffers are the one kind that can be attached by hand; back buffers are joined through
    // linkChain.
    if (other->role_ != Role::ZBuffer || role_ == Role::ZBuffer) return DDERR_CANNOTATTACHSURFACE;
    if (other->driver_ != driver_) return DDERR_CANNOTATTACHSURFACE;
    if (lost_ || other->lost_) return DDERR_SURFACELOST;
    if (attachedZBuffer() != nullptr) return DDERR_SURFACEALREADYATTACHED;
    // The target is measured through width() and height() because a window primary takes its size
    // from the desktop. The sizes must be equal; a larger Z buffer is refused.
    if (other->width_ != width() || other->height_ != height()) return DDERR_CANNOTATTACHSURFACE;
    // The added reference keeps the Z buffer alive after the program releases its own.
    attached_.push_back(dxcore::ComPtr<IDirectDrawSurface7>::retain(other));
    return DD_OK;
  });
}

HRESULT Surface::DeleteAttachedSurface(DWORD flags, LPDIRECTDRAWSURFACE7 surface) {
  return dxcore::traced("IDirectDrawSurface7::DeleteAttachedSurface", {}, [&] {
    if (flags != 0) return DDERR_INVALIDPARAMS;
    // Null detaches everything in attached_. Back buffers are not in that list and stay in the
    // chain.
    if (surface == nullptr) {
      attached_.clear();
      return DD_OK;
    }
    auto it = std::find_if(attached_.begin(), attached_.end(), [&](const auto& a) { return a.get() == surface; });
    if (it != attached_.end()) {
      attached_.erase(it);
      return DD_OK;
    }
    // Members of the flip chain get their own error, which sets them apart from surfaces that were
    // not attached at all.
    if (chain_ &&
        std::find(chain_->buffers.begin(), chain_->buffers.end(), Surface::from(surface)) != chain_->buffers.end())
      return DDERR_CANNOTDETACHSURFACE;
    return DDERR_SURFACENOTATTACHED;
  });
}

HRESULT Surface::GetAttachedSurface(LPDDSCAPS2 caps, LPDIRECTDRAWSURFACE7* surface) {
  std::string args;
  if (dxcore::formatting()) args = caps ? dxcore::text::caps(*caps) : "null";
  return dxcore::traced("IDirectDrawSurface7::GetAttachedSurface", std::move(args), [&] {
    if (caps == nullptr || surface == nullptr) return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    // The first match is returned, so a broad request can be answered by the chain neighbour
    // before a Z buffer.
    for (Surface* candidate : attachmentCandidates()) {
      if (candidate && capsContain(candidate->caps_, *caps)) {
        // The caller receives a reference of its own and has to release it.
        candidate->AddRef();
        *surface = candidate;
        return DD_OK;
      }
    }
    return DDERR_NOTFOUND;
  });
}

HRESULT Surface::EnumAttachedSurfaces(LPVOID context, LPDDENUMSURFACESCALLBACK7 callback) {
  return dxcore::traced("IDirectDrawSurface7::EnumAttachedSurfaces", {}, [&] {
    if (callback == nullptr) return DDERR_INVALIDPARAMS;
    for (Surface* candidate : attachmentCandidates()) {
      if (candidate == nullptr) continue;
      // Filled anew for each surface, so whatever the callback writes into it does not reach the
      // next one.
      DDSURFACEDESC2 desc{};
      desc.dwSize = sizeof desc;
      candidate->describe(desc);
      candidate->AddRef();  // the callback owns the reference it is given
      if (callback(candidate, &desc, context) == DDENUMRET_CANCEL) break;
    }
    return DD_OK;
  });
}

// ---------------------------------------------------------------------------
// Lock
// ---------------------------------------------------------------------------

HRESULT Surface::Lock(LPRECT rect, LPDDSURFACEDESC2 desc, DWORD flags, HANDLE) {
  std::string args;
  if (dxcore::formatting()) args = dxcore::text::rect(rect) + " " + dxcore::text::lockFlags(flags);
  return dxcore::traced("IDirectDrawSurface7::Lock", std::move(args), [&] {
    // Done before lost_ is read, here as in IsLost and Restore, so that a mode change is taken
    // into account first.
    noticeModeChange();
    if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
    if (lost_) return DDERR_SURFACELOST;
    // One lock covers the whole surface, so a second is refused even for a separate rectangle.
    if (locked_) return DDERR_SURFACEBUSY;
    MemoryView m = memory();
    // Reached when the surface is not marked lost but has no view, as with a front buffer that no
    // longer matches the desktop.
    if (m.bits == nullptr) return DDERR_SURFACELOST;
    RECT area{0, 0, static_cast<LONG>(m.width), static_cast<LONG>(m.height)};
    if (rect != nullptr) {
      // Right and bottom are exclusive: on a surface 640 wide, 640 is accepted and 641 refused.
      // Empty and reversed rectangles fail too.
      if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
          rect->right > area.right || rect->bottom > area.bottom)
        return DDERR_INVALIDPARAMS;
      area = *rect;
    }
    // The program must see finished pixels, and drawing must not run on while it writes. Waiting
    // comes after the checks, so a refused call costs nothing.
    dxcore::finishAllRendering();
    // The description gives the size of the whole surface even when a rectangle is locked; only
    // lpSurface depends on the rectangle.
    describe(*desc);
    desc->dwFlags |= DDSD_LPSURFACE;
    desc->lPitch = m.pitch;
    // With a pitch of 1280 and 2 bytes per pixel, a rectangle starting at (10, 5) begins 5 * 1280
    // + 10 * 2 = 6420 bytes in.
    desc->lpSurface =
        m.bits + static_cast<intptr_t>(area.top) * m.pitch + static_cast<intptr_t>(area.left) * m.bytesPerPixel;
    locked_ = true;
    return DD_OK;
  });
}

// The rectangle is ignored, since there is a single lock to end.
HRESULT Surface::Unlock(LPRECT) {
  return dxcore::traced("IDirectDrawSurface7::Unlock", {}, [&] {
    if (lost_) return DDERR_SURFACELOST;
    if (!locked_) return DDERR_NOTLOCKED;
    locked_ = false;
    // The contents count as changed whether or not the program wrote anything.
    ++uniqueness_;
    return DD_OK;
  });
}

// ---------------------------------------------------------------------------
// Loss and restore
// ---------------------------------------------------------------------------

HRESULT Surface::IsLost() {
  return dxcore::traced("IDirectDrawSurface7::IsLost", {}, [&] {
    noticeModeChange();
    return lost_ ? DDERR_SURFACELOST : DD_OK;
  });
}

HRESULT Surface::restoreMemory() {
  // Surfaces without a charge skip the pool and cannot fail here.
  if (charge_ > 0) {
    // On failure the surface stays lost with nothing taken, so Restore can be tried again later.
    if (!driver_->take(pool_, charge_)) return DDERR_OUTOFVIDEOMEMORY;
    charged_ = true;
  }
  // Has to come before clearMemory(), because memory() gives an empty view while lost_ is set and
  // nothing would be cleared.
  lost_ = false;
  ++generation_;
  clearMemory();
  return DD_OK;
}

// A full-screen chain comes back only in the mode it was made for and while its
// object still holds the display.
HRESULT Surface::restoreScreen() {
  if (currentScreenMode() != mode_ || !owner()->exclusive()) return DDERR_WRONGMODE;
  std::vector<Surface*> restored;
  // A front buffer without a chain is restored by itself.
  std::vector<Surface*> buffers = chain_ ? chain_->buffers : std::vector<Surface*>{this};
  for (Surface* buffer : buffers) {
    if (!buffer->lost_) continue;
    if (HRESULT hr = buffer->restoreMemory(); hr != DD_OK) {
      // Restoring is all or nothing for the buffers handled in this call: if the third of three
      // does not fit, the first two are lost again and return their charges. Buffers that were not
      // lost beforehand are left as they are.
      for (Surface* back : restored) back->lose();
      return hr;
    }
    restored.push_back(buffer);
  }
  return DD_OK;
}

HRESULT Surface::Restore() {
  return dxcore::traced("IDirectDrawSurface7::Restore", {}, [&] {
    noticeModeChange();
    // Success without clearing: a surface that was not lost keeps its pixels.
    if (!lost_) return DD_OK;
    switch (role_) {
      // Back buffers come back together with their front buffer, through restoreScreen.
      case Role::BackBuffer: return DDERR_IMPLICITLYCREATED;
      case Role::FrontBuffer: return restoreScreen();
      // The pixels are the desktop's, so no pool is charged and nothing is cleared.
      case Role::WindowPrimary:
        lost_ = false;
        ++generation_;
        return DD_OK;
      default: return restoreMemory();
    }
  });
}

// ---------------------------------------------------------------------------
// Clipper, status and the rest
// ---------------------------------------------------------------------------

HRESULT Surface::SetClipper(LPDIRECTDRAWCLIPPER clipper) {
  std::string args;
  if (dxcore::formatting()) args = clipper ? "clipper" : "none";
  return dxcore::traced("IDirectDrawSurface7::SetClipper", std::move(args), [&] {
    // A null clipper passes this test and removes the present one; a clipper of another
    // implementation is refused.
    if (clipper != nullptr && Clipper::from(clipper) == nullptr) return DDERR_INVALIDPARAMS;
    clipper_ = dxcore::ComPtr<IDirectDrawClipper>::retain(clipper);
    return DD_OK;
  });
}

HRESULT Surface::GetClipper(LPDIRECTDRAWCLIPPER* clipper) {
  return dxcore::traced("IDirectDrawSurface7::GetClipper", {}, [&] {
    if (clipper == nullptr) return DDERR_INVALIDPARAMS;
    *clipper = clipper_.share();
    // Without a clipper the output is null as well as the result being an error.
    return *clipper ? DD_OK : DDERR_NOCLIPPERATTACHED;
  });
}

HRESULT Surface::GetBltStatus(DWORD flags) {
  return dxcore::traced("IDirectDrawSurface7::GetBltStatus", dxcore::text::bltStatusFlags(flags), [&] {
    // Exactly one of the two questions may be asked; both flags together are refused.
    if (flags != DDGBS_CANBLT && flags != DDGBS_ISBLTDONE) return DDERR_INVALIDPARAMS;
    if (lost_) return DDERR_SURFACELOST;
    // Blits finish before Blt returns.
    return DD_OK;
  });
}

HRESULT Surface::GetFlipStatus(DWORD flags) {
  return dxcore::traced("IDirectDrawSurface7::GetFlipStatus", dxcore::text::flipStatusFlags(flags), [&] {
    if (flags != DDGFS_CANFLIP && flags != DDGFS_ISFLIPDONE) return DDERR_INVALIDPARAMS;
    // A lone buffer has nothing to flip to. This is tested before loss, so a lost surface without
    // a chain still reports DDERR_NOTFLIPPABLE.
    if (!chain_ || chain_->buffers.size() < 2) return DDERR_NOTFLIPPABLE;
    return lost_ ? DDERR_SURFACELOST : DD_OK;
  });
}

// Programs compare this value with an earlier one to learn whether the contents may have changed.
HRESULT Surface::GetUniquenessValue(LPDWORD value) {
  return dxcore::traced("IDirectDrawSurface7::GetUniquenessValue", {}, [&] {
    if (value == nullptr) return DDERR_INVALIDPARAMS;
    *value = uniqueness_;
    return DD_OK;
  });
}

HRESULT Surface::ChangeUniquenessValue() {
  return dxcore::traced("IDirectDrawSurface7::ChangeUniquenessValue", {}, [&] {
    ++uniqueness_;
    return DD_OK;
  });
}

HRESULT Surface::SetPriority(DWORD priority) {
  std::string args = dxcore::text::printed("%u", static_cast<unsigned>(priority));
  return dxcore::traced("IDirectDrawSurface7::SetPriority", std::move(args), [&] {
    // Priority exists only for managed textures; other placements are refused and priority_ stays
    // as it was.
    if (placement_ != Placement::Managed) return DDERR_INVALIDOBJECT;
    priority_ = priority;
    return DD_OK;
  });
}

HRESULT Surface::GetPriority(LPDWORD priority) {
  return dxcore::traced("IDirectDrawSurface7::GetPriority", {}, [&] {
    if (priority == nullptr) return DDERR_INVALIDPARAMS;
    if (placement_ != Placement::Managed) return DDERR_INVALIDOBJECT;
    *priority = priority_;
    return DD_OK;
  });
}

HRESULT Surface::SetLOD(DWORD lod) {
  std::string args = dxcore::text::printed("%u", static_cast<unsigned>(lod));
  return dxcore::traced("IDirectDrawSurface7::SetLOD", std::move(args), [&] {
    // The same placement rule as for priority. The number is stored as given, with no check
    // against a count of mipmap levels.
    if (placement_ != Placement::Managed) return DDERR_INVALIDOBJECT;
    lod_ = lod;
    return DD_OK;
  });
}

HRESULT Surface::GetLOD(LPDWORD lod) {
  return dxcore::traced("IDirectDrawSurface7::GetLOD", {}, [&] {
    if (lod == nullptr) return DDERR_INVALIDPARAMS;
    if (placement_ != Placement::Managed) return DDERR_INVALIDOBJECT;
    *lod = lod_;
    return DD_OK;
  });
}

// Not part of this layer: overlays, palettes, colour keys, GDI device contexts,
// batched and fast blits, client memory and private data.
HRESULT Surface::AddOverlayDirtyRect(LPRECT) { return dxcore::unsupported("IDirectDrawSurface7::AddOverlayDirtyRect"); }
HRESULT Surface::BltBatch(LPDDBLTBATCH, DWORD, DWORD) { return dxcore::unsupported("IDirectDrawSurface7::BltBatch"); }
HRESULT Surface::BltFast(DWORD, DWORD, LPDIRECTDRAWSURFACE7, LPRECT, DWORD) {
  return dxcore::unsupported("IDirectDrawSurface7::BltFast");
}
HRESULT Surface::EnumOverlayZOrders(DWORD, LPVOID, LPDDENUMSURFACESCALLBACK7) {
  // Overlay calls answer with the error DirectDraw has for a surface that is not an overlay.
  return dxcore::traced("IDirectDrawSurface7::EnumOverlayZOrders", {}, [] { return DDERR_NOTAOVERLAYSURFACE; });
}
// SetColorKey is refused, so there is no key to return.
HRESULT Surface::GetColorKey(DWORD, LPDDCOLORKEY) {
  return dxcore::traced("IDirectDrawSurface7::GetColorKey", {}, [] { return DDERR_NOCOLORKEY; });
}
// Since no device context is given out, ReleaseDC has none to take back and answers DDERR_NODC.
HRESULT Surface::GetDC(HDC*) {
  return dxcore::traced("IDirectDrawSurface7::GetDC", {}, [] { return DDERR_CANTCREATEDC; });
}
HRESULT Surface::GetOverlayPosition(LPLONG, LPLONG) {
  return dxcore::traced("IDirectDrawSurface7::GetOverlayPosition", {}, [] { return DDERR_NOTAOVERLAYSURFACE; });
}
HRESULT Surface::GetPalette(LPDIRECTDRAWPALETTE*) {
  return dxcore::traced("IDirectDrawSurface7::GetPalette", {}, [] { return DDERR_NOPALETTEATTACHED; });
}
// A surface is complete when create returns it, so a later Initialize is refused.
HRESULT Surface::Initialize(LPDIRECTDRAW, LPDDSURFACEDESC2) {
  return dxcore::traced("IDirectDrawSurface7::Initialize", {}, [] { return DDERR_ALREADYINITIALIZED; });
}
HRESULT Surface::ReleaseDC(HDC) {
  return dxcore::traced("IDirectDrawSurface7::ReleaseDC", {}, [] { return DDERR_NODC; });
}
HRESULT Surface::SetColorKey(DWORD, LPDDCOLORKEY) { return dxcore::unsupported("IDirectDrawSurface7::SetColorKey"); }
HRESULT Surface::SetOverlayPosition(LONG, LONG) {
  return dxcore::traced("IDirectDrawSurface7::SetOverlayPosition", {}, [] { return DDERR_NOTAOVERLAYSURFACE; });
}
HRESULT Surface::SetPalette(LPDIRECTDRAWPALETTE) { return dxcore::unsupported("IDirectDrawSurface7::SetPalette"); }
HRESULT Surface::UpdateOverlay(LPRECT, LPDIRECTDRAWSURFACE7, LPRECT, DWORD, LPDDOVERLAYFX) {
  return dxcore::traced("IDirectDrawSurface7::UpdateOverlay", {}, [] { return DDERR_NOTAOVERLAYSURFACE; });
}
HRESULT Surface::UpdateOverlayDisplay(DWORD) {
  return dxcore::traced("IDirectDrawSurface7::UpdateOverlayDisplay", {}, [] { return DDERR_NOTAOVERLAYSURFACE; });
}
HRESULT Surface::UpdateOverlayZOrder(DWORD, LPDIRECTDRAWSURFACE7) {
  return dxcore::traced("IDirectDrawSurface7::UpdateOverlayZOrder", {}, [] { return DDERR_NOTAOVERLAYSURFACE; });
}
// Surface memory never moves: locking it in place is always granted.
HRESULT Surface::PageLock(DWORD) {
  return dxcore::traced("IDirectDrawSurface7::PageLock", {}, [] { return DD_OK; });
}
// Page locks are not counted, so an unlock without an earlier lock succeeds too.
HRESULT Surface::PageUnlock(DWORD) {
  return dxcore::traced("IDirectDrawSurface7::PageUnlock", {}, [] { return DD_OK; });
}
HRESULT Surface::SetSurfaceDesc(LPDDSURFACEDESC2, DWORD) {
  return dxcore::unsupported("IDirectDrawSurface7::SetSurfaceDesc");
}
HRESULT Surface::SetPrivateData(REFGUID, LPVOID, DWORD, DWORD) {
  return dxcore::unsupported("IDirectDrawSurface7::SetPrivateData");
}
// SetPrivateData stores nothing, so reading and freeing both find nothing for any GUID.
HRESULT Surface::GetPrivateData(REFGUID, LPVOID, LPDWORD) {
  return dxcore::traced("IDirectDrawSurface7::GetPrivateData", {}, [] { return DDERR_NOTFOUND; });
}
HRESULT Surface::FreePrivateData(REFGUID) {
  return dxcore::traced("IDirectDrawSurface7::FreePrivateData", {}, [] { return DDERR_NOTFOUND; });
}

}  // namespace ddraw
