// The default machine and the named presets. Pure data: the numbers are the
// DirectDraw flag values (DDPF_*, DDBD_*) that the DirectX subset reports as given.
#include <algorithm>

#include "core/printable.h"
#include "platform/machine.h"

namespace platform {
namespace {

constexpr uint32_t kPfAlphaPixels = 0x1;
constexpr uint32_t kPfFourCC = 0x4;
constexpr uint32_t kPfPalette8 = 0x20;
constexpr uint32_t kPfRgb = 0x40;
constexpr uint32_t kPfZBuffer = 0x400;
constexpr uint32_t kPfStencil = 0x4000;
constexpr uint32_t kPfLuminance = 0x20000;
constexpr uint32_t kPfBumpDuDv = 0x80000;

// These values run against the depth: 16 bits has the largest, 32 bits the smallest, so compare
// them with a bitwise and, not by size.
constexpr uint32_t kBd16 = 0x400;
constexpr uint32_t kBd24 = 0x200;
constexpr uint32_t kBd32 = 0x100;

PixelFormatSpec rgb(uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a = 0) {
  PixelFormatSpec f;
  // The alpha flag follows from the mask: 5-5-5 without an alpha mask gets flags 0x40, the same
  // format with mask 0x8000 gets 0x41.
  f.flags = kPfRgb | (a ? kPfAlphaPixels : 0);
  f.bitCount = bits;
  f.redMask = r;
  f.greenMask = g;
  f.blueMask = b;
  f.alphaMask = a;
  return f;
}

// Z formats: bitCount is the Z-buffer bit depth (total bits), redMask the stencil
// bit depth, greenMask the Z mask and blueMask the stencil mask.
PixelFormatSpec zFormat(uint32_t totalBits, uint32_t zMask, uint32_t stencilBits = 0,
                        uint32_t stencilMask = 0) {
  PixelFormatSpec f;
  // A format with stencil bits carries both flags: zFormat(32, 0xFFFFFF00, 8, 0xFF) gets 0x4400,
  // with 8 in redMask, so the 32 total bits hold 24 of Z and 8 of stencil.
  f.flags = kPfZBuffer | (stencilBits ? kPfStencil : 0);
  f.bitCount = totalBits;
  f.redMask = stencilBits;
  f.greenMask = zMask;
  f.blueMask = stencilMask;
  return f;
}

std::vector<PixelFormatSpec> usualZFormats() {
  return {zFormat(16, 0xFFFF), zFormat(24, 0xFFFFFF), zFormat(32, 0xFFFFFFFF),
          zFormat(32, 0xFFFFFF00, 8, 0x000000FF)};
}

std::vector<PixelFormatSpec> usualTextureFormats() {
  return {rgb(16, 0xF800, 0x07E0, 0x001F),
          rgb(16, 0x7C00, 0x03E0, 0x001F),
          rgb(16, 0x7C00, 0x03E0, 0x001F, 0x8000),
          rgb(16, 0x0F00, 0x00F0, 0x000F, 0xF000),
          rgb(32, 0xFF0000, 0x00FF00, 0x0000FF),
          rgb(32, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000)};
}

// Starts a device with the widest lists: the three depth flags together (0x700), four Z formats
// and six texture formats. A narrower device overwrites these fields afterwards, as
// secondaryDriver does for its HAL.
DeviceSpec device(DeviceKind kind, const char* name, const char* description, bool hardware) {
  DeviceSpec d;
  d.kind = kind;
  d.name = name;
  d.description = description;
  d.hardware = hardware;
  d.renderBitDepths = kBd16 | kBd24 | kBd32;
  d.zBufferBitDepths = kBd16 | kBd24 | kBd32;
  d.zBufferFormats = usualZFormats();
  d.textureFormats = usualTextureFormats();
  return d;
}

// Lists the modes grouped by depth, 16 bits first, and within a depth in table order. A 1024x768
// screen takes the first six sizes, so it gets 18 modes.
std::vector<DisplayModeSpec> usualModes(uint32_t screenWidth, uint32_t screenHeight) {
  static const uint32_t sizes[][2] = {{320, 240},   {400, 300},   {512, 384},  {640, 480},
                                      {800, 600},   {1024, 768},  {1152, 864}, {1280, 720},
                                      {1280, 960},  {1280, 1024}, {1600, 900}, {1600, 1200},
                                      {1920, 1080}, {1920, 1200}, {2560, 1440}};
  std::vector<DisplayModeSpec> modes;
  bool screenListed = false;
  for (uint32_t depth : {16u, 24u, 32u}) {
    for (const auto& s : sizes) {
      // Both sides must fit: a 1280x800 screen keeps 1280x720 but drops 1280x960.
      if (s[0] > screenWidth || s[1] > screenHeight) continue;
      modes.push_back({s[0], s[1], depth, 60});
      if (s[0] == screenWidth && s[1] == screenHeight) screenListed = true;
    }
  }
  // A screen size that the table lacks, such as 1366x768, is added at the end in the three depths,
  // so that the desktop's own size can be found among the modes. The list is then no longer
  // grouped by depth.
  if (!screenListed) {
    for (uint32_t depth : {16u, 24u, 32u}) modes.push_back({screenWidth, screenHeight, depth, 60});
  }
  return modes;
}

DriverSpec primaryDriver(uint32_t screenWidth, uint32_t screenHeight) {
  DriverSpec d;
  d.description = "Primary Display Driver";
  d.name = "display";
  d.primary = true;
  d.canRenderWindowed = true;
  d.flipNoVsync = true;
  // 64 MiB: the shift by 20 turns MiB into bytes.
  d.videoMemory = 64u << 20;
  d.modes = usualModes(screenWidth, screenHeight);
  // The order of the devices matters: machinePreset picks them by position, keeping the first two
  // for "software-only" and erasing the second for "no-refrast".
  d.devices.push_back(device(DeviceKind::RgbEmulation, "RGB Emulation",
                             "Microsoft Direct3D RGB Software Emulation", false));
  d.devices.push_back(device(DeviceKind::Reference, "Reference Rasterizer",
                             "Microsoft Reference Rasterizer", false));
  d.devices.push_back(device(DeviceKind::Hal, "Direct3D HAL", "Microsoft Direct3D Hardware acceleration through Direct3D HAL", true));
  d.devices.push_back(device(DeviceKind::TnLHal, "Direct3D T&L HAL",
                             "Microsoft Direct3D Hardware Transform and Lighting acceleration capable device", true));
  return d;
}

// A late-1990s add-on 3D card: full screen only, 16-bit rendering, 4 MB frame
// buffer with a separate texture memory, odd format lists.
DriverSpec secondaryDriver() {
  DriverSpec d;
  d.guid = GUID{0x3df00001u, 0x0001, 0x11d2, {0x80, 0x00, 0x00, 0x00, 0x3d, 0xf0, 0x00, 0x01}};
  d.description = "3D Accelerator Add-on";
  d.name = "addon3d";
  d.primary = false;
  d.canRenderWindowed = false;
  d.flipNoVsync = false;
  d.videoMemory = 4u << 20;
  d.zBufferMemory = 0;
  for (auto size : {std::pair{512u, 384u}, std::pair{640u, 480u}, std::pair{800u, 600u}})
    d.modes.push_back({size.first, size.second, 16, 60});
  // The emulation device keeps the wide defaults; just the HAL below is cut down to what the card
  // offers.
  DeviceSpec rgbDevice = device(DeviceKind::RgbEmulation, "RGB Emulation",
                                "Microsoft Direct3D RGB Software Emulation", false);
  DeviceSpec hal = device(DeviceKind::Hal, "Direct3D HAL", "Add-on 3D accelerator HAL", true);
  // From here on the HAL's defaults are replaced, not extended: one depth, one Z format and four
  // texture formats remain.
  hal.renderBitDepths = kBd16;
  hal.zBufferBitDepths = kBd16;
  hal.zBufferFormats = {zFormat(16, 0xFFFF)};
  PixelFormatSpec palette;
  // In DirectDraw a palettised format carries the RGB flag too, so testing for RGB alone does not
  // rule out a palette.
  palette.flags = kPfRgb | kPfPalette8;
  palette.bitCount = 8;
  PixelFormatSpec dxt1;
  dxt1.flags = kPfFourCC;
  // The first letter sits in the lowest byte: 0x44 is 'D', 0x58 'X', 0x54 'T' and 0x31 '1'.
  dxt1.fourCC = 0x31545844;  // 'DXT1'
  hal.textureFormats = {palette, rgb(16, 0xF800, 0x07E0, 0x001F), rgb(16, 0x0F00, 0x00F0, 0x000F, 0xF000),
                        dxt1};
  d.devices = {rgbDevice, hal};
  return d;
}

}  // namespace

MachineSpec defaultMachine(uint32_t screenWidth, uint32_t screenHeight, uint32_t screenDepth) {
  MachineSpec m;
  m.screenWidth = screenWidth;
  m.screenHeight = screenHeight;
  m.screenDepth = screenDepth;
  m.registryDwords["System\\CurrentControlSet\\Control\\Windows"]["CSDVersion"] = 0x300;
  m.drivers.push_back(primaryDriver(screenWidth, screenHeight));
  return m;
}

// Each name here needs its branch in machinePreset and the other way round: the error for an
// unknown name prints this list as the valid choices.
std::vector<std::string> machinePresetNames() {
  return {"default", "desktop16", "desktop8", "windows95", "software-only",
          "no-refrast", "two-drivers", "small-vidmem", "odd-formats", "small-screen"};
}

// Builds the preset as a change to the default machine. On success `out` is replaced and `error`
// left alone; on an unknown name it is the reverse.
bool machinePreset(const std::string& name, MachineSpec& out, std::string& error) {
  MachineSpec m = defaultMachine(1024, 768, 32);
  // Refers into m.drivers, so it must not be used after that vector grows ("two-drivers") or m is
  // replaced ("small-screen").
  DriverSpec& primary = m.drivers[0];
  // Nothing to change, but the branch must exist, or "default" would be reported as unknown.
  if (name == "default") {
  } else if (name == "desktop16") {
    m.screenDepth = 16;
  } else if (name == "desktop8") {
    m.screenDepth = 8;
  } else if (name == "windows95") {
    m.osMajor = 4;
    m.osMinor = 0;
    m.osBuild = 950;
    m.osPlatformId = 1;  // VER_PLATFORM_WIN32_WINDOWS
    m.osCsdVersion = "";
  } else if (name == "software-only") {
    primary.devices.resize(2);  // RGB Emulation and the reference device
  } else if (name == "no-refrast") {
    // Position 1 is the reference rasterizer, which primaryDriver adds second.
    primary.devices.erase(primary.devices.begin() + 1);
  } else if (name == "two-drivers") {
    m.drivers.push_back(secondaryDriver());
  } else if (name == "small-vidmem") {
    primary.videoMemory = 2u << 20;
  } else if (name == "odd-formats") {
    PixelFormatSpec lum;
    lum.flags = kPfLuminance;
    lum.bitCount = 8;
    lum.redMask = 0xFF;
    PixelFormatSpec bump;
    bump.flags = kPfBumpDuDv;
    bump.bitCount = 16;
    for (auto& d : primary.devices) {
      // The luminance format goes first and the bump format last in each device's list, so six
      // formats become eight and the first one has no RGB flag.
      d.textureFormats.insert(d.textureFormats.begin(), lum);
      d.textureFormats.push_back(bump);
    }
    // Runs once, for 8 bits; the mode lands in front of the 16-bit ones.
    for (uint32_t depth : {8u}) {
      primary.modes.insert(primary.modes.begin(), {640, 480, depth, 60});
    }
  } else if (name == "small-screen") {
    // Built anew rather than resized, because the mode list depends on the screen: it now stops at
    // 800x600, five sizes in three depths.
    m = defaultMachine(800, 600, 32);
  } else {
    error = "unknown machine preset " + printableQuoted(name) + "; known presets:";
    for (const auto& n : machinePresetNames()) error += " " + n;
    return false;
  }
  out = std::move(m);
  return true;
}

}  // namespace platform
