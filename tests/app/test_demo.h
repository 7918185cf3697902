// Runs the real shell in-process on the headless machine with the Vantrel
// application, with hooks after InitView and after every frame. RenderScene is
// handed a device that passes every call on to the real one and records the
// calls the frame's structure shows in (render targets, textures, draws, clears,
// blend and depth states), so a test can read what one frame asked for.
//
//   class MyTest : public DemoTest {};
//   TEST_F(MyTest, Something) {
//     run.afterFrame = [](int frame) { ... };
//     EXPECT_EQ(runDemo("-AUTOKILL_TIME=10"), 555);
//   }
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "platform/testing.h"
#include "shell_state.h"
#include "tarvex.h"
#include "vantrel.h"

// One entry of the call log. Fields a call has no use for keep null or zero, so what object, state
// and value mean depends on kind. BeginScene and EndScene entries carry the kind alone.
struct DemoCall {
  enum Kind { SetRenderTarget, SetTexture, DrawVB, DrawQuad, Clear, RenderState, BeginScene, EndScene };
  Kind kind;
  // Kept for comparing identities: no reference is taken, so the object may be gone once the run
  // has ended. SetTexture with no texture is logged as null.
  const void* object = nullptr;  // render target, texture or vertex buffer
  // Draw entries reuse this field for a count: vertices for DrawQuad, indices for DrawVB.
  DWORD state = 0;               // render state, or clear flags
  // A Clear entry keeps its clear colour here.
  DWORD value = 0;               // render state value, or the quad's first vertex colour
};

// Passes everything on; records the calls above.
class DemoRecordingDevice final : public IDirect3DDevice7 {
 public:
  // Borrowed and set by DemoTestRenderScene before each frame. The forwarding methods use it
  // without a null check, so nothing may call the recorder before a frame has started.
  LPDIRECT3DDEVICE7 real = nullptr;
  // Holds one frame in call order, and is emptied before the next. A test that needs a frame after
  // the run must copy it in afterFrame.
  std::vector<DemoCall> calls;

  // Callers log before they forward, so a call that the real device then refuses is still in the
  // list. An entry shows what was asked for, not that it succeeded.
  void record(DemoCall::Kind kind, const void* object = nullptr, DWORD state = 0, DWORD value = 0) {
    calls.push_back(DemoCall{kind, object, state, value});
  }

  // The interface handed back comes from the real device, so calls made through it bypass the log.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    return real->QueryInterface(riid, object);
  }
  // The recorder lives inside the global run and is not destroyed by reference counting. The fixed
  // 1 also keeps the real device's own count out of it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetCaps(LPD3DDEVICEDESC7 d) override { return real->GetCaps(d); }
  HRESULT STDMETHODCALLTYPE EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK c, LPVOID a) override {
    return real->EnumTextureFormats(c, a);
  }
  HRESULT STDMETHODCALLTYPE BeginScene() override {
    record(DemoCall::BeginScene);
    return real->BeginScene();
  }
  HRESULT STDMETHODCALLTYPE EndScene() override {
    record(DemoCall::EndScene);
    return real->EndScene();
  }
  HRESULT STDMETHODCALLTYPE GetDirect3D(LPDIRECT3D7* d) override { return real->GetDirect3D(d); }
  // Logs the surface without the flags. screenPassStart looks for this entry to split a frame into
  // its two passes.
  HRESULT STDMETHODCALLTYPE SetRenderTarget(LPDIRECTDRAWSURFACE7 t, DWORD f) override {
    record(DemoCall::SetRenderTarget, t);
    return real->SetRenderTarget(t, f);
  }
  HRESULT STDMETHODCALLTYPE GetRenderTarget(LPDIRECTDRAWSURFACE7* t) override { return real->GetRenderTarget(t); }
  // Flags and colour are kept, the rectangles, depth and stencil are not. A depth-only clear
  // therefore shows as state D3DCLEAR_ZBUFFER, which is how a test tells it from one that also
  // wipes the colour.
  HRESULT STDMETHODCALLTYPE Clear(DWORD n, LPD3DRECT r, DWORD f, D3DCOLOR c, D3DVALUE z, DWORD s) override {
    record(DemoCall::Clear, nullptr, f, c);
    return real->Clear(n, r, f, c, z, s);
  }
  HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE t, LPD3DMATRIX m) override {
    return real->SetTransform(t, m);
  }
  HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE t, LPD3DMATRIX m) override {
    return real->GetTransform(t, m);
  }
  HRESULT STDMETHODCALLTYPE SetViewport(LPD3DVIEWPORT7 v) override { return real->SetViewport(v); }
  HRESULT STDMETHODCALLTYPE MultiplyTransform(D3DTRANSFORMSTATETYPE t, LPD3DMATRIX m) override {
    return real->MultiplyTransform(t, m);
  }
  HRESULT STDMETHODCALLTYPE GetViewport(LPD3DVIEWPORT7 v) override { return real->GetViewport(v); }
  HRESULT STDMETHODCALLTYPE SetMaterial(LPD3DMATERIAL7 m) override { return real->SetMaterial(m); }
  HRESULT STDMETHODCALLTYPE GetMaterial(LPD3DMATERIAL7 m) override { return real->GetMaterial(m); }
  HRESULT STDMETHODCALLTYPE SetLight(DWORD i, LPD3DLIGHT7 l) override { return real->SetLight(i, l); }
  HRESULT STDMETHODCALLTYPE GetLight(DWORD i, LPD3DLIGHT7 l) override { return real->GetLight(i, l); }
  // States are logged as changes, not as a snapshot per draw. To learn the blending of a quad, a
  // test walks the list from the start and carries the last value seen up to that draw.
  HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE s, DWORD v) override {
    record(DemoCall::RenderState, nullptr, s, v);
    return real->SetRenderState(s, v);
  }
  HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE s, LPDWORD v) override {
    return real->GetRenderState(s, v);
  }
  HRESULT STDMETHODCALLTYPE BeginStateBlock() override { return real->BeginStateBlock(); }
  HRESULT STDMETHODCALLTYPE EndStateBlock(LPDWORD h) override { return real->EndStateBlock(h); }
  HRESULT STDMETHODCALLTYPE PreLoad(LPDIRECTDRAWSURFACE7 t) override { return real->PreLoad(t); }
  // Forwarded without an entry: only the two indexed draws below that log themselves count as
  // draws in the tests.
  HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE p, DWORD f, LPVOID v, DWORD n, DWORD fl) override {
    return real->DrawPrimitive(p, f, v, n, fl);
  }
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE p, DWORD f, LPVOID v, DWORD n, LPWORD i, DWORD ni,
                                                 DWORD fl) override {
    // The vertices are read as TLVertex whatever format f names, so a caller must pass that layout
    // or at least null, which logs colour 0. The fade quad, for example, arrives as 0xFFDCDCDC,
    // where 0xDC is 220.
    record(DemoCall::DrawQuad, nullptr, n, v ? static_cast<const TLVertex*>(v)->diffuse : 0);
    return real->DrawIndexedPrimitive(p, f, v, n, i, ni, fl);
  }
  HRESULT STDMETHODCALLTYPE SetClipStatus(LPD3DCLIPSTATUS s) override { return real->SetClipStatus(s); }
  HRESULT STDMETHODCALLTYPE GetClipStatus(LPD3DCLIPSTATUS s) override { return real->GetClipStatus(s); }
  HRESULT STDMETHODCALLTYPE DrawPrimitiveStrided(D3DPRIMITIVETYPE p, DWORD f, LPD3DDRAWPRIMITIVESTRIDEDDATA d,
                                                 DWORD n, DWORD fl) override {
    return real->DrawPrimitiveStrided(p, f, d, n, fl);
  }
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveStrided(D3DPRIMITIVETYPE p, DWORD f, LPD3DDRAWPRIMITIVESTRIDEDDATA d,
                                                        DWORD n, LPWORD i, DWORD ni, DWORD fl) override {
    return real->DrawIndexedPrimitiveStrided(p, f, d, n, i, ni, fl);
  }
  HRESULT STDMETHODCALLTYPE DrawPrimitiveVB(D3DPRIMITIVETYPE p, LPDIRECT3DVERTEXBUFFER7 b, DWORD s, DWORD n,
                                            DWORD fl) override {
    return real->DrawPrimitiveVB(p, b, s, n, fl);
  }
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveVB(D3DPRIMITIVETYPE p, LPDIRECT3DVERTEXBUFFER7 b, DWORD s, DWORD n,
                                                   LPWORD i, DWORD ni, DWORD fl) override {
    // The buffer pointer is what lets partsDrawn find the part again, by comparing it with the
    // buffers in sceneParts.
    record(DemoCall::DrawVB, b, ni);
    return real->DrawIndexedPrimitiveVB(p, b, s, n, i, ni, fl);
  }
  HRESULT STDMETHODCALLTYPE ComputeSphereVisibility(LPD3DVECTOR c, LPD3DVALUE r, DWORD n, DWORD f,
                                                    LPDWORD o) override {
    return real->ComputeSphereVisibility(c, r, n, f, o);
  }
  HRESULT STDMETHODCALLTYPE GetTexture(DWORD s, LPDIRECTDRAWSURFACE7* t) override { return real->GetTexture(s, t); }
  // The stage number is dropped, so textures set on different stages look alike in the log.
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD s, LPDIRECTDRAWSURFACE7 t) override {
    record(DemoCall::SetTexture, t);
    return real->SetTexture(s, t);
  }
  HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD s, D3DTEXTURESTAGESTATETYPE t, LPDWORD v) override {
    return real->GetTextureStageState(s, t, v);
  }
  HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD s, D3DTEXTURESTAGESTATETYPE t, DWORD v) override {
    return real->SetTextureStageState(s, t, v);
  }
  HRESULT STDMETHODCALLTYPE ValidateDevice(LPDWORD p) override { return real->ValidateDevice(p); }
  HRESULT STDMETHODCALLTYPE ApplyStateBlock(DWORD h) override { return real->ApplyStateBlock(h); }
  HRESULT STDMETHODCALLTYPE CaptureStateBlock(DWORD h) override { return real->CaptureStateBlock(h); }
  HRESULT STDMETHODCALLTYPE DeleteStateBlock(DWORD h) override { return real->DeleteStateBlock(h); }
  HRESULT STDMETHODCALLTYPE CreateStateBlock(D3DSTATEBLOCKTYPE t, LPDWORD h) override {
    return real->CreateStateBlock(t, h);
  }
  HRESULT STDMETHODCALLTYPE Load(LPDIRECTDRAWSURFACE7 d, LPPOINT p, LPDIRECTDRAWSURFACE7 s, LPRECT r,
                                 DWORD f) override {
    return real->Load(d, p, s, r, f);
  }
  HRESULT STDMETHODCALLTYPE LightEnable(DWORD i, BOOL e) override { return real->LightEnable(i, e); }
  HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD i, BOOL* e) override { return real->GetLightEnable(i, e); }
  HRESULT STDMETHODCALLTYPE SetClipPlane(DWORD i, D3DVALUE* p) override { return real->SetClipPlane(i, p); }
  HRESULT STDMETHODCALLTYPE GetClipPlane(DWORD i, D3DVALUE* p) override { return real->GetClipPlane(i, p); }
  HRESULT STDMETHODCALLTYPE GetInfo(DWORD id, LPVOID info, DWORD size) override {
    return real->GetInfo(id, info, size);
  }
};

// What a run does besides the demonstration's own work.
struct DemoRun {
  // After InitView returned (the number of InitViews so far, from 1).
  std::function<void(int initViews)> afterInitView;
  // After RenderScene of frame `frame` (counted from 0 over the whole run); the
  // recording device holds that frame's calls.
  std::function<void(int frame)> afterFrame;
  int initViews = 0;
  // Not reset by a device change, so frame numbers run on through a reconfiguration. While
  // afterFrame runs it still holds the number of the frame just drawn.
  int frames = 0;
  DemoRecordingDevice device;
};

// Global because the application table below holds plain functions, which cannot carry a test's
// state. Being inline, it is one object shared by every source file that includes this header.
inline DemoRun run;

// Stands in for InitView in the application table and passes its result on unchanged. The count
// goes up before the hook runs, so the first hook call gets 1 and the one after a device change
// gets 2.
inline int DemoTestInitView(LPDIRECTDRAW7 directDraw, LPDIRECT3D7 direct3D, LPDIRECT3DDEVICE7 device, DWORD width,
                            DWORD height) {
  int result = InitView(directDraw, direct3D, device, width, height);
  run.initViews += 1;
  if (run.afterInitView) run.afterInitView(run.initViews);
  return result;
}

// Stands in for RenderScene. The device pointer is taken anew each frame because a reconfiguration
// can bring another device. The log is cleared before drawing rather than after, so the hook can
// read it, and the counter moves last, so the first frame is reported as 0.
inline int DemoTestRenderScene(LPDIRECT3DDEVICE7 device) {
  run.device.real = device;
  run.device.calls.clear();
  int result = RenderScene(&run.device);
  if (run.afterFrame) run.afterFrame(run.frames);
  run.frames += 1;
  return result;
}

// The application's own functions, except for the two wrappers that count and call the hooks.
inline const D3DFEApplication demoTestApplication = {AppStart,         AppEnd,   AppWindowMessage,
                                                     DemoTestInitView, FreeView, DemoTestRenderScene};

// The program's bitmaps and icon, read from the source tree next to this file.
inline void RegisterDemoResources() {
  // Static, so the bytes handed to addBitmap stay in memory for the rest of the process. It also
  // makes registration happen once, however many tests run.
  static std::vector<std::vector<unsigned char>> files;
  if (!files.empty()) return;
  // Built from this header's path as the compiler saw it, so the source tree must still be there
  // when the tests run. From tests/app, two levels up leads to app/data/images.
  const std::filesystem::path images = std::filesystem::path(__FILE__).parent_path() / "../../app/data/images";
  const struct {
    const char* name;
    const char* file;
  } bitmaps[] = {{"BMP_BACK", "back.bmp"},
                 {"BMP_FLASH", "flash.bmp"},
                 {"BMP_REFLECT", "reflect.bmp"},
                 {"BMP_WING", "wing.bmp"},
                 {"TBMP_WING", "twing.bmp"}};
  // Room for all entries up front, so adding a file does not move those already loaded.
  files.reserve(std::size(bitmaps));
  for (const auto& bitmap : bitmaps) {
    std::ifstream in(images / bitmap.file, std::ios::binary);
    files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that cannot be opened reads as an empty buffer, so this size check catches a missing
    // image too.
    ASSERT_GT(files.back().size(), 54u) << "cannot read " << (images / bitmap.file);
    platform::resources::addBitmap(bitmap.name, files.back().data(), files.back().size());
  }
  platform::resources::addIcon(101);
}

// A fresh headless machine and a fresh run for every test; debug output is kept
// off standard error.
class DemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterDemoResources();
    startMachine(platform::defaultMachine(1024, 768, 32));
  }
  // The hooks are dropped so that none of this test's code can run in a later one.
  void TearDown() override {
    run.afterInitView = nullptr;
    run.afterFrame = nullptr;
    D3DFERegisterApplication(nullptr);
  }

  // Clears the hooks and starts the counts again, so a test that loops over cases must call this
  // first in each case and assign its hooks afterwards. Frame numbers then begin at 0 for every
  // case.
  static void startMachine(const platform::MachineSpec& machine) {
    platform::testing::reset(machine);
    platform::testing::setDebugEcho(false);
    run.afterInitView = nullptr;
    run.afterFrame = nullptr;
    run.initViews = 0;
    run.frames = 0;
    run.device.calls.clear();
    D3DFERegisterApplication(&demoTestApplication);
  }

  // The whole program with this command line; the exit code.
  static int runDemo(const char* commandLine) {
    // The entry point takes a writable command line, hence the copy; anything beyond 511
    // characters is cut off. The tests see one frame more than the AUTOKILL_TIME value: 3 gives
    // frames 0 to 3.
    char line[512];
    std::snprintf(line, sizeof(line), "%s", commandLine);
    return D3DFEWinMain(GetModuleHandleA(nullptr), nullptr, line, SW_SHOWDEFAULT);
  }

  static bool logged(const std::string& fragment) { return platform::testing::debugOutputContains(fragment); }

  // Texel (x, y) of the render texture as 0x00RRGGBB (the device's deepest opaque
  // format here is X8R8G8B8).
  static uint32_t texel(int x, int y) {
    DDSURFACEDESC2 desc;
    std::memset(&desc, 0, sizeof(desc));
    // DirectDraw requires the structure's size to be filled in before Lock.
    desc.dwSize = sizeof(desc);
    LPDIRECTDRAWSURFACE7 texture = demoView.renderTexture;
    // The marker for failure cannot be mistaken for a texel, because real values are masked to 24
    // bits and have a zero top byte.
    if (!texture || FAILED(texture->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) return 0xDEADBEEF;
    uint32_t value = 0xDEADBEEF;
    // Rows are lPitch bytes apart, which may be more than width times 4, so the row is found in
    // bytes and only then indexed in 32-bit texels. x and y are not checked against the size.
    if (desc.ddpfPixelFormat.dwRGBBitCount == 32)
      value = reinterpret_cast<const uint32_t*>(static_cast<const char*>(desc.lpSurface) + y * desc.lPitch)[x] &
              0x00FFFFFFu;
    texture->Unlock(nullptr);
    return value;
  }

  // Every texel of the render texture, 0x00RRGGBB, row by row.
  static std::vector<uint32_t> texels() {
    // Stays empty when there is no texture, the lock fails or the format is not 32 bits, so
    // callers check the size before indexing, 512 * 512 = 262144 here. Texel (x, y) is at y *
    // width + x.
    std::vector<uint32_t> out;
    DDSURFACEDESC2 desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    LPDIRECTDRAWSURFACE7 texture = demoView.renderTexture;
    if (!texture || FAILED(texture->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) return out;
    if (desc.ddpfPixelFormat.dwRGBBitCount == 32)
      for (DWORD y = 0; y < desc.dwHeight; ++y)
        for (DWORD x = 0; x < desc.dwWidth; ++x)
          out.push_back(reinterpret_cast<const uint32_t*>(static_cast<const char*>(desc.lpSurface) +
                                                          y * desc.lPitch)[x] &
                        0x00FFFFFFu);
    texture->Unlock(nullptr);
    return out;
  }

  // Overwrites the trail, for instance with white after InitView, so that a test can tell a
  // cleared texture from one that merely faded. The colour is stored as given, top byte included.
  static void fillRenderTexture(uint32_t colour) {
    DDSURFACEDESC2 desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    LPDIRECTDRAWSURFACE7 texture = demoView.renderTexture;
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    ASSERT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, 32u);
    for (DWORD y = 0; y < desc.dwHeight; ++y)
      for (DWORD x = 0; x < desc.dwWidth; ++x)
        reinterpret_cast<uint32_t*>(static_cast<char*>(desc.lpSurface) + y * desc.lPitch)[x] = colour;
    texture->Unlock(nullptr);
  }

  // The parts drawn from vertex buffers in the recorded frame, in order (-1 for a
  // buffer that is no part's), one entry per part however many strips it has.
  static std::vector<int> partsDrawn(size_t from = 0, size_t to = SIZE_MAX) {
    // The range is half open: with the index from screenPassStart as to it gives the texture pass,
    // and as from the screen pass.
    std::vector<int> parts;
    const void* last = nullptr;
    for (size_t i = from; i < run.device.calls.size() && i < to; ++i) {
      const DemoCall& call = run.device.calls[i];
      if (call.kind != DemoCall::DrawVB) {
        // A texture change ends the current part, so the same buffer drawn again after one counts
        // anew: A, A, texture, A gives two entries. Other calls in between, such as render states,
        // do not split a part.
        if (call.kind == DemoCall::SetTexture) last = nullptr;
        continue;
      }
      if (call.object == last) continue;
      last = call.object;
      int part = -1;
      // Compares with the buffers sceneParts holds now, so this belongs in afterFrame, before a
      // device change or the end of the run replaces them.
      for (int n = 0; n < MODEL_PART_COUNT; ++n)
        if (sceneParts[n].vertexBuffer == call.object) part = n;
      parts.push_back(part);
    }
    return parts;
  }

  // Index of the recorded call that points the device back at the screen.
  static size_t screenPassStart() {
    // The first match counts. If the frame has none, the result is 0: the texture pass is then
    // empty and the whole frame counts as the screen pass.
    for (size_t i = 0; i < run.device.calls.size(); ++i) {
      const DemoCall& call = run.device.calls[i];
      if (call.kind == DemoCall::SetRenderTarget && call.object == demoView.screenTarget) return i;
    }
    return 0;
  }
};
