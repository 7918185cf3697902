// The simulated machine: everything the Win32 and DirectX subsets report about the
// computer comes from one description. The default one is built from the real
// display (sdl backend) or the virtual screen (headless); tests replace it through
// testing.h, and whole-program runs pick a preset by name (VANTREL_MACHINE).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/win32_types.h"

namespace platform {

// A pixel format as DirectDraw describes one (DDPIXELFORMAT fields; flags are DDPF_*).
struct PixelFormatSpec {
  uint32_t flags = 0;
  uint32_t fourCC = 0;
  uint32_t bitCount = 0;  // RGB bit count, or Z-buffer bit depth for DDPF_ZBUFFER
  uint32_t redMask = 0;   // or the stencil bit depth for DDPF_ZBUFFER
  uint32_t greenMask = 0; // or the Z bit mask
  uint32_t blueMask = 0;  // or the stencil bit mask
  uint32_t alphaMask = 0;
};

struct DisplayModeSpec {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bitsPerPixel = 0;
  uint32_t refreshRate = 60;
};

enum class DeviceKind : uint8_t { RgbEmulation, Reference, Hal, TnLHal, Other };

struct DeviceSpec {
  DeviceKind kind = DeviceKind::RgbEmulation;
  GUID guid{};  // filled from the kind when left zero
  std::string name;
  std::string description;
  bool hardware = false;
  uint32_t renderBitDepths = 0;  // DDBD_* flags of dwDeviceRenderBitDepth
  uint32_t zBufferBitDepths = 0; // DDBD_* flags of dwDeviceZBufferBitDepth
  uint32_t zCmpCaps = 0xFF;      // D3DPCMPCAPS_* of dpcTriCaps.dwZCmpCaps
  std::vector<PixelFormatSpec> zBufferFormats;
  std::vector<PixelFormatSpec> textureFormats;
  uint32_t maxTextureWidth = 2048;
  uint32_t maxTextureHeight = 2048;
};

struct DriverSpec {
  GUID guid{};  // all zero: the primary display driver
  std::string description;
  std::string name;
  bool primary = true;             // reported without a GUID (null) by the enumeration
  bool canRenderWindowed = true;   // DDCAPS2_CANRENDERWINDOWED
  bool flipNoVsync = true;         // DDCAPS2_FLIPNOVSYNC
  uint32_t videoMemory = 64u << 20;  // total bytes of the local pool
  uint32_t zBufferMemory = 0;        // a separate Z pool of this many bytes; 0: shared
  uint32_t textureMemory = 0;        // a separate texture pool; 0: shared
  std::vector<DisplayModeSpec> modes;
  std::vector<DeviceSpec> devices;
};

struct MachineSpec {
  // desktop
  uint32_t screenWidth = 1024;
  uint32_t screenHeight = 768;
  uint32_t screenDepth = 32;
  uint32_t refreshRate = 60;
  // operating system (GetVersionExA) and registry (HKEY_LOCAL_MACHINE values)
  uint32_t osMajor = 5;
  uint32_t osMinor = 1;
  uint32_t osBuild = 2600;
  uint32_t osPlatformId = 2;  // VER_PLATFORM_WIN32_NT
  std::string osCsdVersion = "Service Pack 3";
  // "Key\\Path" -> value name -> DWORD value
  std::map<std::string, std::map<std::string, uint32_t>> registryDwords;
  // DirectX
  std::vector<DriverSpec> drivers;
};

// The default machine for a desktop of the given size and depth: one primary
// driver that renders in a window, the four devices, the usual Z and texture
// formats, display modes at 16, 24 and 32 bits up to the screen size.
MachineSpec defaultMachine(uint32_t screenWidth, uint32_t screenHeight, uint32_t screenDepth);

// Named presets for whole-program runs. Returns false, with a message in `error`,
// for a name it does not know.
bool machinePreset(const std::string& name, MachineSpec& out, std::string& error);
std::vector<std::string> machinePresetNames();

// The machine the platform currently simulates.
const MachineSpec& currentMachine();

}  // namespace platform
