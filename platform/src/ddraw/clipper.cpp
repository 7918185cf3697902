// Clipper.
#include "clipper.h"

#include "core/desktop.h"
#include "dxcore/calls.h"
#include "dxcore/flag_text.h"

namespace ddraw {

// Implements a clipper that follows a window rather than an explicit clip list. SetHWnd stores the
// window, and clipRect asks the desktop for its visible client area at each call, so no rectangle
// is cached. The clip list calls are unsupported.
Clipper* Clipper::from(IDirectDrawClipper* clipper) { return dynamic_cast<Clipper*>(clipper); }

bool Clipper::clipRect(RECT& rect) const {
  // False means no window is set and rect is left as it was, which differs from an empty clip.
  if (window_ == nullptr) return false;
  // When no visible area can be had, the result is an empty rectangle and still true, so a caller
  // clips everything away.
  if (!platform::desktop::visibleClientRect(window_, &rect)) rect = RECT{0, 0, 0, 0};
  return true;
}

HRESULT Clipper::QueryInterface(REFIID riid, void** object) {
  return dxcore::traced("IDirectDrawClipper::QueryInterface", dxcore::text::iid(riid), [&] {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (riid != IID_IDirectDrawClipper && riid != dxcore::kIidUnknown) return E_NOINTERFACE;
    AddRef();
    *object = static_cast<IDirectDrawClipper*>(this);
    return S_OK;
  });
}

HRESULT Clipper::GetClipList(LPRECT, LPRGNDATA, LPDWORD) {
  return dxcore::unsupported("IDirectDrawClipper::GetClipList");
}

HRESULT Clipper::GetHWnd(HWND* window) {
  return dxcore::traced("IDirectDrawClipper::GetHWnd", {}, [&] {
    if (window == nullptr) return DDERR_INVALIDPARAMS;
    *window = window_;
    return DD_OK;
  });
}

HRESULT Clipper::Initialize(LPDIRECTDRAW, DWORD) {
  return dxcore::traced("IDirectDrawClipper::Initialize", {}, [] { return DDERR_ALREADYINITIALIZED; });
}

HRESULT Clipper::IsClipListChanged(BOOL* changed) {
  return dxcore::traced("IDirectDrawClipper::IsClipListChanged", {}, [&] {
    if (changed == nullptr) return DDERR_INVALIDPARAMS;
    *changed = FALSE;
    return DD_OK;
  });
}

HRESULT Clipper::SetClipList(LPRGNDATA, DWORD) { return dxcore::unsupported("IDirectDrawClipper::SetClipList"); }

HRESULT Clipper::SetHWnd(DWORD flags, HWND window) {
  std::string args =
      dxcore::text::printed("flags=%u window=%p", static_cast<unsigned>(flags), static_cast<void*>(window));
  return dxcore::traced("IDirectDrawClipper::SetHWnd", std::move(args), [&] {
    // No flags are accepted, and a refused call keeps the previous window.
    if (flags != 0) return DDERR_INVALIDPARAMS;
    // The handle is stored unchecked; null detaches the window, after which clipRect returns
    // false.
    window_ = window;
    return DD_OK;
  });
}

}  // namespace ddraw
