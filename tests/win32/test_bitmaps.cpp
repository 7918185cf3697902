// Bitmaps: from the program's resources first, from a file second, and bad files
// refused cleanly.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/resources.h"
#include "win32_fixture.h"

namespace {

using namespace win32test;

// Loads bitmaps through LoadImageA and checks the handle with GetObjectA. makeBmp builds a whole
// BMP in memory with put16 and put32, its pixels coloured by position so that a test can tell
// which source pixel it is reading. The bytes then go either to the resource table through
// addBitmap or to a temporary file through write, and load fetches them by name. The refusal cases
// patch single header fields of a good image at the same byte offsets that makeBmp fills.
void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Stores the low byte first, as BMP headers require, whatever the host's byte order; `at` need not
// be aligned. The vector must already reach at + 4.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A 24-bit bottom-up BMP whose pixel (x, y) from the top is blue x, green y, red 7.
std::vector<uint8_t> makeBmp(int width, int height, int bits = 24) {
  // BMP rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
  // words, so 12 bytes.
  uint32_t stride = ((static_cast<uint32_t>(width) * bits + 31) / 32) * 4;
  // A negative height marks a top-down image; the number of rows is its absolute value.
  uint32_t rows = static_cast<uint32_t>(height < 0 ? -height : height);
  // Four bytes for each colour, so 8 bits give 1024 bytes and the pixels start at 14 + 40 + 1024 =
  // 1078. The palette and the pixels of such images stay zero.
  uint32_t palette = bits <= 8 ? (1u << bits) * 4 : 0;
  uint32_t offset = 14 + 40 + palette;
  std::vector<uint8_t> b(offset + stride * rows, 0);
  b[0] = 'B', b[1] = 'M';
  put32(b, 2, static_cast<uint32_t>(b.size()));
  put32(b, 10, offset);
  put32(b, 14, 40);
  put32(b, 18, static_cast<uint32_t>(width));
  put32(b, 22, static_cast<uint32_t>(height));
  put16(b, 26, 1);
  put16(b, 28, static_cast<uint32_t>(bits));
  if (bits == 24) {
    for (uint32_t row = 0; row < rows; ++row) {
      // With height 2, stored row 0 is picture row 1; with height -5, stored row 0 is picture row
      // 0.
      uint32_t y = height > 0 ? rows - 1 - row : row;  // the picture's row stored here
      for (int x = 0; x < width; ++x) {
        uint8_t* p = b.data() + offset + row * stride + x * 3;
        p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y), p[2] = 7;
      }
    }
  }
  return b;
}

class BitmapTest : public Win32Test {
 protected:
  void SetUp() override {
    Win32Test::SetUp();
    // The process id keeps test processes running at the same time out of each other's directory.
    dir = std::filesystem::temp_directory_path() / ("vantrel_bmp_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    Win32Test::TearDown();
  }
  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = (dir / name).string();
    // The stream is a temporary, closed at the end of this statement, so the bytes are written out
    // before the caller loads the path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // Asks for a DIB section, so that the tests can read the pixels and the stored header back. The
  // size 0 x 0 keeps the image's own dimensions. The caller owns the handle.
  static HBITMAP load(const std::string& name, UINT flags) {
    return static_cast<HBITMAP>(
        LoadImageA(GetModuleHandleA(nullptr), name.c_str(), IMAGE_BITMAP, 0, 0, flags | LR_CREATEDIBSECTION));
  }
  std::filesystem::path dir;
};

TEST_F(BitmapTest, ResourceIsFoundByNameWithoutRegardToCase) {
  static const std::vector<uint8_t> flash = makeBmp(4, 2);
  platform::resources::addBitmap("BMP_FLASH", flash.data(), flash.size());
  HBITMAP bitmap = load("bmp_flash", 0);
  ASSERT_NE(bitmap, nullptr);
  DIBSECTION ds{};
  ASSERT_EQ(GetObjectA(bitmap, sizeof ds, &ds), static_cast<int>(sizeof(DIBSECTION)));
  EXPECT_EQ(ds.dsBm.bmWidth, 4);
  EXPECT_EQ(ds.dsBm.bmHeight, 2);
  EXPECT_EQ(ds.dsBm.bmBitsPixel, 24);
  EXPECT_EQ(ds.dsBm.bmWidthBytes, 12);
  EXPECT_EQ(ds.dsBmih.biHeight, 2);  // bottom-up as stored
  ASSERT_NE(ds.dsBm.bmBits, nullptr);
  // Bottom-up: the first stored row is the picture's last one.
  const uint8_t* first = static_cast<const uint8_t*>(ds.dsBm.bmBits);
  // The second byte of a pixel is green. The image has 2 rows, so the bottom one has y = 1.
  EXPECT_EQ(first[1], 1);  // green = y of the bottom row
  EXPECT_EQ(first[3 * 3], 3);  // blue = x of the fourth pixel
  BITMAP bm{};
  // The size passed decides what is filled in: a BITMAP's worth gives the plain description of the
  // same section, with the same pixel pointer.
  EXPECT_EQ(GetObjectA(bitmap, sizeof bm, &bm), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(bm.bmBits, ds.dsBm.bmBits);
  EXPECT_TRUE(DeleteObject(bitmap));
  // A deleted handle is refused by both calls: GetObjectA reports 0 bytes and a second
  // DeleteObject fails.
  EXPECT_EQ(GetObjectA(bitmap, sizeof bm, &bm), 0);
  EXPECT_FALSE(DeleteObject(bitmap));
}

TEST_F(BitmapTest, NamesNotInTheResourcesAreReadFromFiles) {
  std::string path = write("texture.bmp", makeBmp(3, -5));
  // The same path without LR_LOADFROMFILE is looked up as a resource name and does not fall back
  // to the disk.
  EXPECT_EQ(load(path, 0), nullptr);  // not a resource
  HBITMAP bitmap = load(path, LR_LOADFROMFILE);
  ASSERT_NE(bitmap, nullptr);
  DIBSECTION ds{};
  GetObjectA(bitmap, sizeof ds, &ds);
  // BITMAP reports the height as positive; the sign survives in the info header alone.
  EXPECT_EQ(ds.dsBm.bmHeight, 5);
  EXPECT_EQ(ds.dsBmih.biHeight, -5);  // top-down kept as it is
  EXPECT_EQ(ds.dsBm.bmWidthBytes, 12);  // 9 bytes padded to 12
  DeleteObject(bitmap);
  EXPECT_EQ(load((dir / "missing.bmp").string(), LR_LOADFROMFILE), nullptr);
  // A FIFO or a directory is not a bitmap file: refused at once, never waited on.
  std::string fifo = (dir / "texture.fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Nothing opens the other end of this FIFO, so an ordinary blocking open for reading would hang
  // the test.
  EXPECT_EQ(load(fifo, LR_LOADFROMFILE), nullptr);
  EXPECT_EQ(load(dir.string(), LR_LOADFROMFILE), nullptr);
}

TEST_F(BitmapTest, BadFilesGiveANullHandle) {
  // Most cases below start from a fresh copy of this image and spoil one field, so that a refusal
  // can be put down to that field.
  std::vector<uint8_t> good = makeBmp(8, 8);
  std::vector<std::pair<std::string, std::vector<uint8_t>>> bad;
  bad.push_back({"empty", {}});
  bad.push_back({"text", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}});
  // 20 bytes end inside the info header, which starts at byte 14 and is 40 bytes long.
  bad.push_back({"headerOnly", std::vector<uint8_t>(good.begin(), good.begin() + 20)});
  // The image is 54 + 8 * 24 = 246 bytes long; one byte less has to be enough for a refusal.
  bad.push_back({"truncatedPixels", std::vector<uint8_t>(good.begin(), good.end() - 1)});
  std::vector<uint8_t> v = good;
  put32(v, 10, 0xFFFFFFF0u);  // pixel offset beyond the file
  bad.push_back({"offset", v});
  v = good;
  put32(v, 30, 1);  // run-length compressed
  bad.push_back({"rle", v});
  v = good;
  put16(v, 28, 2);  // 2 bits per pixel
  bad.push_back({"depth", v});
  v = good;
  // At 24 bits a pixel this width overflows a 32-bit row size, so a size check done in 32 bits
  // could wrap and pass.
  put32(v, 18, 0x7FFFFFFF);  // absurd width
  bad.push_back({"width", v});
  v = good;
  // This value has no positive counterpart in 32 signed bits, so negating it to count the rows
  // does not work.
  put32(v, 22, 0x80000000u);  // the most negative height
  bad.push_back({"height", v});
  v = good;
  put32(v, 14, 41);  // unknown header size
  bad.push_back({"header", v});
  std::vector<uint8_t> paletted = makeBmp(8, 8, 8);
  // Offset 46 holds the number of colours used; 8 bits allow 256.
  put32(paletted, 46, 1000);  // more colours than 8 bits allow
  bad.push_back({"palette", paletted});
  for (const auto& [name, bytes] : bad) {
    std::string path = write(name + ".bmp", bytes);
    EXPECT_EQ(load(path, LR_LOADFROMFILE), nullptr) << name;
  }
  // Entry 3 is truncatedPixels, so the resource route has to refuse the same bytes. The index
  // depends on the order of the entries above.
  platform::resources::addBitmap("BAD_RESOURCE", bad[3].second.data(), bad[3].second.size());
  EXPECT_EQ(load("BAD_RESOURCE", 0), nullptr);
}

TEST_F(BitmapTest, PalettedAndWithoutDibSectionFlag) {
  std::string path = write("p.bmp", makeBmp(5, 3, 8));
  HBITMAP dib = load(path, LR_LOADFROMFILE);
  ASSERT_NE(dib, nullptr);
  DIBSECTION ds{};
  GetObjectA(dib, sizeof ds, &ds);
  EXPECT_EQ(ds.dsBm.bmBitsPixel, 8);
  // makeBmp leaves the colour count in the file at 0, which means the full palette; the loaded
  // section spells it out as 256.
  EXPECT_EQ(ds.dsBmih.biClrUsed, 256u);
  HBITMAP ddb = static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  ASSERT_NE(ddb, nullptr);
  // Without LR_CREATEDIBSECTION the result is a device-dependent bitmap: although the buffer has
  // room for a DIBSECTION, just the BITMAP part is filled, and there is no pixel pointer.
  EXPECT_EQ(GetObjectA(ddb, sizeof ds, &ds), static_cast<int>(sizeof(BITMAP)));  // not a section
  EXPECT_EQ(ds.dsBm.bmBits, nullptr);
}

TEST_F(BitmapTest, SizeArgumentsScaleTheImage) {
  std::string path = write("s.bmp", makeBmp(4, 4));
  auto bitmap = static_cast<HBITMAP>(
      LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 8, 2, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  ASSERT_NE(bitmap, nullptr);
  BITMAP bm{};
  GetObjectA(bitmap, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 8);
  EXPECT_EQ(bm.bmHeight, 2);
  const uint8_t* row = static_cast<const uint8_t*>(bm.bmBits);
  // Column 7 of 8 maps to 7 * 4 / 8 = 3, and blue holds the source x.
  EXPECT_EQ(row[3 * 7], 3);  // the last of 8 columns samples source column 3
}

TEST_F(BitmapTest, IconsFromTheProgramAndTheSystem) {
  platform::resources::addIcon(101);
  // Icons are found by module and id, so 101 is there and the unregistered 102 is not. A null
  // module, as below, asks for the system's own.
  EXPECT_NE(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(101)), nullptr);
  EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(102)), nullptr);
  EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
  EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
}

}  // namespace
