// Results by their DirectX names, for the trace and for messages.
#pragma once

#include <string>

#include "platform/dx7.h"

namespace dxcore {

// "DDERR_SURFACELOST", "D3DERR_SCENE_NOT_IN_SCENE", "E_NOINTERFACE"; success is
// "D3D_OK" for a Direct3D method and "DD_OK" otherwise. A code without a name is
// shown in hex ("0x88760ABC").
std::string resultName(HRESULT result, bool direct3D = false);

}  // namespace dxcore
