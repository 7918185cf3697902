// The table of built-in resources. It belongs to the program image, not to the
// simulated machine, so a machine reset keeps it.
#include "platform/resources.h"

#include <cctype>
#include <map>
#include <string>

#include "platform/win32.h"

namespace platform::resources {
namespace {

// Keeps the program's bitmaps and icons in one table and finds them again by name or number.
// Bitmap names pass through keyFor both when added and when looked up, so different spellings meet
// in one key; a later entry replaces an earlier one. An icon may be registered without an image:
// hasIcon then says yes while iconImage fails.
struct Table {
  std::map<std::string, Blob> bitmaps;  // by upper-case name, numbers as "#101"
  std::map<int, Blob> icons;
};

// Built on the first call, so registration from another file's static initialiser works too.
Table& table() {
  static Table resources;
  return resources;
}

// "logo" gives "LOGO"; the integer 101 and "#0101" both give "#101". At most five digits are
// converted, so stoul cannot overflow; longer ones stay text. Null gives an empty key, which
// addBitmap refuses.
std::string keyFor(const char* name) {
  if (!name) return {};
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
  std::string key = name;
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // "#0101" and "#101" name the same number.
  if (key.size() > 1 && key[0] == '#' && key.find_first_not_of("0123456789", 1) == std::string::npos &&
      key.size() < 7)
    return "#" + std::to_string(std::stoul(key.substr(1)));
  return key;
}

}  // namespace

void addBitmap(const char* name, const unsigned char* bmpFile, size_t size) {
  std::string key = keyFor(name);
  if (key.empty() || !bmpFile) return;
  table().bitmaps[key] = Blob{bmpFile, size};
}

void addBitmap(int id, const unsigned char* bmpFile, size_t size) {
  if (id <= 0 || id > 0xFFFF) return;
  addBitmap(MAKEINTRESOURCEA(id), bmpFile, size);
}

void addIcon(int id, const unsigned char* bmpFile, size_t size) {
  if (id <= 0 || id > 0xFFFF) return;
  table().icons[id] = Blob{bmpFile, bmpFile ? size : 0};
}

bool findBitmap(const char* name, Blob* out) {
  auto& bitmaps = table().bitmaps;
  auto it = bitmaps.find(keyFor(name));
  if (it == bitmaps.end()) return false;
  if (out) *out = it->second;
  return true;
}

bool hasIcon(int id) { return table().icons.count(id) != 0; }

bool iconImage(int id, Blob* out) {
  auto& icons = table().icons;
  auto it = icons.find(id);
  if (it == icons.end() || !it->second.data) return false;
  if (out) *out = it->second;
  return true;
}

}  // namespace platform::resources
