// D3DT texture formats through a real device of the headless machine: the
// formats each device offers, as its enumeration hands them over, and an
// enumeration that fails.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "d3dt_texture_formats.h"
#include "platform/testing.h"
#include "test_math_support.h"
#include "test_texture_formats_support.h"

using namespace texture_formats_test;

namespace {

// Runs the D3DT format list against a device of the headless machine and checks the return values,
// the global d3dtTextureFormats and the debug lines together. A test may hand its own formats to
// OpenDevice, where ToSpec turns each DDPIXELFORMAT into the machine's form before the DirectDraw
// objects are created. D3DTTextureListFormats then fills the global from the device, and
// D3DTTextureBestOpaqueFormat chooses from that global, so listing has to come first. The global
// outlives a test, which is why SetUp puts it back.
platform::PixelFormatSpec ToSpec(const DDPIXELFORMAT& format) {
  platform::PixelFormatSpec spec;
  spec.flags = format.dwFlags;
  spec.fourCC = format.dwFourCC;
  spec.bitCount = format.dwRGBBitCount;
  spec.redMask = format.dwRBitMask;
  spec.greenMask = format.dwGBitMask;
  spec.blueMask = format.dwBBitMask;
  spec.alphaMask = format.dwRGBAlphaBitMask;
  return spec;
}

class TextureFormatsDeviceTest : public DebugOutputTest {
 protected:
  void SetUp() override {
    DebugOutputTest::SetUp();
    // A count of -1 means nothing has been enumerated, which differs from 0, an enumeration that
    // found nothing. Without this line a test would inherit the list of the one before it.
    d3dtTextureFormats.count = -1;
  }
  void TearDown() override {
    CloseDevice();
    DebugOutputTest::TearDown();
  }

  // The default machine, its RGB Emulation device offering `offered` when given.
  bool OpenDevice(const std::vector<DDPIXELFORMAT>* offered = nullptr) {
    platform::MachineSpec machine = platform::defaultMachine(1024, 768, 32);
    if (offered) {
      // Each device of the first driver gets the same list, as nothing here picks one by type. The
      // loop's `device` is a spec and hides the fixture's interface pointer of the same name.
      for (platform::DeviceSpec& device : machine.drivers[0].devices) {
        device.textureFormats.clear();
        for (const DDPIXELFORMAT& format : *offered) {
          device.textureFormats.push_back(ToSpec(format));
        }
      }
    }
    // The machine has to be in place before DirectDraw is created on it, or the formats edited
    // above would not be the ones enumerated.
    platform::testing::reset(machine);
    platform::testing::setDebugEcho(false);

    if (FAILED(DirectDrawCreateEx(nullptr, (LPVOID*)&directDraw, IID_IDirectDraw7, nullptr)) ||
        FAILED(directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL))) {
      ADD_FAILURE() << "DirectDraw";
      return false;
    }
    DDSURFACEDESC2 desc;
    memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.dwWidth = 64;
    desc.dwHeight = 64;
    desc.ddpfPixelFormat = kX8R8G8B8;
    // The RGB device is a software rasteriser, so its render target lies in system memory;
    // off-screen, it needs no window, which also suits the null window given with DDSCL_NORMAL.
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY;
    if (FAILED(directDraw->CreateSurface(&desc, &target, nullptr)) ||
        FAILED(directDraw->QueryInterface(IID_IDirect3D7, (void**)&direct3D)) ||
        FAILED(direct3D->CreateDevice(IID_IDirect3DRGBDevice, target, &device))) {
      ADD_FAILURE() << "device objects";
      return false;
    }
    // Drops whatever creating the objects printed, so that DebugLines() starts with the listing.
    platform::testing::clearDebugOutput();
    return true;
  }

  // Releases the device before the objects it was made from. The null tests let this run after an
  // OpenDevice that stopped halfway, and clearing the pointers lets TearDown call it again after a
  // test has closed the device itself.
  void CloseDevice() {
    if (device) device->Release();
    if (direct3D) direct3D->Release();
    if (target) target->Release();
    if (directDraw) directDraw->Release();
    device = nullptr;
    direct3D = nullptr;
    target = nullptr;
    directDraw = nullptr;
  }

  LPDIRECTDRAW7 directDraw = nullptr;
  LPDIRECTDRAWSURFACE7 target = nullptr;
  LPDIRECT3D7 direct3D = nullptr;
  LPDIRECT3DDEVICE7 device = nullptr;
};

TEST_F(TextureFormatsDeviceTest, DefaultDeviceGivesX8R8G8B8OrR5G6B5) {
  ASSERT_TRUE(OpenDevice());
  ASSERT_EQ(1, D3DTTextureListFormats(device));
  const std::vector<std::string> expected = {
      "Enumerated texture Format : 565\n",  "Enumerated texture Format : 555\n", "Enumerated texture Format : 5551\n",
      "Enumerated texture Format : 4444\n", "Enumerated texture Format : 888\n", "Enumerated texture Format : 8888\n",
  };
  EXPECT_EQ(expected, DebugLines());
  ASSERT_EQ(6, d3dtTextureFormats.count);

  DDPIXELFORMAT* deepest = D3DTTextureBestOpaqueFormat(0);
  ASSERT_NE(nullptr, deepest);
  EXPECT_EQ(32u, deepest->dwRGBBitCount);
  EXPECT_EQ(0xFF0000u, deepest->dwRBitMask);
  // The 8888 format is listed too, so the alpha flag is what tells the right answer from it.
  EXPECT_EQ(0u, deepest->dwFlags & DDPF_ALPHAPIXELS);

  // An argument of 1 keeps the choice to 16 bits. Both 565 and 555 would qualify; the masks 0xF800
  // and 0x07E0 show that 565 was taken.
  DDPIXELFORMAT* within16 = D3DTTextureBestOpaqueFormat(1);
  ASSERT_NE(nullptr, within16);
  EXPECT_EQ(0xF800u, within16->dwRBitMask);
  EXPECT_EQ(0x07E0u, within16->dwGBitMask);
}

TEST_F(TextureFormatsDeviceTest, ListingReplacesTheEarlierList) {
  // A second listing on another device starts from an empty list.
  ASSERT_TRUE(OpenDevice());
  ASSERT_EQ(1, D3DTTextureListFormats(device));
  CloseDevice();
  const std::vector<DDPIXELFORMAT> offered = {kA4R4G4B4, kR5G6B5};
  ASSERT_TRUE(OpenDevice(&offered));
  ASSERT_EQ(1, D3DTTextureListFormats(device));
  EXPECT_EQ(2, d3dtTextureFormats.count);
  // The first listing filled six entries, so entries 2 to 5 would still be marked used if the
  // second had merely overwritten from the start.
  for (int i = 2; i < D3DT_MAX_TEXTURE_FORMATS; i++) {
    EXPECT_EQ(0u, d3dtTextureFormats.format[i].used) << "entry " << i;
  }
  // Compares addresses: the result points into the global table, so a later listing changes what
  // it points at. Entry 0 has alpha, which leaves entry 1.
  EXPECT_EQ(&d3dtTextureFormats.format[1].pixelFormat, D3DTTextureBestOpaqueFormat(0));
}

TEST_F(TextureFormatsDeviceTest, DeviceWithoutOpaqueRgbFormatsGivesNone) {
  // Seven formats are offered and five counted: the 1-bit palettised one and the unknown FourCC
  // are neither listed nor described. The palettised formats carry DDPF_RGB as well, so that flag
  // alone does not make a format opaque RGB.
  const std::vector<DDPIXELFORMAT> offered = {kP8,
                                              Format(DDPF_RGB | DDPF_PALETTEINDEXED1, 1, 0, 0, 0, 0),
                                              kL8,
                                              kA4L4,
                                              kDXT1,
                                              kYUY2,
                                              FourCC(MAKEFOURCC('A', 'B', 'C', 'D'))};
  ASSERT_TRUE(OpenDevice(&offered));
  ASSERT_EQ(1, D3DTTextureListFormats(device));
  EXPECT_EQ(5, d3dtTextureFormats.count);
  // Has to run before DebugLines() is compared, since this call prints the sixth expected line.
  EXPECT_EQ(nullptr, D3DTTextureBestOpaqueFormat(0));
  const std::vector<std::string> expected = {
      "Enumerated texture Format : 8-bit Palettised\n",
      "Enumerated texture Format : Luminance 8\n",
      "Enumerated texture Format : Luminance 44\n",
      "Enumerated texture Format : FOURCC DXT1 compressed format\n",
      "Enumerated texture Format : FOURCC YUY2 YUV format\n",
      "D3DTTextureBestOpaqueFormat : No opaque format has been found\n",
  };
  EXPECT_EQ(expected, DebugLines());
}

TEST_F(TextureFormatsDeviceTest, ThirtyFiveOfferedThirtyListed) {
  std::vector<DDPIXELFORMAT> offered;
  for (int i = 0; i < 35; i++) {
    // Offer 31, counted from 0, is the single 32-bit one; the 30 places are taken by offers 0 to
    // 29.
    offered.push_back(i == 31 ? kX8R8G8B8 : kX1R5G5B5);
  }
  ASSERT_TRUE(OpenDevice(&offered));
  ASSERT_EQ(1, D3DTTextureListFormats(device));
  EXPECT_EQ(30, d3dtTextureFormats.count);
  // Every offer is described; the 30th and each later one add the maximum line.
  EXPECT_EQ(35 + 6, (int)DebugLines().size());
  // Before offer 31 come 31 descriptions and the two maximum lines that offers 29 and 30 added
  // after their own, which puts its description at index 33.
  EXPECT_EQ("Enumerated texture Format : 888\n", DebugLines()[31 + 2]);
  // The deeper format came too late to be listed.
  DDPIXELFORMAT* chosen = D3DTTextureBestOpaqueFormat(0);
  ASSERT_NE(nullptr, chosen);
  EXPECT_EQ(0x7C00u, chosen->dwRBitMask);
}

TEST_F(TextureFormatsDeviceTest, FailedEnumerationLeavesNothingListed) {
  ASSERT_TRUE(OpenDevice());
  // Lists successfully first, so that the failing call has a filled table to throw away.
  ASSERT_EQ(1, D3DTTextureListFormats(device));
  ASSERT_TRUE(platform::testing::injectDxFailure("IDirect3DDevice7::EnumTextureFormats", DDERR_GENERIC));
  platform::testing::clearDebugOutput();
  EXPECT_EQ(0, D3DTTextureListFormats(device));
  // Back to -1 and not 0, which is why the next call reports that formats were not enumerated
  // instead of that no opaque one was found.
  EXPECT_EQ(-1, d3dtTextureFormats.count);
  EXPECT_EQ(nullptr, D3DTTextureBestOpaqueFormat(0));
  // Two entries, not three: the last two literals have no comma between them and join into one
  // message.
  const std::vector<std::string> expected = {
      "D3DTTextureListFormats : Enumeration of texture formats failed.",
      "D3DTTextureBestOpaqueFormat : Texture formats have not been enumerated yet.\n"
      "Please call D3DTTextureListFormats().\n",
  };
  EXPECT_EQ(expected, DebugLines());
}

}  // namespace
