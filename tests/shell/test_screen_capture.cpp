// Screen captures: byte-exact 24-bit BMP files from 16-, 24- and 32-bit surfaces,
// numbered names, and no file left behind by any failure.
#include <sys/resource.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "test_app.h"

namespace {

namespace fs = std::filesystem;
namespace pt = platform::testing;
using Bytes = std::vector<unsigned char>;

// Reads the file byte for byte. A file that cannot be opened gives an empty vector, so a missing
// capture fails the comparison instead of stopping the test.
Bytes readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Appends the value least significant byte first, as BMP headers store it: 54 becomes 36 00 00 00
// in hex.
void put32(Bytes& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back((unsigned char)(value >> (8 * i)));
}

// The file a w x h capture must give, rows given top first as B, G, R triples.
Bytes expectedBmp(uint32_t width, uint32_t height, const std::vector<Bytes>& topDownRows) {
  // BMP rows are padded to a multiple of 4 bytes: a width of 3 gives 9 bytes, rounded up to 12,
  // and 641 gives 1923, rounded up to 1924.
  uint32_t stride = (3 * width + 3) / 4 * 4;
  Bytes file = {'B', 'M'};
  // The pixels start at byte 54, after the 14-byte file header and the 40-byte info header.
  put32(file, 54 + stride * height);
  put32(file, 0);
  put32(file, 54);
  put32(file, 40);
  put32(file, width);
  put32(file, height);
  // Two 16-bit fields, low byte first: 1 plane and 24 bits per pixel.
  file.insert(file.end(), {1, 0, 24, 0});
  put32(file, 0);
  put32(file, stride * height);
  for (int i = 0; i < 4; ++i) put32(file, 0);
  // A positive height means the bottom row is stored first. Testing before the decrement lets the
  // unsigned counter finish row 0 and stop without wrapping round.
  for (uint32_t y = height; y-- > 0;) {
    Bytes row = topDownRows[y];
    // The padding bytes are expected to be zero, so a capture that leaves other bytes there fails.
    row.resize(stride, 0);
    file.insert(file.end(), row.begin(), row.end());
  }
  return file;
}

// Fixture with a DirectDraw object, one surface and a fresh temporary directory for each test. The
// fixture owns the surface, and the shell just borrows the pointer.
class ScreenCaptureTest : public ShellTest {
 protected:
  LPDIRECTDRAW7 directDraw = nullptr;
  LPDIRECTDRAWSURFACE7 surface = nullptr;
  fs::path dir;
  std::string prefix;  // the capture directory as the shell keeps it

  void SetUp() override {
    ShellTest::SetUp();
    D3DFESetDefaults();
    ASSERT_EQ(DirectDrawCreateEx(nullptr, (LPVOID*)&directDraw, IID_IDirectDraw7, nullptr), DD_OK);
    ASSERT_EQ(directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
    std::string pattern = (fs::temp_directory_path() / "shell_capture_XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so the directory name may be read from it
    // only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    // The file name is joined straight onto the prefix, so the separator has to be at its end.
    prefix = dir.string() + "/";
  }

  void TearDown() override {
    // The shell's pointers are cleared before the release, so that nothing run later in the
    // teardown can reach a surface that is gone.
    shell.backBuffer = nullptr;
    shell.frontBuffer = nullptr;
    // The surface goes before the object that created it. Either may be null when the set-up
    // stopped early or the test made no surface.
    if (surface) surface->Release();
    if (directDraw) directDraw->Release();
    fs::remove_all(dir);
    ShellTest::TearDown();
  }

  // An off-screen surface of this format, filled from `pixels` (little-endian,
  // bitCount / 8 bytes each, rows top first), made the shell's back buffer.
  void makeSurface(uint32_t width, uint32_t height, uint32_t bitCount, uint32_t r, uint32_t g, uint32_t b,
                   const std::vector<uint32_t>& pixels) {
    DDSURFACEDESC2 description = {};
    description.dwSize = sizeof(description);
    description.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    description.dwWidth = width;
    description.dwHeight = height;
    description.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    description.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    description.ddpfPixelFormat.dwFlags = DDPF_RGB;
    description.ddpfPixelFormat.dwRGBBitCount = bitCount;
    description.ddpfPixelFormat.dwRBitMask = r;
    description.ddpfPixelFormat.dwGBitMask = g;
    description.ddpfPixelFormat.dwBBitMask = b;
    ASSERT_EQ(directDraw->CreateSurface(&description, &surface, nullptr), DD_OK);
    DDSURFACEDESC2 locked = {};
    // Lock needs the structure's size filled in beforehand, and returns the address and pitch of
    // the pixels in it.
    locked.dwSize = sizeof(locked);
    ASSERT_EQ(surface->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
    auto* base = static_cast<unsigned char*>(locked.lpSurface);
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width && !pixels.empty(); ++x) {
        // The list repeats when it is shorter than the surface, so a single value fills every
        // pixel. With an empty list nothing is written.
        uint32_t value = pixels[(y * width + x) % pixels.size()];
        // Rows are placed by the pitch that Lock returned, which can be larger than width times
        // bytes per pixel.
        for (uint32_t i = 0; i < bitCount / 8; ++i) base[y * locked.lPitch + x * (bitCount / 8) + i] = value >> (8 * i);
      }
    ASSERT_EQ(surface->Unlock(nullptr), DD_OK);
    // No reference is added, so the fixture still has exactly one to release.
    shell.backBuffer = surface;
  }

  std::vector<std::string> bmpFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().extension() == ".bmp") names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted.
    std::sort(names.begin(), names.end());
    return names;
  }

  // The file is one byte long, so its size tells it from a real capture, which takes at least 58
  // bytes.
  void touch(const std::string& name) { std::ofstream(dir / name) << "x"; }
};

TEST_F(ScreenCaptureTest, SixteenBitFiveSixFive) {
  // Each channel is shifted up and its low bits stay zero, so white becomes 248, 252, 248 and not
  // 255. 0x8410 holds red 16, green 32 and blue 16: 16 x 8 = 128 and 32 x 4 = 128.
  makeSurface(3, 2, 16, 0xF800, 0x07E0, 0x001F, {0xFFFF, 0xF800, 0x07E0, 0x001F, 0x0000, 0x8410});
  ASSERT_EQ(D3DFEScreenCapture(prefix.c_str()), 1);
  EXPECT_EQ(readFile(dir / "Screen00.bmp"),
            expectedBmp(3, 2, {{248, 252, 248, 0, 0, 248, 0, 252, 0}, {248, 0, 0, 0, 0, 0, 128, 128, 128}}));
  EXPECT_TRUE(logged("Tarvex : Saving " + prefix + "Screen00.bmp\n"));
  EXPECT_TRUE(logged("Tarvex : Screen capture successful\n"));
  EXPECT_EQ(pt::beeps(), std::vector<UINT>{MB_OK});
  // The capture must leave the shell unsuspended when it returns.
  EXPECT_EQ(shell.suspended, 0);
}

TEST_F(ScreenCaptureTest, SixteenBitFiveFiveFive) {
  // Green has five bits here, so 0x7FFF gives 248 in all three channels. The bit count is the same
  // as in the 5-6-5 case, so the layout has to come from the masks.
  makeSurface(2, 1, 16, 0x7C00, 0x03E0, 0x001F, {0x7FFF, 0x7C00});
  ASSERT_EQ(D3DFEScreenCapture(prefix.c_str()), 1);
  EXPECT_EQ(readFile(dir / "Screen00.bmp"), expectedBmp(2, 1, {{248, 248, 248, 0, 0, 248}}));
}

TEST_F(ScreenCaptureTest, TwentyFourAndThirtyTwoBitsKeepTheirBytes) {
  // 0x112233 lies in memory as 33, 22, 11, which is already the B, G, R order of the file.
  makeSurface(2, 2, 24, 0xFF0000, 0x00FF00, 0x0000FF, {0x112233, 0x445566, 0x778899, 0xAABBCC});
  ASSERT_EQ(D3DFEScreenCapture(prefix.c_str()), 1);
  EXPECT_EQ(readFile(dir / "Screen00.bmp"),
            expectedBmp(2, 2, {{0x33, 0x22, 0x11, 0x66, 0x55, 0x44}, {0x99, 0x88, 0x77, 0xCC, 0xBB, 0xAA}}));

  // makeSurface overwrites the member, so the old surface has to be released first or its
  // reference would be lost.
  surface->Release();
  surface = nullptr;
  // The unused top byte is 0xFF in one pixel and 0 in the other, and neither may reach the file.
  makeSurface(1, 2, 32, 0xFF0000, 0x00FF00, 0x0000FF, {0xFF102030, 0x00405060});
  ASSERT_EQ(D3DFEScreenCapture(prefix.c_str()), 1);
  // The first capture is still in the directory, so this one gets number 01.
  EXPECT_EQ(readFile(dir / "Screen01.bmp"), expectedBmp(1, 2, {{0x30, 0x20, 0x10}, {0x60, 0x50, 0x40}}));
}

TEST_F(ScreenCaptureTest, FileSizesAndRowPadding) {
  makeSurface(640, 480, 32, 0xFF0000, 0x00FF00, 0x0000FF, {});
  ASSERT_EQ(D3DFEScreenCapture(prefix.c_str()), 1);
  // A row takes 640 x 3 = 1920 bytes and needs no padding: 1920 x 480 + 54 = 921654.
  EXPECT_EQ(fs::file_size(dir / "Screen00.bmp"), 921654u);
  surface->Release();
  surface = nullptr;

  makeSurface(641, 2, 32, 0xFF0000, 0x00FF00, 0x0000FF, {0x00FFFFFF});
  ASSERT_EQ(D3DFEScreenCapture(prefix.c_str()), 1);
  Bytes file = readFile(dir / "Screen01.bmp");
  // Each row takes 641 x 3 = 1923 bytes plus one of padding.
  ASSERT_EQ(file.size(), 54u + 1924 * 2);
  EXPECT_EQ(file[54 + 1922], 0xFF);  // last pixel byte of the first row
  EXPECT_EQ(file[54 + 1923], 0);     // its one byte of padding
}

TEST_F(ScreenCaptureTest, NumbersTakeTheFirstFreeName) {
  makeSurface(1, 1, 32, 0xFF0000, 0x00FF00, 0x0000FF, {0});
  touch("Screen00.bmp");
  touch("Screen01.bmp");
  touch("Screen03.bmp");
  ASSERT_EQ(D3DFEScreenCapture(prefix.c_str()), 1);
  // The gap at 02 is used although 03 exists. One pixel makes a 4-byte row, so the file has 54 + 4
  // = 58 bytes and not the single byte of a touched one.
  EXPECT_EQ(fs::file_size(dir / "Screen02.bmp"), 58u);
}

TEST_F(ScreenCaptureTest, WithAllNinetyNineTakenScreen00IsOverwritten) {
  makeSurface(1, 1, 32, 0xFF0000, 0x00FF00, 0x0000FF, {0});
  char name[32];
  // Takes 00 to 98, which are the 99 names the capture tries. 99 is not among them, so it must not
  // appear even though it is free.
  for (int n = 0; n < 99; ++n) {
    snprintf(name, sizeof(name), "Screen%02d.bmp", n);
    touch(name);
  }
  ASSERT_EQ(D3DFEScreenCapture(prefix.c_str()), 1);
  EXPECT_TRUE(logged("Tarvex *WARNING* : Overwriting Screen00.bmp\n"));
  EXPECT_EQ(fs::file_size(dir / "Screen00.bmp"), 58u);
  EXPECT_FALSE(fs::exists(dir / "Screen99.bmp"));
}

// A link standing under a capture name, pointing out of the capture directory,
// whether at nothing or at a file there: the capture never writes through it.
TEST_F(ScreenCaptureTest, LinksUnderACaptureNameAreNeverWrittenThrough) {
  makeSurface(1, 1, 32, 0xFF0000, 0x00FF00, 0x0000FF, {0});
  fs::path captures = dir / "captures";
  fs::create_directory(captures);
  std::string capturePrefix = captures.string() + "/";
  // In the first pass the link points at nothing. A check that follows links would call that name
  // free, and opening it would then create the file outside.
  for (bool targetExists : {false, true}) {
    fs::path outside = dir / "outside.bmp";
    fs::remove(outside);
    if (targetExists) touch("outside.bmp");
    // The directory is emptied for each pass, so that Screen01 is free again and its size proves a
    // new capture.
    fs::remove_all(captures);
    fs::create_directory(captures);
    fs::create_symlink(outside, captures / "Screen00.bmp");
    ASSERT_EQ(D3DFEScreenCapture(capturePrefix.c_str()), 1) << targetExists;
    EXPECT_EQ(fs::file_size(captures / "Screen01.bmp"), 58u) << targetExists;
    EXPECT_TRUE(fs::is_symlink(captures / "Screen00.bmp")) << targetExists;
    // The target must neither appear in the first pass nor vanish in the second.
    EXPECT_EQ(fs::exists(outside), targetExists);
    if (targetExists) {
      EXPECT_EQ(readFile(outside), Bytes{'x'});
    }
  }
}

TEST_F(ScreenCaptureTest, OverwritingScreen00ReplacesALinkNotItsTarget) {
  makeSurface(1, 1, 32, 0xFF0000, 0x00FF00, 0x0000FF, {0});
  fs::path captures = dir / "captures";
  fs::create_directory(captures);
  touch("outside.bmp");
  fs::create_symlink(dir / "outside.bmp", captures / "Screen00.bmp");
  char name[32];
  // Starts at 1 because the link already takes number 00. With 98 plain files beside it no name is
  // free, which forces the overwrite.
  for (int n = 1; n < 99; ++n) {
    snprintf(name, sizeof(name), "Screen%02d.bmp", n);
    std::ofstream(captures / name) << "x";
  }
  ASSERT_EQ(D3DFEScreenCapture((captures.string() + "/").c_str()), 1);
  EXPECT_TRUE(logged("Tarvex *WARNING* : Overwriting Screen00.bmp\n"));
  // The link itself must give way to a regular file. Opening the name for writing would instead
  // have changed the file it points at.
  EXPECT_FALSE(fs::is_symlink(captures / "Screen00.bmp"));
  EXPECT_EQ(fs::file_size(captures / "Screen00.bmp"), 58u);
  EXPECT_EQ(readFile(dir / "outside.bmp"), Bytes{'x'});
}

TEST_F(ScreenCaptureTest, SingleBufferedFullScreenReadsTheFrontBuffer) {
  makeSurface(1, 1, 32, 0xFF0000, 0x00FF00, 0x0000FF, {0x00ABCDEF});
  // The same surface is moved to the front and the back is left null, so the capture can succeed
  // only by reading the front buffer.
  shell.frontBuffer = surface;
  shell.backBuffer = nullptr;
  shell.buffering = 1;
  shell.fullScreen = 1;
  ASSERT_EQ(D3DFEScreenCapture(prefix.c_str()), 1);
  EXPECT_EQ(readFile(dir / "Screen00.bmp"), expectedBmp(1, 1, {{0xEF, 0xCD, 0xAB}}));
}

// A DirectDraw method to make fail and the log line the capture must then write.
struct InjectedFailure {
  const char* method;
  const char* line;
};

TEST_F(ScreenCaptureTest, SurfaceFailuresWriteNothing) {
  makeSurface(4, 4, 32, 0xFF0000, 0x00FF00, 0x0000FF, {0});
  const InjectedFailure cases[] = {
      {"IDirectDrawSurface7::GetSurfaceDesc", "Tarvex *WARNING* : GetSurfaceDesc() failed in D3DFEScreenCapture()\n"},
      {"IDirectDrawSurface7::Lock", "Tarvex *WARNING* : Lock() failed in D3DFEScreenCapture().\n"},
      {"IDirectDrawSurface7::Unlock", "Tarvex *WARNING* : Unlock() failed in D3DFEScreenCapture.\n"},
  };
  for (const InjectedFailure& c : cases) {
    // The log is not emptied between passes, but the three lines differ, so a line from an earlier
    // pass cannot satisfy a later one.
    ASSERT_TRUE(pt::injectDxFailure(c.method, E_FAIL));
    EXPECT_EQ(D3DFEScreenCapture(prefix.c_str()), 0) << c.method;
    EXPECT_TRUE(logged(c.line)) << c.method;
    // Each way out on failure must also leave the shell unsuspended, whichever step failed.
    EXPECT_EQ(shell.suspended, 0);
  }
  EXPECT_TRUE(bmpFiles().empty());
  // The beep belongs to a successful capture, so none may have sounded.
  EXPECT_TRUE(pt::beeps().empty());
}

TEST_F(ScreenCaptureTest, NoSurfaceIsAFailureNotACrash) {
  // No surface was made, so the back buffer is null. This is reported with the same line as a
  // failing GetSurfaceDesc.
  EXPECT_EQ(D3DFEScreenCapture(prefix.c_str()), 0);
  EXPECT_TRUE(logged("Tarvex *WARNING* : GetSurfaceDesc() failed in D3DFEScreenCapture()\n"));
}

TEST_F(ScreenCaptureTest, MissingDirectoryIsReported) {
  makeSurface(2, 2, 32, 0xFF0000, 0x00FF00, 0x0000FF, {0});
  std::string missing = prefix + "missing/";
  EXPECT_EQ(D3DFEScreenCapture(missing.c_str()), 0);
  EXPECT_TRUE(logged("Tarvex *WARNING* : Unable to write " + missing + "Screen00.bmp.\n"));
  // The capture must not create the directory itself.
  EXPECT_FALSE(fs::exists(dir / "missing"));
  EXPECT_EQ(shell.suspended, 0);
}

// A file-size limit makes the writes fail part-way, as a full disk would. Runs in
// a child process so that the limit stays there; exits 0 when the capture failed
// with `line` and left no file.
int captureBeyondFileSizeLimit(rlim_t bytes, const std::string& line, const std::string& prefix) {
  // Going over the limit raises SIGXFSZ, which ends the process by default. Once it is ignored,
  // the write returns an error that the capture can handle.
  signal(SIGXFSZ, SIG_IGN);
  rlimit limit = {bytes, bytes};
  setrlimit(RLIMIT_FSIZE, &limit);
  int written = D3DFEScreenCapture(prefix.c_str());
  std::string name = prefix + "Screen00.bmp";
  // The file name must follow the line directly. This keeps the short "Error in writing " from
  // matching the two header messages, which have more text before the name.
  bool ok = written == 0 && platform::testing::debugOutputContains(line + name) && !fs::exists(name) &&
            shell.suspended == 0;
  return ok ? 0 : 1;
}

// A file-size limit in bytes and the start of the log line it must lead to.
struct WriteFailure {
  rlim_t limit;
  const char* line;
};

TEST_F(ScreenCaptureTest, WriteFailuresRemoveThePartialFile) {
  makeSurface(16, 16, 32, 0xFF0000, 0x00FF00, 0x0000FF, {0x123456});
  // The limits pick the step that fails: 0 stops the 14-byte file header, 20 lets it through but
  // cuts the 40-byte info header, and 200 is past both headers and ends within the 768 bytes of
  // pixels.
  const WriteFailure cases[] = {
      {0, "Tarvex *WARNING* : Error in writing BITMAPFILEHEADER in "},
      {20, "Tarvex *WARNING* : Error in writing BITMAPINFOHEADER in "},
      {200, "Tarvex *WARNING* : Error in writing "},
  };
  // The child reports its checks through its exit code, since its log and shell state are not seen
  // by the parent.
  for (const WriteFailure& c : cases)
    EXPECT_EXIT(exit(captureBeyondFileSizeLimit(c.limit, c.line, prefix)), ::testing::ExitedWithCode(0), "")
        << c.limit;
  // The directory is shared with the children, so the parent can confirm that no partial file
  // stayed.
  EXPECT_TRUE(bmpFiles().empty());
}

TEST_F(ScreenCaptureTest, FileExists) {
  touch("here.bmp");
  EXPECT_EQ(D3DFEFileExists((prefix + "here.bmp").c_str()), 1);
  EXPECT_EQ(D3DFEFileExists((prefix + "gone.bmp").c_str()), 0);
}

}  // namespace
