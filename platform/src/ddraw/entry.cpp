// The DirectDraw entry points: driver enumeration and object creation.
#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

#include "clipper.h"
#include "direct_draw.h"
#include "dxcore/calls.h"
#include "dxcore/flag_text.h"

namespace {

// Drivers that are not the primary display are add-on and secondary cards; they
// are listed only when the caller asks for them.
bool listed(const platform::DriverSpec& driver, DWORD flags) {
  // Primary drivers are listed whatever the flags say.
  if (driver.primary) return true;
  // Either flag lets in every other driver; DDENUM_DETACHEDSECONDARYDEVICES alone adds none.
  return (flags & (DDENUM_ATTACHEDSECONDARYDEVICES | DDENUM_NONDISPLAYDEVICES)) != 0;
}

// The callback gets writable copies, as DirectDraw hands out its own buffers.
struct DriverTexts {
  std::vector<char> description;
  std::vector<char> name;
  explicit DriverTexts(const platform::DriverSpec& driver)
      : description(driver.description.begin(), driver.description.end()), name(driver.name.begin(), driver.name.end()) {
    // The vectors hold just the characters, so the terminator a C string needs is added by hand.
    description.push_back('\0');
    name.push_back('\0');
  }
};

// Walks the drivers in the machine's order and stops when report returns false, which is still a
// success. Being a template, it serves both callback signatures.
template <class Report>
HRESULT enumerateDrivers(DWORD flags, Report report) {
  const auto& drivers = platform::currentMachine().drivers;
  for (const auto& driver : drivers) {
    if (!listed(driver, flags)) continue;
    // Built afresh for each driver: the pointers handed out are valid only during that one report,
    // and edits do not reach the machine description.
    DriverTexts texts(driver);
    GUID guid = driver.guid;
    // The primary display is reported with a null GUID, the same value that selects it in
    // DirectDrawCreateEx.
    GUID* guidPointer = driver.primary ? nullptr : &guid;
    if (!report(guidPointer, texts.description.data(), texts.name.data())) break;
  }
  return DD_OK;
}

}  // namespace

extern "C" HRESULT WINAPI DirectDrawEnumerateExA(LPDDENUMCALLBACKEXA callback, LPVOID context, DWORD flags) {
  return dxcore::traced("DirectDrawEnumerateExA", dxcore::text::enumFlags(flags), [&] {
    if (callback == nullptr) return DDERR_INVALIDPARAMS;
    if (flags & ~(DDENUM_ATTACHEDSECONDARYDEVICES | DDENUM_DETACHEDSECONDARYDEVICES | DDENUM_NONDISPLAYDEVICES))
      return DDERR_INVALIDPARAMS;
    return enumerateDrivers(flags, [&](GUID* guid, LPSTR description, LPSTR name) {
      // The last argument is the monitor handle; null means none is given for any driver.
      return callback(guid, description, name, context, nullptr) != FALSE;
    });
  });
}

extern "C" HRESULT WINAPI DirectDrawEnumerateA(LPDDENUMCALLBACKA callback, LPVOID context) {
  return dxcore::traced("DirectDrawEnumerateA", {}, [&] {
    if (callback == nullptr) return DDERR_INVALIDPARAMS;
    // Flags of 0 limit the older call to primary drivers.
    return enumerateDrivers(0, [&](GUID* guid, LPSTR description, LPSTR name) {
      return callback(guid, description, name, context) != FALSE;
    });
  });
}

extern "C" HRESULT WINAPI DirectDrawCreateEx(GUID* guid, LPVOID* directDraw, REFIID iid, IUnknown* outer) {
  std::string args;
  // The pointer is only tested, not read, because it may hold one of the small special values
  // handled below.
  if (dxcore::formatting()) args = guid ? "driver" : "primary";
  return dxcore::traced("DirectDrawCreateEx", std::move(args), [&] {
    if (directDraw == nullptr) return DDERR_INVALIDPARAMS;
    *directDraw = nullptr;
    // Checked after the output is cleared, so a caller that ignores the error finds null there.
    if (outer != nullptr) return DXCORE_CLASS_E_NOAGGREGATION;
    if (iid != IID_IDirectDraw7) return DDERR_INVALIDPARAMS;
    // The special values DDCREATE_EMULATIONONLY (1) and DDCREATE_HARDWAREONLY (2)
    // are not addresses; both mean the primary display driver here.
    if (reinterpret_cast<uintptr_t>(guid) < 0x10000) guid = nullptr;
    auto driver = ddraw::driverFor(guid);
    if (!driver) return DDERR_INVALIDDIRECTDRAWGUID;
    // With nothrow, a failed allocation of the object becomes an error code. The new object takes
    // over the driver reference, which keeps the record alive through a machine reset.
    auto* made = new (std::nothrow) ddraw::DirectDraw(std::move(driver));
    if (made == nullptr) return DDERR_OUTOFMEMORY;
    *directDraw = static_cast<IDirectDraw7*>(made);
    return DD_OK;
  });
}

// Makes a clipper without a DirectDraw object, so none is needed beforehand. The output is cleared
// before the remaining checks.
extern "C" HRESULT WINAPI DirectDrawCreateClipper(DWORD flags, LPDIRECTDRAWCLIPPER* clipper, IUnknown* outer) {
  return dxcore::traced("DirectDrawCreateClipper", {}, [&] {
    if (clipper == nullptr) return DDERR_INVALIDPARAMS;
    *clipper = nullptr;
    if (outer != nullptr) return DXCORE_CLASS_E_NOAGGREGATION;
    if (flags != 0) return DDERR_INVALIDPARAMS;
    auto* made = new (std::nothrow) ddraw::Clipper();
    if (made == nullptr) return DDERR_OUTOFMEMORY;
    *clipper = made;
    return DD_OK;
  });
}
