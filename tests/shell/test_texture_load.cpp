// The shell's texture loading, run inside a real InitView: the choice of the opaque
// and translucent formats, the pixel conversion read back from the texture, the
// limits, every refusal and failure, and what a failure leaves behind.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "test_window_script.h"

namespace {

namespace fs = std::filesystem;
using platform::PixelFormatSpec;

// Flag bits of a DirectDraw pixel format, with the values of the DDPF_ constants.
constexpr uint32_t kRgb = 0x40, kAlpha = 0x1, kPalette8 = 0x20, kLuminance = 0x20000, kFourCC = 0x4;

PixelFormatSpec rgbFormat(uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a = 0) {
  PixelFormatSpec f;
  // The alpha flag follows the mask, so a format built without an alpha mask is opaque by its
  // flags as well.
  f.flags = kRgb | (a ? kAlpha : 0);
  f.bitCount = bits;
  f.redMask = r;
  f.greenMask = g;
  f.blueMask = b;
  f.alphaMask = a;
  return f;
}
// For formats that are to be skipped because of their flags; no colour masks are set.
PixelFormatSpec otherFormat(uint32_t flags, uint32_t bits) {
  PixelFormatSpec f;
  f.flags = flags;
  f.bitCount = bits;
  return f;
}
// The digits in these names are bit counts, with alpha in front where there are four: k1555 has 1
// alpha bit and 5 for each colour. k8332 is a 16-bit format with only 8 colour bits.
const PixelFormatSpec k565 = rgbFormat(16, 0xF800, 0x07E0, 0x001F);
const PixelFormatSpec k555 = rgbFormat(16, 0x7C00, 0x03E0, 0x001F);
const PixelFormatSpec k1555 = rgbFormat(16, 0x7C00, 0x03E0, 0x001F, 0x8000);
const PixelFormatSpec k4444 = rgbFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000);
const PixelFormatSpec k332 = rgbFormat(8, 0xE0, 0x1C, 0x03);
const PixelFormatSpec k8332 = rgbFormat(16, 0xE0, 0x1C, 0x03, 0xFF00);
const PixelFormatSpec kX888 = rgbFormat(32, 0xFF0000, 0x00FF00, 0x0000FF);
const PixelFormatSpec k8888 = rgbFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000);

// A picture, top row first, pixels 0xRRGGBB.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

Picture filled(int width, int height, uint32_t rgb) { return {width, height, std::vector<uint32_t>(width * height, rgb)}; }

void putLe(std::string& out, uint32_t value, int bytes) {
  // The low byte goes first. A pixel 0xRRGGBB written with 3 bytes therefore comes out as blue,
  // green, red, the order a BMP needs.
  for (int i = 0; i < bytes; i++) out.push_back((char)((value >> (8 * i)) & 0xFF));
}

// A BMP file written independently of the platform: BITMAPFILEHEADER,
// BITMAPINFOHEADER, rows bottom-up padded to 4 bytes.
std::string bmpBytes(const Picture& p, int bitsPerPixel = 24) {
  int bytesPerPixel = bitsPerPixel / 8;
  // Rounds a row up to a multiple of 4 bytes: 3 pixels at 24 bits are 9 bytes, and (9 + 3) & ~3
  // gives 12.
  int stride = (p.width * bytesPerPixel + 3) & ~3;
  std::string pixels;
  for (int row = p.height - 1; row >= 0; row--) {
    for (int x = 0; x < p.width; x++) {
      uint32_t rgb = p.pixels[row * p.width + x];
      putLe(pixels, rgb & 0xFFFFFF, 3);
      // Fills the fourth byte of a 32-bit pixel, so that such a file is complete and can be
      // refused only for its depth.
      if (bytesPerPixel == 4) pixels.push_back((char)0xFF);
    }
    pixels.append(stride - p.width * bytesPerPixel, '\0');
  }
  std::string out = "BM";
  putLe(out, 14 + 40 + (uint32_t)pixels.size(), 4);
  putLe(out, 0, 4);
  putLe(out, 14 + 40, 4);
  putLe(out, 40, 4);
  putLe(out, (uint32_t)p.width, 4);
  // A positive height declares the rows as stored bottom-up, which must agree with the loop above
  // that starts with the last row.
  putLe(out, (uint32_t)p.height, 4);
  putLe(out, 1, 2);
  putLe(out, (uint32_t)bitsPerPixel, 2);
  putLe(out, 0, 4);  // BI_RGB
  putLe(out, (uint32_t)pixels.size(), 4);
  putLe(out, 2835, 4);
  putLe(out, 2835, 4);
  putLe(out, 0, 4);
  putLe(out, 0, 4);
  return out + pixels;
}

// What InitView does in each test, and what it saw.
std::function<void()> initViewAction;
// A plain function that forwards to the std::function above, which can hold a lambda with
// captures.
void runInitViewAction() {
  if (initViewAction) initViewAction();
}

struct LoadResult {
  // A load returns 0 or 1, so -1 still standing after the run shows that no load took place.
  int result = -1;
  LPDIRECTDRAWSURFACE7 surface = nullptr;
  DWORD textureCount = 0;
  std::vector<uint16_t> texels16;  // the texture's first rows, read back
  std::vector<uint8_t> texels8;
  DDSURFACEDESC2 description{};
};

// Reads the texture's texels (16- or 8-bit) row by row.
void readTexture(LPDIRECTDRAWSURFACE7 surface, LoadResult& out) {
  DDSURFACEDESC2 d{};
  // DirectDraw checks the structure's size field, so it must be set before Lock.
  d.dwSize = sizeof(d);
  ASSERT_EQ(surface->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
  out.description = d;
  const BYTE* bits = (const BYTE*)d.lpSurface;
  for (DWORD y = 0; y < d.dwHeight; y++) {
    for (DWORD x = 0; x < d.dwWidth; x++) {
      // Rows are pitch bytes apart, which can be more than the texels need, so the address is
      // computed from lPitch and not from the width.
      const BYTE* t = bits + (size_t)y * d.lPitch;
      // Sixteen-bit texels are put together from two bytes, low byte first. At any other depth
      // except 8 nothing is stored and both vectors stay empty.
      if (d.ddpfPixelFormat.dwRGBBitCount == 16)
        out.texels16.push_back((uint16_t)(t[2 * x] | (t[2 * x + 1] << 8)));
      else if (d.ddpfPixelFormat.dwRGBBitCount == 8)
        out.texels8.push_back(t[x]);
    }
  }
  surface->Unlock(nullptr);
}

// Gives each test its own directory as the current one and runs its loads inside InitView, where
// the device exists. Results are copied into LoadResult there and checked after the program has
// ended, when the surfaces may no longer be used.
class TextureLoadTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The test's name is part of the path, so tests running at the same time do not share files.
    // Leftovers of an earlier run are removed before the directory is created.
    directory = fs::temp_directory_path() /
                ("vantrel-texture-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(directory);
    fs::create_directories(directory);
    previous = fs::current_path();
    // Alpha bitmaps are found as "t" + the name, so names are relative.
    fs::current_path(directory);
    initViewAction = nullptr;
  }
  void TearDown() override {
    initViewAction = nullptr;
    // The directory must stop being the current one before it is deleted, since Windows does not
    // remove a directory that is in use this way.
    fs::current_path(previous);
    fs::remove_all(directory);
    ShellTest::TearDown();
  }

  void write(const std::string& name, const std::string& bytes) {
    // Binary mode keeps bytes of value 10 from being expanded to line ends on Windows. The stream
    // is a temporary, so the file is closed and complete when the statement ends.
    std::ofstream(directory / name, std::ios::binary) << bytes;
  }
  void writeBmp(const std::string& name, const Picture& p, int bitsPerPixel = 24) {
    write(name, bmpBytes(p, bitsPerPixel));
  }

  // Starts on the default machine with device `formats` for every device of driver 0.
  void useTextureFormats(const std::vector<PixelFormatSpec>& formats, uint32_t textureMemory = 0) {
    platform::MachineSpec m = platform::defaultMachine(1024, 768, 32);
    // The list goes to every device, so that choosing another one on the command line does not
    // change the formats a test works with.
    for (auto& device : m.drivers[0].devices) device.textureFormats = formats;
    m.drivers[0].textureMemory = textureMemory;
    startMachine(m);
  }

  // Runs the shell; InitView runs `action` once (the first set-up only).
  void runWithInitView(std::function<void()> action, const char* commandLine = "-RGBDEVICE") {
    bool done = false;
    initViewAction = [&done, action]() {
      // The view can be initialised more than once in a run. A second pass would load again and
      // overwrite the results the test wants to check.
      if (done) return;
      done = true;
      action();
    };
    testApp.onInitView = runInitViewAction;
    script::arm({});
    EXPECT_EQ(runShell(commandLine), 0);
    // Without this, a run that never reached InitView would show up only as odd initial values in
    // the caller.
    EXPECT_TRUE(done);
  }

  static LoadResult load(const char* name, int translucent, bool read = true) {
    LoadResult r;
    r.surface = (LPDIRECTDRAWSURFACE7)0x1;  // a failure must overwrite it
    r.result = D3DFELoadTexture(name, translucent, &r.surface);
    // The count is taken directly after the load, because the shell's own value can change before
    // the test checks it.
    r.textureCount = shell.textureCount;
    // A failed load leaves no surface to lock. Callers pass read as false when the texels do not
    // matter to the test.
    if (r.result && read) readTexture(r.surface, r);
    return r;
  }

  fs::path directory;
  fs::path previous;
};

// ---------------------------------------------------------------------------
// Format choice
// ---------------------------------------------------------------------------

struct ChoiceCase {
  const char* what;
  std::vector<PixelFormatSpec> formats;
  // Rows counts the formats the shell keeps, and the two fields below are indices into those rows,
  // not into the list given to the device. In the palette case 5-6-5 is entry 1 of the input but
  // row 0, and 4-4-4-4 is entry 4 but row 1. An index of -1 means that none was found.
  DWORD rows;
  int opaque;
  int translucent;
};

TEST_F(TextureLoadTest, OpaqueAndTranslucentFormatsFollowTheChoiceRules) {
  // Three skipped formats, 29 rows of 32 bits and then 5-5-5 as row 29 fill the table of thirty.
  // The 5-6-5 after it would be the better choice, so an opaque result of 29 proves that it was
  // not looked at.
  std::vector<PixelFormatSpec> many(3, otherFormat(kLuminance, 8));  // skipped: do not count
  many.insert(many.end(), 29, k8888);
  many.push_back(k555);  // the 30th row
  many.push_back(k565);  // the 31st: ignored
  const ChoiceCase cases[] = {
      {"5-6-5 before 5-5-5, 4-4-4-4 before 1-5-5-5", {k555, k565, k1555, k4444}, 4, 1, 3},
      {"the first of equal depths wins", {k4444, k1555, k565, k555, k4444}, 5, 2, 0},
      {"palettes, FourCC and luminance are skipped", {otherFormat(kPalette8, 8), k565, otherFormat(kFourCC, 16),
                                                      otherFormat(kLuminance, 8), k4444}, 2, 0, 1},
      {"3-3-2 with 8 alpha bits is skipped", {k8332, k332}, 1, 0, -1},
      {"32-bit formats never win", {kX888, k8888, k332}, 3, 2, -1},
      {"thirty rows at most", many, 30, 29, -1},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.what);
    useTextureFormats(c.formats);
    DWORD rows = 0;
    // The starting values differ from -1, which is a genuine answer here, so a value that was
    // never written cannot pass for it.
    int opaque = -2, translucent = -2, listed = -1;
    runWithInitView([&]() {
      listed = D3DFEListTextureFormats(shell.device);
      rows = shell.textureFormatCount;
      opaque = shell.opaqueTextureFormat;
      translucent = shell.translucentTextureFormat;
    });
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(opaque, c.opaque);
    EXPECT_EQ(translucent, c.translucent);
    EXPECT_EQ(logged("Tarvex *WARNING* : No translucent texture format was found.\n"), c.translucent == -1);
  }
}

TEST_F(TextureLoadTest, DeviceWithoutSmallOpaqueFormatRefusesEveryLoad) {
  // Both formats are listed, but neither has the depth the choice accepts. One warning comes from
  // the listing and a second from the load that needed an opaque format.
  useTextureFormats({kX888, k8888});
  writeBmp("a.bmp", filled(2, 2, 0xFFFFFF));
  LoadResult r;
  runWithInitView([&]() { r = load("a.bmp", 0); });
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.surface, nullptr);
  EXPECT_TRUE(logged("Tarvex *WARNING* : No opaque texture format was found.\n"));
  EXPECT_TRUE(logged("Tarvex *WARNING* : No Opaque format supported.\n"));
}

TEST_F(TextureLoadTest, FailedEnumerationRefusesTheLoad) {
  writeBmp("a.bmp", filled(2, 2, 0xFFFFFF));
  LoadResult r;
  runWithInitView([&]() {
    // The failure is set up inside InitView, directly before the load, so that it strikes the
    // enumeration made by the load itself.
    platform::testing::injectDxFailure("IDirect3DDevice7::EnumTextureFormats", DDERR_GENERIC);
    r = load("a.bmp", 0);
  });
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.surface, nullptr);
  EXPECT_TRUE(logged("Tarvex *ERROR* : Enumeration of texture formats failed."));
  EXPECT_TRUE(logged("Tarvex *WARNING* : No texture format supported.\n"));
}

// ---------------------------------------------------------------------------
// Conversion
// ---------------------------------------------------------------------------

TEST_F(TextureLoadTest, PixelsAreConvertedTopRowFirstIntoTheChosenFormat) {
  // Top row: orange, white; bottom row: blue, black.
  Picture p{2, 2, {0xFF8000, 0xFFFFFF, 0x0000FF, 0x000000}};
  writeBmp("p.bmp", p);
  // The red bytes are FF, 80, 00 and 10, which give the alpha digits F, 8, 0 and 1. The last pixel
  // has green F0, so reading alpha from another channel than red would give F instead of 1.
  writeBmp("tp.bmp", Picture{2, 2, {0xFFFFFF, 0x808080, 0x000000, 0x10F010}});
  LoadResult opaque, translucent;
  runWithInitView([&]() {
    opaque = load("p.bmp", 0);
    translucent = load("p.bmp", 1);
  });
  ASSERT_EQ(opaque.result, 1);
  ASSERT_EQ(translucent.result, 1);
  // 5-6-5: red 255, green 128, blue 0 gives 0xFC00.
  EXPECT_EQ(opaque.texels16, (std::vector<uint16_t>{0xFC00, 0xFFFF, 0x001F, 0x0000}));
  // 4-4-4-4: alpha from the red byte of the "t" bitmap; alpha 255 and the same colour give 0xFF80.
  EXPECT_EQ(translucent.texels16, (std::vector<uint16_t>{0xFF80, 0x8FFF, 0x000F, 0x1000}));
  // The bitmap with the alpha values is only a source: two loads make two textures, although three
  // bitmaps were read.
  EXPECT_EQ(translucent.textureCount, 2u);
  // The four digits are the bits of red, green, blue and alpha in the chosen format. The size is 2
  // * 2 texels of 2 bytes each, 8 bytes.
  EXPECT_TRUE(logged("Tarvex : Loading texture from file : p.bmp (2*2) 5650  -> 8 Bytes\n"));
  EXPECT_TRUE(logged("Tarvex : Loading texture from file : (t)p.bmp (2*2) 4444  -> 8 Bytes\n"));
}

// Files are found as Windows finds them, without regard to case: the alpha bitmap
// of "BMP_WING" is asked for as "tBMP_WING" and stored as "TBMP_WING".
TEST_F(TextureLoadTest, FilesAreFoundWithoutRegardToCase) {
  writeBmp("BMP_WING", filled(2, 2, 0xFF8000));
  writeBmp("TBMP_WING", filled(2, 2, 0xFFFFFF));
  fs::create_directory(directory / "Maps");
  writeBmp("Maps/Sky.bmp", filled(2, 2, 0x0000FF));
  // Where the file system itself ignores case, the second write replaces the first file. The
  // expected black texel holds there as well.
  writeBmp("exact.bmp", filled(1, 1, 0xFFFFFF));
  writeBmp("EXACT.BMP", filled(1, 1, 0x000000));
  LoadResult wing, sky, exact;
  runWithInitView([&]() {
    wing = load("BMP_WING", 1);
    // Here both the directory and the file name differ in case from what is on disk.
    sky = load("maps/SKY.BMP", 0);
    exact = load("EXACT.BMP", 0);  // the exact name wins over another case
  });
  ASSERT_EQ(wing.result, 1);
  EXPECT_EQ(wing.texels16, (std::vector<uint16_t>(4, 0xFF80)));
  ASSERT_EQ(sky.result, 1);
  EXPECT_EQ(sky.texels16, (std::vector<uint16_t>(4, 0x001F)));
  ASSERT_EQ(exact.result, 1);
  EXPECT_EQ(exact.texels16, (std::vector<uint16_t>{0x0000}));
}

TEST_F(TextureLoadTest, EightBitFormatsAreWrittenOneBytePerTexel) {
  useTextureFormats({k332});
  // Three pixels take 9 bytes and are padded to 12, so an odd width also shows that the padding is
  // not read as texels.
  writeBmp("p.bmp", Picture{3, 1, {0xFF8000, 0x0000FF, 0x204060}});
  LoadResult r;
  runWithInitView([&]() { r = load("p.bmp", 0); });
  ASSERT_EQ(r.result, 1);
  // (255 >> 5) << 5 | (128 >> 5) << 2 | 0; 0 | 0 | 255 >> 6; 1 << 5 | 2 << 2 | 1.
  EXPECT_EQ(r.texels8, (std::vector<uint8_t>{0xF0, 0x03, 0x29}));
  EXPECT_TRUE(logged("Tarvex : Loading texture from file : p.bmp (3*1) 3320  -> 3 Bytes\n"));
}

TEST_F(TextureLoadTest, TranslucentLoadWithoutAlphaFormatIsForcedOpaque) {
  useTextureFormats({k555, k565});
  writeBmp("p.bmp", filled(2, 1, 0xFF8000));
  LoadResult opaque, translucent;
  runWithInitView([&]() {
    opaque = load("p.bmp", 0);
    // Checked between the two loads, so that the warning found later can come only from the
    // translucent one.
    EXPECT_FALSE(logged("Texture forced to opaque"));
    translucent = load("p.bmp", 1);  // no "tp.bmp" needed
  });
  ASSERT_EQ(translucent.result, 1);
  EXPECT_TRUE(logged("Tarvex *WARNING* : No Translucent texture format was found\nTexture forced to opaque.\n"));
  EXPECT_EQ(translucent.texels16, (std::vector<uint16_t>{0xFC00, 0xFC00}));
  // The red mask shows that the fallback took the 5-6-5 format, the same one an opaque load gets,
  // and not the 5-5-5 listed before it.
  EXPECT_EQ(translucent.description.ddpfPixelFormat.dwRBitMask, 0xF800u);
}

// Hardware devices get driver-managed textures, software devices system-memory ones.
TEST_F(TextureLoadTest, TextureSurfaceKindFollowsTheDevice) {
  writeBmp("p.bmp", filled(4, 4, 0x123456));
  // The first run uses the RGB software device, the second the default choice, which is a hardware
  // device on this machine.
  for (const char* commandLine : {"-RGBDEVICE", ""}) {
    SCOPED_TRACE(commandLine);
    startMachine(platform::defaultMachine(1024, 768, 32));
    LoadResult r;
    bool hardware = false;
    DDSURFACEDESC2 d{};
    runWithInitView([&]() {
      r = load("p.bmp", 0, false);
      hardware = devices[shell.deviceIndex][shell.driverIndex].hardware;
      d.dwSize = sizeof(d);
      if (r.result) {
        EXPECT_EQ(r.surface->GetSurfaceDesc(&d), DD_OK);
      }
    }, commandLine);
    ASSERT_EQ(r.result, 1);
    EXPECT_EQ(hardware, *commandLine == '\0');
    EXPECT_NE(d.ddsCaps.dwCaps & DDSCAPS_TEXTURE, 0u);
    // The two kinds exclude each other: each device type must have its own flag set and the other
    // one clear.
    EXPECT_EQ((d.ddsCaps.dwCaps2 & DDSCAPS2_TEXTUREMANAGE) != 0, hardware);
    EXPECT_EQ((d.ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY) != 0, !hardware);
  }
}

// ---------------------------------------------------------------------------
// Refusals and failures
// ---------------------------------------------------------------------------

TEST_F(TextureLoadTest, MissingBitmapsAreNamedInTheWarning) {
  writeBmp("colour.bmp", filled(2, 2, 0));
  LoadResult missing, missingAlpha;
  runWithInitView([&]() {
    missing = load("nothing.bmp", 0);
    // The colour bitmap exists and only its alpha partner is missing, so the warning must name the
    // file with the "t" in front.
    missingAlpha = load("colour.bmp", 1);
  });
  EXPECT_EQ(missing.result, 0);
  EXPECT_EQ(missing.surface, nullptr);
  EXPECT_TRUE(logged("Tarvex *WARNING* : File nothing.bmp not found\n"));
  EXPECT_EQ(missingAlpha.result, 0);
  EXPECT_EQ(missingAlpha.surface, nullptr);
  EXPECT_TRUE(logged("Tarvex *WARNING* : File tcolour.bmp not found.\n"));
  // Neither refusal may use up a place in the texture count.
  EXPECT_EQ(missingAlpha.textureCount, 0u);
}

TEST_F(TextureLoadTest, AlphaBitmapOfAnotherSizeFailsAfterTheMemoryCheck) {
  writeBmp("big.bmp", filled(128, 128, 0xFFFFFF));
  writeBmp("tbig.bmp", filled(64, 64, 0xFFFFFF));
  LoadResult r;
  runWithInitView([&]() { r = load("big.bmp", 1); });
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.surface, nullptr);
  EXPECT_TRUE(logged("Tarvex *WARNING* : Dimensions of texture and translucent texture do not match.\n"));
  // The line announcing the load is written only after the sizes have been compared, so a mismatch
  // must not leave it in the log.
  EXPECT_FALSE(logged("Loading texture"));
}

// 128 x 128 at 16 bits needs 32768 bytes; the texture pool holds 16384.
TEST_F(TextureLoadTest, TextureLargerThanTheFreeTextureMemoryIsRefusedUnlessChecksAreOff) {
  writeBmp("big.bmp", filled(128, 128, 0xFFFFFF));
  writeBmp("tbig.bmp", filled(64, 64, 0xFFFFFF));
  for (const char* commandLine : {"", "-NOMEMORYCHECK"}) {
    SCOPED_TRACE(commandLine);
    useTextureFormats({k565, k4444}, 16384);
    LoadResult opaque, translucent;
    runWithInitView([&]() {
      opaque = load("big.bmp", 0, false);
      // This load has two faults, too little memory and an alpha bitmap of another size. The
      // message that appears tells which check ran first: with checks on it stops at the memory,
      // with -NOMEMORYCHECK it gets as far as the sizes.
      translucent = load("big.bmp", 1, false);
    }, commandLine);
    bool checked = *commandLine == '\0';
    EXPECT_EQ(opaque.result, checked ? 0 : 1);
    EXPECT_EQ(logged("Tarvex *WARNING* : Not enough memory to allocate texture.\n"), checked);
    // The memory check comes before the size comparison.
    EXPECT_EQ(translucent.result, 0);
    EXPECT_EQ(logged("do not match"), !checked);
  }
}

TEST_F(TextureLoadTest, The257thTextureIsRefusedAndTheOthersStay) {
  writeBmp("p.bmp", filled(1, 1, 0xFF0000));
  std::vector<LPDIRECTDRAWSURFACE7> loaded;
  LoadResult last;
  runWithInitView([&]() {
    for (int i = 0; i < 256; i++) {
      LPDIRECTDRAWSURFACE7 s = nullptr;
      // Only successful loads are kept, so the size check after the run also proves that all 256
      // worked.
      if (D3DFELoadTexture("p.bmp", 0, &s)) loaded.push_back(s);
    }
    last = load("p.bmp", 0, false);
    // Textures stand in the table in the order they were loaded. The comparison is made after the
    // refused load, to show that it moved or replaced nothing.
    for (int i = 0; i < 256; i++) EXPECT_EQ(textureTable[i], loaded[i]);
    LoadResult first;
    readTexture(loaded[0], first);
    // The first texture can still be locked and holds full red in 5-6-5, which is 0xF800.
    EXPECT_EQ(first.texels16, std::vector<uint16_t>{0xF800});
  });
  EXPECT_EQ(loaded.size(), 256u);
  EXPECT_EQ(last.result, 0);
  EXPECT_EQ(last.surface, nullptr);
  EXPECT_EQ(last.textureCount, 256u);
  EXPECT_TRUE(logged("Tarvex *WARNING* : Reached maximum number of textures.\n"));
}

TEST_F(TextureLoadTest, UnreadableBitmapFilesFailCleanly) {
  // An 8x8 picture has rows of 24 bytes: 54 bytes of headers and 192 of pixels, 246 in all. The
  // cases below are this file damaged in different places, or data that was never a bitmap.
  std::string good = bmpBytes(filled(8, 8, 0x00FF00));
  writeBmp("deep.bmp", filled(2, 2, 0xFF0000), 32);
  // Half of the file is 123 bytes, so the headers are whole and the pixel data breaks off.
  write("short.bmp", good.substr(0, good.size() / 2));
  // Twenty bytes end inside the second header, 6 bytes after the file header of 14.
  write("header.bmp", good.substr(0, 20));
  write("noise.bmp", std::string(300, '\x5A'));
  write("empty.bmp", "");
  std::string huge = good;
  huge[18] = huge[19] = huge[20] = (char)0x7F;  // width near 2^31 with 256 bytes of pixels
  write("huge.bmp", huge);
  const char* names[] = {"deep.bmp", "short.bmp", "header.bmp", "noise.bmp", "empty.bmp", "huge.bmp"};
  std::vector<LoadResult> results;
  runWithInitView([&]() {
    for (const char* name : names) results.push_back(load(name, 0, false));
  });
  // The loop below uses one index for both lists, so their sizes must agree before it starts.
  ASSERT_EQ(results.size(), std::size(names));
  for (size_t i = 0; i < results.size(); i++) {
    EXPECT_EQ(results[i].result, 0) << names[i];
    EXPECT_EQ(results[i].surface, nullptr) << names[i];
    EXPECT_EQ(results[i].textureCount, 0u) << names[i];
  }
  EXPECT_FALSE(logged("Loading texture"));
  // This file is well formed and only has the wrong depth, so it gets a message of its own; the
  // damaged ones share another.
  EXPECT_TRUE(logged("Tarvex *WARNING* : deep.bmp has 32 bits per pixel; textures are loaded from 24-bit bitmaps only.\n"));
  // A file that is there is never reported as missing.
  EXPECT_FALSE(logged("not found"));
  for (const char* name : {"short.bmp", "header.bmp", "noise.bmp", "empty.bmp", "huge.bmp"})
    EXPECT_TRUE(logged(std::string("Tarvex *WARNING* : ") + name + " is not a valid 24-bit bitmap.\n")) << name;
}

TEST_F(TextureLoadTest, CorruptAlphaBitmapIsNotReportedAsMissing) {
  writeBmp("colour.bmp", filled(2, 2, 0));
  write("tcolour.bmp", std::string(100, '\x5A'));
  LoadResult r;
  runWithInitView([&]() { r = load("colour.bmp", 1); });
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.surface, nullptr);
  EXPECT_TRUE(logged("Tarvex *WARNING* : tcolour.bmp is not a valid 24-bit bitmap.\n"));
  EXPECT_FALSE(logged("not found"));
}

// What AppStart saw when it tried to load before any device existed.
LPDIRECTDRAWSURFACE7 cellBeforeSetUp;
// Both values are globals because the AppStart callback is a lambda without captures.
int resultBeforeSetUp;

TEST_F(TextureLoadTest, BadCallsAreRefusedBeforeAnythingIsLoaded) {
  writeBmp("p.bmp", filled(1, 1, 0));
  // A recognisable value that the call must leave alone. Before set-up the load returns without
  // touching the cell, whereas failures inside InitView set it to null.
  cellBeforeSetUp = (LPDIRECTDRAWSURFACE7)0x1;
  resultBeforeSetUp = -1;
  testApp.onStart = []() { resultBeforeSetUp = D3DFELoadTexture("p.bmp", 0, &cellBeforeSetUp); };
  int nullCell = -1;
  LoadResult longName;
  // Far longer than the 260 characters of MAX_PATH. It is loaded as translucent, so the name with
  // "t" in front has to be dealt with as well.
  std::string tooLong(600, 'x');
  runWithInitView([&]() {
    nullCell = D3DFELoadTexture("p.bmp", 0, nullptr);
    longName = load(tooLong.c_str(), 1, false);
  });
  EXPECT_EQ(resultBeforeSetUp, 0);
  EXPECT_EQ(cellBeforeSetUp, (LPDIRECTDRAWSURFACE7)0x1);
  EXPECT_TRUE(logged("Tarvex *ERROR* : DirectDraw/Direct3D are NOT initialised -> Can't load texture.\n"));
  EXPECT_EQ(nullCell, 0);
  EXPECT_TRUE(logged("Tarvex *WARNING* : Invalid texture surface pointer.\n"));
  EXPECT_EQ(longName.result, 0);
  EXPECT_EQ(longName.surface, nullptr);
}

struct InjectedFailure {
  // The call that is made to fail, as injectDxFailure expects its name; below it is the log line
  // that the failure must produce.
  const char* method;
  const char* line;
};

// A failure leaves the cell null, the count unchanged and the table as it was.
TEST_F(TextureLoadTest, DirectXFailuresAreReportedAndLeaveNothingBehind) {
  const InjectedFailure cases[] = {
      {"IDirectDraw7::CreateSurface", "Tarvex *WARNING* : Failed to create texture surface.\n"},
      {"IDirectDrawSurface7::Lock", "Tarvex *WARNING* : Failed to lock texture surface.\n"},
      {"IDirect3DDevice7::Load", "Tarvex *WARNING* : Load() failed.\n"},
  };
  writeBmp("p.bmp", filled(4, 4, 0x00FF00));
  for (const InjectedFailure& c : cases) {
    SCOPED_TRACE(c.method);
    startMachine(platform::defaultMachine(1024, 768, 32));
    LoadResult first, failed;
    LPDIRECTDRAWSURFACE7 secondCell = (LPDIRECTDRAWSURFACE7)0x1;
    runWithInitView([&]() {
      // One good load comes first, so that the failing one has a count to leave at 1 and would
      // have used place 1 of the table.
      first = load("p.bmp", 0, false);
      platform::testing::injectDxFailure(c.method, DDERR_GENERIC);
      failed = load("p.bmp", 0, false);
      // The table is read while the program is still running. The cell started as 0x1, so a null
      // found after the run really came from the table.
      secondCell = textureTable[1];
    });
    ASSERT_EQ(first.result, 1);
    EXPECT_EQ(failed.result, 0);
    EXPECT_TRUE(logged(c.line));
    EXPECT_EQ(failed.textureCount, 1u);
    EXPECT_EQ(failed.surface, nullptr);
    EXPECT_EQ(secondCell, nullptr);
  }
}

// A failed unlock is reported and the load goes on to the device.
TEST_F(TextureLoadTest, FailedUnlockIsOnlyAWarning) {
  writeBmp("p.bmp", filled(4, 4, 0x00FF00));
  uint64_t loadsBefore = 0, loadsAfter = 0;
  runWithInitView([&]() {
    platform::testing::injectDxFailure("IDirectDrawSurface7::Unlock", DDERR_GENERIC);
    // The counter runs on through the whole program, so it is read directly before and after the
    // load and only the difference is checked.
    loadsBefore = platform::testing::dxCallCount("IDirect3DDevice7::Load");
    load("p.bmp", 0, false);
    loadsAfter = platform::testing::dxCallCount("IDirect3DDevice7::Load");
  });
  EXPECT_TRUE(logged("Tarvex *WARNING* : Unlock() failed.\n"));
  EXPECT_EQ(loadsAfter, loadsBefore + 1);
}

}  // namespace
