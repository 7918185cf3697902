// A fixture with a real device on the headless machine: DirectDraw, a render
// target of 32-bit pixels, and a Direct3D device behind a recording proxy, for
// the Print3D tests that draw.
#pragma once

#include <memory>

#include "platform/testing.h"
#include "print3d_fixture.h"
#include "print3d_recording_device.h"

class Print3DDeviceTest : public Print3DTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the device objects for a target of width x height on the current
  // machine; false, with a test failure, when the platform refuses.
  bool OpenDevice(const GUID& kind, DWORD width, DWORD height);
  void CloseDevice();
  // Starts again on another machine.
  bool ReopenOn(const platform::MachineSpec& machine, const GUID& kind, DWORD width, DWORD height);

  int SetTextures() { return D3DTPrint3DSetTextures(device, directDraw, targetWidth, targetHeight); }

  // Fills the target with one colour, and reads it back as 0x00RRGGBB.
  void ClearTarget(DWORD colour);
  uint32_t Pixel(int x, int y);

  LPDIRECTDRAW7 directDraw = nullptr;
  LPDIRECT3D7 direct3D = nullptr;
  LPDIRECTDRAWSURFACE7 target = nullptr;
  LPDIRECT3DDEVICE7 realDevice = nullptr;
  std::unique_ptr<Print3DRecordingDevice> recorder;
  LPDIRECT3DDEVICE7 device = nullptr;  // the recorder, as the overlay sees it
  DWORD targetWidth = 0;
  DWORD targetHeight = 0;
};

// The default machine with every device's depth comparisons lacking ALWAYS.
platform::MachineSpec MachineWithoutAlwaysDepthCompare();
