// LoadImageA reading a bitmap file of any bytes, as the shell asks for textures,
// also with a size to stretch to (taken from the input's first two bytes).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/testing.h"
#include "platform/win32.h"

namespace {

std::string inputFile() {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/vantrel_fuzz_image_" + std::to_string(::getpid()) + ".bmp";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (platform::testing::reset(), platform::testing::setDebugEcho(false), true);
  (void)started;
  static const std::string path = inputFile();
  if (size < 2) return 0;
  const int cx = data[0] & 0x3F, cy = data[1] & 0x3F;  // 0 keeps the file's own size
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  std::fwrite(data + 2, 1, size - 2, file);
  std::fclose(file);
  HANDLE image = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, cx, cy, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
  if (image) {
    DIBSECTION section = {};
    if (GetObjectA(image, sizeof(section), &section) != static_cast<int>(sizeof(section))) std::abort();
    if ((cx && section.dsBm.bmWidth != cx) || (cy && section.dsBm.bmHeight != cy)) std::abort();
    DeleteObject(image);
  }
  std::remove(path.c_str());
  return 0;
}
