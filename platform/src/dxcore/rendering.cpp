// The list of devices that may have queued draws.
#include "rendering.h"

#include <algorithm>
#include <vector>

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
}

}  // namespace dxcore
