// The BMP reader on any bytes: it must refuse what it cannot read, and what it
// accepts must describe pixels that lie inside what it kept.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "win32/bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::win32::Bitmap bitmap;
  std::string why;
  if (!platform::win32::parseBmp(data, size, bitmap, why)) {
    if (why.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  const uint64_t rows = bitmap.height < 0 ? -static_cast<int64_t>(bitmap.height) : bitmap.height;
  if (bitmap.width <= 0 || rows == 0 || bitmap.stride <= 0) std::abort();
  const uint64_t rowBits = static_cast<uint64_t>(bitmap.width) * bitmap.bitsPerPixel;
  if (static_cast<uint64_t>(bitmap.stride) * 8 < rowBits) std::abort();
  if (bitmap.bits.size() < static_cast<uint64_t>(bitmap.stride) * rows) std::abort();
  // Touch the last byte of every row: a short buffer shows under AddressSanitizer.
  volatile uint8_t sink = 0;
  for (uint64_t y = 0; y < rows; ++y) sink = sink + bitmap.bits[y * bitmap.stride + bitmap.stride - 1];
  return 0;
}
