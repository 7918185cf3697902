// Devices may still be drawing (queued draws of the parallel rasterizer). Before
// anyone else reads or writes surface memory (lock, blit, flip, load, loss,
// release) every device finishes what it was given, and a presentation still being
// drawn is put on the screen.
#pragma once

#include <cstdint>
#include <functional>

namespace dxcore {

// Pixel rows in memory: `height` rows of `width` pixels, `pitch` bytes apart.
struct PixelRows {
  const uint8_t* bits = nullptr;
  int32_t pitch = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bytesPerPixel = 0;
};

class RenderingClient {
 public:
  virtual void finishRendering() = 0;
  // True while draws given to it have not finished.
  virtual bool renderingQueued() const = 0;
  // Copies `rows` into `to` (rows `toPitch` bytes apart) after everything given to
  // it so far, behind the program, and returns a ticket for waitForCopy(); `to`
  // must stay until then. 0 when it cannot (nothing runs behind the program, or
  // a pixel size it does not draw) and copied nothing.
  virtual uint64_t copyAfterRendering(const PixelRows& rows, uint8_t* to, int32_t toPitch) = 0;
  // Returns when the copy `ticket` names has run.
  virtual void waitForCopy(uint64_t ticket) = 0;

 protected:
  ~RenderingClient() = default;
};

// Copies `rows` into `to` (rows `toPitch` bytes apart) as they will be once every
// device has drawn what it was given. Where one device alone has draws queued, the
// copy is queued behind them and the program goes on at once; otherwise everything
// is finished and the copy made now. The function returned returns once the copy
// is made; until then neither `rows` nor `to` may be touched, and it must be
// called before the device goes (see removeRenderingClient).
std::function<void()> copyWhenRendered(const PixelRows& rows, uint8_t* to, int32_t toPitch);
// True while exactly one device has draws queued (a copy would run behind them).
bool renderingBehindProgram();

void addRenderingClient(RenderingClient* client);
void removeRenderingClient(RenderingClient* client);
void finishAllRendering();
// True while any device still has queued draws.
bool renderingQueued();

}  // namespace dxcore
