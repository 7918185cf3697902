// A general DirectX 7 frame, unlike the demo's, drawn through the public API on
// the one-thread RGB device and on the T&L HAL (every core), headless, in turns:
// frames per second and processor use of each, and the ratio of the two from the
// same round. It guards the parallel path against being tuned to one program.
// Every round is printed as well as the medians: on a virtual machine the T&L
// HAL's figure can jump between rounds, with where the host runs the processors
// (bench_core_handover measures that part).
//
//   bench_general_frame [frames] [width] [height] [rounds]
//
// One frame: two render-target textures drawn first (one with a Z-buffer: a
// hundred and fifty small bilinear strips; one without: alpha-blended sprites),
// then the back buffer (a bilinear background, four hundred small Z-tested strips
// textured with the first texture, alpha-blended quads textured with the second,
// and sprites over them). Every strip comes from one dynamic vertex buffer that is
// refilled at the start of the frame with DDLOCK_DISCARDCONTENTS; each frame ends
// with a Lock of the back buffer to read one pixel, as a program reading back a
// result does. The pixels of both devices must agree: their checksums are printed.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/dx7.h"
#include "platform/testing.h"
#include "platform/win32.h"

namespace {

constexpr int kTextureSide = 256;
// The count must stay even, since writeStrips emits vertices in pairs. Its offset of 2.5 and its
// division by 5 also assume the six pairs that twelve vertices give.
constexpr int kStripVertices = 12;  // ten triangles
constexpr int kTextureStrips = 150;
constexpr int kScreenStrips = 400;
constexpr int kSprites = 120;
constexpr int kBlendedQuads = 40;
// Room for both groups of strips in one buffer: (150 + 400) * 12 = 6600 vertices. Vertices 0 to
// 1799 belong to the texture pass and 1800 to 6599 to the back buffer pass; drawFrame computes its
// start vertices from this layout.
constexpr DWORD kVertexCapacity = (kTextureStrips + kScreenStrips) * kStripVertices;

// Owns one COM reference and releases it when it goes out of scope, so an early return on failure
// needs no cleanup code. Copying is disabled because two owners of the same pointer would release
// it twice.
template <class T>
struct Ref {
  T* p = nullptr;
  Ref() = default;
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  ~Ref() {
    if (p) p->Release();
  }
  // For creation calls that write a pointer. It does not release a pointer already held, so pass
  // it only from an empty Ref.
  T** out() { return &p; }
  T* operator->() const { return p; }
};

// Returns false so that a caller can report and give up in one statement.
bool fail(const char* what, HRESULT hr) {
  std::fprintf(stderr, "bench_general_frame: %s failed (0x%08X)\n", what, static_cast<unsigned>(hr));
  return false;
}

DDPIXELFORMAT rgbFormat(DWORD flags, DWORD bits, DWORD r, DWORD g, DWORD b, DWORD a) {
  DDPIXELFORMAT f;
  std::memset(&f, 0, sizeof f);
  f.dwSize = sizeof f;
  f.dwFlags = flags;
  f.dwRGBBitCount = bits;
  f.dwRBitMask = r;
  f.dwGBitMask = g;
  f.dwBBitMask = b;
  f.dwRGBAlphaBitMask = a;
  return f;
}

// The flags name the four fields filled in below; a field added here needs its DDSD_ flag as well,
// or DirectDraw ignores it.
DDSURFACEDESC2 describe(DWORD caps, DWORD width, DWORD height, const DDPIXELFORMAT& format) {
  DDSURFACEDESC2 d;
  std::memset(&d, 0, sizeof d);
  d.dwSize = sizeof d;
  d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  d.ddsCaps.dwCaps = caps;
  d.dwWidth = width;
  d.dwHeight = height;
  d.ddpfPixelFormat = format;
  return d;
}

// Takes rhw from z, so z = 0 gives 1 and z = 1 gives 0.5. The callers here use one z for a whole
// strip or quad, so rhw is constant across it and the texture is mapped without perspective.
D3DTLVERTEX vertex(float x, float y, float z, D3DCOLOR colour, float u, float v) {
  D3DTLVERTEX t{};
  t.sx = x;
  t.sy = y;
  t.sz = z;
  t.rhw = 1.0f / (1.0f + z);
  t.color = colour;
  t.tu = u;
  t.tv = v;
  return t;
}

// The corners go top left, top right, bottom left, bottom right, the zigzag a two-triangle strip
// needs; going round the rectangle instead would leave a gap and an overlap. The vertices come
// from the stack, so quads also exercise the DrawPrimitive path beside the vertex buffer one.
void drawQuad(IDirect3DDevice7* device, float x0, float y0, float x1, float y1, float z, D3DCOLOR colour) {
  D3DTLVERTEX v[4] = {vertex(x0, y0, z, colour, 0, 0), vertex(x1, y0, z, colour, 1, 0), vertex(x0, y1, z, colour, 0, 1),
                      vertex(x1, y1, z, colour, 1, 1)};
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 4, 0);
}

// Writes `count` small wavy ribbons of kStripVertices vertices into `out`, inside
// width x height, moving with `time`.
D3DTLVERTEX* writeStrips(D3DTLVERTEX* out, int count, float width, float height, float time, uint32_t seed) {
  for (int s = 0; s < count; ++s) {
    // A multiplicative hash that wraps at 32 bits stands in for random numbers, so both devices
    // get identical geometry. For s = 0 and seed = 1, h is 2654435761: cx is 0.761 of the width,
    // cy 0.222 of the height and z 0.531.
    uint32_t h = (static_cast<uint32_t>(s) + seed) * 2654435761u;
    float cx = static_cast<float>(h % 1000) / 1000.0f * width;
    float cy = static_cast<float>((h >> 10) % 1000) / 1000.0f * height;
    float angle = time * 0.7f + static_cast<float>(s) * 0.37f;
    float dx = std::cos(angle) * 6.0f, dy = std::sin(angle) * 6.0f;
    float z = static_cast<float>((h >> 20) % 1000) / 1000.0f;
    // Masking to seven bits and then setting the top bit keeps each colour channel between 128 and
    // 255, so the modulated texture is never darkened by more than about half.
    D3DCOLOR colour = 0xFF000000u | (h & 0x7F7F7F) | 0x808080;
    for (int i = 0; i < kStripVertices / 2; ++i) {
      // Runs from -2.5 to 2.5 over the six pairs. With a step of 6 pixels the ribbon is 30 pixels
      // long, centred on (cx, cy).
      float along = static_cast<float>(i) - 2.5f;
      float wave = std::sin(time * 2.0f + static_cast<float>(i + s)) * 3.0f;
      // (-dy, dx) is the perpendicular of the ribbon's direction. The wave shifts the centre line
      // along it by at most 0.1 * 6 * 3 = 1.8 pixels, and the two vertices below stand 3.6 pixels
      // to either side.
      float x = cx + dx * along - dy * 0.1f * wave, y = cy + dy * along + dx * 0.1f * wave;
      float u = static_cast<float>(i) / 5.0f;
      *out++ = vertex(x - dy * 0.6f, y + dx * 0.6f, z, colour, u, 0.0f);
      *out++ = vertex(x + dy * 0.6f, y - dx * 0.6f, z, colour, u, 1.0f);
    }
  }
  // One past the last vertex written, where the caller puts the next group.
  return out;
}

// Writes 16-bit texels, so it suits just the two 16-bit texture formats makeScene uses; `sprite`
// must match the surface's format.
void fillTexture(IDirectDrawSurface7* s, bool sprite) {
  DDSURFACEDESC2 d;
  std::memset(&d, 0, sizeof d);
  d.dwSize = sizeof d;
  if (s->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr) != DD_OK) return;
  for (DWORD y = 0; y < d.dwHeight; ++y) {
    // Rows are stepped by lPitch, in bytes, because a surface's rows may be longer than its width
    // times the texel size.
    auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(d.lpSurface) + static_cast<intptr_t>(y) * d.lPitch);
    for (DWORD x = 0; x < d.dwWidth; ++x) {
      if (sprite) {  // 4-4-4-4: a soft round spot
        float fx = (static_cast<float>(x) + 0.5f) / static_cast<float>(d.dwWidth) * 2.0f - 1.0f;
        float fy = (static_cast<float>(y) + 0.5f) / static_cast<float>(d.dwHeight) * 2.0f - 1.0f;
        // Alpha falls linearly from the centre to the inscribed circle. In a 64 x 64 texture the
        // texels next to the centre get 14 (0.978 * 15, cut down), and the corners come out
        // negative and are clamped to 0.
        int alpha = std::clamp(static_cast<int>((1.0f - std::sqrt(fx * fx + fy * fy)) * 15.0f), 0, 15);
        row[x] = static_cast<uint16_t>(alpha << 12 | 0x0FC8);
      } else {  // 5-6-5: a checker with a gradient
        // Bit 4 of x and y flips every 16 texels, which makes squares of 16 x 16. Dark squares
        // hold a blue ramp along x; light ones hold full red with green rising along y.
        bool dark = ((x >> 4) ^ (y >> 4)) & 1;
        row[x] = static_cast<uint16_t>(dark ? (x & 31) : (0xF800 | ((y & 63) << 5)));
      }
    }
  }
  s->Unlock(nullptr);
}

// What one run draws with. Members are destroyed in reverse order, so the vertex buffer and the
// device let go before the surfaces they work on.
struct Scene {
  Ref<IDirectDrawSurface7> back, backZ, reflection, reflectionZ, glow, checker, sprite;
  Ref<IDirect3DDevice7> device;
  Ref<IDirect3DVertexBuffer7> strips;
  DWORD width = 0, height = 0;
};

// Builds the surfaces, the device and the vertex buffer, then sets the states that stay fixed for
// the run. On failure it returns false with `s` partly filled, and the caller's Scene releases
// whatever was made.
bool makeScene(IDirectDraw7* dd, IDirect3D7* d3d, const GUID& kind, DWORD width, DWORD height, Scene& s) {
  const bool hardware = kind != IID_IDirect3DRGBDevice;
  const DWORD memory = hardware ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY;
  const DDPIXELFORMAT r5g6b5 = rgbFormat(DDPF_RGB, 16, 0xF800, 0x07E0, 0x001F, 0);
  const DDPIXELFORMAT x8r8g8b8 = rgbFormat(DDPF_RGB, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  const DDPIXELFORMAT a4r4g4b4 = rgbFormat(DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x0F00, 0x00F0, 0x000F, 0xF000);
  // A DDPIXELFORMAT overlays the Z mask on the green mask, so 0xFFFF goes in the green argument;
  // the bit count likewise doubles as the Z depth.
  const DDPIXELFORMAT z16 = rgbFormat(DDPF_ZBUFFER, 16, 0, 0xFFFF, 0, 0);
  s.width = width;
  s.height = height;
  auto create = [&](DDSURFACEDESC2 desc, Ref<IDirectDrawSurface7>& out, const char* what) {
    HRESULT hr = dd->CreateSurface(&desc, out.out(), nullptr);
    return hr == DD_OK || fail(what, hr);
  };
  const DWORD side = kTextureSide;
  if (!create(describe(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | memory, width, height, r5g6b5), s.back, "back buffer") ||
      !create(describe(DDSCAPS_ZBUFFER | memory, width, height, z16), s.backZ, "Z-buffer") ||
      !create(describe(DDSCAPS_TEXTURE | DDSCAPS_3DDEVICE | memory, side, side, x8r8g8b8), s.reflection, "texture") ||
      !create(describe(DDSCAPS_ZBUFFER | memory, side, side, z16), s.reflectionZ, "texture Z-buffer") ||
      !create(describe(DDSCAPS_TEXTURE | DDSCAPS_3DDEVICE | memory, side, side, x8r8g8b8), s.glow, "texture") ||
      !create(describe(DDSCAPS_TEXTURE | memory, 128, 128, r5g6b5), s.checker, "texture") ||
      !create(describe(DDSCAPS_TEXTURE | memory, 64, 64, a4r4g4b4), s.sprite, "texture"))
    return false;
  // The Z-buffer has to be attached before CreateDevice: Direct3D 7 turns Z testing on by default
  // when the target has one at that moment, and nothing here sets D3DRENDERSTATE_ZENABLE.
  if (HRESULT hr = s.back->AddAttachedSurface(s.backZ.p); hr != DD_OK) return fail("AddAttachedSurface", hr);
  if (HRESULT hr = s.reflection->AddAttachedSurface(s.reflectionZ.p); hr != DD_OK) return fail("AddAttachedSurface", hr);
  fillTexture(s.checker.p, false);
  fillTexture(s.sprite.p, true);
  if (HRESULT hr = d3d->CreateDevice(kind, s.back.p, s.device.out()); hr != D3D_OK) return fail("CreateDevice", hr);
  D3DVERTEXBUFFERDESC vb{sizeof(D3DVERTEXBUFFERDESC), D3DVBCAPS_WRITEONLY, D3DFVF_TLVERTEX, kVertexCapacity};
  if (HRESULT hr = d3d->CreateVertexBuffer(&vb, s.strips.out(), 0); hr != D3D_OK) return fail("CreateVertexBuffer", hr);
  IDirect3DDevice7* device = s.device.p;
  device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  // Colour and alpha are both texture times vertex colour, which lets a quad's vertex alpha fade
  // it and a sprite's texture alpha shape it.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
  return true;
}

// Switches between source-over blending and plain replacement. Passes that blend must switch it
// off again, because the opaque strips of the next frame rely on that.
void blend(IDirect3DDevice7* device, bool on) {
  device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, on ? TRUE : FALSE);
  device->SetRenderState(D3DRENDERSTATE_SRCBLEND, on ? D3DBLEND_SRCALPHA : D3DBLEND_ONE);
  device->SetRenderState(D3DRENDERSTATE_DESTBLEND, on ? D3DBLEND_INVSRCALPHA : D3DBLEND_ZERO);
}

void drawSprites(IDirect3DDevice7* device, IDirectDrawSurface7* sprite, float width, float height, float time,
                 int count, uint32_t seed) {
  device->SetTexture(0, sprite);
  blend(device, true);
  // Sprites are still Z-tested where the target has a Z-buffer, but leave no depth behind. The
  // state is put back below, as the strips need Z writes to hide one another.
  device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, FALSE);
  for (int i = 0; i < count; ++i) {
    uint32_t h = (static_cast<uint32_t>(i) + seed) * 2246822519u;
    // Each sprite drifts right and down and jumps back to the left or top edge when its corner
    // passes the far side. Sizes run from 8 to 31 pixels.
    float x = std::fmod(static_cast<float>(h % 997) + time * 40.0f, width);
    float y = std::fmod(static_cast<float>((h >> 12) % 991) + time * 25.0f, height);
    float size = 8.0f + static_cast<float>(h % 24);
    drawQuad(device, x, y, x + size, y + size, 0.05f, 0xFFFFFFFFu);
  }
  device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, TRUE);
  blend(device, false);
}

// One frame; returns the pixel read back at its end.
DWORD drawFrame(Scene& s, int frame) {
  IDirect3DDevice7* device = s.device.p;
  const float time = static_cast<float>(frame) / 60.0f;
  const float w = static_cast<float>(s.width), h = static_cast<float>(s.height), side = kTextureSide;

  void* data = nullptr;
  // Discarding the old contents lets the device hand out fresh memory instead of waiting for draws
  // that still read the last frame's vertices.
  if (s.strips->Lock(DDLOCK_WAIT | DDLOCK_WRITEONLY | DDLOCK_DISCARDCONTENTS, &data, nullptr) != D3D_OK) return 0;
  auto* v = static_cast<D3DTLVERTEX*>(data);
  v = writeStrips(v, kTextureStrips, side, side, time, 1);
  writeStrips(v, kScreenStrips, w, h, time, 7);
  s.strips->Unlock();

  // Both textures are finished before the back buffer pass samples them, so these passes can't be
  // moved after it.
  device->SetRenderTarget(s.reflection.p, 0);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00203040, 1.0f, 0);
  device->BeginScene();
  device->SetTexture(0, s.checker.p);
  for (int i = 0; i < kTextureStrips; ++i)
    device->DrawPrimitiveVB(D3DPT_TRIANGLESTRIP, s.strips.p, static_cast<DWORD>(i * kStripVertices), kStripVertices, 0);
  device->EndScene();

  device->SetRenderTarget(s.glow.p, 0);
  // No Z clear here: this texture has no Z-buffer attached.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
  device->BeginScene();
  drawSprites(device, s.sprite.p, side, side, time, kSprites / 2, 3);
  device->EndScene();

  device->SetRenderTarget(s.back.p, 0);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00000000, 1.0f, 0);
  device->BeginScene();
  device->SetTexture(0, s.checker.p);
  // The background writes depth 0.99, so under the default less-or-equal test a strip with a
  // greater z, such as 0.995, is hidden behind it.
  drawQuad(device, 0, 0, w, h, 0.99f, 0xFFC0C0C0u);
  device->SetTexture(0, s.reflection.p);
  for (int i = 0; i < kScreenStrips; ++i)
    device->DrawPrimitiveVB(D3DPT_TRIANGLESTRIP, s.strips.p, static_cast<DWORD>((kTextureStrips + i) * kStripVertices),
                            kStripVertices, 0);
  device->SetTexture(0, s.glow.p);
  blend(device, true);
  for (int i = 0; i < kBlendedQuads; ++i) {
    float x = std::fmod(static_cast<float>(i * 53) + time * 30.0f, w), y = std::fmod(static_cast<float>(i * 97), h);
    // The glow texture has no alpha channel and reads as opaque, so the vertex alpha alone
    // decides: 0x80 is 128/255, about half.
    drawQuad(device, x, y, x + 64, y + 48, 0.1f, 0x80FFFFFFu);
  }
  blend(device, false);
  drawSprites(device, s.sprite.p, w, h, time, kSprites, 11);
  device->EndScene();

  DDSURFACEDESC2 d;
  std::memset(&d, 0, sizeof d);
  d.dwSize = sizeof d;
  DWORD pixel = 0;
  // Reading the surface makes the device complete its pending drawing, so the frame's whole cost
  // falls inside the timed loop.
  if (s.back->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr) == DD_OK) {
    // At two bytes a pixel, a byte offset equal to the width lands halfway along the row: for 640
    // x 480, byte 640 of row 240 is pixel 320.
    const uint8_t* at = static_cast<const uint8_t*>(d.lpSurface) + static_cast<intptr_t>(s.height / 2) * d.lPitch + s.width;
    pixel = static_cast<DWORD>(at[0] | at[1] << 8);
    s.back->Unlock(nullptr);
  }
  return pixel;
}

// Processor time summed over all threads of the process, so it can grow faster than the wall
// clock.
double processorSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Figures {
  double fps = 0, cpuPerFrameMs = 0, cpuUse = 0;
  uint32_t checksum = 0;
};

// Builds a new scene, warms it up and times `frames` frames. Frame numbers start at the same value
// on each device, so the two draw the same images and their checksums can be compared.
bool run(IDirectDraw7* dd, IDirect3D7* d3d, const GUID& kind, DWORD width, DWORD height, int frames, Figures& out) {
  Scene s;
  if (!makeScene(dd, d3d, kind, width, height, s)) return false;
  for (int f = 0; f < 10; ++f) drawFrame(s, f);  // first use of every surface
  uint32_t checksum = 0;
  double cpu0 = processorSeconds();
  auto t0 = std::chrono::steady_clock::now();
  // Multiplying before adding makes the order of the pixels count: 5 then 7 gives 162, 7 then 5
  // gives 222. Overflow simply wraps.
  for (int f = 0; f < frames; ++f) checksum = checksum * 31u + drawFrame(s, 10 + f);
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  double cpu = processorSeconds() - cpu0;
  out.fps = frames / wall;
  out.cpuPerFrameMs = 1000.0 * cpu / frames;
  // Can pass 100: 3 seconds of processor time in 2 seconds of wall time is 150, one and a half
  // processors busy.
  out.cpuUse = 100.0 * cpu / wall;
  out.checksum = checksum;
  return true;
}

bool parse(const char* text, long lo, long hi, long& out) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  // Rejects empty text, trailing characters and values out of range; a number too big for long is
  // clamped by strtol and fails the range test. `out` is left alone on failure, so a default
  // survives.
  if (end == text || *end != '\0' || v < lo || v > hi) return false;
  out = v;
  return true;
}

// Takes a copy, so the caller's values stay in round order. The list must not be empty; an even
// count gives the upper of the two middle values, the third of four.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  long frames = 300, width = 640, height = 480, rounds = 3;
  // Slots and limits run parallel, in the order of the arguments; argument i uses entry i - 1, and
  // those left out keep their defaults.
  long* slots[] = {&frames, &width, &height, &rounds};
  const long limits[][2] = {{1, 100000}, {64, 2048}, {64, 2048}, {1, 50}};
  if (argc > 5) {
    std::fprintf(stderr, "usage: bench_general_frame [frames] [width] [height] [rounds]\n");
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    if (!parse(argv[i], limits[i - 1][0], limits[i - 1][1], *slots[i - 1])) {
      std::fprintf(stderr, "bench_general_frame: '%s' is not a number from %ld to %ld\n", argv[i], limits[i - 1][0],
                   limits[i - 1][1]);
      return 2;
    }
  }
  platform::testing::setDebugEcho(false);
  platform::testing::reset(platform::defaultMachine(2048, 2048, 32));
  // The frame's calls cost what a program's do: the test API keeps no log of them.
  platform::testing::stopWatchingDxCalls();
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "BenchGeneralFrame";
  RegisterClassA(&wc);
  // Exists for SetCooperativeLevel to refer to. The frames go to an off-screen surface, so its 64
  // x 64 size doesn't limit them.
  HWND window = CreateWindowExA(0, "BenchGeneralFrame", "bench", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  Ref<IDirectDraw7> dd;
  Ref<IDirect3D7> d3d;
  if (DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(dd.out()), IID_IDirectDraw7, nullptr) != DD_OK ||
      dd->SetCooperativeLevel(window, DDSCL_NORMAL) != DD_OK ||
      dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(d3d.out())) != S_OK) {
    std::fprintf(stderr, "bench_general_frame: no DirectDraw\n");
    return 1;
  }

  std::printf("general frame: %ld frames a run, %ldx%ld, %ld rounds, RGB Emulation and T&L HAL in turn\n", frames,
              width, height, rounds);
  std::vector<double> ratios, fps[2], cpu[2], use[2];
  uint32_t checksums[2] = {0, 0};
  // Index 0 is the RGB device and 1 the T&L HAL in each pair of arrays here, including the names
  // printed below.
  const GUID kinds[2] = {IID_IDirect3DRGBDevice, IID_IDirect3DTnLHalDevice};
  for (long r = 0; r < rounds; ++r) {
    Figures f[2];
    for (int k = 0; k < 2; ++k) {
      if (!run(dd.p, d3d.p, kinds[k], static_cast<DWORD>(width), static_cast<DWORD>(height), static_cast<int>(frames), f[k]))
        return 1;
      fps[k].push_back(f[k].fps);
      cpu[k].push_back(f[k].cpuPerFrameMs);
      use[k].push_back(f[k].cpuUse);
      checksums[k] = f[k].checksum;
    }
    // Divides two runs made one after the other, so a slow spell of the machine tends to affect
    // both. The median of these ratios can differ from the ratio of the two median rates.
    ratios.push_back(f[1].fps / f[0].fps);
    std::printf("round %ld: RGB Emulation %.1f fps %.2fms, T&L HAL %.1f fps %.2fms %.0f%%, ratio %.2f\n", r + 1, f[0].fps,
                f[0].cpuPerFrameMs, f[1].fps, f[1].cpuPerFrameMs, f[1].cpuUse, ratios.back());
  }
  const char* names[2] = {"RGB Emulation", "T&L HAL"};
  std::printf("%-14s %9s %12s %8s\n", "device", "fps", "cpu/frame", "cpu use");
  for (int k = 0; k < 2; ++k)
    std::printf("%-14s %9.1f %10.2fms %7.0f%%\n", names[k], median(fps[k]), median(cpu[k]), median(use[k]));
  std::printf("ratio T&L HAL / RGB Emulation (median of rounds): %.2f\n", median(ratios));
  std::printf("pixels read back: %s\n", checksums[0] == checksums[1] ? "the same on both devices" : "DIFFERENT");
  // The exit code carries the pixel comparison of the last round, 0 when the checksums match, so a
  // script can detect a mismatch; speed doesn't affect it.
  return checksums[0] == checksums[1] ? 0 : 1;
}
