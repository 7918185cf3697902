// Texture loading from a file in a whole headless run of the shell: the input is
// the bitmap file (and, when its first byte is odd, also the alpha bitmap beside
// it). A load either fails with a null cell or yields a texture of the bitmap's
// size; the run ends by auto-kill either way.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/testing.h"
#include "shell_state.h"
#include "tarvex.h"

namespace {

int translucent = 0;

void writeFile(const char* name, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(name, "wb");
  if (!file) std::abort();
  if (size) std::fwrite(data, 1, size, file);
  std::fclose(file);
}

int LoadInInitView(LPDIRECTDRAW7, LPDIRECT3D7, LPDIRECT3DDEVICE7, DWORD, DWORD) {
  LPDIRECTDRAWSURFACE7 texture = reinterpret_cast<LPDIRECTDRAWSURFACE7>(1);
  int loaded = D3DFELoadTexture("fuzz.bmp", translucent, &texture);
  if (!loaded && texture != nullptr) std::abort();
  if (loaded) {
    DDSURFACEDESC2 description = {};
    description.dwSize = sizeof(description);
    if (!texture || FAILED(texture->GetSurfaceDesc(&description)) || description.dwWidth == 0) std::abort();
  }
  return 1;
}

const D3DFEApplication application = {nullptr, nullptr, nullptr, LoadInInitView, nullptr, nullptr};

// Alpha bitmaps are looked up as "t" + the name, so the files sit in a directory
// of their own and are named without one.
bool enterScratchDirectory() {
  const char* dir = std::getenv("TMPDIR");
  std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/vantrel_fuzz_texture_XXXXXX";
  return mkdtemp(pattern.data()) && chdir(pattern.c_str()) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool inScratch = enterScratchDirectory();
  if (!inScratch || size < 1) return 0;
  translucent = data[0] & 1;
  writeFile("fuzz.bmp", data + 1, size - 1);
  if (translucent) writeFile("tfuzz.bmp", data + 1, size - 1);
  platform::testing::reset();
  platform::testing::setDebugEcho(false);
  D3DFERegisterApplication(&application);
  char commandLine[] = "-AUTOKILL_TIME=0 -RGBDEVICE";
  if (D3DFEWinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT) != D3DFE_EXIT_AUTOKILL)
    std::abort();
  std::remove("fuzz.bmp");
  std::remove("tfuzz.bmp");
  return 0;
}
