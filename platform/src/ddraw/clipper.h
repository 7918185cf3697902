// A clipper: keeps blits to the primary surface inside the visible part of its
// window's client area.
#pragma once

#include "dxcore/com.h"
#include "platform/dx7.h"

namespace ddraw {

class Clipper final : public dxcore::ComObject<Clipper, IDirectDrawClipper> {
 public:
  Clipper() = default;
  ~Clipper() = default;
  static Clipper* from(IDirectDrawClipper* clipper);

  HWND window() const { return window_; }
  // The screen rectangle blits may write; false when the clipper has no window.
  // An empty rectangle when the window shows nothing.
  bool clipRect(RECT& rect) const;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  HRESULT STDMETHODCALLTYPE GetClipList(LPRECT, LPRGNDATA, LPDWORD) override;
  HRESULT STDMETHODCALLTYPE GetHWnd(HWND* window) override;
  HRESULT STDMETHODCALLTYPE Initialize(LPDIRECTDRAW, DWORD) override;
  HRESULT STDMETHODCALLTYPE IsClipListChanged(BOOL* changed) override;
  HRESULT STDMETHODCALLTYPE SetClipList(LPRGNDATA, DWORD) override;
  HRESULT STDMETHODCALLTYPE SetHWnd(DWORD flags, HWND window) override;

 private:
  HWND window_ = nullptr;
};

}  // namespace ddraw
