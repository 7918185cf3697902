// Cooperative levels, display modes, and the surfaces that lose their memory when
// either changes.
#include "ddraw/dx_test.h"

namespace {

using dxtest::DxTest;
using dxtest::Ref;
using dxtest::surfaceDesc;

TEST_F(DxTest, CooperativeLevelFlagsAreChecked) {
  Ref<IDirectDraw7> dd = createDirectDraw();
  Ref<IDirectDrawSurface7> none;
  DDSURFACEDESC2 desc = surfaceDesc(DDSCAPS_OFFSCREENPLAIN, 8, 8);
  // Nothing can be created until a cooperative level has been chosen, so this check has to come
  // before the table below sets one.
  EXPECT_EQ(dd->CreateSurface(&desc, none.out(), nullptr), DDERR_NOCOOPERATIVELEVELSET);

  // The rows run in order on one object. The normal level is accepted with or without a window.
  // Exclusive and full screen are accepted only together, without the normal flag and with a
  // window.
  struct Case {
    HWND window;
    DWORD flags;
    HRESULT expected;
  } cases[] = {
      {window, DDSCL_NORMAL, DD_OK},
      {nullptr, DDSCL_NORMAL, DD_OK},
      {window, DDSCL_EXCLUSIVE, DDERR_INVALIDPARAMS},
      {window, DDSCL_FULLSCREEN, DDERR_INVALIDPARAMS},
      {window, DDSCL_NORMAL | DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN, DDERR_INVALIDPARAMS},
      {nullptr, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN, DDERR_INVALIDPARAMS},
      {window, 0, DDERR_INVALIDPARAMS},
      {window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT, DD_OK},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dxtest::hr(dd->SetCooperativeLevel(c.window, c.flags)), dxtest::hr(c.expected)) << std::hex << c.flags;
}

TEST_F(DxTest, OnlyOneObjectHoldsTheDisplay) {
  Ref<IDirectDraw7> first = fullScreen();
  Ref<IDirectDraw7> second = createDirectDraw();
  EXPECT_EQ(second->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DDERR_EXCLUSIVEMODEALREADYSET);
  // The second object never got the exclusive level, so it may not change the mode. The normal
  // level is still open to it, but TestCooperativeLevel tells it that another object holds the
  // display.
  EXPECT_EQ(second->SetDisplayMode(800, 600, 16, 0, 0), DDERR_NOEXCLUSIVEMODE);
  EXPECT_EQ(second->SetCooperativeLevel(window, DDSCL_NORMAL), DD_OK);
  EXPECT_EQ(second->TestCooperativeLevel(), DDERR_EXCLUSIVEMODEALREADYSET);
  EXPECT_EQ(first->TestCooperativeLevel(), DD_OK);
  // Drops the only reference to the first object. That frees the display, and the request refused
  // above now succeeds.
  first.reset();
  EXPECT_EQ(second->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
}

TEST_F(DxTest, SetDisplayModeSwitchesTheDesktopUntilTheObjectGoes) {
  const auto& screen = platform::currentMachine();
  Ref<IDirectDraw7> dd = fullScreen(640, 480, 16);
  // Only dwSize matters here; the call fills in the rest.
  DDSURFACEDESC2 mode = surfaceDesc(0);
  ASSERT_EQ(dd->GetDisplayMode(&mode), DD_OK);
  EXPECT_EQ(mode.dwWidth, 640u);
  EXPECT_EQ(mode.dwHeight, 480u);
  EXPECT_EQ(mode.ddpfPixelFormat.dwRGBBitCount, 16u);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
  // A width no mode has, then a refresh rate the existing mode lacks. Both are refused, not
  // rounded to something near.
  EXPECT_EQ(dd->SetDisplayMode(641, 480, 16, 0, 0), DDERR_INVALIDMODE);
  EXPECT_EQ(dd->SetDisplayMode(640, 480, 16, 85, 0), DDERR_INVALIDMODE);
  dd.reset();
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), static_cast<int>(screen.screenWidth));
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), static_cast<int>(screen.screenHeight));
}

// What each kind of surface looks like after the display changed under it.
struct Survivors {
  // The first and last live in video memory and are lost. The other two have their contents in
  // system memory and keep them.
  Ref<IDirectDrawSurface7> video, system, managed, zbuffer;
};

class LossTest : public DxTest {
 protected:
  platform::MachineSpec machine() override {
    platform::MachineSpec m = platform::defaultMachine(1024, 768, 32);
    // 4 MiB, little enough for one surface to fill: at 1024 pixels of 2 bytes a row takes 2048
    // bytes, so 2048 rows use all of it.
    m.drivers[0].videoMemory = 4u << 20;
    return m;
  }
  Survivors make(IDirectDraw7* dd) {
    Survivors s;
    s.video = create(dd, surfaceDesc(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY, 16, 16));
    s.system = create(dd, surfaceDesc(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, 16, 16));
    // A managed texture is asked for through dwCaps2, which surfaceDesc leaves at 0, so the flag
    // is added by hand.
    DDSURFACEDESC2 managed = surfaceDesc(DDSCAPS_TEXTURE, 16, 16, dxtest::rgb565());
    managed.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
    s.managed = create(dd, managed);
    s.zbuffer = create(dd, surfaceDesc(DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY, 16, 16, dxtest::zFormat(16, 0xFFFF)));
    // The value fits into 16 bits, so the same number can be read back at a 16-bit and at a 32-bit
    // desktop. The Z-buffer is not painted, since paint uses a colour fill.
    paint(s.video.get(), 0x1234);
    paint(s.system.get(), 0x1234);
    paint(s.managed.get(), 0x1234);
    return s;
  }
  // Checks both sides of a loss: which surfaces report it, and that the others still hold the
  // painted value.
  static void expectVideoLost(Survivors& s) {
    EXPECT_EQ(s.video->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(s.zbuffer->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(s.system->IsLost(), DD_OK);
    EXPECT_EQ(s.managed->IsLost(), DD_OK);
    EXPECT_EQ(pixel(s.system.get(), 3, 3), 0x1234u);
    EXPECT_EQ(pixel(s.managed.get(), 3, 3), 0x1234u);
  }
};

TEST_F(LossTest, ModeChangeLosesVideoMemoryAndRestoreBringsItBackEmpty) {
  Ref<IDirectDraw7> dd = fullScreen(640, 480, 16);
  Survivors s = make(dd.get());
  // Measured with all four surfaces in place, so the difference after the mode change is what the
  // lost ones gave back.
  const DWORD freeBefore = freeVideoMemory(dd.get());
  ASSERT_EQ(dd->SetDisplayMode(800, 600, 16, 0, 0), DD_OK);
  expectVideoLost(s);
  // 16 * 16 pixels of 2 bytes are 512 bytes, and two such surfaces make 1024. The memory is free
  // as soon as the surfaces are lost, not only when they are released.
  EXPECT_EQ(freeVideoMemory(dd.get()), freeBefore + 16 * 16 * 2 * 2);  // video surface and Z-buffer
  DDSURFACEDESC2 lock = surfaceDesc(0);
  EXPECT_EQ(s.video->Lock(nullptr, &lock, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
  EXPECT_EQ(s.video->Blt(nullptr, s.system.get(), nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACELOST);

  ASSERT_EQ(s.video->Restore(), DD_OK);
  ASSERT_EQ(s.zbuffer->Restore(), DD_OK);
  EXPECT_EQ(s.video->IsLost(), DD_OK);
  // The painted 0x1234 is gone: Restore brings back the memory, not the picture, so a program has
  // to draw it again.
  EXPECT_EQ(pixel(s.video.get(), 3, 3), 0u);
  EXPECT_EQ(freeVideoMemory(dd.get()), freeBefore);
}

TEST_F(LossTest, CooperativeLevelChangesLoseVideoMemory) {
  Ref<IDirectDraw7> dd = windowed();
  Survivors s = make(dd.get());
  Ref<IDirectDrawSurface7> primary = create(dd.get(), surfaceDesc(DDSCAPS_PRIMARYSURFACE));
  ASSERT_EQ(dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
  expectVideoLost(s);
  EXPECT_EQ(primary->IsLost(), DDERR_SURFACELOST);
  // Restored here so that the next change has something to lose. Otherwise the check after it
  // would pass on the old loss.
  EXPECT_EQ(s.video->Restore(), DD_OK);
  // Back to the normal level: lost again.
  ASSERT_EQ(dd->SetCooperativeLevel(window, DDSCL_NORMAL), DD_OK);
  EXPECT_EQ(s.video->IsLost(), DDERR_SURFACELOST);
  // Asking for the level it already has changes nothing.
  ASSERT_EQ(s.video->Restore(), DD_OK);
  ASSERT_EQ(dd->SetCooperativeLevel(window, DDSCL_NORMAL), DD_OK);
  EXPECT_EQ(s.video->IsLost(), DD_OK);
}

TEST_F(LossTest, AnotherProgramChangingTheDesktopIsNoticed) {
  Ref<IDirectDraw7> dd = windowed();
  Survivors s = make(dd.get());
  Ref<IDirectDrawSurface7> primary = create(dd.get(), surfaceDesc(DDSCAPS_PRIMARYSURFACE));
  EXPECT_EQ(dd->TestCooperativeLevel(), DD_OK);
  platform::testing::changeDesktop(800, 600, 16);
  expectVideoLost(s);
  // The object itself changed nothing. It learns of the new desktop mode from this result and from
  // its lost surfaces.
  EXPECT_EQ(dd->TestCooperativeLevel(), DDERR_WRONGMODE);
  // The window's primary surface is the desktop in whatever mode it now has.
  EXPECT_EQ(primary->Restore(), DD_OK);
  DDSURFACEDESC2 desc = surfaceDesc(0);
  ASSERT_EQ(primary->GetSurfaceDesc(&desc), DD_OK);
  EXPECT_EQ(desc.dwWidth, 800u);
  EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, 16u);
}

TEST_F(LossTest, DisplayHeldByAnotherProgram) {
  Ref<IDirectDraw7> dd = windowed();
  Survivors s = make(dd.get());
  platform::testing::setDisplayHeldByOtherProgram(true);
  EXPECT_EQ(dd->TestCooperativeLevel(), DDERR_EXCLUSIVEMODEALREADYSET);
  expectVideoLost(s);
  // The display is refused to this object while the other program has it, just as when a second
  // object in the same program holds it.
  EXPECT_EQ(dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DDERR_EXCLUSIVEMODEALREADYSET);
  platform::testing::setDisplayHeldByOtherProgram(false);
  EXPECT_EQ(dd->TestCooperativeLevel(), DD_OK);
}

TEST_F(LossTest, FullScreenChainComesBackOnlyInItsMode) {
  Ref<IDirectDraw7> dd = fullScreen(640, 480, 16);
  Ref<IDirectDrawSurface7> front = create(dd.get(), dxtest::chainDesc(2));
  Ref<IDirectDrawSurface7> back = attached(front.get(), DDSCAPS_BACKBUFFER);
  ASSERT_EQ(dd->SetDisplayMode(800, 600, 16, 0, 0), DD_OK);
  EXPECT_EQ(front->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(back->IsLost(), DDERR_SURFACELOST);
  // The back buffer was created along with the front one and cannot be restored alone. It gives
  // this answer even though the mode is wrong as well.
  EXPECT_EQ(back->Restore(), DDERR_IMPLICITLYCREATED);
  // The chain was made for 640 x 480, so it cannot come back at 800 x 600. The same call succeeds
  // once the old mode is set again.
  EXPECT_EQ(front->Restore(), DDERR_WRONGMODE);
  ASSERT_EQ(dd->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
  EXPECT_EQ(front->Restore(), DD_OK);
  // Restoring the front restores the whole chain.
  EXPECT_EQ(back->IsLost(), DD_OK);
  EXPECT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
}

TEST_F(LossTest, RestoreFailsWhenItsMemoryWasTakenMeanwhile) {
  Ref<IDirectDraw7> dd = fullScreen(640, 480, 16);
  const DWORD available = freeVideoMemory(dd.get());
  // One surface that takes (almost) all video memory.
  const DWORD side = 1024;
  // A pixel takes 2 bytes in this mode. The division rounds down, so less than one row of 2048
  // bytes is left over.
  const DWORD rows = available / (side * 2);
  Ref<IDirectDrawSurface7> big = create(dd.get(), surfaceDesc(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY, side, rows));
  ASSERT_EQ(dd->SetDisplayMode(800, 600, 16, 0, 0), DD_OK);
  ASSERT_EQ(big->IsLost(), DDERR_SURFACELOST);
  // Fits because the mode change freed the memory of the big surface. It takes 64 * 64 * 2 = 8192
  // bytes, more than the leftover of under 2048, so the big one no longer fits.
  Ref<IDirectDrawSurface7> thief = create(dd.get(), surfaceDesc(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY, 64, 64));
  EXPECT_EQ(big->Restore(), DDERR_OUTOFVIDEOMEMORY);
  thief.reset();
  // The failed attempt did no lasting harm: the surface stays lost and can be restored once there
  // is room.
  EXPECT_EQ(big->Restore(), DD_OK);
}

TEST_F(DxTest, SwitchingAwayFromFullScreenGivesTheDesktopBack) {
  Ref<IDirectDraw7> dd = fullScreen(640, 480, 16);
  Ref<IDirectDrawSurface7> front = create(dd.get(), dxtest::chainDesc(1));
  // Leaving the program brings back the 1024 x 768 desktop, minimizes the window and loses the
  // chain. Coming back sets 640 x 480 again without a call, but the surfaces still have to be
  // restored by the program.
  platform::testing::setApplicationActive(false);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_TRUE(IsIconic(window));
  EXPECT_EQ(front->IsLost(), DDERR_SURFACELOST);
  platform::testing::setApplicationActive(true);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
  EXPECT_EQ(front->Restore(), DD_OK);
}

}  // namespace
