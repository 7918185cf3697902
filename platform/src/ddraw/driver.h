// One record per DirectDraw driver of the machine, shared by every DirectDraw
// object made for it: the description it came from and its video memory pools.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/dx7.h"
#include "platform/machine.h"

namespace ddraw {

// Where a video-memory surface takes its bytes from. Drivers without separate Z or
// texture memory take everything from the local pool.
enum class Pool : uint8_t { Local, ZBuffer, Texture };

class Driver {
 public:
  Driver(int index, platform::DriverSpec spec);

  int index() const { return index_; }
  const platform::DriverSpec& spec() const { return spec_; }
  // Whether the enumeration reports this driver without a GUID.
  bool isPrimaryDisplay() const { return spec_.primary; }

  Pool poolFor(DWORD caps) const;
  uint64_t total(Pool pool) const { return pools_[slot(pool)].total; }
  uint64_t used(Pool pool) const { return pools_[slot(pool)].used; }
  uint64_t available(Pool pool) const { return used(pool) < total(pool) ? total(pool) - used(pool) : 0; }
  // Takes `bytes` from the pool; false, taking nothing, when they do not fit.
  bool take(Pool pool, uint64_t bytes);
  void give(Pool pool, uint64_t bytes);

  // The desktop's surface sits in the primary display's memory and is not counted
  // in its pool; a program that takes the display exclusively gets that memory too
  // (its flipping chain, front buffer included, is made in it) until it lets go.
  void lendDesktopMemory(uint64_t bytes);
  void takeBackDesktopMemory();

  // The device of this driver with the given identifier, or null.
  const platform::DeviceSpec* findDevice(const GUID& guid) const;

 private:
  struct Counter {
    uint64_t total = 0;
    uint64_t used = 0;
  };
  static int slot(Pool pool) { return static_cast<int>(pool); }

  int index_;
  platform::DriverSpec spec_;
  Counter pools_[3];
  uint64_t lentDesktopBytes_ = 0;
};

// The driver a DirectDraw object is asked for: null or an all-zero GUID means the
// primary display driver. Null when the machine has no such driver.
std::shared_ptr<Driver> driverFor(const GUID* guid);
std::shared_ptr<Driver> driverAt(int index);

// The identifier a device reports: its own, or the one DirectX gives its kind.
GUID deviceGuid(const platform::DeviceSpec& device);

}  // namespace ddraw
