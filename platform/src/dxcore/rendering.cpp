// The list of devices that may have queued draws.
#include "rendering.h"

#include <algorithm>
#include <vector>

#include "check/check.h"

namespace dxcore {
namespace {

// Not cleared by a machine reset: devices remove themselves when they go.
std::vector<RenderingClient*>& clients() {
  static std::vector<RenderingClient*> list;
  return list;
}

}  // namespace

void addRenderingClient(RenderingClient* client) { clients().push_back(client); }

void removeRenderingClient(RenderingClient* client) {
  auto& list = clients();
  list.erase(std::remove(list.begin(), list.end(), client), list.end());
}

void finishAllRendering() {
  for (RenderingClient* client : clients()) client->finishRendering();
  VANTREL_CHECK(!renderingQueued(), "every device has finished drawing before a surface's memory is touched");
}

bool renderingQueued() {
  for (const RenderingClient* client : clients())
    if (client->renderingQueued()) return true;
  return false;
}

}  // namespace dxcore
