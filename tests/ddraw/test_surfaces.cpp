// Surfaces: what callers create, flipping chains, attachments, Lock and Blt.
#include <vector>

#include "ddraw/dx_test.h"

namespace {

using dxtest::DxTest;
using dxtest::Ref;
using dxtest::surfaceDesc;

// Returns the description by value so that callers can test one field in place. It checks with
// EXPECT because GoogleTest's ASSERT macros need a void function; if the call fails, the test goes
// on with whatever surfaceDesc(0) put in d.
DDSURFACEDESC2 describe(IDirectDrawSurface7* s) {
  DDSURFACEDESC2 d = surfaceDesc(0);
  EXPECT_EQ(s->GetSurfaceDesc(&d), DD_OK);
  return d;
}

// ---------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------

TEST_F(DxTest, TheSurfacesTheProgramMakesAreMadeWhereItAsks) {
  Ref<IDirectDraw7> dd = windowed();
  Ref<IDirectDrawSurface7> primary = create(dd.get(), surfaceDesc(DDSCAPS_PRIMARYSURFACE));
  // Neither a pixel format nor a memory is named here, so the checks on b below show what creation
  // fills in: 32 bits per pixel and video memory.
  Ref<IDirectDrawSurface7> back = create(dd.get(), surfaceDesc(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, 320, 240));
  Ref<IDirectDrawSurface7> zbuffer =
      create(dd.get(), surfaceDesc(DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY, 320, 240, dxtest::zFormat(16, 0xFFFF)));
  Ref<IDirectDrawSurface7> staging =
      create(dd.get(), surfaceDesc(DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY, 64, 64, dxtest::argb4444()));
  DDSURFACEDESC2 managedDesc = surfaceDesc(DDSCAPS_TEXTURE | DDSCAPS_ALLOCONLOAD, 64, 64, dxtest::argb4444());
  // Management is asked for without naming system memory. The same request with
  // DDSCAPS_SYSTEMMEMORY is refused in DescriptionsDirectDrawRefuses.
  managedDesc.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
  Ref<IDirectDrawSurface7> managed = create(dd.get(), managedDesc);
  Ref<IDirectDrawSurface7> renderTexture = create(
      dd.get(), surfaceDesc(DDSCAPS_TEXTURE | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM, 512, 512,
                            dxtest::rgb565()));

  // The primary was requested by capability alone, so its size and depth can only come from the
  // display.
  DDSURFACEDESC2 p = describe(primary.get());
  EXPECT_EQ(p.dwWidth, 1024u);
  EXPECT_EQ(p.dwHeight, 768u);
  EXPECT_EQ(p.ddpfPixelFormat.dwRGBBitCount, 32u);
  EXPECT_TRUE(p.ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE);
  DDSURFACEDESC2 b = describe(back.get());
  EXPECT_EQ(b.ddpfPixelFormat.dwRGBBitCount, 32u);  // the desktop's format when none is given
  EXPECT_TRUE(b.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY);
  // A row of 320 pixels at 4 bytes is 1280 bytes. The pitch may be larger because rows can be
  // padded, hence the lower bound.
  EXPECT_GE(b.lPitch, 320 * 4);
  EXPECT_TRUE(describe(staging.get()).ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY);
  EXPECT_EQ(describe(managed.get()).ddsCaps.dwCaps2 & DDSCAPS2_TEXTUREMANAGE, static_cast<DWORD>(DDSCAPS2_TEXTUREMANAGE));

  // The demo makes its texture's Z-buffer from the shell's description, resized.
  DDSURFACEDESC2 z = describe(zbuffer.get());
  // Only the size changes; capabilities and format stay as GetSurfaceDesc reported them, so
  // CreateSurface has to accept a description that came out of another surface. The size must
  // become 512 x 512 to match renderTexture, since a Z-buffer of another size is not attached.
  z.dwWidth = z.dwHeight = 512;
  Ref<IDirectDrawSurface7> textureZ = create(dd.get(), z);
  EXPECT_EQ(renderTexture->AddAttachedSurface(textureZ.get()), DD_OK);
}

TEST_F(DxTest, DescriptionsDirectDrawRefuses) {
  Ref<IDirectDraw7> dd = windowed();
  // Not used again by name, but it must stay alive: the "second primary" row fails only because
  // this one exists.
  Ref<IDirectDrawSurface7> primary = create(dd.get(), surfaceDesc(DDSCAPS_PRIMARYSURFACE));
  DDSURFACEDESC2 managedInSystem = surfaceDesc(DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY, 8, 8, dxtest::rgb565());
  managedInSystem.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
  DDPIXELFORMAT dxt1 = dxtest::pixelFormat(DDPF_FOURCC, 0, 0, 0, 0);
  dxt1.dwFourCC = FOURCC_DXT1;
  DDSURFACEDESC2 wrongSize = surfaceDesc(DDSCAPS_OFFSCREENPLAIN, 8, 8);
  wrongSize.dwSize = 124;  // the 32-bit size: this build's structure is larger
  // One refused request per row. The text in what is printed on failure, as the loop otherwise
  // gives no hint which row went wrong.
  struct Case {
    const char* what;
    DDSURFACEDESC2 desc;
    HRESULT expected;
  } cases[] = {
      {"second primary", surfaceDesc(DDSCAPS_PRIMARYSURFACE), DDERR_PRIMARYSURFACEALREADYEXISTS},
      {"flipping chain in a window", dxtest::chainDesc(1), DDERR_NOEXCLUSIVEMODE},
      {"no size", surfaceDesc(DDSCAPS_OFFSCREENPLAIN), DDERR_INVALIDPARAMS},
      {"zero width", surfaceDesc(DDSCAPS_OFFSCREENPLAIN, 0, 8), DDERR_INVALIDPARAMS},
      {"too wide", surfaceDesc(DDSCAPS_OFFSCREENPLAIN, 20000, 8), DDERR_TOOBIGWIDTH},
      {"both memories", surfaceDesc(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY, 8, 8),
       DDERR_INVALIDCAPS},
      {"managed in system memory", managedInSystem, DDERR_INVALIDCAPS},
      {"Z-buffer without format", surfaceDesc(DDSCAPS_ZBUFFER, 8, 8), DDERR_INVALIDPIXELFORMAT},
      {"Z format not offered", surfaceDesc(DDSCAPS_ZBUFFER, 8, 8, dxtest::zFormat(8, 0xFF)), DDERR_INVALIDPIXELFORMAT},
      {"colour format as Z", surfaceDesc(DDSCAPS_ZBUFFER, 8, 8, dxtest::rgb565()), DDERR_INVALIDPIXELFORMAT},
      {"FourCC texture", surfaceDesc(DDSCAPS_TEXTURE, 8, 8, dxt1), DDERR_UNSUPPORTEDFORMAT},
      {"odd masks", surfaceDesc(DDSCAPS_TEXTURE, 8, 8, dxtest::pixelFormat(DDPF_RGB, 16, 0x1F, 0x7E0, 0xF800)),
       DDERR_INVALIDPIXELFORMAT},
      {"overlay", surfaceDesc(DDSCAPS_OVERLAY, 8, 8), DDERR_UNSUPPORTED},
      {"32-bit structure size", wrongSize, DDERR_INVALIDPARAMS},
  };
  for (Case& c : cases) {
    // Declared inside the loop so that each row starts with an empty reference; the check that a
    // refused call hands out no surface would otherwise see an earlier row's result.
    Ref<IDirectDrawSurface7> s;
    EXPECT_EQ(dxtest::hr(dd->CreateSurface(&c.desc, s.out(), nullptr)), dxtest::hr(c.expected)) << c.what;
    EXPECT_FALSE(s) << c.what;
  }
  DDSURFACEDESC2 plain = surfaceDesc(DDSCAPS_OFFSCREENPLAIN, 8, 8);
  Ref<IDirectDrawSurface7> s;
  // The description is an ordinary one, so the refusal comes from the last argument: COM's outer
  // object for aggregation, which has to be null. Any non-null pointer serves here.
  EXPECT_EQ(dd->CreateSurface(&plain, s.out(), reinterpret_cast<IUnknown*>(dd.get())), (HRESULT)0x80040110);
}

// ---------------------------------------------------------------------------
// Flipping chains
// ---------------------------------------------------------------------------

TEST_F(DxTest, FlippingChainsOfOneTwoAndThreeBuffers) {
  for (DWORD backs : {0u, 1u, 2u}) {
    SCOPED_TRACE(backs);
    // A chain needs exclusive mode; in a window the same kind of description gives
    // DDERR_NOEXCLUSIVEMODE. Each pass makes its own DirectDraw object, and the references
    // declared after it are destroyed first.
    Ref<IDirectDraw7> dd = fullScreen(640, 480, 16);
    Ref<IDirectDrawSurface7> front = create(dd.get(), dxtest::chainDesc(backs));
    DDSURFACEDESC2 d = describe(front.get());
    EXPECT_EQ(d.dwWidth, 640u);
    EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, 16u);
    // The count means something only when its flag is set. Without the flag it is taken as 0, so a
    // lone front buffer may either report zero or leave the field out.
    EXPECT_EQ((d.dwFlags & DDSD_BACKBUFFERCOUNT) ? d.dwBackBufferCount : 0u, backs);
    DDSCAPS2 backCaps{};
    backCaps.dwCaps = DDSCAPS_BACKBUFFER;
    Ref<IDirectDrawSurface7> back;
    // A front buffer alone has nothing to find and nothing to flip to. The pass ends here because
    // back stays empty and the checks below would call through it.
    if (backs == 0) {
      EXPECT_EQ(front->GetAttachedSurface(&backCaps, back.out()), DDERR_NOTFOUND);
      EXPECT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DDERR_NOTFLIPPABLE);
      continue;
    }
    ASSERT_EQ(front->GetAttachedSurface(&backCaps, back.out()), DD_OK);
    EXPECT_TRUE(describe(back.get()).ddsCaps.dwCaps & DDSCAPS_3DDEVICE);
    // Following DDSCAPS_FLIP from the first back buffer goes round to the front.
    Ref<IDirectDrawSurface7> walk = attached(back.get(), DDSCAPS_FLIP);
    // The step above already reaches the front when there is one back buffer. With two it reaches
    // the second, and this loop runs once more to arrive at the front.
    for (DWORD i = 1; i < backs; ++i) walk = attached(walk.get(), DDSCAPS_FLIP);
    EXPECT_EQ(walk.get(), front.get());
    // GetAttachedSurface hands out a reference of its own.
    EXPECT_EQ(dxtest::refCount(back.get()), 2u);
  }
}

// The interface pointers keep their places in the chain while the pixels move between them, so the
// test paints each buffer its own colour and follows the colours through two flips.
TEST_F(DxTest, FlipRotatesTheBuffersTowardTheScreen) {
  Ref<IDirectDraw7> dd = fullScreen(640, 480, 16);
  Ref<IDirectDrawSurface7> front = create(dd.get(), dxtest::chainDesc(2));
  Ref<IDirectDrawSurface7> first = attached(front.get(), DDSCAPS_BACKBUFFER);
  Ref<IDirectDrawSurface7> second = attached(first.get(), DDSCAPS_FLIP);
  // The mode is 16-bit 5-6-5: blue is the low five bits, green the middle six and red the top
  // five.
  const DWORD blue = 0x001F, red = 0xF800, green = 0x07E0;
  paint(front.get(), blue);
  paint(first.get(), red);
  paint(second.get(), green);
  // Read after the painting, so that anything drawing on the front buffer adds to the count is
  // left out and the flip alone accounts for the difference.
  const uint32_t framesBefore = platform::testing::framesPresented();
  ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(platform::testing::framesPresented(), framesBefore + 1);
  // Each buffer takes the contents of the one behind it, and the last takes the front's: blue,
  // red, green becomes red, green, blue.
  EXPECT_EQ(pixel(front.get(), 10, 10), red);
  EXPECT_EQ(pixel(first.get(), 10, 10), green);
  EXPECT_EQ(pixel(second.get(), 10, 10), blue);
  // The screen is read as 24-bit RGB, so the full five bits of red, 0xF800, come back as 0xFF0000.
  EXPECT_EQ(platform::testing::screenPixel(10, 10), 0xFF0000u);
  ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  // Two flips tell a rotation from a swap: exchanging only the front and the first back buffer
  // would bring blue back to the front here, where green is expected.
  EXPECT_EQ(pixel(front.get(), 10, 10), green);
  EXPECT_EQ(pixel(first.get(), 10, 10), blue);
  EXPECT_EQ(pixel(second.get(), 10, 10), red);
}

TEST_F(DxTest, FlipNeedsTheDisplayAndAnIdleChain) {
  Ref<IDirectDraw7> dd = fullScreen(640, 480, 16);
  Ref<IDirectDrawSurface7> front = create(dd.get(), dxtest::chainDesc(1));
  Ref<IDirectDrawSurface7> back = attached(front.get(), DDSCAPS_BACKBUFFER);
  // Flip is called on the front buffer only; a back buffer refuses even though it belongs to the
  // chain.
  EXPECT_EQ(back->Flip(nullptr, 0), DDERR_NOTFLIPPABLE);
  DDSURFACEDESC2 lock = surfaceDesc(0);
  // A lock on one buffer holds up the whole chain. DDFLIP_WAIT does not wait for it to be
  // released: the flip returns DDERR_SURFACEBUSY at once, and works again after Unlock.
  ASSERT_EQ(back->Lock(nullptr, &lock, DDLOCK_WAIT, nullptr), DD_OK);
  EXPECT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACEBUSY);
  ASSERT_EQ(back->Unlock(nullptr), DD_OK);
  // Naming the buffer to show is allowed when it belongs to the chain. With a single back buffer
  // this is the same flip as passing null.
  EXPECT_EQ(front->Flip(back.get(), DDFLIP_WAIT), DD_OK);
  // This comes last because the surfaces stay lost: nothing in the test restores them, so later
  // calls on the chain could not be expected to succeed.
  platform::testing::loseDxSurfaces();
  EXPECT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACELOST);
}

class PacingTest : public DxTest {
 protected:
  // Replaces the fixture's machine with a preset that has a second driver, which the pacing test
  // picks by its GUID. The preset must load, or drivers[1] would not be there to read.
  platform::MachineSpec machine() override {
    platform::MachineSpec m;
    std::string error;
    EXPECT_TRUE(platform::machinePreset("two-drivers", m, error));
    return m;
  }
};

TEST_F(PacingTest, FlipWaitsForTheVerticalBlankUnlessTheDriverMayFlipAtOnce) {
  // A local copy, because the table below stores its address; it has to outlive the loop.
  GUID secondary = platform::currentMachine().drivers[1].guid;
  struct Case {
    GUID* driver;
    DWORD flags;
    // How many times "VerticalBlank" should appear in the call log for one flip.
    uint64_t waits;
  } cases[] = {
      {nullptr, DDFLIP_WAIT, 1},
      {nullptr, DDFLIP_WAIT | DDFLIP_NOVSYNC, 0},
      {nullptr, 0, 1},
      {&secondary, DDFLIP_WAIT | DDFLIP_NOVSYNC, 1},  // this driver has no DDCAPS2_FLIPNOVSYNC
  };
  // The display is taken through SetCooperativeLevel and SetDisplayMode by hand because the driver
  // varies from row to row. Each pass releases its objects before the next one claims exclusive
  // mode on the same window.
  for (const Case& c : cases) {
    Ref<IDirectDraw7> dd = createDirectDraw(c.driver);
    ASSERT_EQ(dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    ASSERT_EQ(dd->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
    Ref<IDirectDrawSurface7> front = create(dd.get(), dxtest::chainDesc(1));
    // Cleared immediately before the flip, so that blanks waited for while setting the mode or
    // creating the chain are not counted.
    platform::testing::clearDxCallLog();
    ASSERT_EQ(front->Flip(nullptr, c.flags), DD_OK);
    // DDFLIP_WAIT does not decide the pacing: the row with no flags waits for one blank as well.
    // Only DDFLIP_NOVSYNC on a driver that supports it brings the count to 0.
    EXPECT_EQ(platform::testing::dxCallCount("VerticalBlank"), c.waits) << std::hex << c.flags;
    auto flips = platform::testing::dxCalls("IDirectDrawSurface7::Flip");
    ASSERT_EQ(flips.size(), 1u);
  }
  // The log still holds the last row's flip, as it is cleared only at the start of a pass. The
  // driver without the capability was given DDFLIP_NOVSYNC and waited all the same, so the flag is
  // ignored and not refused.
  EXPECT_EQ(platform::testing::dxCalls("IDirectDrawSurface7::Flip")[0].args, "DDFLIP_WAIT|DDFLIP_NOVSYNC");
}

// ---------------------------------------------------------------------------
// Attachments
// ---------------------------------------------------------------------------

TEST_F(DxTest, ZBufferAttachAndDetach) {
  Ref<IDirectDraw7> dd = fullScreen(640, 480, 16);
  Ref<IDirectDrawSurface7> front = create(dd.get(), dxtest::chainDesc(1));
  Ref<IDirectDrawSurface7> back = attached(front.get(), DDSCAPS_BACKBUFFER);
  Ref<IDirectDrawSurface7> z = create(dd.get(), surfaceDesc(DDSCAPS_ZBUFFER, 640, 480, dxtest::zFormat(16, 0xFFFF)));
  Ref<IDirectDrawSurface7> otherZ = create(dd.get(), surfaceDesc(DDSCAPS_ZBUFFER, 640, 480, dxtest::zFormat(16, 0xFFFF)));
  // A quarter of the back buffer's area, to show that sizes must agree. The plain surface below
  // has the right size but is no Z-buffer, so the two refusals have separate causes.
  Ref<IDirectDrawSurface7> smallZ = create(dd.get(), surfaceDesc(DDSCAPS_ZBUFFER, 320, 240, dxtest::zFormat(16, 0xFFFF)));
  Ref<IDirectDrawSurface7> plain = create(dd.get(), surfaceDesc(DDSCAPS_OFFSCREENPLAIN, 640, 480));

  EXPECT_EQ(back->AddAttachedSurface(smallZ.get()), DDERR_CANNOTATTACHSURFACE);
  EXPECT_EQ(back->AddAttachedSurface(plain.get()), DDERR_CANNOTATTACHSURFACE);
  ASSERT_EQ(back->AddAttachedSurface(z.get()), DD_OK);
  EXPECT_EQ(dxtest::refCount(z.get()), 2u);  // the back buffer holds it
  // A surface holds one Z-buffer at a time. otherZ matches in size and format, so it is refused
  // only because z is already there.
  EXPECT_EQ(back->AddAttachedSurface(otherZ.get()), DDERR_SURFACEALREADYATTACHED);
  EXPECT_EQ(attached(back.get(), DDSCAPS_ZBUFFER).get(), z.get());

  // The link between front and back was made with the chain and cannot be undone by hand, unlike
  // the Z-buffer attached above.
  EXPECT_EQ(front->DeleteAttachedSurface(0, back.get()), DDERR_CANNOTDETACHSURFACE);
  ASSERT_EQ(back->DeleteAttachedSurface(0, z.get()), DD_OK);
  // Detaching drops the back buffer's reference and leaves the caller's own, so z is still valid
  // for the repeated call below.
  EXPECT_EQ(dxtest::refCount(z.get()), 1u);
  EXPECT_EQ(back->DeleteAttachedSurface(0, z.get()), DDERR_SURFACENOTATTACHED);
  DDSCAPS2 zCaps{};
  zCaps.dwCaps = DDSCAPS_ZBUFFER;
  Ref<IDirectDrawSurface7> none;
  // Called directly and not through attached(), because this lookup is meant to fail and its error
  // code is what matters.
  EXPECT_EQ(back->GetAttachedSurface(&zCaps, none.out()), DDERR_NOTFOUND);
  // Attached to the single front buffer, as the shell does without back buffers.
  Ref<IDirectDrawSurface7> sameSizeAsScreen = create(dd.get(), surfaceDesc(DDSCAPS_ZBUFFER, 640, 480, dxtest::zFormat(16, 0xFFFF)));
  EXPECT_EQ(front->AddAttachedSurface(sameSizeAsScreen.get()), DD_OK);
}

TEST_F(DxTest, ReleasingTheFrontReleasesTheChainAndItsAttachments) {
  Ref<IDirectDraw7> dd = fullScreen(640, 480, 16);
  // Taken after the mode is set, since going full screen changes how much memory is free, and
  // before any surface exists.
  const DWORD empty = freeVideoMemory(dd.get());
  Ref<IDirectDrawSurface7> front = create(dd.get(), dxtest::chainDesc(2));
  Ref<IDirectDrawSurface7> z =
      create(dd.get(), surfaceDesc(DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY, 640, 480, dxtest::zFormat(16, 0xFFFF)));
  {
    // The inner scope gives up this reference at once. Had it lived on, the back buffer and its
    // Z-buffer could outlast the release of the front.
    Ref<IDirectDrawSurface7> back = attached(front.get(), DDSCAPS_BACKBUFFER);
    ASSERT_EQ(back->AddAttachedSurface(z.get()), DD_OK);
  }
  z.reset();
  // Four surfaces of 640 x 480 at 2 bytes take 2,457,600 bytes. The Z-buffer is still counted
  // after z.reset() because the back buffer holds it; on this machine it comes out of the same
  // pool as the others.
  EXPECT_EQ(freeVideoMemory(dd.get()), empty - 4 * 640 * 480 * 2);  // front, two back buffers, Z
  // The last outside reference to the chain. The back buffers go with the front, and the Z-buffer
  // with the buffer that held it.
  front.reset();
  EXPECT_EQ(freeVideoMemory(dd.get()), empty);
  // Surfaces keep their DirectDraw object alive; with none left it is ours alone.
  EXPECT_EQ(dxtest::refCount(dd.get()), 1u);
}

// ---------------------------------------------------------------------------
// Lock
// ---------------------------------------------------------------------------

TEST_F(DxTest, LockHandsOutThePixelsWithTheirPitch) {
  Ref<IDirectDraw7> dd = windowed();
  Ref<IDirectDrawSurface7> s =
      create(dd.get(), surfaceDesc(DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY, 33, 7, dxtest::rgb565()));
  DDSURFACEDESC2 whole = surfaceDesc(0);
  ASSERT_EQ(s->Lock(nullptr, &whole, DDLOCK_WAIT, nullptr), DD_OK);
  EXPECT_TRUE(whole.dwFlags & DDSD_LPSURFACE);
  // A row of 33 pixels at 2 bytes is 66 bytes, which is no multiple of 4, so together with the
  // next check the pitch is at least 68. The odd width is there to force this padding.
  EXPECT_GE(whole.lPitch, 66);
  EXPECT_EQ(whole.lPitch % 4, 0);
  // The pitch is in bytes and the pointer steps by 2, hence the division. With a pitch of 68, row
  // 6 starts at element 204 and column 32 is element 236.
  static_cast<uint16_t*>(whole.lpSurface)[6 * whole.lPitch / 2 + 32] = 0xABCD;  // the last pixel
  DDSURFACEDESC2 again = surfaceDesc(0);
  // DDLOCK_WAIT does not make a second lock wait for the first; it fails, and the one Unlock below
  // is enough to end the lock.
  EXPECT_EQ(s->Lock(nullptr, &again, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
  ASSERT_EQ(s->Unlock(nullptr), DD_OK);
  EXPECT_EQ(s->Unlock(nullptr), DDERR_NOTLOCKED);

  // Right and bottom are exclusive, so this is the single pixel in column 32, row 6. The pointer
  // returned is that of the rectangle's corner and not of the surface, which is why reading it
  // without an offset finds the value written above.
  RECT part{32, 6, 33, 7};
  DDSURFACEDESC2 corner = surfaceDesc(0);
  ASSERT_EQ(s->Lock(&part, &corner, DDLOCK_WAIT, nullptr), DD_OK);
  EXPECT_EQ(*static_cast<uint16_t*>(corner.lpSurface), 0xABCD);
  ASSERT_EQ(s->Unlock(nullptr), DD_OK);

  // One column too far: the right edge is 34 on a surface 33 wide. The rectangle is refused and
  // not trimmed to fit.
  RECT outside{30, 0, 34, 2};
  EXPECT_EQ(s->Lock(&outside, &corner, DDLOCK_WAIT, nullptr), DDERR_INVALIDPARAMS);
  DDSURFACEDESC2 badSize = surfaceDesc(0);
  badSize.dwSize = 124;
  EXPECT_EQ(s->Lock(nullptr, &badSize, DDLOCK_WAIT, nullptr), DDERR_INVALIDPARAMS);
}

// ---------------------------------------------------------------------------
// Blt
// ---------------------------------------------------------------------------

TEST_F(DxTest, BltThroughTheClipperWritesOnlyTheVisibleClientArea) {
  Ref<IDirectDraw7> dd = windowed();
  Ref<IDirectDrawSurface7> primary = create(dd.get(), surfaceDesc(DDSCAPS_PRIMARYSURFACE));
  // A client rectangle starts at 0,0, so right and bottom serve as its width and height here and
  // below.
  RECT client;
  GetClientRect(window, &client);
  Ref<IDirectDrawSurface7> back =
      create(dd.get(), surfaceDesc(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, client.right, client.bottom));
  // The black background is what the last screen checks compare against: a pixel outside the
  // client area that is no longer 0 has been overdrawn.
  paint(primary.get(), 0);  // no clipper yet: the whole screen
  paint(back.get(), 0x0000FF);
  DDBLTFX fx;
  std::memset(&fx, 0, sizeof fx);
  fx.dwSize = sizeof fx;
  fx.dwFillColor = 0x00FF00;
  // The first 60 columns are green and the rest blue. With 50 columns off the screen, green should
  // cover screen columns 0 to 9 and blue begin at column 10.
  RECT left{0, 0, 60, client.bottom};
  ASSERT_EQ(back->Blt(&left, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);

  Ref<IDirectDrawClipper> clipper;
  ASSERT_EQ(dd->CreateClipper(0, clipper.out(), nullptr), DD_OK);
  // Tied to the window, the clipper follows it: the move and the minimising below take effect
  // without setting it again.
  ASSERT_EQ(clipper->SetHWnd(0, window), DD_OK);
  ASSERT_EQ(primary->SetClipper(clipper.get()), DD_OK);

  // The window hangs 50 pixels off the left edge of the screen.
  RECT frame;
  GetWindowRect(window, &frame);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  // SetWindowPos places the frame, while the test needs the client area at -50, so the distance
  // between the two is taken off. With a border of 3 pixels, the frame would go to -53.
  SetWindowPos(window, nullptr, -50 - (origin.x - frame.left), 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  origin = POINT{0, 0};
  ClientToScreen(window, &origin);
  // Measured again and asserted, because the expected colours depend on exactly 50 hidden columns.
  ASSERT_EQ(origin.x, -50);
  // The left edge is negative, which is accepted here because a clipper is set; BltRefusesCleanly
  // shows a rectangle beyond the surface being refused without one. It has the client area's size,
  // so nothing is stretched.
  RECT dest{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
  ASSERT_EQ(primary->Blt(&dest, back.get(), &client, DDBLT_WAIT, nullptr), DD_OK);

  const int hidden = 50;  // client columns off the screen
  // Column 0 must show client column 50. Had the clipped picture been shifted or squeezed into the
  // visible part, the green edge would not fall at column 10.
  EXPECT_EQ(platform::testing::screenPixel(0, origin.y), 0x00FF00u);              // client column `hidden`
  EXPECT_EQ(platform::testing::screenPixel(60 - hidden, origin.y), 0x0000FFu);    // client column 60
  EXPECT_EQ(platform::testing::screenPixel(dest.right - 1, dest.bottom - 1), 0x0000FFu);
  EXPECT_EQ(platform::testing::screenPixel(dest.right, origin.y), 0u);            // right of the client area
  EXPECT_EQ(platform::testing::screenPixel(10, dest.bottom), 0u);                 // below it
  EXPECT_EQ(platform::testing::screenPixel(10, origin.y - 1), 0u);                // the caption

  // A minimised window shows nothing: the blit succeeds and writes nothing.
  paint(back.get(), 0xFF0000);
  // The back buffer is red by now, so a blit that still wrote to the old place would replace the
  // green pixel checked below.
  ShowWindow(window, SW_MINIMIZE);
  EXPECT_EQ(primary->Blt(&dest, back.get(), &client, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(platform::testing::screenPixel(0, origin.y), 0x00FF00u);

  // A clipper with neither a window nor a clip list is not the same as no clipper: it cannot say
  // what is visible, so the blit fails.
  Ref<IDirectDrawClipper> windowless;
  ASSERT_EQ(dd->CreateClipper(0, windowless.out(), nullptr), DD_OK);
  ASSERT_EQ(primary->SetClipper(windowless.get()), DD_OK);
  EXPECT_EQ(primary->Blt(&dest, back.get(), &client, DDBLT_WAIT, nullptr), DDERR_NOCLIPLIST);
}

TEST_F(DxTest, BltStretchesWithTheNearestSourcePixel) {
  Ref<IDirectDraw7> dd = windowed();
  // The format is given explicitly, so that plain numbers written to 32-bit pixels can be read
  // back whatever the desktop uses.
  auto make = [&](DWORD w, DWORD h) {
    return create(dd.get(), surfaceDesc(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, w, h, dxtest::xrgb8888()));
  };
  Ref<IDirectDrawSurface7> small = make(2, 2), big = make(4, 4), back = make(2, 2);
  DDSURFACEDESC2 d = surfaceDesc(0);
  ASSERT_EQ(small->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
  auto* row0 = static_cast<uint32_t*>(d.lpSurface);
  // The second row is found by adding the pitch in bytes, as it need not lie 8 bytes after the
  // first.
  auto* row1 = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(d.lpSurface) + d.lPitch);
  row0[0] = 1, row0[1] = 2, row1[0] = 3, row1[1] = 4;
  ASSERT_EQ(small->Unlock(nullptr), DD_OK);

  // Null rectangles stand for the whole of each surface, so a 2 x 2 source fills a 4 x 4
  // destination.
  ASSERT_EQ(big->Blt(nullptr, small.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
  // Each source pixel covers a 2 x 2 block. Destination column 1 has its centre at 1.5, which is
  // 0.75 in the source and so column 0; column 2 maps to 1.25, column 1. Blending would produce
  // values in between.
  const DWORD expected[4][4] = {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(pixel(big.get(), x, y), expected[y][x]) << x << "," << y;

  // Shrinking takes the pixel under each destination pixel's centre.
  DDSURFACEDESC2 b = surfaceDesc(0);
  ASSERT_EQ(big->Lock(nullptr, &b, DDLOCK_WAIT, nullptr), DD_OK);
  // Each value spells its own position, row in the tens and column in the units, so a wrong result
  // tells which pixel was read.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(b.lpSurface) + y * b.lPitch)[x] = static_cast<uint32_t>(10 * y + x);
  ASSERT_EQ(big->Unlock(nullptr), DD_OK);
  ASSERT_EQ(back->Blt(nullptr, big.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
  // The centre of pixel 0 is 0.5, doubled 1.0, giving source row and column 1: value 11. Pixel 1
  // gives 1.5 x 2 = 3 and value 33. Sampling at the corners would give 0 and 22.
  EXPECT_EQ(pixel(back.get(), 0, 0), 11u);
  EXPECT_EQ(pixel(back.get(), 1, 1), 33u);

  // A copy within one surface reads the source as it was.
  RECT from{0, 0, 3, 1}, to{1, 0, 4, 1};
  ASSERT_EQ(big->Blt(&to, big.get(), &from, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(pixel(big.get(), 1, 0), 0u);
  EXPECT_EQ(pixel(big.get(), 3, 0), 2u);
}

TEST_F(DxTest, BltRefusesCleanly) {
  Ref<IDirectDraw7> dd = windowed();
  Ref<IDirectDrawSurface7> wide =
      create(dd.get(), surfaceDesc(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, 8, 8, dxtest::xrgb8888()));
  Ref<IDirectDrawSurface7> narrow =
      create(dd.get(), surfaceDesc(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, 8, 8, dxtest::rgb565()));
  Ref<IDirectDrawSurface7> other =
      create(dd.get(), surfaceDesc(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, 8, 8, dxtest::xrgb8888()));
  // The first rectangle ends at column 9 on surfaces 8 wide; the second has its right edge left of
  // its left edge.
  RECT outside{4, 4, 9, 8}, inverted{4, 4, 2, 8};
  DDBLTFX fx;
  std::memset(&fx, 0, sizeof fx);
  fx.dwSize = sizeof fx;
  // Both surfaces are 8 x 8, so only the formats differ: Blt does not convert between them.
  EXPECT_EQ(wide->Blt(nullptr, narrow.get(), nullptr, DDBLT_WAIT, nullptr), DDERR_UNSUPPORTEDFORMAT);
  EXPECT_EQ(wide->Blt(&outside, other.get(), nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
  EXPECT_EQ(wide->Blt(nullptr, other.get(), &outside, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
  EXPECT_EQ(wide->Blt(&inverted, other.get(), nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
  // With no source and no fill flag there is nothing to draw. The next call asks for a fill but
  // has no DDBLTFX to take the colour from.
  EXPECT_EQ(wide->Blt(nullptr, nullptr, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDPARAMS);
  EXPECT_EQ(wide->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, nullptr), DDERR_INVALIDPARAMS);
  // The effects structure is valid this time; what is wrong is a depth fill on a colour surface.
  EXPECT_EQ(wide->Blt(nullptr, nullptr, nullptr, DDBLT_DEPTHFILL, &fx), DDERR_INVALIDPARAMS);
  EXPECT_EQ(wide->Blt(nullptr, other.get(), nullptr, DDBLT_KEYSRC, nullptr), DDERR_UNSUPPORTED);
  DDSURFACEDESC2 lock = surfaceDesc(0);
  // The lock is on the source, and that alone stops the blit, even with DDBLT_WAIT.
  ASSERT_EQ(other->Lock(nullptr, &lock, 0, nullptr), DD_OK);
  EXPECT_EQ(wide->Blt(nullptr, other.get(), nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACEBUSY);
  ASSERT_EQ(other->Unlock(nullptr), DD_OK);
  EXPECT_EQ(wide->GetBltStatus(DDGBS_ISBLTDONE), DD_OK);
  // One question per call: the two status flags may not be combined.
  EXPECT_EQ(wide->GetBltStatus(DDGBS_ISBLTDONE | DDGBS_CANBLT), DDERR_INVALIDPARAMS);
}

TEST_F(DxTest, BltToThePrimaryIsAPresentation) {
  Ref<IDirectDraw7> dd = windowed();
  Ref<IDirectDrawSurface7> primary = create(dd.get(), surfaceDesc(DDSCAPS_PRIMARYSURFACE));
  Ref<IDirectDrawSurface7> back = create(dd.get(), surfaceDesc(DDSCAPS_OFFSCREENPLAIN, 64, 64));
  const uint32_t before = platform::testing::framesPresented();
  RECT dest{0, 0, 64, 64};
  ASSERT_EQ(primary->Blt(&dest, back.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
  // Copying between off-screen pixels shows nothing new, so of the two blits only the one to the
  // primary counts as a frame.
  ASSERT_EQ(back->Blt(nullptr, back.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(platform::testing::framesPresented(), before + 1);
}

// ---------------------------------------------------------------------------
// Video memory
// ---------------------------------------------------------------------------

class VideoMemoryTest : public DxTest {
 protected:
  platform::MachineSpec machine() override {
    platform::MachineSpec m = platform::defaultMachine(1024, 768, 32);
    // A 1 MB pool with a separate 512 KB for Z-buffers: small enough for a few surfaces to fill,
    // and round enough for the tests to work out each remainder exactly.
    m.drivers[0].videoMemory = 1u << 20;
    m.drivers[0].zBufferMemory = 512u << 10;
    return m;
  }
};

TEST_F(VideoMemoryTest, SurfacesTakeFromTheirPoolAndGiveBack) {
  Ref<IDirectDraw7> dd = windowed();
  EXPECT_EQ(freeVideoMemory(dd.get()), 1u << 20);
  EXPECT_EQ(freeVideoMemory(dd.get(), DDSCAPS_ZBUFFER), 512u << 10);
  DDSCAPS2 systemCaps{};
  systemCaps.dwCaps = DDSCAPS_SYSTEMMEMORY;
  DWORD total = 0;
  // System memory is not a pool this call can report on, so the request is refused and does not
  // return 0.
  EXPECT_EQ(dd->GetAvailableVidMem(&systemCaps, &total, nullptr), DDERR_INVALIDCAPS);

  Ref<IDirectDrawSurface7> video = create(dd.get(), surfaceDesc(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY, 256, 256));
  // 256 x 256 at 4 bytes is 262,144 bytes, which leaves 786,432.
  EXPECT_EQ(freeVideoMemory(dd.get()), (1u << 20) - 256 * 256 * 4);
  Ref<IDirectDrawSurface7> system = create(dd.get(), surfaceDesc(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, 256, 256));
  Ref<IDirectDrawSurface7> z = create(dd.get(), surfaceDesc(DDSCAPS_ZBUFFER, 256, 256, dxtest::zFormat(16, 0xFFFF)));
  // Unchanged, because the system-memory surface takes nothing from the card and the Z-buffer
  // draws on its own pool, where 131,072 bytes are now gone.
  EXPECT_EQ(freeVideoMemory(dd.get()), (1u << 20) - 256 * 256 * 4);
  EXPECT_EQ(freeVideoMemory(dd.get(), DDSCAPS_ZBUFFER), (512u << 10) - 256 * 256 * 2);
  // The same usage from the other side: bytes taken, counted per pool for the first driver, where
  // the checks above read what is left.
  auto use = platform::testing::videoMemoryInUse(0);
  EXPECT_EQ(use.local, 256u * 256 * 4);
  EXPECT_EQ(use.zBuffer, 256u * 256 * 2);

  // What does not fit: refused when video memory was asked for, placed in system
  // memory when the caller left it open, kept by the texture manager regardless.
  create(dd.get(), surfaceDesc(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY, 1024, 256), DDERR_OUTOFVIDEOMEMORY);
  // 1024 x 256 at 4 bytes is the full 1 MB, and only 786,432 bytes are free.
  Ref<IDirectDrawSurface7> open = create(dd.get(), surfaceDesc(DDSCAPS_OFFSCREENPLAIN, 1024, 256));
  EXPECT_TRUE(describe(open.get()).ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY);
  DDSURFACEDESC2 managed = surfaceDesc(DDSCAPS_TEXTURE, 1024, 512, dxtest::rgb565());
  managed.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
  // The returned reference is a temporary, so this texture is released again at the end of the
  // statement.
  EXPECT_TRUE(create(dd.get(), managed));
  // This needs 524,288 bytes, the whole Z pool, of which 393,216 are left.
  create(dd.get(), surfaceDesc(DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY, 512, 512, dxtest::zFormat(16, 0xFFFF)),
         DDERR_OUTOFVIDEOMEMORY);

  video.reset();
  z.reset();
  // The pool is full again although open still exists, which confirms that it never took video
  // memory.
  EXPECT_EQ(freeVideoMemory(dd.get()), 1u << 20);
  EXPECT_EQ(freeVideoMemory(dd.get(), DDSCAPS_ZBUFFER), 512u << 10);
}

// Holding the display, the program also has the memory of the desktop's surface
// (1024 x 768 x 32, 3 MB), and the front buffer takes its share of it as the back
// buffers do; letting go gives the desktop its memory back.
TEST_F(VideoMemoryTest, FlippingChainsTakeTheDesktopsMemoryToo) {
  // 1,048,576 bytes of the card's own figure and 3,145,728 of the desktop make 4 MB.
  const DWORD card = (1u << 20) + 1024 * 768 * 4;
  const DWORD buffer = 640 * 480 * 2;
  {
    Ref<IDirectDraw7> dd = fullScreen(640, 480, 16);
    EXPECT_EQ(freeVideoMemory(dd.get()), card);
    // Seven buffers need 4,300,800 bytes against 4,194,304. The check after this one shows that a
    // chain that fails gives back whatever it had taken.
    create(dd.get(), dxtest::chainDesc(6), DDERR_OUTOFVIDEOMEMORY);  // seven buffers: 4.3 MB
    EXPECT_EQ(freeVideoMemory(dd.get()), card);
    // Six buffers take 3,686,400 bytes and fit. They would not fit in the 1 MB alone, so the
    // desktop's share is really in use.
    Ref<IDirectDrawSurface7> front = create(dd.get(), dxtest::chainDesc(5));
    EXPECT_EQ(freeVideoMemory(dd.get()), card - 6 * buffer);
  }
  // Reached only after the scope above has released the chain and the full-screen object; the
  // desktop's 3 MB are then no longer on offer.
  Ref<IDirectDraw7> windowedAgain = windowed();
  EXPECT_EQ(freeVideoMemory(windowedAgain.get()), 1u << 20);
}

}  // namespace
