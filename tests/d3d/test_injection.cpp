// Every method a test can make fail hands the injected result to its caller, as
// many times as asked, and then works again; the call log records the calls.
#include <functional>
#include <set>
#include <string>

#include "ddraw/dx_test.h"
#include "dxcore/calls.h"

namespace {

using dxtest::DxTest;
using dxtest::Ref;
using dxtest::surfaceDesc;

// The objects every row of the table works on, built once and shared, so whatever one row leaves
// behind (a texture on stage 0, a changed display mode) is what the next row meets. Members are
// destroyed in reverse order of declaration: the vertex buffer and the device go before the
// surfaces, and the DirectDraw object goes last.
struct Env {
  HWND window = nullptr;
  Ref<IDirectDraw7> dd;
  Ref<IDirect3D7> d3d;
  Ref<IDirectDrawSurface7> front, back, z, texture, staging;
  Ref<IDirectDrawClipper> clipper;
  Ref<IDirect3DDevice7> device;
  Ref<IDirect3DVertexBuffer7> vb;
  // Zeroed vertices are enough, because the draw rows run outside a scene and expect to be turned
  // down. The indices 0 to 2 still stay inside the three vertices.
  D3DTLVERTEX vertices[3] = {};
  WORD indices[3] = {0, 1, 2};
};

// One row of the table. The test makes the same call three times: twice with a failure armed,
// which must return injected, and once without, which must return natural.
struct Case {
  // The key for arming the failure, counting the calls and reading the log. It must be spelled
  // exactly as the layer knows the method, or arming is refused and the test stops at that row.
  const char* method;
  HRESULT injected;
  std::function<HRESULT(Env&)> call;
  // What the call returns on its own in the state the earlier rows left. It need not be a success:
  // unlocking a surface that is not locked gives DDERR_NOTLOCKED, which proves just as well that
  // the real method answered.
  HRESULT natural;
  // Undoes what the third, real call changed, where a later row depends on it: a lock is released,
  // a begun scene is ended. Rows that need no undoing leave it empty, and the test checks for that
  // before calling it.
  std::function<void(Env&)> after = nullptr;
};

// The enumeration callbacks ask for the next item each time, so an enumeration runs to its end.
// The rows look only at what the enumerating method itself returns, not at what was listed.
HRESULT WINAPI keepDriver(GUID*, LPSTR, LPSTR, LPVOID, HMONITOR) { return TRUE; }
BOOL WINAPI keepOldDriver(GUID*, LPSTR, LPSTR, LPVOID) { return TRUE; }
HRESULT WINAPI keepMode(LPDDSURFACEDESC2, LPVOID) { return DDENUMRET_OK; }
HRESULT WINAPI keepDevice(LPSTR, LPSTR, LPD3DDEVICEDESC7, LPVOID) { return D3DENUMRET_OK; }
HRESULT WINAPI keepFormat(LPDDPIXELFORMAT, LPVOID) { return D3DENUMRET_OK; }

// Takes the description by value because CreateSurface wants a pointer to a non-const one, while
// the rows hold a const copy. The surface is released at once, so three calls leave nothing
// behind; a failed create leaves the pointer null and only the result is passed on.
HRESULT makeAndDrop(IDirectDraw7* dd, DDSURFACEDESC2 desc) {
  IDirectDrawSurface7* s = nullptr;
  HRESULT hr = dd->CreateSurface(&desc, &s, nullptr);
  if (s) s->Release();
  return hr;
}

// Releases what the call handed out; takes the cell's address because the
// arguments of a call are evaluated in no fixed order.
template <class T>
HRESULT dropping(HRESULT hr, T** cell) {
  // The cell is read here, after the call has finished. Had the pointer itself been an argument,
  // it could have been read as null before the call filled it in, and the new object would never
  // be released.
  if (*cell) (*cell)->Release();
  *cell = nullptr;
  // The result was copied in before the release, so it is still the one the tested method gave.
  return hr;
}

// Adds the shared objects to the common fixture for the table test. The other tests here need only
// a DirectDraw object and a surface, and use DxTest directly.
class InjectionTest : public DxTest {
 protected:
  // Builds in order of dependence: display mode, flip chain, depth buffer, then the device on top
  // of them. It returns void because the ASSERT macros leave the function they stand in with a
  // plain return.
  void build(Env& e) {
    e.window = window;
    e.dd = fullScreen(640, 480, 16);
    ASSERT_EQ(e.dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(e.d3d.out())), S_OK);
    // A primary surface with one back buffer. The Flip row needs a chain, and the back buffer
    // fetched next is the device's render target.
    e.front = create(e.dd.get(), dxtest::chainDesc(1));
    e.back = attached(e.front.get(), DDSCAPS_BACKBUFFER);
    // The depth buffer has the 640 by 480 size of the back buffer it is attached to.
    e.z = create(e.dd.get(), surfaceDesc(DDSCAPS_ZBUFFER | DDSCAPS_SYSTEMMEMORY, 640, 480, dxtest::zFormat(16, 0xFFFF)));
    // Must come before CreateDevice, since a Direct3D 7 device picks up the depth buffer attached
    // to its target when it is created; the Clear row clears depth too. It is also why the
    // AddAttachedSurface row naturally gets DDERR_SURFACEALREADYATTACHED.
    ASSERT_EQ(e.back->AddAttachedSurface(e.z.get()), DD_OK);
    e.texture = create(e.dd.get(), surfaceDesc(DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY, 16, 16, dxtest::rgb565()));
    // Same size and format as the texture above, as Load copies from this surface into that one
    // without converting.
    e.staging = create(e.dd.get(), surfaceDesc(DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY, 16, 16, dxtest::rgb565()));
    ASSERT_EQ(e.dd->CreateClipper(0, e.clipper.out(), nullptr), DD_OK);
    ASSERT_EQ(e.d3d->CreateDevice(IID_IDirect3DRGBDevice, e.back.get(), e.device.out()), D3D_OK);
    // Room for exactly the three vertices that the two vertex buffer draw rows name, starting at
    // 0.
    D3DVERTEXBUFFERDESC vbDesc{sizeof(D3DVERTEXBUFFERDESC), D3DVBCAPS_SYSTEMMEMORY, D3DFVF_TLVERTEX, 3};
    ASSERT_EQ(e.d3d->CreateVertexBuffer(&vbDesc, e.vb.out(), 0), D3D_OK);
  }
};

// The rows run in this order against one Env, so order is part of the table: an Unlock row follows
// its Lock row, GetTexture follows SetTexture, the draws come after the scene rows. A method may
// have more than one row, as CreateSurface does with two different errors.
std::vector<Case> cases() {
  // The lambdas that use this capture it by copy, so it is still there when they run, after this
  // function has returned.
  const DDSURFACEDESC2 plain = surfaceDesc(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, 8, 8);
  return {
      {"DirectDrawEnumerateA", DDERR_GENERIC, [](Env&) { return DirectDrawEnumerateA(keepOldDriver, nullptr); }, DD_OK},
      {"DirectDrawEnumerateExA", DDERR_GENERIC,
       [](Env&) { return DirectDrawEnumerateExA(keepDriver, nullptr, DDENUM_NONDISPLAYDEVICES); }, DD_OK},
      {"DirectDrawCreateEx", DDERR_NODIRECTDRAWHW,
       [](Env&) {
         IDirectDraw7* dd = nullptr;
         return dropping(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr), &dd);
       },
       DD_OK},
      {"DirectDrawCreateClipper", DDERR_OUTOFMEMORY,
       [](Env&) {
         IDirectDrawClipper* c = nullptr;
         return dropping(DirectDrawCreateClipper(0, &c, nullptr), &c);
       },
       DD_OK},
      {"IDirectDraw7::CreateSurface", DDERR_OUTOFVIDEOMEMORY, [=](Env& e) { return makeAndDrop(e.dd.get(), plain); },
       DD_OK},
      {"IDirectDraw7::CreateSurface", E_OUTOFMEMORY, [=](Env& e) { return makeAndDrop(e.dd.get(), plain); }, DD_OK},
      {"IDirectDraw7::CreateClipper", DDERR_OUTOFMEMORY,
       [](Env& e) {
         IDirectDrawClipper* c = nullptr;
         return dropping(e.dd->CreateClipper(0, &c, nullptr), &c);
       },
       DD_OK},
      {"IDirectDraw7::EnumDisplayModes", DDERR_GENERIC,
       [](Env& e) { return e.dd->EnumDisplayModes(0, nullptr, nullptr, keepMode); }, DD_OK},
      {"IDirectDraw7::GetAvailableVidMem", DDERR_INVALIDCAPS,
       [](Env& e) {
         // Asks for the total alone; the pointer for the free amount may be null.
         DDSCAPS2 caps{};
         caps.dwCaps = DDSCAPS_TEXTURE;
         DWORD total = 0;
         return e.dd->GetAvailableVidMem(&caps, &total, nullptr);
       },
       DD_OK},
      {"IDirectDraw7::GetCaps", DDERR_GENERIC,
       [](Env& e) {
         DDCAPS caps;
         std::memset(&caps, 0, sizeof caps);
         // DirectDraw reads dwSize to learn which layout the caller has, so it is set after the
         // memset, which would wipe it.
         caps.dwSize = sizeof caps;
         return e.dd->GetCaps(&caps, nullptr);
       },
       DD_OK},
      {"IDirectDraw7::GetDisplayMode", DDERR_GENERIC,
       [](Env& e) {
         DDSURFACEDESC2 d = surfaceDesc(0);
         return e.dd->GetDisplayMode(&d);
       },
       DD_OK},
      {"IDirectDraw7::QueryInterface", E_NOINTERFACE,
       [](Env& e) {
         IDirect3D7* d3d = nullptr;
         return dropping(e.dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d)), &d3d);
       },
       S_OK},
      {"IDirectDraw7::SetCooperativeLevel", DDERR_EXCLUSIVEMODEALREADYSET,
       [](Env& e) { return e.dd->SetCooperativeLevel(e.window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN); }, DD_OK},
      {"IDirectDraw7::TestCooperativeLevel", DDERR_NOEXCLUSIVEMODE, [](Env& e) { return e.dd->TestCooperativeLevel(); },
       DD_OK},
      {"IDirectDraw7::WaitForVerticalBlank", DDERR_GENERIC,
       [](Env& e) { return e.dd->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr); }, DD_OK},
      {"IDirectDraw7::FlipToGDISurface", DDERR_NOTFOUND, [](Env& e) { return e.dd->FlipToGDISurface(); }, DD_OK},
      {"IDirectDraw7::RestoreAllSurfaces", DDERR_GENERIC, [](Env& e) { return e.dd->RestoreAllSurfaces(); }, DD_OK},
      {"IDirectDrawClipper::SetHWnd", DDERR_GENERIC, [](Env& e) { return e.clipper->SetHWnd(0, e.window); }, DD_OK},
      {"IDirectDrawSurface7::Flip", DDERR_SURFACELOST, [](Env& e) { return e.front->Flip(nullptr, DDFLIP_WAIT); }, DD_OK},
      {"IDirectDrawSurface7::Blt", DDERR_SURFACELOST,
       [](Env& e) { return e.front->Blt(nullptr, e.back.get(), nullptr, DDBLT_WAIT, nullptr); }, DD_OK},
      {"IDirectDrawSurface7::GetBltStatus", DDERR_WASSTILLDRAWING,
       [](Env& e) { return e.front->GetBltStatus(DDGBS_ISBLTDONE); }, DD_OK},
      {"IDirectDrawSurface7::IsLost", DDERR_SURFACELOST, [](Env& e) { return e.front->IsLost(); }, DD_OK},
      {"IDirectDrawSurface7::Restore", DDERR_WRONGMODE, [](Env& e) { return e.front->Restore(); }, DD_OK},
      {"IDirectDrawSurface7::Lock", DDERR_SURFACEBUSY,
       [](Env& e) {
         // Only the third call takes the lock, and the row's last entry gives it back. Without
         // that, the Unlock row that follows would succeed instead of returning DDERR_NOTLOCKED.
         DDSURFACEDESC2 d = surfaceDesc(0);
         return e.back->Lock(nullptr, &d, DDLOCK_WAIT, nullptr);
       },
       DD_OK, [](Env& e) { e.back->Unlock(nullptr); }},
      {"IDirectDrawSurface7::Unlock", DDERR_GENERIC, [](Env& e) { return e.back->Unlock(nullptr); }, DDERR_NOTLOCKED},
      {"IDirectDrawSurface7::GetSurfaceDesc", DDERR_GENERIC,
       [](Env& e) {
         DDSURFACEDESC2 d = surfaceDesc(0);
         return e.front->GetSurfaceDesc(&d);
       },
       DD_OK},
      {"IDirectDrawSurface7::GetAttachedSurface", DDERR_NOTFOUND,
       [](Env& e) {
         // A surface handed out this way carries a reference of its own, which dropping gives
         // back; the chain keeps the back buffer alive.
         DDSCAPS2 caps{};
         caps.dwCaps = DDSCAPS_BACKBUFFER;
         IDirectDrawSurface7* s = nullptr;
         return dropping(e.front->GetAttachedSurface(&caps, &s), &s);
       },
       DD_OK},
      {"IDirectDrawSurface7::SetClipper", DDERR_GENERIC, [](Env& e) { return e.front->SetClipper(nullptr); }, DD_OK},
      {"IDirectDrawSurface7::AddAttachedSurface", DDERR_CANNOTATTACHSURFACE,
       [](Env& e) { return e.back->AddAttachedSurface(e.z.get()); }, DDERR_SURFACEALREADYATTACHED},
      {"IDirectDrawSurface7::DeleteAttachedSurface", DDERR_GENERIC,
       [](Env& e) { return e.front->DeleteAttachedSurface(0, e.z.get()); }, DDERR_SURFACENOTATTACHED},
      {"IDirect3D7::EnumDevices", DDERR_GENERIC, [](Env& e) { return e.d3d->EnumDevices(keepDevice, nullptr); }, D3D_OK},
      {"IDirect3D7::EnumZBufferFormats", DDERR_GENERIC,
       [](Env& e) { return e.d3d->EnumZBufferFormats(IID_IDirect3DHALDevice, keepFormat, nullptr); }, D3D_OK},
      {"IDirect3D7::CreateDevice", DDERR_OUTOFMEMORY,
       [](Env& e) {
         // A second device on the same back buffer, released at once. The later rows go on using
         // the one in Env.
         IDirect3DDevice7* d = nullptr;
         return dropping(e.d3d->CreateDevice(IID_IDirect3DRefDevice, e.back.get(), &d), &d);
       },
       D3D_OK},
      {"IDirect3D7::CreateVertexBuffer", DDERR_OUTOFMEMORY,
       [](Env& e) {
         D3DVERTEXBUFFERDESC desc{sizeof(D3DVERTEXBUFFERDESC), 0, D3DFVF_TLVERTEX, 4};
         IDirect3DVertexBuffer7* vb = nullptr;
         return dropping(e.d3d->CreateVertexBuffer(&desc, &vb, 0), &vb);
       },
       D3D_OK},
      {"IDirect3DDevice7::GetCaps", DDERR_GENERIC,
       [](Env& e) {
         D3DDEVICEDESC7 d{};
         return e.device->GetCaps(&d);
       },
       D3D_OK},
      {"IDirect3DDevice7::EnumTextureFormats", DDERR_GENERIC,
       [](Env& e) { return e.device->EnumTextureFormats(keepFormat, nullptr); }, D3D_OK},
      {"IDirect3DDevice7::BeginScene", D3DERR_SCENE_BEGIN_FAILED, [](Env& e) { return e.device->BeginScene(); }, D3D_OK,
       [](Env& e) { e.device->EndScene(); }},
      {"IDirect3DDevice7::EndScene", D3DERR_SCENE_END_FAILED, [](Env& e) { return e.device->EndScene(); },
       D3DERR_SCENE_NOT_IN_SCENE},
      {"IDirect3DDevice7::SetRenderTarget", DDERR_GENERIC,
       [](Env& e) { return e.device->SetRenderTarget(e.back.get(), 0); }, D3D_OK},
      {"IDirect3DDevice7::GetRenderTarget", DDERR_GENERIC,
       [](Env& e) {
         IDirectDrawSurface7* s = nullptr;
         return dropping(e.device->GetRenderTarget(&s), &s);
       },
       D3D_OK},
      {"IDirect3DDevice7::Clear", DDERR_GENERIC,
       [](Env& e) { return e.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0); }, D3D_OK},
      {"IDirect3DDevice7::SetViewport", DDERR_GENERIC,
       [](Env& e) {
         D3DVIEWPORT7 v{0, 0, 640, 480, 0.0f, 1.0f};
         return e.device->SetViewport(&v);
       },
       D3D_OK},
      {"IDirect3DDevice7::GetViewport", DDERR_GENERIC,
       [](Env& e) {
         D3DVIEWPORT7 v{};
         return e.device->GetViewport(&v);
       },
       D3D_OK},
      {"IDirect3DDevice7::SetRenderState", DDERR_GENERIC,
       [](Env& e) { return e.device->SetRenderState(D3DRENDERSTATE_DITHERENABLE, TRUE); }, D3D_OK},
      {"IDirect3DDevice7::GetRenderState", DDERR_GENERIC,
       [](Env& e) {
         DWORD v = 0;
         return e.device->GetRenderState(D3DRENDERSTATE_ZFUNC, &v);
       },
       D3D_OK},
      {"IDirect3DDevice7::SetTexture", DDERR_GENERIC, [](Env& e) { return e.device->SetTexture(0, e.texture.get()); },
       D3D_OK},
      {"IDirect3DDevice7::GetTexture", DDERR_GENERIC,
       [](Env& e) {
         // Reads back the texture that the SetTexture row left on stage 0. The reference it comes
         // with is released, while Env keeps its own.
         IDirectDrawSurface7* s = nullptr;
         return dropping(e.device->GetTexture(0, &s), &s);
       },
       D3D_OK},
      {"IDirect3DDevice7::SetTextureStageState", DDERR_GENERIC,
       [](Env& e) { return e.device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR); }, D3D_OK},
      {"IDirect3DDevice7::GetTextureStageState", DDERR_GENERIC,
       [](Env& e) {
         DWORD v = 0;
         return e.device->GetTextureStageState(0, D3DTSS_COLOROP, &v);
       },
       D3D_OK},
      {"IDirect3DDevice7::Load", D3DERR_TEXTURE_LOAD_FAILED,
       [](Env& e) { return e.device->Load(e.texture.get(), nullptr, e.staging.get(), nullptr, 0); }, D3D_OK},
      {"IDirect3DDevice7::DrawPrimitive", DDERR_GENERIC,
       [](Env& e) { return e.device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, e.vertices, 3, 0); },
       D3DERR_SCENE_NOT_IN_SCENE},
      {"IDirect3DDevice7::DrawIndexedPrimitive", DDERR_GENERIC,
       [](Env& e) {
         // No scene is open here: the BeginScene row ended the one it began. The draws therefore
         // naturally return D3DERR_SCENE_NOT_IN_SCENE, and nothing is drawn.
         return e.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, e.vertices, 3, e.indices, 3, 0);
       },
       D3DERR_SCENE_NOT_IN_SCENE},
      {"IDirect3DDevice7::DrawPrimitiveVB", DDERR_GENERIC,
       [](Env& e) { return e.device->DrawPrimitiveVB(D3DPT_TRIANGLELIST, e.vb.get(), 0, 3, 0); },
       D3DERR_SCENE_NOT_IN_SCENE},
      {"IDirect3DDevice7::DrawIndexedPrimitiveVB", DDERR_GENERIC,
       [](Env& e) { return e.device->DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, e.vb.get(), 0, 3, e.indices, 3, 0); },
       D3DERR_SCENE_NOT_IN_SCENE},
      {"IDirect3DVertexBuffer7::Lock", D3DERR_VERTEXBUFFERLOCKED,
       [](Env& e) {
         // Works like the surface Lock row: the third call locks, the row's last entry unlocks,
         // and the Unlock row after it then finds nothing to unlock.
         void* data = nullptr;
         return e.vb->Lock(DDLOCK_WAIT, &data, nullptr);
       },
       D3D_OK, [](Env& e) { e.vb->Unlock(); }},
      {"IDirect3DVertexBuffer7::Unlock", DDERR_GENERIC, [](Env& e) { return e.vb->Unlock(); },
       D3DERR_VERTEXBUFFERUNLOCKFAILED},
      // These two change the display: last, so that the surfaces above stay whole.
      {"IDirectDraw7::SetDisplayMode", DDERR_INVALIDMODE,
       [](Env& e) { return e.dd->SetDisplayMode(800, 600, 16, 0, 0); }, DD_OK},
      {"IDirectDraw7::RestoreDisplayMode", DDERR_GENERIC, [](Env& e) { return e.dd->RestoreDisplayMode(); }, DD_OK},
  };
}

TEST_F(InjectionTest, EveryInjectedFailureReachesTheCallerThenTheMethodWorksAgain) {
  Env env;
  build(env);
  std::set<std::string> covered;
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.method);
    // Read afresh for each row, because build, earlier rows and their clean-up may already have
    // called this method. CreateSurface, for one, has been called several times by the time its
    // row starts.
    const uint64_t callsBefore = platform::testing::dxCallCount(c.method);
    // Arms two failures. Stops the test if the name is refused, since the checks below would then
    // say nothing about injection.
    ASSERT_TRUE(platform::testing::injectDxFailure(c.method, c.injected, 2));
    EXPECT_EQ(platform::testing::pendingDxFailures(c.method), 2);
    EXPECT_EQ(dxtest::hr(c.call(env)), dxtest::hr(c.injected));
    EXPECT_EQ(dxtest::hr(c.call(env)), dxtest::hr(c.injected));
    // Two armed, two used up, so the next call must reach the real method.
    EXPECT_EQ(platform::testing::pendingDxFailures(c.method), 0);
    EXPECT_EQ(dxtest::hr(c.call(env)), dxtest::hr(c.natural));
    // Injected calls count like real ones: two failures and one real call make three.
    EXPECT_EQ(platform::testing::dxCallCount(c.method), callsBefore + 3);
    // The log holds what each call returned, whichever way the method left.
    auto logged = platform::testing::dxCalls(c.method);
    // The log may hold older calls of the same method, so only a minimum is asked for. It has to
    // be an ASSERT: with fewer than three entries the unsigned size() - 3 would wrap around and
    // index far outside the log.
    ASSERT_GE(logged.size(), 3u);
    EXPECT_EQ(dxtest::hr(logged[logged.size() - 3].result), dxtest::hr(c.injected));
    EXPECT_EQ(dxtest::hr(logged[logged.size() - 2].result), dxtest::hr(c.injected));
    EXPECT_EQ(dxtest::hr(logged.back().result), dxtest::hr(c.natural));
    // Runs before the next row reads its starting count, so the EndScene call made for the
    // BeginScene row does not disturb the count in the EndScene row.
    if (c.after) c.after(env);
    covered.insert(c.method);
  }
  // Holds the table to the layer's own list: a method added there without a row here fails the
  // test, and its name is printed.
  for (const std::string& method : dxcore::knownMethods()) EXPECT_TRUE(covered.count(method)) << method;
}

// A refused request must also leave nothing armed. The refusals are a misspelled method, a name
// that appears in the call log but is not a method, and a count of zero.
TEST_F(DxTest, InjectionRefusesNamesThatAreNotMethods) {
  EXPECT_FALSE(platform::testing::injectDxFailure("IDirectDraw7::CreateSurfaces", DDERR_GENERIC));
  EXPECT_FALSE(platform::testing::injectDxFailure("VerticalBlank", DDERR_GENERIC));
  EXPECT_FALSE(platform::testing::injectDxFailure("IDirectDraw7::CreateSurface", DDERR_GENERIC, 0));
  EXPECT_EQ(platform::testing::pendingDxFailures("IDirectDraw7::CreateSurface"), 0);
  // Armed five times and never called, so the zero below can only come from clearing.
  ASSERT_TRUE(platform::testing::injectDxFailure("IDirectDraw7::CreateSurface", DDERR_GENERIC, 5));
  platform::testing::clearDxFailures();
  EXPECT_EQ(platform::testing::pendingDxFailures("IDirectDraw7::CreateSurface"), 0);
}

TEST_F(DxTest, TheCallLogSpellsOutTheArguments) {
  Ref<IDirectDraw7> dd = fullScreen(640, 480, 16);
  // Drops the calls that set up the display, so that the log starts with the CreateSurface below
  // and its first entry can be checked.
  platform::testing::clearDxCallLog();
  Ref<IDirectDrawSurface7> front = create(dd.get(), dxtest::chainDesc(2));
  ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  ASSERT_EQ(dd->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr), DD_OK);
  auto creates = platform::testing::dxCalls("IDirectDraw7::CreateSurface");
  ASSERT_EQ(creates.size(), 1u);
  // The flags are spelled by name and joined with a bar, and the back buffer count is the 2 given
  // to chainDesc.
  EXPECT_EQ(creates[0].args,
            "caps=DDSCAPS_COMPLEX|DDSCAPS_FLIP|DDSCAPS_PRIMARYSURFACE|DDSCAPS_3DDEVICE backbuffers=2");
  EXPECT_EQ(platform::testing::dxCalls("IDirectDrawSurface7::Flip")[0].args, "DDFLIP_WAIT");
  EXPECT_EQ(platform::testing::dxCalls("IDirectDraw7::WaitForVerticalBlank")[0].args, "DDWAITVB_BLOCKBEGIN");
  // Waits for the vertical blank are logged under a name of their own, with the method that waited
  // as the argument. The flip makes one and the explicit wait makes the other.
  auto waits = platform::testing::dxCalls("VerticalBlank");
  ASSERT_EQ(waits.size(), 2u);
  EXPECT_EQ(waits[0].args, "Flip");
  EXPECT_EQ(waits[1].args, "WaitForVerticalBlank");
  // In call order.
  auto all = platform::testing::dxCalls();
  ASSERT_GE(all.size(), 4u);
  EXPECT_EQ(all.front().method, "IDirectDraw7::CreateSurface");
  // The last call was WaitForVerticalBlank, yet the last entry is the blank: a wait is logged
  // after the method that caused it.
  EXPECT_EQ(all.back().method, "VerticalBlank");
}

// A benchmark that sets its machine up through the test API stops it watching:
// the calls then cost what they cost a program (nothing logged or counted), until
// an injected failure watches them again.
TEST_F(DxTest, TheCallsCanBeLeftUnwatched) {
  Ref<IDirectDraw7> dd = fullScreen(640, 480, 16);
  // Armed before watching stops, to show that stopping also discards failures still pending: the
  // flip below succeeds and none are left.
  ASSERT_TRUE(platform::testing::injectDxFailure("IDirectDrawSurface7::Flip", DDERR_GENERIC, 1, 5));
  platform::testing::stopWatchingDxCalls();
  EXPECT_FALSE(dxcore::formatting());
  Ref<IDirectDrawSurface7> front = create(dd.get(), dxtest::chainDesc(1));
  EXPECT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  // Still zero although create has just made a flip chain.
  EXPECT_EQ(platform::testing::dxCallCount("IDirectDraw7::CreateSurface"), 0u);
  EXPECT_TRUE(platform::testing::dxCalls().empty());
  EXPECT_EQ(platform::testing::pendingDxFailures("IDirectDrawSurface7::Flip"), 0);
  // Arming alone turns watching back on; the very next flip returns the injected error.
  ASSERT_TRUE(platform::testing::injectDxFailure("IDirectDrawSurface7::Flip", DDERR_GENERIC));
  EXPECT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DDERR_GENERIC);
}

}  // namespace
