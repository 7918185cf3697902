// What the DirectDraw and Direct3D tests share: a freshly reset machine with one
// visible window, owning references, and surface descriptions.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "platform/dx7.h"
#include "platform/testing.h"
#include "platform/win32.h"

namespace dxtest {

// Owns one reference to a COM object.
template <class T>
class Ref {
 public:
  Ref() = default;
  // Takes over a reference the caller already holds. It does not call AddRef, so the caller must
  // not release that reference as well.
  explicit Ref(T* p) : p_(p) {}
  // Empties the source, so that the one reference is released once.
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  Ref& operator=(Ref&& o) noexcept {
    // Moving an object onto itself would otherwise release the reference it is meant to keep.
    if (this != &o) {
      reset();
      p_ = std::exchange(o.p_, nullptr);
    }
    return *this;
  }
  // A copy would hold the same pointer without a reference of its own, and the object would be
  // released twice.
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  ~Ref() { reset(); }

  // For calls that return an object through a pointer. What is held is released first, because the
  // call overwrites the pointer and the old reference would leak.
  T** out() {
    reset();
    return &p_;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  void reset() {
    // The member is cleared before Release runs, so code reached from Release finds an empty Ref
    // and cannot release a second time.
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }

 private:
  T* p_ = nullptr;
};

// The reference count as AddRef and Release report it.
inline ULONG refCount(IUnknown* object) {
  // With one holder the count goes 1, 2, 1, and the value Release returns is the count before the
  // question.
  object->AddRef();
  return object->Release();
}

inline DDSURFACEDESC2 surfaceDesc(DWORD caps, DWORD width = 0, DWORD height = 0) {
  DDSURFACEDESC2 d;
  std::memset(&d, 0, sizeof d);
  d.dwSize = sizeof d;
  d.dwFlags = DDSD_CAPS;
  d.ddsCaps.dwCaps = caps;
  // With both sizes 0 the size flags stay off, as for a primary surface, which takes its size from
  // the display. surfaceDesc(0) also serves as an empty structure with dwSize filled in, for calls
  // that write a description back.
  if (width || height) {
    d.dwFlags |= DDSD_WIDTH | DDSD_HEIGHT;
    d.dwWidth = width;
    d.dwHeight = height;
  }
  return d;
}

inline DDSURFACEDESC2 surfaceDesc(DWORD caps, DWORD width, DWORD height, const DDPIXELFORMAT& format) {
  DDSURFACEDESC2 d = surfaceDesc(caps, width, height);
  d.dwFlags |= DDSD_PIXELFORMAT;
  d.ddpfPixelFormat = format;
  return d;
}

inline DDSURFACEDESC2 chainDesc(DWORD backBuffers) {
  DDSURFACEDESC2 d = surfaceDesc(DDSCAPS_PRIMARYSURFACE | DDSCAPS_3DDEVICE);
  // chainDesc(2) asks for a front buffer and two back buffers. With 0 the flip and complex flags
  // stay off and the result is a single primary surface.
  if (backBuffers > 0) {
    d.dwFlags |= DDSD_BACKBUFFERCOUNT;
    d.dwBackBufferCount = backBuffers;
    d.ddsCaps.dwCaps |= DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  }
  return d;
}

inline DDPIXELFORMAT pixelFormat(DWORD flags, DWORD bits, DWORD r, DWORD g, DWORD b, DWORD a = 0) {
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

inline DDPIXELFORMAT rgb565() { return pixelFormat(DDPF_RGB, 16, 0xF800, 0x07E0, 0x001F); }
inline DDPIXELFORMAT xrgb8888() { return pixelFormat(DDPF_RGB, 32, 0xFF0000, 0xFF00, 0xFF); }
inline DDPIXELFORMAT argb4444() { return pixelFormat(DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x0F00, 0x00F0, 0x000F, 0xF000); }
// Z formats: bit depth, stencil depth, Z mask, stencil mask.
inline DDPIXELFORMAT zFormat(DWORD bits, DWORD zMask, DWORD stencilBits = 0, DWORD stencilMask = 0) {
  // DDPIXELFORMAT keeps these values in unions with the colour masks: stencil depth lies over red,
  // the Z mask over green, the stencil mask over blue. zFormat(16, 0xFFFF) thus sets a depth of
  // 16, red to 0 and green to 0xFFFF.
  return pixelFormat(DDPF_ZBUFFER | (stencilBits ? DDPF_STENCILBUFFER : 0), bits, stencilBits, zMask, stencilMask);
}

inline std::string hr(HRESULT value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}

class DxTest : public ::testing::Test {
 protected:
  // The machine a test runs on; override to describe another one.
  virtual platform::MachineSpec machine() { return platform::defaultMachine(1024, 768, 32); }

  void SetUp() override {
    platform::testing::setDebugEcho(false);
    // Called from SetUp and not from a constructor, so a derived fixture's machine() is the one
    // used.
    platform::testing::reset(machine());
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "DxTestClass";
    ASSERT_NE(RegisterClassA(&wc), 0);
    window = CreateWindowExA(0, "DxTestClass", "DirectX test", WS_POPUP | WS_CAPTION | WS_SYSMENU, 100, 100, 328,
                             266, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
  }

  Ref<IDirectDraw7> createDirectDraw(GUID* guid = nullptr) {
    Ref<IDirectDraw7> dd;
    // EXPECT and not ASSERT, because GoogleTest's fatal checks work only in functions that return
    // void. After a failure the caller gets an empty Ref.
    EXPECT_EQ(DirectDrawCreateEx(guid, reinterpret_cast<void**>(dd.out()), IID_IDirectDraw7, nullptr), DD_OK);
    return dd;
  }

  // A DirectDraw object at the normal cooperative level.
  Ref<IDirectDraw7> windowed() {
    Ref<IDirectDraw7> dd = createDirectDraw();
    EXPECT_EQ(dd->SetCooperativeLevel(window, DDSCL_NORMAL), DD_OK);
    return dd;
  }

  // A DirectDraw object holding the display in the given mode.
  Ref<IDirectDraw7> fullScreen(DWORD width = 640, DWORD height = 480, DWORD bits = 16) {
    Ref<IDirectDraw7> dd = createDirectDraw();
    // Must come before the mode change, which is refused to an object without the exclusive level.
    EXPECT_EQ(dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    EXPECT_EQ(dd->SetDisplayMode(width, height, bits, 0, 0), DD_OK);
    return dd;
  }

  // The description is taken by value because CreateSurface wants a pointer it may write through,
  // and callers pass temporaries. A test of a refusal gives the expected code and gets an empty
  // Ref.
  static Ref<IDirectDrawSurface7> create(IDirectDraw7* dd, DDSURFACEDESC2 desc, HRESULT expected = DD_OK) {
    Ref<IDirectDrawSurface7> s;
    EXPECT_EQ(hr(dd->CreateSurface(&desc, s.out(), nullptr)), hr(expected));
    return s;
  }

  static Ref<IDirectDrawSurface7> attached(IDirectDrawSurface7* surface, DWORD caps) {
    DDSCAPS2 c{};
    c.dwCaps = caps;
    Ref<IDirectDrawSurface7> out;
    EXPECT_EQ(surface->GetAttachedSurface(&c, out.out()), DD_OK);
    return out;
  }

  static DWORD freeVideoMemory(IDirectDraw7* dd, DWORD caps = DDSCAPS_OFFSCREENPLAIN) {
    DDSCAPS2 c{};
    c.dwCaps = caps;
    DWORD total = 0, available = 0;
    EXPECT_EQ(dd->GetAvailableVidMem(&c, &total, &available), DD_OK);
    return available;
  }

  // Fills a surface with one raw pixel value (16 or 32 bits).
  static void paint(IDirectDrawSurface7* s, DWORD value) {
    DDBLTFX fx;
    std::memset(&fx, 0, sizeof fx);
    fx.dwSize = sizeof fx;
    fx.dwFillColor = value;
    ASSERT_EQ(s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
  }

  // The raw value of one pixel, read through Lock.
  static DWORD pixel(IDirectDrawSurface7* s, int x, int y) {
    DDSURFACEDESC2 d;
    std::memset(&d, 0, sizeof d);
    d.dwSize = sizeof d;
    // A failed Lock leaves nothing to unlock. The marker value makes the caller's comparison fail,
    // unless it expects exactly that number.
    if (s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr) != DD_OK) return 0xDEADBEEF;
    const int bytes = static_cast<int>(d.ddpfPixelFormat.dwRGBBitCount / 8);
    // lPitch is the distance between rows in bytes and may be larger than the width, so the row is
    // found with it. Pixel (3, 3) at 16 bits lies at 3 * lPitch + 6.
    const uint8_t* p = static_cast<const uint8_t*>(d.lpSurface) + y * d.lPitch + x * bytes;
    DWORD value = 0;
    // The lowest byte comes first: 0x34 followed by 0x12 gives 0x1234.
    for (int i = 0; i < bytes; ++i) value |= static_cast<DWORD>(p[i]) << (8 * i);
    s->Unlock(nullptr);
    return value;
  }

  HWND window = nullptr;
};

}  // namespace dxtest
