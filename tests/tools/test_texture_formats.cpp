// D3DT texture formats: what the listing records and says for each kind of
// format, the limit of 30, the choice of the deepest opaque format, and the
// pixel-format description.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "d3dt_texture_formats.h"
#include "test_math_support.h"
#include "test_texture_formats_support.h"

using namespace texture_formats_test;

namespace {

class TextureFormatsTest : public DebugOutputTest {
 protected:
  // GoogleTest calls only the overriding SetUp, so the base class has to be set up from here.
  void SetUp() override {
    DebugOutputTest::SetUp();
    // The list outlives a test; start each one with nothing listed.
    memset(&d3dtTextureFormats, 0xCD, sizeof(d3dtTextureFormats));
    // A count of -1 means that nothing has been listed, while 0 means a listing that found
    // nothing. It is set after the fill, which covers the count as well.
    d3dtTextureFormats.count = -1;
  }

  // Feeds the formats to the callback as the device's enumeration does, on a list
  // emptied the way a listing empties it.
  static void List(const std::vector<DDPIXELFORMAT>& formats) {
    memset(d3dtTextureFormats.format, 0, sizeof(d3dtTextureFormats.format));
    // The callback records only while the count is not -1, so this line has to come before the
    // loop.
    d3dtTextureFormats.count = 0;
    // The loop variable is a copy that is gone after each pass, so the list can pass the later
    // comparisons only if it holds the format itself and not its address.
    for (DDPIXELFORMAT format : formats) {
      // Skipped formats and those beyond the limit must return OK too, as another value would end
      // a real enumeration early.
      EXPECT_EQ(D3DENUMRET_OK, D3DTTextureFormatCallback(&format, nullptr));
    }
  }
};

// ---- what the listing records and writes ----

struct KindCase {
  const char* name;
  DDPIXELFORMAT format;
  const char* line;
  DWORD palettised4, palettised8, luminance, yuv, compressed, bumpMap;
  // The four counts are reused by kind: luminance formats put their luminance bits in red, bump
  // maps put the two offsets in red and green and their luminance in blue. L6V5U5 therefore
  // expects 5, 5, 6. Palettised, compressed and YUV formats leave all four at 0.
  int red, green, blue, alpha;
};

TEST_F(TextureFormatsTest, EachKindIsRecordedAndDescribed) {
  const KindCase cases[] = {
      {"R5G6B5", kR5G6B5, "Enumerated texture Format : 565\n", 0, 0, 0, 0, 0, 0, 5, 6, 5, 0},
      {"A1R5G5B5", kA1R5G5B5, "Enumerated texture Format : 5551\n", 0, 0, 0, 0, 0, 0, 5, 5, 5, 1},
      {"A8R8G8B8", kA8R8G8B8, "Enumerated texture Format : 8888\n", 0, 0, 0, 0, 0, 0, 8, 8, 8, 8},
      {"P4", kP4, "Enumerated texture Format : 4-bit Palettised\n", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"P8", kP8, "Enumerated texture Format : 8-bit Palettised\n", 0, 1, 0, 0, 0, 0, 0, 0, 0, 0},
      {"P8 with the P4 flag too", Format(DDPF_PALETTEINDEXED8 | DDPF_PALETTEINDEXED4, 8, 0, 0, 0, 0),
       "Enumerated texture Format : 8-bit Palettised\n", 0, 1, 0, 0, 0, 0, 0, 0, 0, 0},
      {"L8", kL8, "Enumerated texture Format : Luminance 8\n", 0, 0, 1, 0, 0, 0, 8, 0, 0, 0},
      {"A4L4", kA4L4, "Enumerated texture Format : Luminance 44\n", 0, 0, 1, 0, 0, 0, 4, 0, 0, 4},
      {"V8U8", kV8U8, "Enumerated texture Format : BumpMap 88\n", 0, 0, 0, 0, 0, 1, 8, 8, 0, 0},
      {"L6V5U5", kL6V5U5, "Enumerated texture Format : BumpMap 556\n", 0, 0, 0, 0, 0, 1, 5, 5, 6, 0},
      {"DXT1", kDXT1, "Enumerated texture Format : FOURCC DXT1 compressed format\n", 0, 0, 0, 0, 1, 0, 0, 0, 0, 0},
      {"DXT5", kDXT5, "Enumerated texture Format : FOURCC DXT5 compressed format\n", 0, 0, 0, 0, 1, 0, 0, 0, 0, 0},
      {"YUY2", kYUY2, "Enumerated texture Format : FOURCC YUY2 YUV format\n", 0, 0, 0, 1, 0, 0, 0, 0, 0, 0},
      {"UYVY", kUYVY, "Enumerated texture Format : FOURCC UYVY YUV format\n", 0, 0, 0, 1, 0, 0, 0, 0, 0, 0},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The check at the end compares the complete output, so lines of the previous case must go
    // first.
    ClearDebugLines();
    List({c.format});
    ASSERT_EQ(1, d3dtTextureFormats.count);
    const D3DTTextureFormat& entry = d3dtTextureFormats.format[0];
    EXPECT_EQ(1u, entry.used);
    // The whole structure is compared, so the entry must keep the format exactly as offered, not
    // just the fields derived from it.
    EXPECT_EQ(0, memcmp(&c.format, &entry.pixelFormat, sizeof(DDPIXELFORMAT)));
    EXPECT_EQ(c.palettised4, entry.palettised4Bit);
    EXPECT_EQ(c.palettised8, entry.palettised8Bit);
    EXPECT_EQ(c.luminance, entry.luminance);
    EXPECT_EQ(c.yuv, entry.yuv);
    EXPECT_EQ(c.compressed, entry.compressed);
    EXPECT_EQ(c.bumpMap, entry.bumpMap);
    EXPECT_EQ(c.red, entry.redBits);
    EXPECT_EQ(c.green, entry.greenBits);
    EXPECT_EQ(c.blue, entry.blueBits);
    EXPECT_EQ(c.alpha, entry.alphaBits);
    EXPECT_EQ(std::vector<std::string>{c.line}, DebugLines());
  }
}

// These are 1-bit and 2-bit palettes, a 4-bit palette whose indices lead into an 8-bit one, RGB
// marked as compressed, and unknown four-character codes. DXT6 shows that a code starting with
// "DXT" is not enough.
TEST_F(TextureFormatsTest, UnusableFormatsAreSkippedSilently) {
  List({
      Format(DDPF_RGB | DDPF_PALETTEINDEXED1, 1, 0, 0, 0, 0),
      Format(DDPF_RGB | DDPF_PALETTEINDEXED2, 2, 0, 0, 0, 0),
      Format(DDPF_RGB | DDPF_PALETTEINDEXED4 | DDPF_PALETTEINDEXEDTO8, 4, 0, 0, 0, 0),
      Format(DDPF_RGB | DDPF_COMPRESSED, 16, 0xF800, 0x07E0, 0x001F, 0),
      FourCC(MAKEFOURCC('A', 'B', 'C', 'D')),
      FourCC(MAKEFOURCC('D', 'X', 'T', '6')),
      FourCC(0),
  });
  // The count is 0 and not -1: the listing took place but kept nothing, and the first entry is as
  // empty as before.
  EXPECT_EQ(0, d3dtTextureFormats.count);
  EXPECT_TRUE(DebugLines().empty());
  EXPECT_EQ(0u, d3dtTextureFormats.format[0].used);
}

TEST_F(TextureFormatsTest, ThirtyAreListedAndEveryOneIsDescribed) {
  // 35 offers of 5-6-5 and 8-8-8-8 alternately.
  std::vector<DDPIXELFORMAT> offered;
  std::vector<std::string> expected;
  for (int i = 0; i < 35; i++) {
    bool even = i % 2 == 0;
    offered.push_back(even ? kR5G6B5 : kA8R8G8B8);
    expected.push_back(even ? "Enumerated texture Format : 565\n" : "Enumerated texture Format : 8888\n");
    // The 30th offer, i = 29, fills the list and brings the first message. Each of the five after
    // it is still described and followed by the message again, which makes 35 + 6 = 41 lines.
    if (i >= 29) {
      expected.push_back("Maximum number of texture formats reached (30)\n");
    }
  }
  List(offered);
  EXPECT_EQ(30, d3dtTextureFormats.count);
  EXPECT_EQ(expected, DebugLines());
  // The entries must be the first 30 offers in their order, so a late offer may not overwrite an
  // earlier one.
  for (int i = 0; i < 30; i++) {
    EXPECT_EQ(0, memcmp(&offered[i], &d3dtTextureFormats.format[i].pixelFormat, sizeof(DDPIXELFORMAT)));
  }
}

// ---- the choice ----

struct ChoiceCase {
  const char* name;
  std::vector<DDPIXELFORMAT> offered;
  int limitTo16Bits;
  int chosen;  // index in `offered`, -1 for none
};

// Depth is the sum of the colour bits, not the size of a pixel: X1R5G5B5 counts 15, R5G6B5 16, and
// both R8G8B8 and X8R8G8B8 count 24. A later format must be strictly deeper to win, which is why
// the first of two equals is chosen in either order.
TEST_F(TextureFormatsTest, DeepestOpaqueFormatIsChosen) {
  const ChoiceCase cases[] = {
      {"deepest", {kX1R5G5B5, kR5G6B5, kX8R8G8B8}, 0, 2},
      {"deepest within 16 bits", {kX1R5G5B5, kR5G6B5, kX8R8G8B8}, 1, 1},
      {"alpha formats never", {kA4R4G4B4, kA8R8G8B8, kX1R5G5B5, kA1R5G5B5}, 0, 2},
      {"first of equals", {kR8G8B8, kX8R8G8B8}, 0, 0},
      {"first of equals, other order", {kX8R8G8B8, kR8G8B8}, 0, 0},
      {"only deeper than the limit", {kX8R8G8B8, kR8G8B8}, 1, -1},
      {"only alpha", {kA4R4G4B4, kA8R8G8B8}, 0, -1},
      // Palettised formats carry DDPF_RGB but no bit counts (depth 0); the
      // others lack DDPF_RGB.
      {"nothing opaque RGB", {kP8, kP4, kL8, kA4L4, kV8U8, kDXT1, kYUY2}, 0, -1},
      {"empty list", {}, 0, -1},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // No format in these cases is skipped, so an index into the offers is also the index in the
    // list.
    List(c.offered);
    // Listing writes a line for each format; they are removed so that only the output of the
    // choice is checked.
    ClearDebugLines();
    DDPIXELFORMAT* chosen = D3DTTextureBestOpaqueFormat(c.limitTo16Bits);
    if (c.chosen < 0) {
      EXPECT_EQ(nullptr, chosen);
      EXPECT_EQ(std::vector<std::string>{"D3DTTextureBestOpaqueFormat : No opaque format has "
                                         "been found\n"},
                DebugLines());
      // An index of -1 has no entry in the list, so the pointer check below must not be reached.
      continue;
    }
    // A pointer into the list, at the entry of the chosen format.
    EXPECT_EQ(&d3dtTextureFormats.format[c.chosen].pixelFormat, chosen);
    // A successful choice writes nothing.
    EXPECT_TRUE(DebugLines().empty());
  }
}

TEST_F(TextureFormatsTest, ChoosingBeforeAnyListingOrAfterAFailedOneFindsNothing) {
  const std::vector<std::string> notListed = {
      "D3DTTextureBestOpaqueFormat : Texture formats have not been enumerated yet.\n"
      "Please call D3DTTextureListFormats().\n"};
  // SetUp has left the count at -1 and the entries full of 0xCD bytes, so the choice has to go by
  // the count and not look at the entries.
  EXPECT_EQ(nullptr, D3DTTextureBestOpaqueFormat(0));
  EXPECT_EQ(notListed, DebugLines());

  // A listing that fails (here: no device at all) leaves the list unlisted.
  List({kX8R8G8B8});
  ClearDebugLines();
  EXPECT_EQ(0, D3DTTextureListFormats(nullptr));
  EXPECT_EQ(-1, d3dtTextureFormats.count);
  EXPECT_EQ(0u, d3dtTextureFormats.format[0].used);
  EXPECT_EQ(nullptr, D3DTTextureBestOpaqueFormat(0));
  // The first line comes from the failed listing, the second from the choice made after it.
  const std::vector<std::string> expected = {"D3DTTextureListFormats : Enumeration of texture formats failed.",
                                             notListed[0]};
  EXPECT_EQ(expected, DebugLines());
}

TEST_F(TextureFormatsTest, CallbackOutsideAListingRecordsNothing) {
  DDPIXELFORMAT format = kR5G6B5;
  // The count is -1 here, so the format is refused, yet the return value still lets an enumeration
  // go on.
  EXPECT_EQ(D3DENUMRET_OK, D3DTTextureFormatCallback(&format, nullptr));
  EXPECT_EQ(-1, d3dtTextureFormats.count);
  // A null format is tolerated as well. The two calls together write a single line.
  EXPECT_EQ(D3DENUMRET_OK, D3DTTextureFormatCallback(nullptr, nullptr));
  EXPECT_EQ(std::vector<std::string>{"D3DTTextureFormatCallback : Texture formats are not "
                                     "being listed\n"},
            DebugLines());
}

// ---- pixel-format description ----

struct InfoCase {
  const char* name;
  DDPIXELFORMAT format;
  // Each array is in the order red, green, blue, alpha. A shift is the number of zero bits below
  // the mask and a loss is 8 less the bits: red of R5G6B5, mask 0xF800, has 5 bits, shift 11 and
  // loss 3. Alpha without bits has loss 0, not 8.
  int bits[4], shifts[4], losses[4];
};

TEST_F(TextureFormatsTest, PixelFormatInfoGivesBitsShiftsAndLosses) {
  const InfoCase cases[] = {
      {"R5G6B5", kR5G6B5, {5, 6, 5, 0}, {11, 5, 0, 0}, {3, 2, 3, 0}},
      {"A4R4G4B4", kA4R4G4B4, {4, 4, 4, 4}, {8, 4, 0, 12}, {4, 4, 4, 4}},
      {"A8R8G8B8", kA8R8G8B8, {8, 8, 8, 8}, {16, 8, 0, 24}, {0, 0, 0, 0}},
      // An alpha mask without DDPF_ALPHAPIXELS does not count.
      {"X8R8G8B8 with a stray alpha mask",
       Format(DDPF_RGB, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000),
       {8, 8, 8, 0},
       {16, 8, 0, 0},
       {0, 0, 0, 0}},
      // Deeper than 8 bits: the loss goes negative rather than wrapping.
      {"A2R10G10B10",
       Format(kRgbAlpha, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000),
       {10, 10, 10, 2},
       {20, 10, 0, 30},
       {-2, -2, -2, 6}},
      // Empty masks report shift 0 rather than leaving the output unwritten.
      {"no masks", Format(0, 0, 0, 0, 0, 0), {0, 0, 0, 0}, {0, 0, 0, 0}, {8, 8, 8, 0}},
  };
  for (const InfoCase& c : cases) {
    SCOPED_TRACE(c.name);
    int bits[4], shifts[4], losses[4];
    // The fill makes each value 0x55555555, which no case expects, so an output that is left
    // unwritten fails the comparison.
    memset(bits, 0x55, sizeof(bits));
    memset(shifts, 0x55, sizeof(shifts));
    memset(losses, 0x55, sizeof(losses));
    GetPixelFormatInfo(&c.format, &bits[0], &bits[1], &bits[2], &bits[3], &shifts[0], &shifts[1], &shifts[2],
                       &shifts[3], &losses[0], &losses[1], &losses[2], &losses[3]);
    for (int i = 0; i < 4; i++) {
      EXPECT_EQ(c.bits[i], bits[i]) << "channel " << i;
      EXPECT_EQ(c.shifts[i], shifts[i]) << "channel " << i;
      EXPECT_EQ(c.losses[i], losses[i]) << "channel " << i;
    }
  }
}

TEST_F(TextureFormatsTest, PixelFormatInfoFillsOnlyTheOutputsGiven) {
  int greenShift = -7;
  int alphaLoss = -7;
  // After the format come four bit counts, four shifts and four losses, so these two pointers ask
  // for the green shift and the alpha loss. The single alpha bit gives 8 - 1 = 7.
  GetPixelFormatInfo(&kA1R5G5B5, nullptr, nullptr, nullptr, nullptr, nullptr, &greenShift, nullptr, nullptr, nullptr,
                     nullptr, nullptr, &alphaLoss);
  EXPECT_EQ(5, greenShift);
  EXPECT_EQ(7, alphaLoss);

  // Here greenShift stands in the place of the red bit count. It must keep its 5, because a null
  // format is reported and no output is written.
  GetPixelFormatInfo(nullptr, &greenShift, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr, nullptr);
  EXPECT_EQ(5, greenShift);
  EXPECT_EQ(std::vector<std::string>{"GetPixelFormatInfo : PixelFormat pointer is NULL\n"}, DebugLines());
}

}  // namespace
