// Flip: the chain's buffers rotate one place toward the screen.
#include <algorithm>
#include <cstring>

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
void Surface::rotateChain() {
  auto& buffers = chain_->buffers;
  MemoryView screen = memory();
  Surface* first = buffers[1];
  const size_t rowBytes = static_cast<size_t>(width_) * bytesPerPixel_;
  auto& spare = chain_->spare;
  spare.resize(first->storage_.size());
  copyRows(spare.data(), first->pitch_, screen.bits, screen.pitch, rowBytes, height_);
  copyRows(screen.bits, screen.pitch, first->storage_.data(), first->pitch_, rowBytes, height_);
  for (size_t i = 1; i + 1 < buffers.size(); ++i) std::swap(buffers[i]->storage_, buffers[i + 1]->storage_);
  std::swap(buffers.back()->storage_, spare);
  for (Surface* buffer : buffers) ++buffer->generation_;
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
    dxcore::finishAllRendering();
    // A flip shows at the vertical blank unless the driver can flip at once and is
    // asked to.
    const bool immediate = (flags & DDFLIP_NOVSYNC) && driver_->spec().flipNoVsync;
    if (!immediate) {
      dxcore::note("VerticalBlank", "Flip");
      platform::desktop::waitVerticalBlank();
    }
    rotateChain();
    platform::desktop::framePresented();
    return DD_OK;
  });
}

}  // namespace ddraw
