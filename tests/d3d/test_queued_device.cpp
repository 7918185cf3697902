// The hardware devices draw behind the program: draws, clears and scene ends
// return at once, and the program waits only where it touches a surface's
// memory. Each place it waits is checked here (a Lock after a draw, the release
// of a target with draws pending, the loss of one), and frames with target
// switches and a texture sampled while it is the target against the one-thread
// RGB device, byte for byte.
#include <algorithm>
#include <vector>

#include "ddraw/dx_test.h"
#include "platform/testing_directx.h"

namespace {

using dxtest::DxTest;
using dxtest::Ref;
using dxtest::surfaceDesc;

class QueuedDeviceTest : public DxTest {
 protected:
  void SetUp() override {
    DxTest::SetUp();
    dd = windowed();
    ASSERT_EQ(dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(d3d.out())), S_OK);
  }

  // A surface a device can draw into (and sample, for a texture), with a
  // Z-buffer when `z`; `video` for the hardware devices.
  Ref<IDirectDrawSurface7> target(bool video, bool texture, DWORD side, bool z) {
    const DWORD memory = video ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY;
    const DWORD kind = texture ? DDSCAPS_TEXTURE : DDSCAPS_OFFSCREENPLAIN;
    Ref<IDirectDrawSurface7> t = create(dd.get(), surfaceDesc(kind | DDSCAPS_3DDEVICE | memory, side, side, dxtest::xrgb8888()));
    if (z) {
      Ref<IDirectDrawSurface7> zs =
          create(dd.get(), surfaceDesc(DDSCAPS_ZBUFFER | memory, side, side, dxtest::zFormat(16, 0xFFFF)));
      EXPECT_EQ(t->AddAttachedSurface(zs.get()), DD_OK);
    }
    return t;
  }

  static D3DTLVERTEX vertex(float x, float y, float z, D3DCOLOR colour, float u = 0, float v = 0) {
    D3DTLVERTEX t{};
    t.sx = x;
    t.sy = y;
    t.sz = z;
    t.rhw = 1.0f;
    t.color = colour;
    t.tu = u;
    t.tv = v;
    return t;
  }

  // A quad from (x0, y0) to (x1, y1) showing texture coordinates 0..1 over it.
  static void quad(IDirect3DDevice7* device, float x0, float y0, float x1, float y1, float z, D3DCOLOR colour) {
    D3DTLVERTEX v[4] = {vertex(x0, y0, z, colour, 0, 0), vertex(x1, y0, z, colour, 1, 0),
                        vertex(x0, y1, z, colour, 0, 1), vertex(x1, y1, z, colour, 1, 1)};
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 4, 0), D3D_OK);
    // The program may reuse its vertex memory at once.
    std::memset(v, 0xFF, sizeof v);
  }

  // One scene of `layers` quads over w x h, each over the last, the top one
  // `colour`: enough work that the device may still be drawing when it ends.
  static void layeredScene(IDirect3DDevice7* device, float w, float h, int layers, DWORD colour) {
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    for (int i = 0; i + 1 < layers; ++i) quad(device, 0, 0, w, h, 0.5f, 0xFF000000u | static_cast<DWORD>(i));
    quad(device, 0, 0, w, h, 0.5f, colour);
    ASSERT_EQ(device->EndScene(), D3D_OK);
  }

  static void useVertexColour(IDirect3DDevice7* device) {
    device->SetTexture(0, nullptr);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  }

  static void useTexture(IDirect3DDevice7* device, IDirectDrawSurface7* texture, DWORD filter) {
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, filter == D3DTFG_POINT ? D3DTFN_POINT : D3DTFN_LINEAR);
  }

  static std::vector<uint8_t> bytes(IDirectDrawSurface7* s) {
    DDSURFACEDESC2 d;
    std::memset(&d, 0, sizeof d);
    d.dwSize = sizeof d;
    std::vector<uint8_t> out;
    if (s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr) != DD_OK) return out;
    const size_t row = d.dwWidth * (d.ddpfPixelFormat.dwRGBBitCount / 8);
    for (DWORD y = 0; y < d.dwHeight; ++y) {
      const uint8_t* p = static_cast<const uint8_t*>(d.lpSurface) + static_cast<intptr_t>(y) * d.lPitch;
      out.insert(out.end(), p, p + row);
    }
    s->Unlock(nullptr);
    return out;
  }

  static void writePattern(IDirectDrawSurface7* s) {
    DDSURFACEDESC2 d;
    std::memset(&d, 0, sizeof d);
    d.dwSize = sizeof d;
    ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    for (DWORD y = 0; y < d.dwHeight; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(d.lpSurface) + static_cast<intptr_t>(y) * d.lPitch);
      for (DWORD x = 0; x < d.dwWidth; ++x) row[x] = 0xFF000000u | ((x * 0x030507u) ^ (y * 0x0B0D11u));
    }
    ASSERT_EQ(s->Unlock(nullptr), DD_OK);
  }

  Ref<IDirectDraw7> dd;
  Ref<IDirect3D7> d3d;
};

TEST_F(QueuedDeviceTest, ALockSeesEveryDrawBeforeIt) {
  Ref<IDirectDrawSurface7> t = target(true, false, 128, true);
  Ref<IDirect3DDevice7> device;
  ASSERT_EQ(d3d->CreateDevice(IID_IDirect3DTnLHalDevice, t.get(), device.out()), D3D_OK);
  useVertexColour(device.get());
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00000000, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  for (int i = 0; i < 200; ++i) quad(device.get(), 0, 0, 128, 128, 0.5f, 0xFF000000u | static_cast<DWORD>(i));
  // In the scene, right after the draw.
  EXPECT_EQ(pixel(t.get(), 127, 127) & 0xFFFFFF, 199u);
  quad(device.get(), 0, 64, 128, 128, 0.25f, 0xFF00FF00u);
  ASSERT_EQ(device->EndScene(), D3D_OK);
  // After the scene, which ended without waiting.
  EXPECT_EQ(pixel(t.get(), 0, 63) & 0xFFFFFF, 199u);
  EXPECT_EQ(pixel(t.get(), 0, 64) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(pixel(t.get(), 127, 127) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(QueuedDeviceTest, ReleasingATargetWithDrawsPendingWaitsForThem) {
  Ref<IDirectDrawSurface7> back = target(true, false, 64, false);
  Ref<IDirect3DDevice7> device;
  ASSERT_EQ(d3d->CreateDevice(IID_IDirect3DTnLHalDevice, back.get(), device.out()), D3D_OK);
  useVertexColour(device.get());
  for (int round = 0; round < 20; ++round) {
    Ref<IDirectDrawSurface7> texture = target(true, true, 256, false);
    ASSERT_EQ(device->SetRenderTarget(texture.get(), 0), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    for (int i = 0; i < 50; ++i) quad(device.get(), -10, -10, 300, 300, 0.5f, 0xFF123456u);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    ASSERT_EQ(device->SetRenderTarget(back.get(), 0), D3D_OK);
    // The last reference: its memory goes now, with the draws into it queued.
    texture.reset();
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    quad(device.get(), 0, 0, 64, 64, 0.5f, 0xFF000000u | static_cast<DWORD>(round));
    ASSERT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(pixel(back.get(), 10, 10) & 0xFFFFFF, static_cast<DWORD>(round));
  }
}

TEST_F(QueuedDeviceTest, ALostTargetKeepsNoneOfTheDrawsPendingBeforeTheLoss) {
  Ref<IDirectDrawSurface7> t = target(true, false, 256, true);
  Ref<IDirect3DDevice7> device;
  ASSERT_EQ(d3d->CreateDevice(IID_IDirect3DTnLHalDevice, t.get(), device.out()), D3D_OK);
  useVertexColour(device.get());
  for (int round = 0; round < 10; ++round) {
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00FF0000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    for (int i = 0; i < 50; ++i) quad(device.get(), 0, 0, 256, 256, 0.5f, 0xFF0000FFu);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    platform::testing::loseDxSurfaces();
    EXPECT_EQ(device->BeginScene(), DDERR_SURFACELOST);
    ASSERT_EQ(dd->RestoreAllSurfaces(), DD_OK);
    // Restored surfaces come back empty, and stay so.
    std::vector<uint8_t> after = bytes(t.get());
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(std::count(after.begin(), after.end(), 0), static_cast<long>(after.size())) << "round " << round;
  }
}

// Frames in the pattern of a render-to-texture program, on the queued T&L HAL
// and on the one-thread RGB device: a screen target A and a texture B switched
// back and forth within each frame, B sampled while A is the target and A while
// B is, and B copied onto itself (shifted, the demo's fade) right after draws
// into it that are still queued. Both devices must leave the same bytes.
TEST_F(QueuedDeviceTest, TargetSwitchesAndSelfSamplingMatchTheOneThreadDevice) {
  struct Run {
    Ref<IDirectDrawSurface7> a, b;
    Ref<IDirect3DDevice7> device;
  } runs[2];
  const GUID devices[2] = {IID_IDirect3DTnLHalDevice, IID_IDirect3DRGBDevice};
  for (int r = 0; r < 2; ++r) {
    const bool video = r == 0;
    runs[r].a = target(video, false, 160, true);
    runs[r].b = target(video, true, 128, true);
    writePattern(runs[r].b.get());
    ASSERT_EQ(d3d->CreateDevice(devices[r], runs[r].a.get(), runs[r].device.out()), D3D_OK);
  }
  for (int frame = 0; frame < 12; ++frame) {
    for (Run& run : runs) {
      IDirect3DDevice7* device = run.device.get();
      IDirectDrawSurface7* a = run.a.get();
      IDirectDrawSurface7* b = run.b.get();
      const float shift = static_cast<float>(frame % 3) + 0.5f;
      ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00102030, 1.0f, 0), D3D_OK);
      ASSERT_EQ(device->SetRenderTarget(b, 0), D3D_OK);
      ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
      ASSERT_EQ(device->BeginScene(), D3D_OK);
      useVertexColour(device);
      quad(device, 10.0f + frame, 20, 50.0f + 3 * frame, 90, 0.5f, 0xFF00C000u + static_cast<DWORD>(frame));
      // The fade: B onto itself, a little shifted and dimmed, point sampled.
      useTexture(device, b, D3DTFG_POINT);
      quad(device, shift - 1, -1, 128 + shift, 128, 0.9f, 0xFFE0E0E0u);
      useVertexColour(device);
      quad(device, 60, 5.0f + frame, 120, 40.0f + frame, 0.3f, 0xFFFF8000u);
      ASSERT_EQ(device->EndScene(), D3D_OK);

      ASSERT_EQ(device->SetRenderTarget(a, 0), D3D_OK);
      ASSERT_EQ(device->BeginScene(), D3D_OK);
      useTexture(device, b, D3DTFG_LINEAR);
      quad(device, 0, 0, 160, 160, 0.8f, 0xFFFFFFFFu);
      useVertexColour(device);
      quad(device, 30, 30, 90.0f + frame, 100, 0.4f, 0xFF0000FFu);
      ASSERT_EQ(device->EndScene(), D3D_OK);

      // Back to B in the same frame, sampling A this time.
      ASSERT_EQ(device->SetRenderTarget(b, 0), D3D_OK);
      ASSERT_EQ(device->BeginScene(), D3D_OK);
      useTexture(device, a, D3DTFG_LINEAR);
      quad(device, 64, 64, 128, 128, 0.1f, 0xFFFFFFFFu);
      ASSERT_EQ(device->EndScene(), D3D_OK);
      ASSERT_EQ(device->SetRenderTarget(a, 0), D3D_OK);
    }
    // Only the odd frames read back: the even ones run on behind the next.
    if (frame % 2 == 0) continue;
    EXPECT_EQ(bytes(runs[0].a.get()), bytes(runs[1].a.get())) << "frame " << frame;
    EXPECT_EQ(bytes(runs[0].b.get()), bytes(runs[1].b.get())) << "frame " << frame;
  }
}

// The fade copy reads the texture as the draws queued before it left it, not as
// its memory happens to be when the copy runs nor as the copy itself changes it.
TEST_F(QueuedDeviceTest, ATextureSampledAsTheTargetIsReadAsTheDrawsBeforeLeftIt) {
  Ref<IDirectDrawSurface7> back = target(true, false, 64, false);
  Ref<IDirectDrawSurface7> texture = target(true, true, 32, false);
  writePattern(texture.get());
  auto patternAt = [](DWORD x, DWORD y) { return ((x * 0x030507u) ^ (y * 0x0B0D11u)) & 0xFFFFFF; };
  Ref<IDirect3DDevice7> device;
  ASSERT_EQ(d3d->CreateDevice(IID_IDirect3DTnLHalDevice, back.get(), device.out()), D3D_OK);
  ASSERT_EQ(device->SetRenderTarget(texture.get(), 0), D3D_OK);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  useVertexColour(device.get());
  quad(device.get(), 9.5f, -1, 19.5f, 40, 0.5f, 0xFF00FF00u);  // columns 10 to 19
  // Each pixel x from 1 takes texel x - 1: the picture moves one column right.
  useTexture(device.get(), texture.get(), D3DTFG_POINT);
  quad(device.get(), 0, -1, 33, 32, 0.5f, 0xFFFFFFFFu);
  ASSERT_EQ(device->EndScene(), D3D_OK);
  for (DWORD y : {0u, 17u, 31u}) {
    EXPECT_EQ(pixel(texture.get(), 10, y) & 0xFFFFFF, patternAt(9, y)) << y;
    EXPECT_EQ(pixel(texture.get(), 11, y) & 0xFFFFFF, 0x00FF00u) << y;
    EXPECT_EQ(pixel(texture.get(), 20, y) & 0xFFFFFF, 0x00FF00u) << y;
    EXPECT_EQ(pixel(texture.get(), 21, y) & 0xFFFFFF, patternAt(20, y)) << y;
    EXPECT_EQ(pixel(texture.get(), 31, y) & 0xFFFFFF, patternAt(30, y)) << y;
  }
}

}  // namespace

// A frame blitted to the window while the device still draws it: the Blt counts
// the frame at once and the program goes on, and whoever looks at the screen next
// (a GDI read, a Lock of the primary, the device's release, another blit) finds
// the frame as it was at the Blt, not as the next frame's draws, already queued,
// leave the back buffer.
TEST_F(QueuedDeviceTest, AFrameBlittedBehindTheDrawingReachesTheScreenAsItWasAtTheBlt) {
  enum class Look { GdiRead, PrimaryLock, DeviceRelease, NextBlit };
  const struct {
    Look look;
    const char* name;
  } cases[] = {{Look::GdiRead, "a GDI read"},
               {Look::PrimaryLock, "a Lock of the primary"},
               {Look::DeviceRelease, "the device's release"},
               {Look::NextBlit, "the next frame's blit"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<IDirectDrawSurface7> primary = create(dd.get(), surfaceDesc(DDSCAPS_PRIMARYSURFACE));
    Ref<IDirectDrawClipper> clipper;
    ASSERT_EQ(dd->CreateClipper(0, clipper.out(), nullptr), DD_OK);
    ASSERT_EQ(clipper->SetHWnd(0, window), DD_OK);
    ASSERT_EQ(primary->SetClipper(clipper.get()), DD_OK);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    RECT onScreen{origin.x, origin.y, origin.x + 64, origin.y + 64};

    Ref<IDirectDrawSurface7> back = target(true, false, 64, false);
    Ref<IDirect3DDevice7> device;
    ASSERT_EQ(d3d->CreateDevice(IID_IDirect3DTnLHalDevice, back.get(), device.out()), D3D_OK);
    useVertexColour(device.get());
    const DWORD colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    for (DWORD colour : colours) {
      layeredScene(device.get(), 64, 64, 101, colour);
      const uint32_t presented = platform::testing::framesPresented();
      ASSERT_EQ(primary->Blt(&onScreen, back.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
      EXPECT_EQ(platform::testing::framesPresented(), presented + 1);
      // The next frame begins before anyone looks.
      layeredScene(device.get(), 64, 64, 100, 0xFFFFFFFFu);

      DWORD seen = 0;
      switch (c.look) {
        case Look::GdiRead: seen = platform::testing::screenPixel(origin.x + 63, origin.y + 63); break;
        case Look::PrimaryLock: seen = pixel(primary.get(), origin.x + 63, origin.y + 63); break;
        case Look::DeviceRelease:
          device.reset();
          seen = platform::testing::screenPixel(origin.x + 63, origin.y + 63);
          ASSERT_EQ(d3d->CreateDevice(IID_IDirect3DTnLHalDevice, back.get(), device.out()), D3D_OK);
          useVertexColour(device.get());
          break;
        case Look::NextBlit: {
          // The white frame goes to a second place on the screen; the first frame
          // is on the screen by then.
          RECT beside{onScreen.left + 64, onScreen.top, onScreen.right + 64, onScreen.bottom};
          ASSERT_EQ(primary->Blt(&beside, back.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
          seen = platform::testing::screenPixel(origin.x + 63, origin.y + 63);
          EXPECT_EQ(platform::testing::screenPixel(origin.x + 64, origin.y), 0xFFFFFFu);
          break;
        }
      }
      EXPECT_EQ(seen & 0xFFFFFF, colour & 0xFFFFFF);
    }
  }
}

// The same in full screen: a page flipped while the device still draws it comes
// to the front as it was at the Flip, with two and three buffers, while the
// program draws its next frame into the next page at once.
TEST_F(QueuedDeviceTest, APageFlippedBehindTheDrawingComesToTheFrontAsItWasAtTheFlip) {
  d3d.reset();
  dd.reset();
  dd = fullScreen(640, 480, 32);
  ASSERT_EQ(dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(d3d.out())), S_OK);
  for (DWORD backBuffers : {1u, 2u}) {
    SCOPED_TRACE(backBuffers);
    Ref<IDirectDrawSurface7> front = create(dd.get(), dxtest::chainDesc(backBuffers));
    Ref<IDirectDrawSurface7> back = attached(front.get(), DDSCAPS_BACKBUFFER);
    Ref<IDirect3DDevice7> device;
    ASSERT_EQ(d3d->CreateDevice(IID_IDirect3DTnLHalDevice, back.get(), device.out()), D3D_OK);
    useVertexColour(device.get());
    const DWORD colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
    for (DWORD colour : colours) {
      layeredScene(device.get(), 640, 480, 21, colour);
      const uint32_t presented = platform::testing::framesPresented();
      ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
      EXPECT_EQ(platform::testing::framesPresented(), presented + 1);
      // The next frame begins in the next page before anyone looks.
      layeredScene(device.get(), 640, 480, 1, 0xFFFFFFFFu);
      EXPECT_EQ(pixel(front.get(), 639, 479) & 0xFFFFFF, colour & 0xFFFFFF);
      EXPECT_EQ(platform::testing::screenPixel(0, 0), colour & 0xFFFFFF);
      EXPECT_EQ(pixel(back.get(), 0, 0) & 0xFFFFFF, 0xFFFFFFu);
    }
  }
}
