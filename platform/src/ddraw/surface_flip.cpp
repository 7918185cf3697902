// Flip: the chain's buffers rotate one place toward the screen.
#include <algorithm>
#include <cstring>
#include <functional>

#include "core/desktop.h"
#include "direct_draw.h"
#include "dxcore/calls.h"
#include "dxcore/flag_text.h"
#include "dxcore/rendering.h"
#include "surface.h"

namespace ddraw {
namespace {

void copyRows(uint8_t* to, int32_t toPitch, const uint8_t* from, int32_t fromPitch, size_t rowBytes, uint32_t rows) {
  for (uint32_t y = 0; y < rows; ++y)
    std::memcpy(to + static_cast<intptr_t>(y) * toPitch, from + static_cast<intptr_t>(y) * fromPitch, rowBytes);
}

}  // namespace

bool Surface::chainBusy() const {
  return std::any_of(chain_->buffers.begin(), chain_->buffers.end(), [](Surface* b) { return b->locked_; });
}

// The front shows the first back buffer; every back buffer takes the contents of
// the one behind it and the last takes what the front showed. The front's memory
// is the screen, so its contents are copied; the back buffers swap storage.
// `behindDrawing`: the first back buffer is copied to the screen behind the device
// that still draws it, and the function returned waits for that copy; otherwise
// it is copied now and the function returned is empty.
std::function<void()> Surface::rotateChain(bool behindDrawing) {
  auto& buffers = chain_->buffers;
  MemoryView screen = memory();
  Surface* first = buffers[1];
  const size_t rowBytes = static_cast<size_t>(width_) * bytesPerPixel_;
  auto& spare = chain_->spare;
  spare.resize(first->storage_.size());
  copyRows(spare.data(), first->pitch_, screen.bits, screen.pitch, rowBytes, height_);
  std::function<void()> drawn;
  if (behindDrawing) {
    const dxcore::PixelRows rows{first->storage_.data(), first->pitch_, width_, height_, bytesPerPixel_};
    drawn = dxcore::copyWhenRendered(rows, screen.bits, screen.pitch);
  } else {
    copyRows(screen.bits, screen.pitch, first->storage_.data(), first->pitch_, rowBytes, height_);
  }
  for (size_t i = 1; i + 1 < buffers.size(); ++i) std::swap(buffers[i]->storage_, buffers[i + 1]->storage_);
  std::swap(buffers.back()->storage_, spare);
  for (Surface* buffer : buffers) ++buffer->generation_;
  return drawn;
}

// A flip while a device still draws the page that comes to the front: the chain
// rotates now (the program draws its next frame into the next page at once) and
// the page's copy into the screen memory is queued behind the drawing; the
// screen is settled (the copy waited for, the vertical blank, then shown) before
// anyone else touches its memory (see platform::desktop::presentLater). The
// memory the page had becomes the chain's spare, which nothing touches before the
// next flip, and that flip settles this one first.
void Surface::flipBehindDrawing(bool immediate) {
  // The frame before this one is shown first: one frame at most waits.
  platform::desktop::settleScreen();
  platform::desktop::presentLater([immediate, drawn = rotateChain(true)] {
    drawn();
    if (!immediate) platform::desktop::waitVerticalBlank();
  });
}

HRESULT Surface::Flip(LPDIRECTDRAWSURFACE7 targetOverride, DWORD flags) {
  return dxcore::traced("IDirectDrawSurface7::Flip", dxcore::text::flipFlags(flags), [&] {
    noticeModeChange();
    if (role_ != Role::FrontBuffer || !chain_ || chain_->buffers.size() < 2) return DDERR_NOTFLIPPABLE;
    if (!owner()->exclusive()) return DDERR_NOEXCLUSIVEMODE;
    for (Surface* buffer : chain_->buffers)
      if (buffer->lost_) return DDERR_SURFACELOST;
    if (chainBusy()) return DDERR_SURFACEBUSY;
    if (targetOverride != nullptr && Surface::from(targetOverride) != chain_->buffers[1]) {
      const auto& buffers = chain_->buffers;
      const bool inChain = std::find(buffers.begin(), buffers.end(), Surface::from(targetOverride)) != buffers.end();
      return inChain ? DDERR_UNSUPPORTED : DDERR_INVALIDPARAMS;
    }
    if (memory().bits == nullptr) return DDERR_SURFACELOST;
    // A flip shows at the vertical blank unless the driver can flip at once and is
    // asked to.
    const bool immediate = (flags & DDFLIP_NOVSYNC) && driver_->spec().flipNoVsync;
    if (!immediate) dxcore::note("VerticalBlank", "Flip");
    if (dxcore::renderingBehindProgram()) {
      flipBehindDrawing(immediate);
      return DD_OK;
    }
    dxcore::finishAllRendering();
    if (!immediate) platform::desktop::waitVerticalBlank();
    rotateChain(false);
    platform::desktop::framePresented();
    return DD_OK;
  });
}

}  // namespace ddraw
