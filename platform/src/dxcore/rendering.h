// Devices may still be drawing (queued draws of the parallel rasterizer). Before
// anyone else reads or writes surface memory (lock, blit, flip, load, loss,
// release) every device finishes what it was given.
#pragma once

namespace dxcore {

class RenderingClient {
 public:
  virtual void finishRendering() = 0;
  // True while draws given to it have not finished.
  virtual bool renderingQueued() const = 0;

 protected:
  ~RenderingClient() = default;
};

void addRenderingClient(RenderingClient* client);
void removeRenderingClient(RenderingClient* client);
void finishAllRendering();
// True while any device still has queued draws.
bool renderingQueued();

}  // namespace dxcore
