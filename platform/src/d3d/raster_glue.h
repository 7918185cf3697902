// From Direct3D's states to the rasterizer's: one compiled record per draw.
#pragma once

#include "platform/dx7.h"
#include "raster/raster.h"
#include "state_block.h"

namespace d3d {

// `hasDepth`: a Z-buffer is bound, so ZENABLE can take effect.
raster::State compileState(const StateBlock& block, bool hasDepth);
raster::Viewport toRasterViewport(const D3DVIEWPORT7& viewport);
uint32_t toRasterClearFlags(DWORD flags);
// Texture operations the rasterizer carries out (DISABLE up to ADD).
bool supportedTextureOp(DWORD op);

}  // namespace d3d
