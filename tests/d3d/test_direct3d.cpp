// The Direct3D object: devices and formats as the machine describes them, and the
// surfaces each device can draw into.
#include <string>
#include <vector>

#include "d3d/device.h"
#include "ddraw/dx_test.h"

namespace {

using dxtest::DxTest;
using dxtest::Ref;
using dxtest::surfaceDesc;

// Holds its own copies of the strings and the description, so the entries do not depend on the
// callback's pointers after it returns.
struct Enumerated {
  std::string name, description;
  D3DDEVICEDESC7 desc;
};

// The context is the caller's vector. The callback receives the description before the name, while
// the struct has the name first. Returning D3DENUMRET_OK asks for the next device.
HRESULT WINAPI collectDevice(LPSTR description, LPSTR name, LPD3DDEVICEDESC7 desc, LPVOID context) {
  static_cast<std::vector<Enumerated>*>(context)->push_back({name, description, *desc});
  return D3DENUMRET_OK;
}

// Serves both Z-buffer and texture formats, since the two enumerations share this callback type.
HRESULT WINAPI collectFormat(LPDDPIXELFORMAT format, LPVOID context) {
  static_cast<std::vector<DDPIXELFORMAT>*>(context)->push_back(*format);
  return D3DENUMRET_OK;
}

// Counts its calls and stops at once, so any count above one means that the cancel was ignored.
HRESULT WINAPI firstFormatOnly(LPDDPIXELFORMAT, LPVOID context) {
  ++*static_cast<int*>(context);
  return D3DENUMRET_CANCEL;
}

// Uses EXPECT because a gtest ASSERT returns without a value and so cannot stand in a function
// that returns one. A failure is recorded and the caller carries on.
Ref<IDirect3D7> direct3D(IDirectDraw7* dd) {
  Ref<IDirect3D7> d3d;
  EXPECT_EQ(dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(d3d.out())), S_OK);
  return d3d;
}

// Keeps the order of enumeration, which the tests compare position by position.
std::vector<Enumerated> devicesOf(IDirect3D7* d3d) {
  std::vector<Enumerated> out;
  EXPECT_EQ(d3d->EnumDevices(collectDevice, &out), D3D_OK);
  return out;
}

// Programs may pick a device by its position, so order matters here as much as content: software
// devices first, then hardware.
TEST_F(DxTest, TheDefaultMachinesDevicesInOrder) {
  Ref<IDirectDraw7> dd = createDirectDraw();
  Ref<IDirect3D7> d3d = direct3D(dd.get());
  std::vector<Enumerated> devices = devicesOf(d3d.get());
  // Stops here on a wrong count, because the loop and the checks below index four entries.
  ASSERT_EQ(devices.size(), 4u);
  const GUID expected[] = {IID_IDirect3DRGBDevice, IID_IDirect3DRefDevice, IID_IDirect3DHALDevice,
                           IID_IDirect3DTnLHalDevice};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(devices[i].name);
    const D3DDEVICEDESC7& d = devices[i].desc;
    EXPECT_TRUE(d.deviceGUID == expected[i]);
    // Only the last device transforms and lights in hardware, while the last two, index 2 and 3,
    // rasterize in hardware.
    EXPECT_EQ((d.dwDevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0, i == 3);
    EXPECT_EQ((d.dwDevCaps & D3DDEVCAPS_HWRASTERIZATION) != 0, i >= 2);
    EXPECT_EQ(d.dwDeviceRenderBitDepth, static_cast<DWORD>(DDBD_16 | DDBD_24 | DDBD_32));
    EXPECT_TRUE(d.dpcTriCaps.dwZCmpCaps & D3DPCMPCAPS_ALWAYS);
    EXPECT_EQ(d.dpcTriCaps.dwSize, sizeof(D3DPRIMCAPS));
    EXPECT_EQ(d.wMaxSimultaneousTextures, 2);
  }
  EXPECT_EQ(devices[3].name, "Direct3D T&L HAL");
  // The text is taken from the machine's specification, not fixed in the enumeration.
  EXPECT_EQ(devices[0].description, platform::currentMachine().drivers[0].devices[0].description);
}

// A machine preset and the device list expected from it, in order.
struct PresetCase {
  const char* preset;
  std::vector<GUID> devices;
};

// A plain TEST without the fixture, because each pass installs a machine of its own.
TEST(Direct3DPresets, DeviceListsFollowTheMachine) {
  const PresetCase cases[] = {
      {"software-only", {IID_IDirect3DRGBDevice, IID_IDirect3DRefDevice}},
      {"no-refrast", {IID_IDirect3DRGBDevice, IID_IDirect3DHALDevice, IID_IDirect3DTnLHalDevice}},
  };
  for (const PresetCase& c : cases) {
    SCOPED_TRACE(c.preset);
    platform::MachineSpec m;
    std::string error;
    ASSERT_TRUE(platform::machinePreset(c.preset, m, error));
    platform::testing::setDebugEcho(false);
    // The machine must be in place before the DirectDraw object is created, as the object is
    // expected to describe that machine.
    platform::testing::reset(m);
    IDirectDraw7* dd = nullptr;
    ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr), DD_OK);
    // Declared before d3d, so the Direct3D interface is released first at the end of each pass,
    // and both are gone before the next reset.
    Ref<IDirectDraw7> owned(dd);
    Ref<IDirect3D7> d3d = direct3D(dd);
    std::vector<Enumerated> devices = devicesOf(d3d.get());
    // The sizes must match before the loop uses one index for both lists.
    ASSERT_EQ(devices.size(), c.devices.size());
    for (size_t i = 0; i < devices.size(); ++i) EXPECT_TRUE(devices[i].desc.deviceGUID == c.devices[i]) << i;
  }
}

class OddFormatsTest : public DxTest {
 protected:
  // Starts from a preset and then empties one device's Z-buffer list, so that one machine offers
  // both unusual formats and a device with none.
  platform::MachineSpec machine() override {
    platform::MachineSpec m;
    std::string error;
    EXPECT_TRUE(platform::machinePreset("odd-formats", m, error));
    m.drivers[0].devices[2].zBufferFormats = {};  // a HAL without Z-buffers
    return m;
  }
};

// Formats must be passed on unfiltered and in the machine's order, however unusual they are;
// choosing among them is left to the caller.
TEST_F(OddFormatsTest, FormatListsComeOutAsDescribedForTheCallersToSift) {
  Ref<IDirectDraw7> dd = createDirectDraw();
  Ref<IDirect3D7> d3d = direct3D(dd.get());
  // The first device in the specification is the RGB device, whose lists are compared with what
  // the enumerations return.
  const auto& device = platform::currentMachine().drivers[0].devices[0];

  std::vector<DDPIXELFORMAT> z;
  ASSERT_EQ(d3d->EnumZBufferFormats(IID_IDirect3DRGBDevice, collectFormat, &z), D3D_OK);
  ASSERT_EQ(z.size(), device.zBufferFormats.size());
  EXPECT_EQ(z[3].dwFlags, static_cast<DWORD>(DDPF_ZBUFFER | DDPF_STENCILBUFFER));
  // The bit depth counts the stencil bits too: 32 in all, less 8 for stencil, leaves 24 for depth,
  // which is the mask 0xFFFFFF00.
  EXPECT_EQ(z[3].dwZBufferBitDepth, 32u);
  EXPECT_EQ(z[3].dwStencilBitDepth, 8u);
  EXPECT_EQ(z[3].dwZBitMask, 0xFFFFFF00u);
  EXPECT_EQ(z[0].dwSize, sizeof(DDPIXELFORMAT));

  // A known device without Z-buffer formats succeeds and never calls back, whereas a device the
  // machine does not have is an error.
  std::vector<DDPIXELFORMAT> none;
  EXPECT_EQ(d3d->EnumZBufferFormats(IID_IDirect3DHALDevice, collectFormat, &none), D3D_OK);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(d3d->EnumZBufferFormats(IID_IDirect3DNullDevice, collectFormat, &none), DDERR_INVALIDPARAMS);
  int calls = 0;
  // Stopping early is the caller's choice, so the enumeration still reports success.
  ASSERT_EQ(d3d->EnumZBufferFormats(IID_IDirect3DRGBDevice, firstFormatOnly, &calls), D3D_OK);
  EXPECT_EQ(calls, 1);

  // Texture formats come from the device, luminance first and bump last here.
  ASSERT_EQ(dd->SetCooperativeLevel(window, DDSCL_NORMAL), DD_OK);
  Ref<IDirectDrawSurface7> target = create(dd.get(), surfaceDesc(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, 64, 64));
  Ref<IDirect3DDevice7> rgb;
  ASSERT_EQ(d3d->CreateDevice(IID_IDirect3DRGBDevice, target.get(), rgb.out()), D3D_OK);
  std::vector<DDPIXELFORMAT> textures;
  ASSERT_EQ(rgb->EnumTextureFormats(collectFormat, &textures), D3D_OK);
  ASSERT_EQ(textures.size(), device.textureFormats.size());
  EXPECT_EQ(textures.front().dwFlags, static_cast<DWORD>(DDPF_LUMINANCE));
  EXPECT_EQ(textures.back().dwFlags, static_cast<DWORD>(DDPF_BUMPDUDV));
  // Red in the top five bits of a 16-bit pixel.
  EXPECT_EQ(textures[1].dwRBitMask, 0xF800u);
}

// ---------------------------------------------------------------------------
// Which surfaces a device draws into
// ---------------------------------------------------------------------------

class DeviceCreationTest : public DxTest {
 protected:
  // Stops short of creating a device, unlike the drawing tests' fixture, since creation itself is
  // under test here.
  void SetUp() override {
    DxTest::SetUp();
    dd = windowed();
    d3d = direct3D(dd.get());
  }
  // Makes a 64 by 64 target in the given memory; zMemory 0 means no Z-buffer. The local reference
  // to the Z-buffer ends here, and the attachment keeps that surface alive as long as the target
  // needs it.
  Ref<IDirectDrawSurface7> target(DWORD memory, DWORD zMemory = 0) {
    Ref<IDirectDrawSurface7> t = create(dd.get(), surfaceDesc(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | memory, 64, 64));
    if (zMemory != 0) {
      Ref<IDirectDrawSurface7> z =
          create(dd.get(), surfaceDesc(DDSCAPS_ZBUFFER | zMemory, 64, 64, dxtest::zFormat(16, 0xFFFF)));
      EXPECT_EQ(t->AddAttachedSurface(z.get()), DD_OK);
    }
    return t;
  }
  // Only the result matters: the device is dropped on return, so it does not hold on to the
  // surface.
  HRESULT createDevice(const GUID& guid, IDirectDrawSurface7* surface) {
    Ref<IDirect3DDevice7> device;
    return d3d->CreateDevice(guid, surface, device.out());
  }
  Ref<IDirectDraw7> dd;
  Ref<IDirect3D7> d3d;
};

// Hardware devices need both target and Z-buffer in video memory. Software devices take a target
// in either, but their Z-buffer must be in system memory, so no Z-buffer suits both kinds.
TEST_F(DeviceCreationTest, HardwareDrawsInVideoMemorySoftwareKeepsItsZInSystemMemory) {
  struct Case {
    const char* what;
    GUID device;
    DWORD memory, zMemory;
    HRESULT expected;
  } cases[] = {
      {"HAL, all in video memory", IID_IDirect3DHALDevice, DDSCAPS_VIDEOMEMORY, DDSCAPS_VIDEOMEMORY, D3D_OK},
      {"T&L HAL without Z", IID_IDirect3DTnLHalDevice, DDSCAPS_VIDEOMEMORY, 0, D3D_OK},
      {"HAL on system memory", IID_IDirect3DHALDevice, DDSCAPS_SYSTEMMEMORY, 0, D3DERR_SURFACENOTINVIDMEM},
      {"HAL with a system-memory Z", IID_IDirect3DHALDevice, DDSCAPS_VIDEOMEMORY, DDSCAPS_SYSTEMMEMORY,
       D3DERR_ZBUFF_NEEDS_VIDEOMEMORY},
      {"RGB with a video-memory Z", IID_IDirect3DRGBDevice, DDSCAPS_VIDEOMEMORY, DDSCAPS_VIDEOMEMORY,
       D3DERR_ZBUFF_NEEDS_SYSTEMMEMORY},
      {"RGB on system memory", IID_IDirect3DRGBDevice, DDSCAPS_SYSTEMMEMORY, DDSCAPS_SYSTEMMEMORY, D3D_OK},
      {"reference on video memory", IID_IDirect3DRefDevice, DDSCAPS_VIDEOMEMORY, DDSCAPS_SYSTEMMEMORY, D3D_OK},
      {"no such device", IID_IDirect3DNullDevice, DDSCAPS_VIDEOMEMORY, 0, DDERR_INVALIDPARAMS},
  };
  // Each case gets a fresh target, so nothing attached for one case carries over to the next.
  for (const Case& c : cases) {
    Ref<IDirectDrawSurface7> t = target(c.memory, c.zMemory);
    EXPECT_EQ(dxtest::hr(createDevice(c.device, t.get())), dxtest::hr(c.expected)) << c.what;
  }
  Ref<IDirectDrawSurface7> plain = create(dd.get(), surfaceDesc(DDSCAPS_OFFSCREENPLAIN, 64, 64));
  EXPECT_EQ(createDevice(IID_IDirect3DRGBDevice, plain.get()), DDERR_INVALIDCAPS);
  // Has the right capabilities for a target, so the refusal comes from its 4444 format alone.
  Ref<IDirectDrawSurface7> alphaTexture =
      create(dd.get(), surfaceDesc(DDSCAPS_TEXTURE | DDSCAPS_3DDEVICE, 64, 64, dxtest::argb4444()));
  EXPECT_EQ(createDevice(IID_IDirect3DRGBDevice, alphaTexture.get()), DDERR_INVALIDPIXELFORMAT);
  // The hardware device accepts such a surface while it is intact, so being lost is the only
  // reason left to refuse it.
  Ref<IDirectDrawSurface7> lost = target(DDSCAPS_VIDEOMEMORY);
  platform::testing::loseDxSurface(lost.get());
  EXPECT_EQ(createDevice(IID_IDirect3DHALDevice, lost.get()), DDERR_SURFACELOST);
}

// Creates each kind of device and looks behind the interface at the rasterizer mode it chose. Both
// hardware kinds share the parallel one.
TEST_F(DeviceCreationTest, EachDeviceKindRunsItsRasterizerPath) {
  // Video memory without a Z-buffer is a target all four kinds accept, so one surface serves the
  // whole loop.
  Ref<IDirectDrawSurface7> t = target(DDSCAPS_VIDEOMEMORY);
  struct Case {
    GUID guid;
    raster::Mode mode;
  } cases[] = {{IID_IDirect3DRGBDevice, raster::Mode::Fast},
               {IID_IDirect3DRefDevice, raster::Mode::Reference},
               {IID_IDirect3DHALDevice, raster::Mode::FastParallel},
               {IID_IDirect3DTnLHalDevice, raster::Mode::FastParallel}};
  for (const Case& c : cases) {
    Ref<IDirect3DDevice7> device;
    ASSERT_EQ(d3d->CreateDevice(c.guid, t.get(), device.out()), D3D_OK);
    D3DDEVICEDESC7 desc{};
    ASSERT_EQ(device->GetCaps(&desc), D3D_OK);
    EXPECT_TRUE(desc.deviceGUID == c.guid);
    // The mode is not part of the COM interface, so the test needs the implementing class. The
    // cast gives null for another class, and the ASSERT stops before it is used.
    auto* ours = dynamic_cast<d3d::Device*>(device.get());
    ASSERT_NE(ours, nullptr);
    EXPECT_EQ(ours->rasterMode(), c.mode);
  }
}

}  // namespace
