// The switches a user sets in the environment for the Direct3D layer: the forced
// rasterizer path and instruction set, the trace of DirectX calls with their
// results, and the one report of a method this layer does not implement.
#include <cstdlib>
#include <functional>
#include <string>

#include "core/trace.h"
#include "d3d/device.h"
#include "d3d/raster_switches.h"
#include "ddraw/dx_test.h"
#include "dxcore/result_names.h"
#include "raster/compiled_draw.h"

namespace {

using dxtest::DxTest;
using dxtest::Ref;
using dxtest::surfaceDesc;

// The environment variables, the raster choice read from them, the vector level and the trace mask
// are process-wide state that outlives a test. SetUp notes the vector level and unsets both
// variables. TearDown undoes what a test has set, so that the next test in this process starts
// from the same point.
class Switches : public DxTest {
 protected:
  void SetUp() override {
    DxTest::SetUp();
    best = raster::bestVectorLevel();
    clearVariables();
  }
  // The variables go first, so that the second read finds nothing set and drops the forced raster
  // path. The vector level is put back by hand from best. Tracing is switched off before the Ref
  // members let go of their objects, which happens later, when the fixture itself is destroyed.
  void TearDown() override {
    clearVariables();
    std::string error;
    d3d::rasterSwitchesFromEnvironment(error);
    raster::forceVectorLevel(best);
    platform::trace::set(0);
    DxTest::TearDown();
  }
  static void clearVariables() {
    unsetenv("VANTREL_RASTER");
    unsetenv("VANTREL_VECTOR");
  }
  // Builds the chain a device needs: a DirectDraw object at the normal level, its Direct3D
  // interface, a render target, then the device. The fixture keeps the references, so the returned
  // pointer is borrowed and the caller must not release it. Failures here are not fatal, which is
  // why each test asserts that the result is not null.
  IDirect3DDevice7* makeDevice() {
    dd = windowed();
    EXPECT_EQ(dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(d3d.out())), S_OK);
    // Direct3D renders only into a surface that has DDSCAPS_3DDEVICE, so the flag has to be there
    // when the surface is created.
    back = create(dd.get(), surfaceDesc(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, 64, 64, dxtest::xrgb8888()));
    EXPECT_EQ(d3d->CreateDevice(IID_IDirect3DRGBDevice, back.get(), device.out()), D3D_OK);
    return device.get();
  }
  // The level bestVectorLevel() gave before the test forced one. It cannot be asked for again
  // afterwards, because that function then answers with the forced level.
  raster::VectorLevel best = raster::VectorLevel::Portable;
  // Members are destroyed from the last to the first: the device goes before the surface it draws
  // into, and the DirectDraw object goes last.
  Ref<IDirectDraw7> dd;
  Ref<IDirect3D7> d3d;
  Ref<IDirectDrawSurface7> back;
  Ref<IDirect3DDevice7> device;
};

TEST_F(Switches, ForcedRasterPathIsWhatEveryDeviceDrawsWith) {
  struct Case {
    const char* value;
    raster::Mode mode;
    // 0 when the value names no count: "parallel" gives 0, "parallel:3" gives 3.
    int workers;
  } cases[] = {
      {"reference", raster::Mode::Reference, 0},
      {"single", raster::Mode::Fast, 0},
      {"parallel", raster::Mode::FastParallel, 0},
      {"parallel:3", raster::Mode::FastParallel, 3},
  };
  for (const Case& c : cases) {
    setenv("VANTREL_RASTER", c.value, 1);
    std::string error;
    ASSERT_TRUE(d3d::rasterSwitchesFromEnvironment(error)) << c.value << ": " << error;
    // The argument is the path a device would take by itself, and it is chosen to differ from the
    // expected one: Fast for the "reference" row, Reference for the others. A choice equal to
    // c.mode can therefore only have come from the variable.
    d3d::RasterChoice choice = d3d::rasterChoiceFor(raster::Mode::Reference == c.mode ? raster::Mode::Fast
                                                                                      : raster::Mode::Reference);
    EXPECT_EQ(choice.mode, c.mode) << c.value;
    EXPECT_EQ(choice.workers, c.workers) << c.value;
  }
  // The RGB device would draw single-threaded on its own.
  setenv("VANTREL_RASTER", "reference", 1);
  std::string error;
  // The variable has no effect until it is read, so this comes before the device is created.
  ASSERT_TRUE(d3d::rasterSwitchesFromEnvironment(error)) << error;
  ASSERT_NE(makeDevice(), nullptr);
  // The raster mode is not part of the COM interface, so the test casts down to the class behind
  // it.
  EXPECT_EQ(dynamic_cast<d3d::Device*>(device.get())->rasterMode(), raster::Mode::Reference);
}

TEST_F(Switches, UnsetRasterLeavesEachDeviceItsOwnPath) {
  std::string error;
  // SetUp has unset both variables. Reading them must still succeed, and rasterChoiceFor then
  // hands back the mode it was given.
  ASSERT_TRUE(d3d::rasterSwitchesFromEnvironment(error)) << error;
  EXPECT_EQ(d3d::rasterChoiceFor(raster::Mode::FastParallel).mode, raster::Mode::FastParallel);
  EXPECT_EQ(d3d::rasterChoiceFor(raster::Mode::Fast).mode, raster::Mode::Fast);
}

TEST_F(Switches, BadValuesAreRefusedWithTheValueShownCutAndEscaped) {
  struct Case {
    const char* variable;
    std::string value;
    // Searched for inside the message, so a row needs to spell out only the part it is about. The
    // row of 100 letters expects 64 of them, the closing quote and then three dots. The last row
    // expects its newline as \x0a and its quote with a backslash before it.
    std::string fragment;
  } cases[] = {
      {"VANTREL_RASTER", "fast", "VANTREL_RASTER=\"fast\" is not a path"},
      {"VANTREL_RASTER", "parallel:0", "VANTREL_RASTER=\"parallel:0\""},
      {"VANTREL_RASTER", "parallel:x", "VANTREL_RASTER=\"parallel:x\""},
      {"VANTREL_RASTER", "parallel:999", "VANTREL_RASTER=\"parallel:999\""},
      {"VANTREL_RASTER", std::string(100, 'r'), "VANTREL_RASTER=\"" + std::string(64, 'r') + "\"..."},
      {"VANTREL_VECTOR", "avx512", "VANTREL_VECTOR=\"avx512\" is not an instruction set"},
      {"VANTREL_VECTOR", "sse2\n\"x", "VANTREL_VECTOR=\"sse2\\x0a\\\"x\""},
  };
  for (const Case& c : cases) {
    // Without this, the bad VANTREL_RASTER of an earlier row would still be set in the
    // VANTREL_VECTOR rows, and the message could be about the wrong variable.
    clearVariables();
    setenv(c.variable, c.value.c_str(), 1);
    std::string error;
    EXPECT_FALSE(d3d::rasterSwitchesFromEnvironment(error)) << c.value;
    EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
  }
}

TEST_F(Switches, ForcedVectorLevelLowersTheDefault) {
  setenv("VANTREL_VECTOR", "portable", 1);
  std::string error;
  ASSERT_TRUE(d3d::rasterSwitchesFromEnvironment(error)) << error;
  // From here on bestVectorLevel() reports the forced level. The condition below therefore
  // compares best, taken in SetUp, to find out whether avx2 is more than this machine offers.
  EXPECT_EQ(raster::bestVectorLevel(), raster::VectorLevel::Portable);
  // More than the processor has is refused, and changes nothing.
  if (best < raster::VectorLevel::Avx2) {
    setenv("VANTREL_VECTOR", "avx2", 1);
    EXPECT_FALSE(d3d::rasterSwitchesFromEnvironment(error));
    EXPECT_NE(error.find("this processor does not have it"), std::string::npos) << error;
  }
}

TEST_F(Switches, DirectXTracePrintsEachCallOfTheChosenLayerOnly) {
  ASSERT_NE(makeDevice(), nullptr);
  // Set after the device exists, so that the calls which build it are not written. SetRenderState
  // belongs to the Direct3D layer and must stay silent while only DirectDraw is traced.
  platform::trace::set(platform::trace::DirectDraw);
  ::testing::internal::CaptureStderr();
  device->SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
  std::string ddrawOnly = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(ddrawOnly.find("IDirect3DDevice7::SetRenderState"), std::string::npos) << ddrawOnly;

  platform::trace::set(platform::trace::Direct3D);
  ::testing::internal::CaptureStderr();
  device->SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
  std::string d3dTrace = ::testing::internal::GetCapturedStderr();
  // The whole text is compared, so a second line would fail too. The render state is written as a
  // decimal number, D3DRENDERSTATE_ZENABLE being 7, and its value in hex.
  EXPECT_EQ(d3dTrace, "trace d3d: IDirect3DDevice7::SetRenderState(7=0x0) -> D3D_OK\n");
}

TEST_F(Switches, DirectXTraceShowsEachResultAndTheCallsMadeInsideACall) {
  ASSERT_NE(makeDevice(), nullptr);
  // Gives RestoreAllSurfaces something to restore. With no lost surface there would be no inner
  // Restore call to see in the trace.
  ASSERT_TRUE(platform::testing::loseDxSurface(back.get()));
  ASSERT_TRUE(platform::testing::injectDxFailure("IDirect3DDevice7::BeginScene", DDERR_GENERIC));
  platform::trace::set(platform::trace::DirectDraw | platform::trace::Direct3D);
  ::testing::internal::CaptureStderr();
  // The injected failure means that no scene was opened, and so the EndScene after it fails as
  // well. The trace marks the first result as injected and the second as an ordinary one.
  EXPECT_EQ(device->BeginScene(), DDERR_GENERIC);
  EXPECT_EQ(device->EndScene(), D3DERR_SCENE_NOT_IN_SCENE);
  // Restoring all surfaces restores the lost one through its own Restore.
  EXPECT_EQ(dd->RestoreAllSurfaces(), DD_OK);
  EXPECT_EQ(back->IsLost(), DD_OK);
  std::string said = ::testing::internal::GetCapturedStderr();
  // A call that makes no traced call takes one line. One that does is opened with dots at the end,
  // its inner calls are indented by two spaces, and a closing line that starts with dots carries
  // the result. Lines of both layers appear in the order of the calls.
  EXPECT_EQ(said,
            "trace d3d: IDirect3DDevice7::BeginScene() -> DDERR_GENERIC (injected)\n"
            "trace d3d: IDirect3DDevice7::EndScene() -> D3DERR_SCENE_NOT_IN_SCENE\n"
            "trace ddraw: IDirectDraw7::RestoreAllSurfaces() ...\n"
            "trace ddraw:   IDirectDrawSurface7::Restore() -> DD_OK\n"
            "trace ddraw: ... IDirectDraw7::RestoreAllSurfaces -> DD_OK\n"
            "trace ddraw: IDirectDrawSurface7::IsLost() -> DD_OK\n");
}

// One line per call, arguments and result, and nothing for the references a call
// hands out or the caller drops: AddRef and Release are not traced.
TEST_F(Switches, DirectXTraceWritesOneLinePerMethodOfEachObject) {
  // All objects are made while tracing is still off, so each capture below holds the lines of its
  // own call and nothing from the preparation.
  ASSERT_NE(makeDevice(), nullptr);
  Ref<IDirectDrawClipper> clipper;
  ASSERT_EQ(dd->CreateClipper(0, clipper.out(), nullptr), DD_OK);
  D3DVERTEXBUFFERDESC vbDesc{};
  vbDesc.dwSize = sizeof vbDesc;
  vbDesc.dwFVF = D3DFVF_TLVERTEX;
  vbDesc.dwNumVertices = 3;
  Ref<IDirect3DVertexBuffer7> vb;
  ASSERT_EQ(d3d->CreateVertexBuffer(&vbDesc, vb.out(), 0), D3D_OK);
  // An interface id without a known name, which the trace has to write out as digits in braces.
  const GUID unknown = {0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
  D3DMATRIX matrix{};
  matrix._11 = matrix._22 = matrix._33 = matrix._44 = 1.0f;

  struct Case {
    // Run later, in the loop. The lambdas hold the local objects by reference, so those must stay
    // in scope until the loop ends.
    std::function<HRESULT()> call;
    HRESULT result;
    // Without the last line break, which the comparison adds. A call with inner calls has its line
    // breaks inside the text.
    const char* line;
  } cases[] = {
      {[&] {
         DDSCAPS2 caps{};
         return back->GetCaps(&caps);
       },
       DD_OK, "trace ddraw: IDirectDrawSurface7::GetCaps() -> DD_OK"},
      {[&] {
         void* object = nullptr;
         return back->QueryInterface(IID_IDirect3DDevice7, &object);
       },
       E_NOINTERFACE, "trace ddraw: IDirectDrawSurface7::QueryInterface(IID_IDirect3DDevice7) -> E_NOINTERFACE"},
      {[&] { return back->GetFlipStatus(DDGFS_CANFLIP); }, DDERR_NOTFLIPPABLE,
       "trace ddraw: IDirectDrawSurface7::GetFlipStatus(DDGFS_CANFLIP) -> DDERR_NOTFLIPPABLE"},
      {[&] { return back->SetPriority(3); }, DDERR_INVALIDOBJECT,
       "trace ddraw: IDirectDrawSurface7::SetPriority(3) -> DDERR_INVALIDOBJECT"},
      {[&] {
         HDC dc = nullptr;
         return back->GetDC(&dc);
       },
       DDERR_CANTCREATEDC, "trace ddraw: IDirectDrawSurface7::GetDC() -> DDERR_CANTCREATEDC"},
      {[&] {
         HWND shown = nullptr;
         return clipper->GetHWnd(&shown);
       },
       DD_OK, "trace ddraw: IDirectDrawClipper::GetHWnd() -> DD_OK"},
      {[&] {
         Ref<IDirectDrawClipper> again;  // released untraced when the call is done
         // S_OK, DD_OK and D3D_OK are all 0, so the number cannot tell which name to print. The
         // layer decides: this call reads DD_OK, while the same 0 from a Direct3D object reads
         // D3D_OK.
         return clipper->QueryInterface(IID_IDirectDrawClipper, reinterpret_cast<void**>(again.out()));
       },
       S_OK, "trace ddraw: IDirectDrawClipper::QueryInterface(IID_IDirectDrawClipper) -> DD_OK"},
      {[&] {
         D3DVERTEXBUFFERDESC out{};
         out.dwSize = sizeof out;
         return vb->GetVertexBufferDesc(&out);
       },
       D3D_OK, "trace d3d: IDirect3DVertexBuffer7::GetVertexBufferDesc() -> D3D_OK"},
      {[&] { return device->SetTransform(D3DTRANSFORMSTATE_VIEW, &matrix); }, D3D_OK,
       "trace d3d: IDirect3DDevice7::SetTransform(D3DTRANSFORMSTATE_VIEW) -> D3D_OK"},
      {[&] { return device->GetTransform(static_cast<D3DTRANSFORMSTATETYPE>(9), &matrix); }, DDERR_INVALIDPARAMS,
       "trace d3d: IDirect3DDevice7::GetTransform(9) -> DDERR_INVALIDPARAMS"},
      {[&] { return device->MultiplyTransform(D3DTRANSFORMSTATE_TEXTURE1, nullptr); }, DDERR_INVALIDPARAMS,
       "trace d3d: IDirect3DDevice7::MultiplyTransform(D3DTRANSFORMSTATE_TEXTURE1 null) -> DDERR_INVALIDPARAMS"},
      {[&] {
         void* object = nullptr;
         return d3d->QueryInterface(unknown, &object);
       },
       E_NOINTERFACE, "trace d3d: IDirect3D7::QueryInterface({12345678-9ABC-DEF0-0123-456789ABCDEF}) -> E_NOINTERFACE"},
      // A query the Direct3D object hands on to its DirectDraw object.
      {[&] {
         // Takes the reference the query hands out and drops it when the lambda returns, still
         // inside the capture. A traced Release would add a line and fail the comparison.
         Ref<IDirectDraw7> owner;
         return d3d->QueryInterface(IID_IDirectDraw7, reinterpret_cast<void**>(owner.out()));
       },
       S_OK,
       "trace d3d: IDirect3D7::QueryInterface(IID_IDirectDraw7) ...\n"
       "trace ddraw:   IDirectDraw7::QueryInterface(IID_IDirectDraw7) -> DD_OK\n"
       "trace d3d: ... IDirect3D7::QueryInterface -> D3D_OK"},
      {[&] {
         DWORD hertz = 0;
         return dd->GetMonitorFrequency(&hertz);
       },
       DD_OK, "trace ddraw: IDirectDraw7::GetMonitorFrequency() -> DD_OK"},
      {[&] {
         DDDEVICEIDENTIFIER2 identifier{};
         return dd->GetDeviceIdentifier(&identifier, 0);
       },
       DD_OK, "trace ddraw: IDirectDraw7::GetDeviceIdentifier(flags=0x0) -> DD_OK"},
      // Calls whose argument text is put together only while someone reads it.
      {[&] { return back->Lock(nullptr, nullptr, DDLOCK_WAIT, nullptr); }, DDERR_INVALIDPARAMS,
       "trace ddraw: IDirectDrawSurface7::Lock(all DDLOCK_WAIT) -> DDERR_INVALIDPARAMS"},
      {[&] { return back->SetClipper(nullptr); }, DD_OK, "trace ddraw: IDirectDrawSurface7::SetClipper(none) -> DD_OK"},
      {[&] {
         Ref<IDirectDrawSurface7> found;
         return back->GetAttachedSurface(nullptr, found.out());
       },
       DDERR_INVALIDPARAMS, "trace ddraw: IDirectDrawSurface7::GetAttachedSurface(null) -> DDERR_INVALIDPARAMS"},
      {[&] { return device->SetViewport(nullptr); }, DDERR_INVALIDPARAMS,
       "trace d3d: IDirect3DDevice7::SetViewport(null) -> DDERR_INVALIDPARAMS"},
  };
  platform::trace::set(platform::trace::DirectDraw | platform::trace::Direct3D);
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    // Each call has a capture of its own, so an unexpected line is reported against the row that
    // caused it.
    const HRESULT result = c.call();
    const std::string said = ::testing::internal::GetCapturedStderr();
    // Compared as hex text, so that a failure shows the familiar form of the code and not a
    // negative decimal number.
    EXPECT_EQ(dxtest::hr(result), dxtest::hr(c.result)) << c.line;
    EXPECT_EQ(said, std::string(c.line) + "\n");
  }
}

// An enumeration's callback calls back into DirectX: those calls are written
// beneath the enumeration that made them.
TEST_F(Switches, DirectXTraceNestsTheCallsAnEnumerationCallbackMakes) {
  ASSERT_NE(makeDevice(), nullptr);
  Ref<IDirectDrawSurface7> target =
      create(dd.get(),
             surfaceDesc(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY, 32, 32, dxtest::xrgb8888()));
  Ref<IDirectDrawSurface7> z =
      create(dd.get(), surfaceDesc(DDSCAPS_ZBUFFER | DDSCAPS_SYSTEMMEMORY, 32, 32, dxtest::zFormat(16, 0xFFFF)));
  ASSERT_EQ(target->AddAttachedSurface(z.get()), DD_OK);
  // Captures nothing, because only such a lambda converts to the plain function pointer the
  // enumeration takes. The result travels through the context pointer instead.
  auto readCaps = [](LPDIRECTDRAWSURFACE7 surface, LPDDSURFACEDESC2, LPVOID context) -> HRESULT {
    surface->GetCaps(static_cast<DDSCAPS2*>(context));
    // The enumeration hands over a reference with each surface, and keeping it would leak the
    // Z-buffer. The Release leaves no line in the expected trace.
    surface->Release();
    return DDENUMRET_OK;
  };
  DDSCAPS2 caps{};
  platform::trace::set(platform::trace::DirectDraw | platform::trace::Direct3D);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(target->EnumAttachedSurfaces(&caps, readCaps), DD_OK);
  std::string said = ::testing::internal::GetCapturedStderr();
  // Shows that the callback did run and was given the attached Z-buffer, apart from what the trace
  // says.
  EXPECT_TRUE(caps.dwCaps & DDSCAPS_ZBUFFER);
  EXPECT_EQ(said,
            "trace ddraw: IDirectDrawSurface7::EnumAttachedSurfaces() ...\n"
            "trace ddraw:   IDirectDrawSurface7::GetCaps() -> DD_OK\n"
            "trace ddraw: ... IDirectDrawSurface7::EnumAttachedSurfaces -> DD_OK\n");
}

// Needs no machine or window, hence a plain TEST. The flag picks the layer whose name is used
// where two share a code, as with 0. A code without a name comes out as eight hex digits.
TEST(ResultNames, DirectXNamesFirstAndHexForTheRest) {
  struct Case {
    HRESULT result;
    bool direct3D;
    const char* name;
  } cases[] = {
      {DD_OK, false, "DD_OK"},
      {D3D_OK, true, "D3D_OK"},
      {DDERR_SURFACELOST, false, "DDERR_SURFACELOST"},
      {E_INVALIDARG, true, "DDERR_INVALIDPARAMS"},  // the same code
      {D3DERR_VERTEXBUFFERLOCKED, true, "D3DERR_VERTEXBUFFERLOCKED"},
      {E_NOINTERFACE, false, "E_NOINTERFACE"},
      {static_cast<HRESULT>(0x88760ABCu), false, "0x88760ABC"},
  };
  for (const Case& c : cases) EXPECT_EQ(dxcore::resultName(c.result, c.direct3D), c.name);
}

TEST_F(Switches, UnsupportedMethodSaysSoOncePerRun) {
  ASSERT_NE(makeDevice(), nullptr);
  ::testing::internal::CaptureStderr();
  // No other test of this program calls GetClipPlane: the first call here is the
  // run's first.
  EXPECT_EQ(device->GetClipPlane(0, nullptr), DDERR_UNSUPPORTED);
  // Another plane index, yet no second report: the method is what counts, not its arguments.
  EXPECT_EQ(device->GetClipPlane(1, nullptr), DDERR_UNSUPPORTED);
  std::string said = ::testing::internal::GetCapturedStderr();
  const std::string line = "unsupported: IDirect3DDevice7::GetClipPlane\n";
  size_t first = said.find(line);
  ASSERT_NE(first, std::string::npos) << said;
  // Starts one character past the first hit, since a search from first would find the same line
  // again.
  EXPECT_EQ(said.find(line, first + 1), std::string::npos) << said;
}

}  // namespace
