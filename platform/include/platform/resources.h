// The program's built-in resources: bitmaps under a name or a number, and icons by
// number, registered by the program before WinMain runs (on Windows the resource
// compiler does this). LoadImageA and LoadIconA look here; names match without
// regard to case, and "#101" is the same resource as MAKEINTRESOURCE(101).
//
// Registration from a static object works only if the linker keeps the object's
// file: put such files in the executable itself (or reference them), not in a
// static library that nothing else pulls in.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::resources {

struct Blob {
  const unsigned char* data = nullptr;
  size_t size = 0;
};

// `bmpFile` is a whole BMP file (file header included) that lives as long as the
// program. Registering a name again replaces the earlier entry.
void addBitmap(const char* name, const unsigned char* bmpFile, size_t size);
void addBitmap(int id, const unsigned char* bmpFile, size_t size);
// An icon group; `bmpFile` (optional) is the picture a real window shows.
void addIcon(int id, const unsigned char* bmpFile = nullptr, size_t size = 0);

// `name` is a string or a MAKEINTRESOURCE number.
bool findBitmap(const char* name, Blob* out);
bool hasIcon(int id);
bool iconImage(int id, Blob* out);

struct BitmapRegistration {
  BitmapRegistration(const char* name, const unsigned char* bmpFile, size_t size) { addBitmap(name, bmpFile, size); }
};
struct IconRegistration {
  IconRegistration(int id, const unsigned char* bmpFile = nullptr, size_t size = 0) { addIcon(id, bmpFile, size); }
};

}  // namespace platform::resources
