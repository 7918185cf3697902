// Devices may still be drawing (queued draws of the parallel rasterizer). Before
// anyone else reads or writes surface memory (lock, blit, flip, load, loss,
// release) every device finishes what it was given.
#pragma once

namespace dxcore {

class RenderingClient {
 public:
  virtual void finishRendering() = 0;

 protected:
  ~RenderingClient() = default;
};

void addRenderingClient(RenderingClient* client);
void removeRenderingClient(RenderingClient* client);
void finishAllRendering();

}  // namespace dxcore
