/*
 * Turns a BMP image held in memory into a Bitmap. parseBmp has readHeader bring the different
 * information headers into one Header and checkHeader refuse what is not supported; then it takes
 * the bit fields, the colour table and the pixels. The order matters, because the later size sums
 * and shifts rely on the sides and depth having been bounded. A failing step returns false with
 * its reason in why, and the result is built in a local Bitmap, so a refused file leaves the
 * caller's bitmap untouched.
 */
#include "win32/bmp.h"

#include <cstring>
#include <limits>

namespace platform::win32 {
namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr int64_t kMaxSide = 32768;
constexpr uint64_t kMaxPixelBytes = 256u << 20;

uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift, since a top byte of 0x80 or more shifted by 24 would not
// fit a signed int. Reading bytewise also spares the caller any alignment.
uint32_t read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

struct Header {
  uint32_t size = 0;
  int64_t width = 0;
  int64_t height = 0;
  uint16_t planes = 0;
  uint16_t bitCount = 0;
  uint32_t compression = BI_RGB;
  uint32_t colorsUsed = 0;
  uint32_t masks[3] = {0, 0, 0};
  bool masksInHeader = false;
};

bool readHeader(const uint8_t* data, size_t size, Header& h, std::string& why) {
  // The extra 4 bytes are the information header's own size field, which must be readable before
  // the layout is known.
  if (size < kFileHeaderSize + 4) {
    why = "file too short for its headers";
    return false;
  }
  h.size = read32(data + kFileHeaderSize);
  bool known = h.size == kCoreHeaderSize || h.size == 40 || h.size == 52 || h.size == 56 || h.size == 64 ||
               h.size == 108 || h.size == 124;
  if (!known) {
    why = "unsupported information header of " + std::to_string(h.size) + " bytes";
    return false;
  }
  if (size < kFileHeaderSize + h.size) {
    why = "file too short for its information header";
    return false;
  }
  const uint8_t* p = data + kFileHeaderSize;
  // This short header has unsigned 16-bit sides and no compression or colour count, so the
  // defaults in Header stand for those.
  if (h.size == kCoreHeaderSize) {
    h.width = read16(p + 4);
    h.height = read16(p + 6);
    h.planes = read16(p + 8);
    h.bitCount = read16(p + 10);
    return true;
  }
  h.width = static_cast<int32_t>(read32(p + 4));
  // The cast through int32_t keeps the sign: a negative height means the rows are stored top-down.
  h.height = static_cast<int32_t>(read32(p + 8));
  h.planes = read16(p + 12);
  h.bitCount = read16(p + 14);
  h.compression = read32(p + 16);
  h.colorsUsed = read32(p + 32);
  if (h.size >= 52) {
    h.masksInHeader = true;
    for (int i = 0; i < 3; ++i) h.masks[i] = read32(p + 40 + 4 * i);
  }
  return true;
}

bool checkHeader(const Header& h, std::string& why) {
  if (h.width <= 0 || h.width > kMaxSide || h.height == 0 || h.height > kMaxSide || h.height < -kMaxSide) {
    why = "bad dimensions";
    return false;
  }
  if (h.planes != 1) {
    why = "bad plane count";
    return false;
  }
  uint16_t b = h.bitCount;
  if (b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32) {
    why = "unsupported depth of " + std::to_string(b) + " bits";
    return false;
  }
  bool bitfields = h.compression == BI_BITFIELDS && (b == 16 || b == 32);
  if (h.compression != BI_RGB && !bitfields) {
    why = "unsupported compression " + std::to_string(h.compression);
    return false;
  }
  if (h.height < 0 && h.compression != BI_RGB && !bitfields) {
    why = "top-down bitmaps cannot be compressed";
    return false;
  }
  return true;
}

bool readPalette(const uint8_t* data, size_t size, const Header& h, size_t offset, Bitmap& out, std::string& why) {
  if (h.bitCount > 8) return true;
  uint32_t maximum = 1u << h.bitCount;
  // A colour count of zero means the full table, so a 4-bit image then has 16 entries.
  uint32_t count = h.colorsUsed ? h.colorsUsed : maximum;
  if (count > maximum) {
    why = "colour table larger than the depth allows";
    return false;
  }
  // The short header goes with 3-byte entries; the others have a fourth byte, which is dropped and
  // stored as 0.
  size_t entrySize = h.size == kCoreHeaderSize ? 3 : 4;
  // Testing the offset first keeps the subtraction from wrapping, and dividing the remainder
  // avoids a product that could overflow.
  if (offset > size || (size - offset) / entrySize < count) {
    why = "file too short for its colour table";
    return false;
  }
  out.palette.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = data + offset + i * entrySize;
    out.palette[i] = RGBQUAD{e[0], e[1], e[2], 0};
  }
  return true;
}

}  // namespace

bool parseBmp(const uint8_t* data, size_t size, Bitmap& out, std::string& why) {
  if (!data || size < kFileHeaderSize || data[0] != 'B' || data[1] != 'M') {
    why = "not a BMP file";
    return false;
  }
  Header h;
  if (!readHeader(data, size, h, why) || !checkHeader(h, why)) return false;
  Bitmap bitmap;
  bitmap.width = static_cast<LONG>(h.width);
  bitmap.height = static_cast<LONG>(h.height);
  bitmap.bitsPerPixel = h.bitCount;
  bitmap.compression = h.compression;
  size_t tableOffset = kFileHeaderSize + h.size;
  // When the header does not hold the masks, they follow it as 12 bytes and push the colour table
  // back by as much.
  if (h.compression == BI_BITFIELDS) {
    if (!h.masksInHeader) {
      if (size < tableOffset + 12) {
        why = "file too short for its bit fields";
        return false;
      }
      for (int i = 0; i < 3; ++i) bitmap.bitfields[i] = read32(data + tableOffset + 4 * i);
      tableOffset += 12;
    } else {
      for (int i = 0; i < 3; ++i) bitmap.bitfields[i] = h.masks[i];
    }
  }
  if (!readPalette(data, size, h, tableOffset, bitmap, why)) return false;
  // Rows are padded to 4 bytes: 33 pixels at 1 bit give (33 + 31) / 32 * 4 = 8 bytes.
  uint64_t stride = ((static_cast<uint64_t>(h.width) * h.bitCount + 31) / 32) * 4;
  uint64_t rows = static_cast<uint64_t>(h.height < 0 ? -h.height : h.height);
  // With sides of at most 32768 and 32 bits per pixel this is at most 131072 * 32768, or 4 GiB, so
  // it cannot overflow 64 bits before the limit is applied.
  uint64_t pixelBytes = stride * rows;
  if (pixelBytes > kMaxPixelBytes) {
    why = "image too large";
    return false;
  }
  uint64_t offset = read32(data + 10);
  // The pixels may not start inside the headers. As the offset is known not to exceed size by the
  // time of the last test, size - offset cannot wrap.
  if (offset < kFileHeaderSize + h.size || offset > size || size - offset < pixelBytes) {
    why = "pixel data missing or truncated";
    return false;
  }
  bitmap.stride = static_cast<LONG>(stride);
  bitmap.bits.assign(data + offset, data + offset + pixelBytes);
  out = std::move(bitmap);
  return true;
}

}  // namespace platform::win32
