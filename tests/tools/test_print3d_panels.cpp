// Print3D textures and panels on a real device: the texel conversions of the
// uploads, and window panels as nine-patches with their image and blending.
#include <cstring>
#include <vector>

#include "print3d_data.h"
#include "print3d_device.h"

namespace {

using Print3DPanels = Print3DDeviceTest;
using Call = Print3DRecordedCall;

// The 16-bit texels of a surface, row by row.
std::vector<WORD> Texels(LPDIRECTDRAWSURFACE7 surface, DWORD size) {
  // Stays empty when the lock fails. The callers assert the size before they index, so a failed
  // lock ends the test and does not read past the vector.
  std::vector<WORD> texels;
  DDSURFACEDESC2 desc;
  memset(&desc, 0, sizeof(desc));
  // DirectDraw wants the structure's size filled in before the call.
  desc.dwSize = sizeof(desc);
  if (FAILED(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) {
    ADD_FAILURE() << "cannot lock";
    return texels;
  }
  for (DWORD row = 0; row < size; row++) {
    // Rows are stepped by the surface's pitch in bytes, which may be larger than the width times
    // two. Stepping by the width would read padding as texels on such a surface.
    const WORD* line = (const WORD*)((const unsigned char*)desc.lpSurface + (size_t)row * (size_t)desc.lPitch);
    texels.insert(texels.end(), line, line + size);
  }
  surface->Unlock(nullptr);
  return texels;
}

// The overlay's device without its textures, for uploading images of our own.
void UseDeviceWithoutTextures(LPDIRECT3DDEVICE7 device, LPDIRECTDRAW7 directDraw) {
  // The release comes first, while print3d still describes the old set-up. UpLoad4444 is passed no
  // device, so the two pointers are then put into the shared print3d state by hand.
  D3DTPrint3DReleaseTextures();
  print3d.device = device;
  print3d.directDraw = directDraw;
}

TEST_F(Print3DPanels, FontBytesBecomeWhiteTexelsWithTheirHighNibbleAsAlpha) {
  UseDeviceWithoutTextures(device, directDraw);
  // Zero-filled, so that texel 2 below shows what an untouched byte becomes: alpha 0 but still
  // white.
  std::vector<unsigned char> image(256 * 256, 0);
  // The high nibble moves to the top of the word and the low one is dropped: 0x9C gives 0x9FFF,
  // and 0x0F gives 0x0FFF, fully transparent.
  image[0] = 0x9C;
  image[1] = 0x0F;
  // The last byte of the image shows that the copy reaches the final row and column without a
  // shift.
  image[256 * 255 + 255] = 0xF0;
  ASSERT_EQ(UpLoad4444(0, image.data(), 256, 1), 1);
  // The texels are written to the staging surface and loaded from there into the texture, so both
  // must hold the same picture.
  for (LPDIRECTDRAWSURFACE7 surface : {print3d.stagingSurfaces[0], print3d.textures[0]}) {
    std::vector<WORD> texels = Texels(surface, 256);
    ASSERT_EQ(texels.size(), 256u * 256u);
    EXPECT_EQ(texels[0], 0x9FFF);
    EXPECT_EQ(texels[1], 0x0FFF);
    EXPECT_EQ(texels[2], 0x0FFF);
    EXPECT_EQ(texels[256 * 255 + 255], 0xFFFF);
  }
}

TEST_F(Print3DPanels, PanelTexelsHaveTheirAlphaNibbleInverted) {
  UseDeviceWithoutTextures(device, directDraw);
  // A header of 16 bytes and 16 x 16 texels of two bytes: 16 + 512 = 528.
  unsigned char record[528];
  memcpy(record, D3DTPrint3DPanelImages[0], sizeof(record));
  // The low byte comes first, so 0x11, 0x01 is the word 0x0111. With the top nibble inverted (0
  // becomes F) it is 0xF111. In the same way 0x2FFF becomes 0xDFFF, because 2 inverts to D.
  record[16] = 0x11;  // stored 0111
  record[17] = 0x01;
  record[18] = 0xFF;  // stored 2FFF
  record[19] = 0x2F;
  ASSERT_EQ(UpLoad4444(1, record, 16, 0), 1);
  std::vector<WORD> texels = Texels(print3d.textures[1], 16);
  ASSERT_EQ(texels.size(), 256u);
  EXPECT_EQ(texels[0], 0xF111);
  EXPECT_EQ(texels[1], 0xDFFF);
  // The upload keeps the stored row order, with the picture's top in row 15. That is why a panel's
  // vertices use a tv that falls from top to bottom.
  EXPECT_EQ(texels[16 * 15 + 1], 0xFAAA);  // the image's own top edge, row 15
}

TEST_F(Print3DPanels, UploadRefusesBadArguments) {
  // With a full set-up in place, the arguments alone can be the reason for the refusals. Slots run
  // from 0 to 4, so 5 and -1 are the nearest values outside.
  ASSERT_EQ(SetTextures(), 1);
  EXPECT_EQ(UpLoad4444(5, D3DTPrint3DFontImage, 256, 1), 0);
  EXPECT_EQ(UpLoad4444(-1, D3DTPrint3DFontImage, 256, 1), 0);
  EXPECT_EQ(UpLoad4444(0, nullptr, 256, 1), 0);
  EXPECT_TRUE(DebugSaid("UpLoad4444 : Bad arguments\n"));
}

TEST_F(Print3DPanels, NothingIsDrawnWithoutAlphaOrBeforeSetUp) {
  DWORD window = D3DTPrint3DCreateWindow(10, 1);
  EXPECT_EQ(D3DTPrint3DDrawPanel(window, 0xFFFFFFFF, 0, 0, 0, 100, 100), 0);  // not set up
  ASSERT_EQ(SetTextures(), 1);
  recorder->clear();
  // An alpha of zero returns before any device call. The smallest alpha above it, 0x01, is enough
  // to draw, even with a black colour.
  EXPECT_EQ(D3DTPrint3DDrawPanel(window, 0x00FFFFFF, 0, 0, 0, 100, 100), 0);
  EXPECT_TRUE(recorder->calls.empty());
  EXPECT_EQ(D3DTPrint3DDrawPanel(window, 0x01000000, 0, 0, 0, 100, 100), 1);
}

// The outer 6 units take 6 texels of the image, so the bevel keeps its size on a panel of any
// width. The 4 texels in the middle, from 6 to 10, stretch over the rest: 88 units here.
struct GridPoint {
  float x, y;  // virtual units from the panel's corner, width 100 and height 50
  float a, b;  // texels
};

TEST_F(Print3DPanels, APanelIsANinePatchOfSixteenVertices) {
  // The target is twice 640 x 480 in both directions, so a coordinate that missed its scaling
  // would be off by half.
  ASSERT_TRUE(ReopenOn(platform::defaultMachine(1024, 768, 32), IID_IDirect3DRGBDevice, 1280, 960));
  ASSERT_EQ(SetTextures(), 1);
  DWORD window = D3DTPrint3DCreateWindow(10, 1);
  recorder->clear();
  ASSERT_EQ(D3DTPrint3DDrawPanel(window, 0xC0123456, 0.25f, 10, 20, 100, 50), 1);
  std::vector<Call> draws = recorder->callsOf("DrawIndexedPrimitive");
  ASSERT_EQ(draws.size(), 1u);
  // Taking vertex 8 as an example, (94, 44) lands at x = (10 + 94) x 2 = 208 and y = (20 + 44) x 2
  // = 128, with tu = 10 / 16 = 0.625 and tv = 1 - 0.625 = 0.375.
  const GridPoint grid[16] = {
      {0, 0, 0, 0},    {0, 6, 0, 6},    {6, 0, 6, 0},     {6, 6, 6, 6},      {94, 0, 10, 0},   {94, 6, 10, 6},
      {100, 0, 16, 0}, {100, 6, 16, 6}, {94, 44, 10, 10}, {100, 44, 16, 10}, {94, 50, 10, 16}, {100, 50, 16, 16},
      {6, 50, 6, 16},  {6, 44, 6, 10},  {0, 50, 0, 16},   {0, 44, 0, 10},
  };
  ASSERT_EQ(draws[0].vertices.size(), 16u);
  for (int i = 0; i < 16; i++) {
    SCOPED_TRACE("vertex " + std::to_string(i));
    const TLVertex& v = draws[0].vertices[i];
    EXPECT_FLOAT_EQ(v.x, (10 + grid[i].x) * 2.0f);
    EXPECT_FLOAT_EQ(v.y, (20 + grid[i].y) * 2.0f);
    EXPECT_FLOAT_EQ(v.tu, grid[i].a / 16.0f);
    EXPECT_FLOAT_EQ(v.tv, 1.0f - grid[i].b / 16.0f);
    EXPECT_EQ(v.z, 0.25f);
    EXPECT_EQ(v.rhw, 0.75f);
    EXPECT_EQ(v.diffuse, 0xC0123456u);
    EXPECT_EQ(v.specular, 0u);
  }
  // Nine cells of six indices. They run clockwise round the border from the top left cell to the
  // left one, and the middle cell (3, 5, 8, 13) comes last.
  const std::vector<WORD> triangles = {0,  2,  1,  2,  3,  1,  2,  4,  3,  4, 5,  3,  4, 6,  5,  6, 7,  5,
                                       5,  7,  8,  7,  9,  8,  8,  9,  10, 9, 11, 10, 8, 10, 12, 8, 12, 13,
                                       13, 12, 14, 13, 14, 15, 13, 15, 3,  1, 3,  15, 3, 5,  13, 5, 8,  13};
  EXPECT_EQ(draws[0].indices, triangles);
  EXPECT_EQ(draws[0].primitive, (DWORD)D3DPT_TRIANGLELIST);
  EXPECT_EQ(draws[0].vertexFormat, (DWORD)D3DFVF_TLVERTEX);
  EXPECT_EQ(draws[0].flags, 0u);
}

// The image is an index into print3d.textures, where slot 0 is the font, so panels use 1 to 4.
struct PanelCase {
  DWORD windowBits;
  bool machineHasAlways;
  int image;
  DWORD blending;
};

// The panel image and the blending a window's panels are drawn with.
void ExpectPanel(const Print3DRecordingDevice& recorder, int image, DWORD blending) {
  // A panel sets its own blending and then turns blending back on for the text that follows. The
  // recording must be cleared just before the draw, or the counts of two states and one texture
  // would not hold.
  std::vector<Call> states = recorder.callsOf("SetRenderState");
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].state, (DWORD)D3DRENDERSTATE_ALPHABLENDENABLE);
  EXPECT_EQ(states[0].value, blending);
  EXPECT_EQ(states[1].state, (DWORD)D3DRENDERSTATE_ALPHABLENDENABLE);
  EXPECT_EQ(states[1].value, (DWORD)TRUE);
  std::vector<Call> textures = recorder.callsOf("SetTexture");
  ASSERT_EQ(textures.size(), 1u);
  EXPECT_EQ(textures[0].surface, print3d.textures[image]);
}

TEST_F(Print3DPanels, WindowFlagsChooseTheImageAndBlending) {
  // The image number is 1, plus 1 for plain and plus 2 for opaque, so both bits give 4. The two
  // opaque images are drawn without blending.
  const PanelCase cases[] = {
      {0, true, 1, TRUE},
      {P3DW_PLAIN_PANELS, true, 2, TRUE},
      {P3DW_OPAQUE, true, 3, FALSE},
      {P3DW_OPAQUE | P3DW_PLAIN_PANELS, true, 4, FALSE},
  };
  ASSERT_EQ(SetTextures(), 1);
  for (const PanelCase& c : cases) {
    SCOPED_TRACE("bits " + std::to_string(c.windowBits));
    DWORD window = D3DTPrint3DCreateWindow(10, 1);
    D3DTPrint3DSetWindowFlags(window, c.windowBits);
    recorder->clear();
    ASSERT_EQ(D3DTPrint3DDrawPanel(window, 0xFFFFFFFF, 0, 0, 0, 50, 50), 1);
    ExpectPanel(*recorder, c.image, c.blending);
  }
}

TEST_F(Print3DPanels, DevicesWithoutAlwaysDepthCompareGetOpaquePanels) {
  ASSERT_TRUE(ReopenOn(MachineWithoutAlwaysDepthCompare(), IID_IDirect3DRGBDevice, 640, 480));
  // The set-up runs after the reopen, because it is the set-up that records in print3d whether
  // this device can have translucent panels.
  ASSERT_EQ(SetTextures(), 1);
  EXPECT_EQ(print3d.translucentPanels, 0);
  // Here the images are the opaque ones whether or not the window asks for them, so no bits and
  // P3DW_OPAQUE give the same result. The half-transparent colour used below does not bring
  // blending back.
  const PanelCase cases[] = {
      {0, false, 3, FALSE},
      {P3DW_PLAIN_PANELS, false, 4, FALSE},
      {P3DW_OPAQUE, false, 3, FALSE},
  };
  for (const PanelCase& c : cases) {
    SCOPED_TRACE("bits " + std::to_string(c.windowBits));
    DWORD window = D3DTPrint3DCreateWindow(10, 1);
    D3DTPrint3DSetWindowFlags(window, c.windowBits);
    recorder->clear();
    ASSERT_EQ(D3DTPrint3DDrawPanel(window, 0x80FFFFFF, 0, 0, 0, 50, 50), 1);
    ExpectPanel(*recorder, c.image, c.blending);
  }
}

TEST_F(Print3DPanels, PanelsNarrowerThanTheirBordersFoldOver) {
  ASSERT_EQ(SetTextures(), 1);
  recorder->clear();
  // Window 0 stands for no window. Borders of 6 give X1 = 106 and X2 = 112 - 6 = 106, then Y1 =
  // 106 and Y2 = 108 - 6 = 102. The panel is still drawn, without any clamping of the borders.
  ASSERT_EQ(D3DTPrint3DDrawPanel(0, 0xFFFFFFFF, 0, 100, 100, 12, 8), 1);
  std::vector<TLVertex> v = recorder->callsOf("DrawIndexedPrimitive")[0].vertices;
  EXPECT_FLOAT_EQ(v[2].x, v[4].x);  // X1 = X2: no middle column
  EXPECT_GT(v[1].y, v[15].y);       // Y1 below Y2: the borders overlap
}

TEST_F(Print3DPanels, APanelTakesTheWindowColour) {
  ASSERT_EQ(SetTextures(), 1);
  ClearTarget(0xFF000000);
  DWORD window = D3DTPrint3DCreateWindow(10, 1);
  D3DTPrint3DSetWindowFlags(window, P3DW_OPAQUE | P3DW_PLAIN_PANELS);
  device->BeginScene();
  // DrawPanel leaves the filter, texture and blend factors alone, so the caller brackets it with 0
  // before and 1 after, inside the scene.
  D3DTPrint3DRenderStates(0);
  D3DTPrint3DDrawPanel(window, 0xFF40C080, 0, 100, 100, 100, 100);
  D3DTPrint3DRenderStates(1);
  device->EndScene();
  // The middle of the panel, which covers 100 to 200. The plain opaque image leaves the vertex
  // colour as it is. The next probe is 2 pixels left of the panel and must still show the black
  // background.
  EXPECT_EQ(Pixel(150, 150), 0x40C080u);
  EXPECT_EQ(Pixel(98, 150), 0u);
}

}  // namespace
