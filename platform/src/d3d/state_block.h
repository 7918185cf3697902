// The device's render and texture-stage states, in one block the rasterizer glue
// reads at every draw.
#pragma once

#include <cstdint>

#include "platform/dx7.h"

namespace d3d {

constexpr int kRenderStateCount = D3DRENDERSTATE_COUNT;
constexpr int kStageCount = 8;
constexpr int kStageStateCount = D3DTSS_TEXTURETRANSFORMFLAGS + 1;

struct StateBlock {
  DWORD render[kRenderStateCount] = {};
  DWORD stage[kStageCount][kStageStateCount] = {};

  // DirectX 7's values after CreateDevice; Z testing is on exactly when the render
  // target has a Z-buffer attached.
  void setDefaults(bool zBufferAttached);

  static bool validRenderState(DWORD state) { return state > 0 && state < static_cast<DWORD>(kRenderStateCount); }
  static bool validStage(DWORD stage) { return stage < static_cast<DWORD>(kStageCount); }
  static bool validStageState(DWORD state) { return state > 0 && state < static_cast<DWORD>(kStageStateCount); }
};

}  // namespace d3d
