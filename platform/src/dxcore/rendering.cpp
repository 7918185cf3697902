// The list of devices that may have queued draws.
#include "rendering.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "check/check.h"
#include "core/desktop.h"

namespace dxcore {
namespace {

// Not cleared by a machine reset: devices remove themselves when they go.
std::vector<RenderingClient*>& clients() {
  // Built on first use, so a client that registers during static initialisation finds a live list.
  static std::vector<RenderingClient*> list;
  return list;
}

}  // namespace

void addRenderingClient(RenderingClient* client) { clients().push_back(client); }

void removeRenderingClient(RenderingClient* client) {
  // A presentation waiting for this client's copy is settled while it is here.
  platform::desktop::settleScreen();
  auto& list = clients();
  list.erase(std::remove(list.begin(), list.end(), client), list.end());
}

void finishAllRendering() {
  // Drawing ends first, then the presentation is settled; the check below relies on no client
  // queueing new draws in between.
  for (RenderingClient* client : clients()) client->finishRendering();
  platform::desktop::settleScreen();
  VANTREL_CHECK(!renderingQueued(), "every device has finished drawing before a surface's memory is touched");
}

namespace {

// Null means either that no client has draws queued or that several have. With several, a copy
// queued behind one would not wait for the others.
RenderingClient* onlyQueuedClient() {
  RenderingClient* found = nullptr;
  for (RenderingClient* client : clients()) {
    if (!client->renderingQueued()) continue;
    if (found != nullptr) return nullptr;
    found = client;
  }
  return found;
}

void copyNow(const PixelRows& rows, uint8_t* to, int32_t toPitch) {
  // Widened before multiplying, so the row size is not computed in 32 bits.
  const size_t rowBytes = static_cast<size_t>(rows.width) * rows.bytesPerPixel;
  for (uint32_t y = 0; y < rows.height; ++y)
    std::memcpy(to + static_cast<intptr_t>(y) * toPitch, rows.bits + static_cast<intptr_t>(y) * rows.pitch, rowBytes);
}

}  // namespace

bool renderingBehindProgram() { return onlyQueuedClient() != nullptr; }

std::function<void()> copyWhenRendered(const PixelRows& rows, uint8_t* to, int32_t toPitch) {
  if (RenderingClient* client = onlyQueuedClient()) {
    // Ticket 0 means the client copied nothing, so control falls through to finishing everything
    // and copying here.
    if (uint64_t ticket = client->copyAfterRendering(rows, to, toPitch); ticket != 0)
      return [client, ticket] { client->waitForCopy(ticket); };
  }
  finishAllRendering();
  copyNow(rows, to, toPitch);
  // The copy is already made, so there is nothing left to wait for.
  return [] {};
}

bool renderingQueued() {
  for (const RenderingClient* client : clients())
    if (client->renderingQueued()) return true;
  return false;
}

}  // namespace dxcore
