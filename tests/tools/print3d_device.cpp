/*
 * Builds the chain of DirectDraw object, render target, Direct3D interface and device that a
 * drawing test needs, takes it down again, and reads pixels back. Each object goes into its member
 * as soon as it is made, so CloseDevice can release a chain that stopped halfway. The overlay is
 * reset before the device closes, because it may still hold textures made on that device.
 */
#include "print3d_device.h"

#include <cstring>

void Print3DDeviceTest::SetUp() {
  // The base set-up resets the platform, so it has to come before any device object is made.
  Print3DTest::SetUp();
  ASSERT_TRUE(OpenDevice(IID_IDirect3DRGBDevice, 640, 480));
}

void Print3DDeviceTest::TearDown() {
  ResetOverlay();
  CloseDevice();
  Print3DTest::TearDown();
}

// Hardware devices draw into video memory, software ones into system memory.
static LPDIRECTDRAWSURFACE7 MakeTarget(LPDIRECTDRAW7 directDraw, const GUID& kind, DWORD width, DWORD height) {
  // Any other kind, such as the RGB device that SetUp opens, gets a system-memory target.
  bool hardware = kind == IID_IDirect3DHALDevice || kind == IID_IDirect3DTnLHalDevice;
  DDSURFACEDESC2 desc;
  memset(&desc, 0, sizeof(desc));
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  desc.dwWidth = width;
  desc.dwHeight = height;
  desc.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
  desc.ddpfPixelFormat.dwFlags = DDPF_RGB;
  desc.ddpfPixelFormat.dwRGBBitCount = 32;
  desc.ddpfPixelFormat.dwRBitMask = 0x00FF0000;
  desc.ddpfPixelFormat.dwGBitMask = 0x0000FF00;
  desc.ddpfPixelFormat.dwBBitMask = 0x000000FF;
  desc.ddsCaps.dwCaps =
      DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | (hardware ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY);
  LPDIRECTDRAWSURFACE7 surface = nullptr;
  if (FAILED(directDraw->CreateSurface(&desc, &surface, nullptr))) return nullptr;
  return surface;
}

bool Print3DDeviceTest::OpenDevice(const GUID& kind, DWORD width, DWORD height) {
  // Stored before anything can fail; SetTextures and ClearTarget take the target's size from here.
  targetWidth = width;
  targetHeight = height;
  HRESULT hr = DirectDrawCreateEx(nullptr, (LPVOID*)&directDraw, IID_IDirectDraw7, nullptr);
  EXPECT_EQ(hr, DD_OK) << "DirectDrawCreateEx";
  if (FAILED(hr)) return false;
  hr = directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
  EXPECT_EQ(hr, DD_OK) << "SetCooperativeLevel";
  target = MakeTarget(directDraw, kind, width, height);
  EXPECT_NE(target, nullptr) << "render target";
  if (!target) return false;
  hr = directDraw->QueryInterface(IID_IDirect3D7, (void**)&direct3D);
  EXPECT_EQ(hr, DD_OK) << "IDirect3D7";
  if (FAILED(hr)) return false;
  hr = direct3D->CreateDevice(kind, target, &realDevice);
  EXPECT_EQ(hr, DD_OK) << "CreateDevice";
  if (FAILED(hr)) return false;
  recorder = std::make_unique<Print3DRecordingDevice>(realDevice);
  device = recorder.get();
  return true;
}

void Print3DDeviceTest::CloseDevice() {
  device = nullptr;
  // The recorder forwards to realDevice, so it goes first. The null checks cover a chain that was
  // only partly built.
  recorder.reset();
  if (realDevice) realDevice->Release();
  if (direct3D) direct3D->Release();
  if (target) target->Release();
  if (directDraw) directDraw->Release();
  // Cleared so that a second call releases nothing twice, as when TearDown follows a failed
  // ReopenOn.
  realDevice = nullptr;
  direct3D = nullptr;
  target = nullptr;
  directDraw = nullptr;
}

bool Print3DDeviceTest::ReopenOn(const platform::MachineSpec& machine, const GUID& kind, DWORD width, DWORD height) {
  ResetOverlay();
  CloseDevice();
  // The old machine's objects must be released before the platform is replaced under them.
  platform::testing::reset(machine);
  platform::testing::setDebugEcho(false);
  return OpenDevice(kind, width, height);
}

void Print3DDeviceTest::ClearTarget(DWORD colour) {
  D3DRECT all;
  all.x1 = 0;
  all.y1 = 0;
  // The right and bottom edges are exclusive: 640 x 480 covers x 0 to 639 and y 0 to 479.
  all.x2 = (LONG)targetWidth;
  all.y2 = (LONG)targetHeight;
  realDevice->Clear(1, &all, D3DCLEAR_TARGET, colour, 1.0f, 0);
}

uint32_t Print3DDeviceTest::Pixel(int x, int y) {
  DDSURFACEDESC2 desc;
  memset(&desc, 0, sizeof(desc));
  desc.dwSize = sizeof(desc);
  if (FAILED(target->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) {
    ADD_FAILURE() << "cannot lock the render target";
    return 0;
  }
  // The pitch counts bytes, while x counts 4-byte pixels. With a pitch of 2560, pixel (10, 2) lies
  // at byte 2 * 2560 + 10 * 4 = 5160. The caller keeps x and y inside the target.
  const unsigned char* row = (const unsigned char*)desc.lpSurface + (size_t)y * (size_t)desc.lPitch;
  uint32_t pixel = ((const uint32_t*)row)[x] & 0x00FFFFFF;
  target->Unlock(nullptr);
  return pixel;
}

platform::MachineSpec MachineWithoutAlwaysDepthCompare() {
  platform::MachineSpec machine = platform::defaultMachine(1024, 768, 32);
  for (platform::DriverSpec& driver : machine.drivers) {
    // Clears this one bit and keeps the other comparisons.
    for (platform::DeviceSpec& spec : driver.devices) spec.zCmpCaps &= ~(uint32_t)D3DPCMPCAPS_ALWAYS;
  }
  return machine;
}
