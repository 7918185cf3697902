// Bitmaps and icons: LoadImageA from the program's resources or from a BMP file,
// GetObjectA, LoadIconA.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/regular_file.h"
#include "platform/resources.h"
#include "win32/bmp.h"
#include "win32/file_lookup.h"
#include "win32/wm.h"

namespace platform::win32 {
namespace {

// Icon handles are made by adding the resource number to a base, with no table behind them.
// Numbers fit in 16 bits, so the two ranges cannot meet: system icon 32512 becomes 0x7E007F00,
// while program icon 1 becomes 0x7F000001.
constexpr uintptr_t kProgramIconBase = 0x7F000000;
constexpr uintptr_t kSystemIconBase = 0x7E000000;
constexpr uintptr_t kFirstSystemIcon = 32512;
constexpr uintptr_t kLastSystemIcon = 32517;
constexpr size_t kMaxFileSize = size_t{256} << 20;
constexpr uintptr_t kModuleHandle = 0x400000;  // where Windows loads a program image

// A FIFO or a device named as a bitmap file is refused rather than waited on.
bool readFile(const char* path, std::vector<uint8_t>& bytes) {
  std::string found = findFileIgnoringCase(path);
  if (found.empty()) return false;
  return readRegularFile(found.c_str(), kMaxFileSize, bytes) == FileReadError::None;
}

// Nearest-neighbour scaling for the whole-byte depths; LoadImageA's cx and cy.
bool resample(Bitmap& b, LONG width, LONG height) {
  // Below 8 bits several pixels share a byte, which the bytewise copy below cannot take apart.
  if (b.bitsPerPixel < 8) return false;
  size_t pixelBytes = b.bitsPerPixel / 8;
  LONG rows = b.height < 0 ? -b.height : b.height;
  // Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, and (120 + 31) / 32 * 4 gives 16
  // bytes.
  LONG stride = static_cast<LONG>(((static_cast<uint64_t>(width) * b.bitsPerPixel + 31) / 32) * 4);
  std::vector<uint8_t> bits(static_cast<size_t>(stride) * static_cast<size_t>(height), 0);
  for (LONG y = 0; y < height; ++y) {
    // The division rounds down, so the source row stays below rows: shrinking 4 rows to 2 takes
    // rows 0 and 2. The product is formed in 64 bits so that large sides do not overflow it.
    LONG sy = static_cast<LONG>(static_cast<int64_t>(y) * rows / height);
    for (LONG x = 0; x < width; ++x) {
      LONG sx = static_cast<LONG>(static_cast<int64_t>(x) * b.width / width);
      std::memcpy(bits.data() + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * pixelBytes,
                  b.bits.data() + static_cast<size_t>(sy) * b.stride + static_cast<size_t>(sx) * pixelBytes,
                  pixelBytes);
    }
  }
  b.width = width;
  // Rows were copied in stored order, so the sign, which tells top-down from bottom-up, has to be
  // carried over or the image would turn upside down.
  b.height = b.height < 0 ? -height : height;
  b.stride = stride;
  b.bits = std::move(bits);
  return true;
}

// Finds the BMP bytes in a file or in the resources, then parses, scales if asked and registers
// the result as a GDI object. Each failure sets its own last error and returns null before
// anything is registered.
HBITMAP loadBitmap(const char* name, int cx, int cy, UINT flags) {
  // Declared out here because data points into it until parseBmp has copied the pixels.
  std::vector<uint8_t> fileBytes;
  const uint8_t* data = nullptr;
  size_t size = 0;
  if (flags & LR_LOADFROMFILE) {
    if (!name || IS_INTRESOURCE(name) || !readFile(name, fileBytes)) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return nullptr;
    }
    data = fileBytes.data();
    size = fileBytes.size();
  } else {
    resources::Blob blob;
    if (!resources::findBitmap(name, &blob)) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
    data = blob.data;
    size = blob.size;
  }
  auto bitmap = std::make_unique<Bitmap>();
  std::string why;
  if (!parseBmp(data, size, *bitmap, why)) {
    SetLastError(ERROR_BAD_FORMAT);
    return nullptr;
  }
  LONG rows = bitmap->height < 0 ? -bitmap->height : bitmap->height;
  // Each side is judged alone, and zero or less keeps the image's own: a 64 by 32 image loaded
  // with cx 128 and cy 0 becomes 128 by 32. The comparison uses the row count, since a top-down
  // height is negative.
  bool resize = (cx > 0 && cx != bitmap->width) || (cy > 0 && cy != rows);
  if (resize && !resample(*bitmap, cx > 0 ? cx : bitmap->width, cy > 0 ? cy : rows)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // This flag later decides whether GetObjectA shows the real depth and bits or those of a device
  // bitmap.
  bitmap->dibSection = (flags & LR_CREATEDIBSECTION) != 0;
  GdiObject object;
  object.kind = GdiKind::Bitmap;
  object.bitmap = std::move(bitmap);
  return static_cast<HBITMAP>(addGdiObject(std::move(object)));
}

HICON loadIcon(HINSTANCE instance, const char* name) {
  if (!name || !IS_INTRESOURCE(name)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  uintptr_t id = reinterpret_cast<uintptr_t>(name);
  // Without an instance the number names a system icon, and just the range 32512 to 32517 is
  // accepted; with one it must be an icon in the program's resources.
  if (!instance) {
    if (id < kFirstSystemIcon || id > kLastSystemIcon) return nullptr;
    return toHandle<HICON>(kSystemIconBase + id);
  }
  if (!resources::hasIcon(static_cast<int>(id))) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return toHandle<HICON>(kProgramIconBase + id);
}

BITMAP describe(const Bitmap& b) {
  BITMAP bm{};
  bm.bmType = 0;
  bm.bmWidth = b.width;
  bm.bmHeight = b.height < 0 ? -b.height : b.height;
  bm.bmPlanes = 1;
  if (b.dibSection) {
    bm.bmWidthBytes = b.stride;
    bm.bmBitsPixel = b.bitsPerPixel;
    // The pointer leads into the bitmap's own storage rather than a copy, so it is good only as
    // long as the object and its bits vector stay as they are.
    bm.bmBits = const_cast<uint8_t*>(b.bits.data());
  } else {
    // A device bitmap has the screen's depth and no reachable bits.
    uint32_t depth = state().screen.bitsPerPixel;
    bm.bmBitsPixel = static_cast<WORD>(depth);
    // Device bitmap rows are padded to 2 bytes, not 4: 5 pixels at 8 bits give (40 + 15) / 16 * 2
    // = 6 bytes, where a DIB row would take 8.
    bm.bmWidthBytes = static_cast<LONG>(((static_cast<uint64_t>(b.width) * depth + 15) / 16) * 2);
    bm.bmBits = nullptr;
  }
  return bm;
}

DIBSECTION describeSection(const Bitmap& b) {
  DIBSECTION ds{};
  ds.dsBm = describe(b);
  ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
  ds.dsBmih.biWidth = b.width;
  // The height keeps its sign here, unlike bmHeight in the BITMAP part, so a caller can still tell
  // the row order.
  ds.dsBmih.biHeight = b.height;
  ds.dsBmih.biPlanes = 1;
  ds.dsBmih.biBitCount = b.bitsPerPixel;
  ds.dsBmih.biCompression = b.compression;
  ds.dsBmih.biSizeImage = static_cast<DWORD>(b.bits.size());
  ds.dsBmih.biClrUsed = static_cast<DWORD>(b.palette.size());
  for (int i = 0; i < 3; ++i) ds.dsBitfields[i] = b.bitfields[i];
  return ds;
}

}  // namespace
}  // namespace platform::win32

using namespace platform::win32;

HANDLE WINAPI LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
  switch (type) {
    case IMAGE_BITMAP: return loadBitmap(name, cx, cy, flags);
    case IMAGE_ICON:
      if (flags & LR_LOADFROMFILE) break;  // icon files are not read
      return loadIcon(instance, name);
    case IMAGE_CURSOR:
      if (flags & LR_LOADFROMFILE) break;
      return LoadCursorA(instance, name);
    default: break;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

int WINAPI GetObjectA(HANDLE handle, int size, LPVOID out) {
  GdiObject* o = findGdiObject(handle);
  if (!o || o->kind != GdiKind::Bitmap || !o->bitmap) return 0;
  const Bitmap& b = *o->bitmap;
  // A null buffer asks for the size needed; the answer is that of BITMAP for DIB sections too.
  if (!out) return sizeof(BITMAP);
  // A DIB section asked for with a smaller buffer falls through to the plain BITMAP, and a buffer
  // too small even for that gets 0 and is not written.
  if (b.dibSection && size >= static_cast<int>(sizeof(DIBSECTION))) {
    DIBSECTION ds = describeSection(b);
    std::memcpy(out, &ds, sizeof(ds));
    return sizeof(DIBSECTION);
  }
  if (size >= static_cast<int>(sizeof(BITMAP))) {
    BITMAP bm = describe(b);
    std::memcpy(out, &bm, sizeof(bm));
    return sizeof(BITMAP);
  }
  return 0;
}

namespace platform::win32 {

int iconResourceOf(HICON icon) {
  uintptr_t value = reinterpret_cast<uintptr_t>(icon);
  // The base itself would be number 0, which serves as the answer for no icon, so it is excluded.
  // System icons lie below the base and also give 0.
  if (value <= kProgramIconBase || value > kProgramIconBase + 0xFFFF) return 0;
  auto id = static_cast<int>(value - kProgramIconBase);
  return resources::hasIcon(id) ? id : 0;
}

}  // namespace platform::win32

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) { return loadIcon(instance, name); }

BOOL WINAPI DestroyIcon(HICON icon) {
  // Icons from resources are shared; destroying one is allowed and changes nothing.
  uintptr_t value = reinterpret_cast<uintptr_t>(icon);
  return value >= kSystemIconBase ? TRUE : FALSE;
}

HMODULE WINAPI GetModuleHandleA(LPCSTR name) {
  // Only the program itself, asked for by a null name, has a module handle; a lookup by name
  // fails.
  if (name) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return toHandle<HMODULE>(kModuleHandle);
}
