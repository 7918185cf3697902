// Driver records, built from the machine description on first use and dropped
// when the machine is reset (objects still alive keep theirs).
#include "driver.h"

#include <vector>

#include "core/lifecycle.h"

namespace ddraw {
namespace {

// Finds driver records by GUID or position and counts the bytes used in their memory pools. Both
// lookups go through drivers(), which fills one static list in the order of the machine's specs,
// so a record's index is its place there. take and give only move counters; no pixel memory is
// allocated here.
std::vector<std::shared_ptr<Driver>> buildDrivers() {
  std::vector<std::shared_ptr<Driver>> drivers;
  const auto& specs = platform::currentMachine().drivers;
  for (size_t i = 0; i < specs.size(); ++i)
    drivers.push_back(std::make_shared<Driver>(static_cast<int>(i), specs[i]));
  return drivers;
}

struct DriverList {
  std::vector<std::shared_ptr<Driver>> drivers;
  // Kept apart from the vector so that a machine without drivers is not rebuilt at each lookup.
  bool built = false;
};

void dropDrivers();

DriverList& driverList() {
  static DriverList list;
  // A static initialiser runs once, so the hook is added once however often the list is fetched.
  static const bool hooked = (platform::lifecycle::addResetHook(&dropDrivers), true);
  (void)hooked;
  return list;
}

// Rebuilt from the machine at the next use: a reset may install the new machine
// after its hooks ran.
void dropDrivers() { driverList() = DriverList{}; }

std::vector<std::shared_ptr<Driver>>& drivers() {
  DriverList& list = driverList();
  if (!list.built) {
    list.drivers = buildDrivers();
    list.built = true;
  }
  return list.drivers;
}

bool isZeroGuid(const GUID& g) { return g == GUID{}; }

}  // namespace

Driver::Driver(int index, platform::DriverSpec spec) : index_(index), spec_(std::move(spec)) {
  pools_[slot(Pool::Local)].total = spec_.videoMemory;
  pools_[slot(Pool::ZBuffer)].total = spec_.zBufferMemory;
  pools_[slot(Pool::Texture)].total = spec_.textureMemory;
}

// Z is tested first: a surface with both caps goes to the Z pool if there is one.
Pool Driver::poolFor(DWORD caps) const {
  if ((caps & DDSCAPS_ZBUFFER) && spec_.zBufferMemory > 0) return Pool::ZBuffer;
  if ((caps & DDSCAPS_TEXTURE) && spec_.textureMemory > 0) return Pool::Texture;
  return Pool::Local;
}

bool Driver::take(Pool pool, uint64_t bytes) {
  Counter& c = pools_[slot(pool)];
  // Comparing with the remainder avoids overflow in used + bytes. The first test covers a total
  // that shrank below used, where the subtraction would wrap.
  if (c.used > c.total || bytes > c.total - c.used) return false;
  c.used += bytes;
  return true;
}

void Driver::give(Pool pool, uint64_t bytes) {
  Counter& c = pools_[slot(pool)];
  c.used = bytes > c.used ? 0 : c.used - bytes;
}

void Driver::lendDesktopMemory(uint64_t bytes) {
  // Lending again replaces the earlier loan: 1000 bytes and then 1500 raise the total by 1500, not
  // 2500.
  takeBackDesktopMemory();
  lentDesktopBytes_ = bytes;
  pools_[slot(Pool::Local)].total += bytes;
}

void Driver::takeBackDesktopMemory() {
  // This can leave used above total; available() then gives 0 and take() refuses until enough is
  // given back.
  pools_[slot(Pool::Local)].total -= lentDesktopBytes_;
  lentDesktopBytes_ = 0;
}

// The result points into this driver's spec_ and lives no longer than the driver.
const platform::DeviceSpec* Driver::findDevice(const GUID& guid) const {
  for (const auto& device : spec_.devices)
    if (deviceGuid(device) == guid) return &device;
  return nullptr;
}

std::shared_ptr<Driver> driverFor(const GUID* guid) {
  auto& list = drivers();
  const bool wantPrimary = guid == nullptr || isZeroGuid(*guid);
  for (const auto& driver : list) {
    // The conditional binds more loosely than ||, so both primary tests belong to its first
    // branch. The first match wins.
    if (wantPrimary ? isZeroGuid(driver->spec().guid) || driver->isPrimaryDisplay()
                    : driver->spec().guid == *guid)
      return driver;
  }
  return nullptr;
}

std::shared_ptr<Driver> driverAt(int index) {
  auto& list = drivers();
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
  return list[static_cast<size_t>(index)];
}

GUID deviceGuid(const platform::DeviceSpec& device) {
  if (!isZeroGuid(device.guid)) return device.guid;
  switch (device.kind) {
    case platform::DeviceKind::RgbEmulation: return IID_IDirect3DRGBDevice;
    case platform::DeviceKind::Reference: return IID_IDirect3DRefDevice;
    case platform::DeviceKind::Hal: return IID_IDirect3DHALDevice;
    case platform::DeviceKind::TnLHal: return IID_IDirect3DTnLHalDevice;
    case platform::DeviceKind::Other: break;
  }
  return IID_IDirect3DMMXDevice;
}

}  // namespace ddraw
