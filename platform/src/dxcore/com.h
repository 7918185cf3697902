// Reference counting shared by every DirectX object of this layer, and a small
// owning pointer for the references objects hold on each other.
#pragma once

#include <utility>

#include "platform/dx7.h"

namespace dxcore {

// The all-zero-but-one identifier every COM object answers to.
extern const GUID kIidUnknown;

#define DXCORE_CLASS_E_NOAGGREGATION ((HRESULT)0x80040110L)

// Implements AddRef and Release for `Derived`, which is a final class deriving
// from this; Release to zero deletes it.
template <class Derived, class Interface>
class ComObject : public Interface {
 public:
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --refs_;
    if (left == 0) delete static_cast<Derived*>(this);
    return left;
  }
  ULONG references() const { return refs_; }

 protected:
  ComObject() = default;
  ~ComObject() = default;
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

 private:
  ULONG refs_ = 1;
};

// Holds one reference to a COM object.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes a new reference.
  static ComPtr retain(T* p) {
    if (p) p->AddRef();
    return ComPtr(p);
  }
  // Adopts a reference the caller already owns.
  static ComPtr adopt(T* p) { return ComPtr(p); }
  ComPtr(const ComPtr& o) : p_(o.p_) {
    if (p_) p_->AddRef();
  }
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ComPtr& operator=(ComPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~ComPtr() { reset(); }
  void reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // A new reference for a caller's out parameter.
  T* share() const {
    if (p_) p_->AddRef();
    return p_;
  }

 private:
  explicit ComPtr(T* p) : p_(p) {}
  T* p_ = nullptr;
};

}  // namespace dxcore
