// Drivers, display modes and capabilities as the machine describes them.
#include <string>
#include <vector>

#include "ddraw/dx_test.h"

namespace {

using dxtest::DxTest;
using dxtest::Ref;

// Holds copies, so the entries can be read after the enumeration has returned. hasGuid records
// whether a GUID was passed at all, which a zeroed guid field alone would not show.
struct Listed {
  bool hasGuid;
  GUID guid;
  std::string description;
  std::string name;
};

BOOL WINAPI collectDriver(GUID* guid, LPSTR description, LPSTR name, LPVOID context, HMONITOR) {
  auto* out = static_cast<std::vector<Listed>*>(context);
  // The GUID pointer is null for the primary driver and must be tested before it is read.
  out->push_back({guid != nullptr, guid ? *guid : GUID{}, description, name});
  return TRUE;
}

// FALSE ends the enumeration. The counter behind the context pointer shows how many drivers were
// offered before that.
BOOL WINAPI stopAtFirst(GUID*, LPSTR, LPSTR, LPVOID context, HMONITOR) {
  ++*static_cast<int*>(context);
  return FALSE;
}

platform::MachineSpec twoDrivers() {
  platform::MachineSpec m;
  std::string error;
  EXPECT_TRUE(platform::machinePreset("two-drivers", m, error)) << error;
  return m;
}

class TwoDriverTest : public DxTest {
 protected:
  platform::MachineSpec machine() override { return twoDrivers(); }
};

TEST_F(TwoDriverTest, SecondaryDriversAreListedOnlyWhenAskedFor) {
  std::vector<Listed> plain, all;
  ASSERT_EQ(DirectDrawEnumerateExA(collectDriver, &plain, 0), DD_OK);
  ASSERT_EQ(DirectDrawEnumerateExA(collectDriver, &all, DDENUM_ATTACHEDSECONDARYDEVICES | DDENUM_NONDISPLAYDEVICES),
            DD_OK);
  // Fatal, because the checks below index into the lists.
  ASSERT_EQ(plain.size(), 1u);
  ASSERT_EQ(all.size(), 2u);
  const auto& spec = platform::currentMachine().drivers;
  EXPECT_FALSE(all[0].hasGuid);  // the primary display driver comes without a GUID
  EXPECT_EQ(all[0].description, spec[0].description);
  EXPECT_EQ(all[0].name, spec[0].name);
  EXPECT_TRUE(all[1].hasGuid);
  EXPECT_TRUE(all[1].guid == spec[1].guid);
  EXPECT_EQ(all[1].name, spec[1].name);

  int calls = 0;
  // Stopping early is not an error: the enumeration still returns DD_OK, after a single callback.
  ASSERT_EQ(DirectDrawEnumerateExA(stopAtFirst, &calls, DDENUM_NONDISPLAYDEVICES), DD_OK);
  EXPECT_EQ(calls, 1);
}

TEST_F(TwoDriverTest, EachDriverIsCreatedFromItsGuidWithItsOwnCaps) {
  // A copy, since the creation call takes a pointer to a GUID that is not const.
  GUID secondary = platform::currentMachine().drivers[1].guid;
  GUID zero{};
  struct Case {
    GUID* guid;
    bool windowed;
    bool noVsyncFlip;
  } cases[] = {{nullptr, true, true}, {&zero, true, true}, {&secondary, false, false}};
  for (const Case& c : cases) {
    Ref<IDirectDraw7> dd = createDirectDraw(c.guid);
    ASSERT_TRUE(dd);
    DDCAPS hal, hel;
    std::memset(&hal, 0, sizeof hal);
    std::memset(&hel, 0, sizeof hel);
    // Both structures must state their size before the call. GetCaps refuses a size it does not
    // know, as the creation test shows with 316.
    hal.dwSize = hel.dwSize = sizeof(DDCAPS);
    ASSERT_EQ(dd->GetCaps(&hal, &hel), DD_OK);
    EXPECT_EQ(hal.dwSize, 380u);
    EXPECT_EQ((hal.dwCaps2 & DDCAPS2_CANRENDERWINDOWED) != 0, c.windowed);
    EXPECT_EQ((hal.dwCaps2 & DDCAPS2_FLIPNOVSYNC) != 0, c.noVsyncFlip);
    // Rendering in a window is reported by the hardware capabilities alone; the emulation layer
    // does not claim it for either driver.
    EXPECT_EQ(hel.dwCaps2 & DDCAPS2_CANRENDERWINDOWED, 0u);
  }
}

TEST_F(DxTest, CreationRefusesWhatDirectDrawRefuses) {
  GUID unknown{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  // Starts as a value that is not null, so the check below proves that the failed call cleared it.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(DirectDrawCreateEx(&unknown, &out, IID_IDirectDraw7, nullptr), DDERR_INVALIDDIRECTDRAWGUID);
  EXPECT_EQ(out, nullptr);
  // The Direct3D interface cannot be created directly. It is reached through QueryInterface on a
  // DirectDraw object.
  EXPECT_EQ(DirectDrawCreateEx(nullptr, &out, IID_IDirect3D7, nullptr), DDERR_INVALIDPARAMS);
  EXPECT_EQ(DirectDrawCreateEx(nullptr, nullptr, IID_IDirectDraw7, nullptr), DDERR_INVALIDPARAMS);

  Ref<IDirectDraw7> dd = createDirectDraw();
  DDCAPS small;
  std::memset(&small, 0, sizeof small);
  small.dwSize = 316;  // an older DDCAPS
  EXPECT_EQ(dd->GetCaps(&small, nullptr), DDERR_INVALIDPARAMS);
  EXPECT_EQ(dd->GetCaps(nullptr, nullptr), DDERR_INVALIDPARAMS);
}

TEST_F(DxTest, QueryInterfaceAnswersTheInterfacesThatExist) {
  Ref<IDirectDraw7> dd = createDirectDraw();
  Ref<IDirect3D7> d3d;
  ASSERT_EQ(dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(d3d.out())), S_OK);
  EXPECT_TRUE(d3d);
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(dd->QueryInterface(IID_IDirect3DDevice7, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  // The Direct3D object keeps its DirectDraw object alive.
  EXPECT_EQ(dxtest::refCount(dd.get()), 2u);
  d3d.reset();
  EXPECT_EQ(dxtest::refCount(dd.get()), 1u);
}

// ---------------------------------------------------------------------------
// Display modes
// ---------------------------------------------------------------------------

struct Mode {
  DWORD width, height, bits, refresh;
  // Compares all four fields, which lets whole lists be checked with one EXPECT_EQ.
  bool operator==(const Mode&) const = default;
};

HRESULT WINAPI collectMode(LPDDSURFACEDESC2 desc, LPVOID context) {
  static_cast<std::vector<Mode>*>(context)->push_back(
      {desc->dwWidth, desc->dwHeight, desc->ddpfPixelFormat.dwRGBBitCount, desc->dwRefreshRate});
  return DDENUMRET_OK;
}

HRESULT WINAPI cancelAfterTwo(LPDDSURFACEDESC2, LPVOID context) {
  // The first call gives 1 and goes on, the second gives 2 and cancels.
  return ++*static_cast<int*>(context) == 2 ? DDENUMRET_CANCEL : DDENUMRET_OK;
}

class ModeListTest : public DxTest {
 protected:
  platform::MachineSpec machine() override {
    platform::MachineSpec m = platform::defaultMachine(1024, 768, 32);
    // Two entries differ only in their refresh rate, and the smallest mode stands last. The list
    // thus shows both whether equal modes are merged and whether the order is kept.
    m.drivers[0].modes = {{640, 480, 8, 60}, {640, 480, 16, 60}, {640, 480, 16, 75}, {800, 600, 32, 60},
                          {320, 240, 16, 60}};
    return m;
  }
};

TEST_F(ModeListTest, ModesComeInTheMachinesOrderWithRatesOnlyWhenAsked) {
  Ref<IDirectDraw7> dd = createDirectDraw();
  std::vector<Mode> plain, rates;
  ASSERT_EQ(dd->EnumDisplayModes(0, nullptr, &plain, collectMode), DD_OK);
  ASSERT_EQ(dd->EnumDisplayModes(DDEDM_REFRESHRATES, nullptr, &rates, collectMode), DD_OK);
  // Without the flag the rate is reported as 0 and the 60 and 75 Hz entries become one, so five
  // modes give four. With the flag all five come through.
  EXPECT_EQ(plain, (std::vector<Mode>{{640, 480, 8, 0}, {640, 480, 16, 0}, {800, 600, 32, 0}, {320, 240, 16, 0}}));
  EXPECT_EQ(rates, (std::vector<Mode>{{640, 480, 8, 60}, {640, 480, 16, 60}, {640, 480, 16, 75}, {800, 600, 32, 60},
                                      {320, 240, 16, 60}}));

  DDSURFACEDESC2 filter = dxtest::surfaceDesc(0);
  // Replaces the DDSD_CAPS that surfaceDesc set, so that the pixel format is the only thing to
  // match.
  filter.dwFlags = DDSD_PIXELFORMAT;
  filter.ddpfPixelFormat.dwRGBBitCount = 16;
  std::vector<Mode> sixteen;
  ASSERT_EQ(dd->EnumDisplayModes(0, &filter, &sixteen, collectMode), DD_OK);
  EXPECT_EQ(sixteen, (std::vector<Mode>{{640, 480, 16, 0}, {320, 240, 16, 0}}));

  int calls = 0;
  // Cancelling still counts as success, and no third mode is offered.
  ASSERT_EQ(dd->EnumDisplayModes(0, nullptr, &calls, cancelAfterTwo), DD_OK);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(dd->EnumDisplayModes(0, nullptr, nullptr, nullptr), DDERR_INVALIDPARAMS);
}

TEST_F(ModeListTest, PixelFormatsOfTheModes) {
  Ref<IDirectDraw7> dd = createDirectDraw();
  struct Seen {
    std::vector<DDPIXELFORMAT> formats;
  } seen;
  // Has no captures, so it converts to the callback type. The list is reached through the context
  // pointer.
  auto collect = [](LPDDSURFACEDESC2 desc, LPVOID context) -> HRESULT {
    static_cast<Seen*>(context)->formats.push_back(desc->ddpfPixelFormat);
    return DDENUMRET_OK;
  };
  ASSERT_EQ(dd->EnumDisplayModes(0, nullptr, &seen, collect), DD_OK);
  // Four and not five, because rates were not asked for. Index 0 is the 8-bit palette mode, 1 the
  // merged 16-bit mode with 5, 6 and 5 bits per colour, and 2 the 32-bit mode.
  ASSERT_EQ(seen.formats.size(), 4u);
  EXPECT_EQ(seen.formats[0].dwFlags, static_cast<DWORD>(DDPF_RGB | DDPF_PALETTEINDEXED8));
  EXPECT_EQ(seen.formats[1].dwRBitMask, 0xF800u);
  EXPECT_EQ(seen.formats[1].dwGBitMask, 0x07E0u);
  EXPECT_EQ(seen.formats[2].dwRBitMask, 0xFF0000u);
}

}  // namespace
