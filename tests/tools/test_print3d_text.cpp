// Print3D text drawing on a real device: set-up and release per device, the
// device-state bracket, strings to quads (sizes, digits, codes without glyphs,
// the 5 000-character cut, spaces and newlines, window clipping), text width and
// the direct text call.
#include <cmath>
#include <string>
#include <vector>

#include "print3d_data.h"
#include "print3d_device.h"

namespace {

// The glyph most tests draw, as an index into the font tables.
constexpr int kA = 'A';

using Print3DSetUp = Print3DDeviceTest;
using Print3DText = Print3DDeviceTest;
using Call = Print3DRecordedCall;

// Holds a reference to a surface, to see when the overlay gives up its own.
ULONG ReferencesOf(LPDIRECTDRAWSURFACE7 surface) {
  // COM has no call that reads the count. Release returns what is left, and after the matching
  // AddRef that is the count as it was before.
  surface->AddRef();
  return surface->Release();
}

TEST_F(Print3DSetUp, MakesFiveTexturesAndTheIndexList) {
  ASSERT_EQ(SetTextures(), 1);
  EXPECT_EQ(print3d.ready, 1);
  EXPECT_EQ(print3d.released, 0);
  EXPECT_EQ(print3d.scaleX, 1.0f);
  EXPECT_EQ(print3d.scaleY, 1.0f);
  EXPECT_EQ(print3d.hardwareDevice, 0);
  EXPECT_EQ(print3d.translucentPanels, 1);
  EXPECT_NE(print3d.vertices, nullptr);
  for (int i = 0; i < PRINT3D_TEXTURES; i++) {
    EXPECT_NE(print3d.textures[i], nullptr) << i;
    EXPECT_NE(print3d.stagingSurfaces[i], nullptr) << i;
  }
  // Panels 1 to 4 first, then the font.
  std::vector<Call> loads = recorder->callsOf("Load");
  ASSERT_EQ(loads.size(), 5u);
  // The font is loaded last, so a failure in any panel upload leaves slot 0 empty. The failure
  // test below relies on this order.
  const int order[] = {1, 2, 3, 4, 0};
  for (int i = 0; i < 5; i++) EXPECT_EQ(loads[i].surface, print3d.textures[order[i]]) << i;

  // Quad q uses vertices 4q, 4q+1, 4q+3 and then 4q+3, 4q+2, 4q. The last of the 5 000 quads
  // starts at 4 x 4999 = 19996, and its highest index, 19999, fits a WORD.
  const WORD first[] = {0, 1, 3, 3, 2, 0};
  const WORD last[] = {19996, 19997, 19999, 19999, 19998, 19996};
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(print3d.indices[i], first[i]);
    EXPECT_EQ(print3d.indices[6 * 4999 + i], last[i]);
  }
}

TEST_F(Print3DSetUp, TexturesAreFourFourFourFour) {
  ASSERT_EQ(SetTextures(), 1);
  for (int i = 0; i < PRINT3D_TEXTURES; i++) {
    DDSURFACEDESC2 desc;
    memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    ASSERT_EQ(print3d.textures[i]->GetSurfaceDesc(&desc), DD_OK);
    // Slot 0 is the font picture, and the other four are the small panel images.
    DWORD size = i == 0 ? 256 : 16;
    EXPECT_EQ(desc.dwWidth, size);
    EXPECT_EQ(desc.dwHeight, size);
    EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, 16u);
    EXPECT_EQ(desc.ddpfPixelFormat.dwRGBAlphaBitMask, 0xF000u);
    EXPECT_EQ(desc.ddpfPixelFormat.dwRBitMask, 0x0F00u);
    EXPECT_NE(desc.ddsCaps.dwCaps & DDSCAPS_TEXTURE, 0u);
    // The fixture's default device is not a hardware one, so its textures live in system memory
    // and are not managed. The next test covers the other choice.
    EXPECT_NE(desc.ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY, 0u);
    EXPECT_EQ(desc.ddsCaps.dwCaps2 & DDSCAPS2_TEXTUREMANAGE, 0u);
  }
}

TEST_F(Print3DSetUp, HardwareDevicesGetManagedTextures) {
  ASSERT_TRUE(ReopenOn(platform::defaultMachine(1024, 768, 32), IID_IDirect3DHALDevice, 800, 600));
  ASSERT_EQ(SetTextures(), 1);
  EXPECT_EQ(print3d.hardwareDevice, 1);
  // 800 / 640 and 600 / 480 are both 1.25. Coordinates are given for 640 x 480 and multiplied by
  // these factors.
  EXPECT_FLOAT_EQ(print3d.scaleX, 1.25f);
  EXPECT_FLOAT_EQ(print3d.scaleY, 1.25f);
  DDSURFACEDESC2 desc;
  memset(&desc, 0, sizeof(desc));
  desc.dwSize = sizeof(desc);
  ASSERT_EQ(print3d.textures[0]->GetSurfaceDesc(&desc), DD_OK);
  EXPECT_NE(desc.ddsCaps.dwCaps2 & DDSCAPS2_TEXTUREMANAGE, 0u);
}

TEST_F(Print3DSetUp, ASecondSetUpReleasesTheFirstOnce) {
  ASSERT_EQ(SetTextures(), 1);
  LPDIRECTDRAWSURFACE7 oldFont = print3d.textures[0];
  LPDIRECTDRAWSURFACE7 oldStaging = print3d.stagingSurfaces[0];
  // The extra references keep both surfaces valid after the overlay lets go of them, so that their
  // counts can still be read.
  oldFont->AddRef();
  oldStaging->AddRef();
  // The counter is not reset by the first set-up, so the test compares the difference.
  uint64_t created = platform::testing::dxCallCount("IDirectDraw7::CreateSurface");

  ASSERT_EQ(SetTextures(), 1);
  EXPECT_EQ(oldFont->Release(), 0u);  // only the reference taken here was left
  EXPECT_EQ(oldStaging->Release(), 0u);
  // Five textures and five staging surfaces, made anew and not reused.
  EXPECT_EQ(platform::testing::dxCallCount("IDirectDraw7::CreateSurface") - created, 10u);
  EXPECT_EQ(print3d.ready, 1);
}

TEST_F(Print3DSetUp, ReleaseGivesEverythingBack) {
  ASSERT_EQ(SetTextures(), 1);
  LPDIRECTDRAWSURFACE7 font = print3d.textures[0];
  // Without this reference the pointer could not be used after the release. The zero returned by
  // Release below then proves that the overlay held no more of its own.
  font->AddRef();
  D3DTPrint3DReleaseTextures();
  EXPECT_EQ(font->Release(), 0u);
  EXPECT_EQ(print3d.ready, 0);
  EXPECT_EQ(print3d.released, 1);
  // Cleared pointers matter as much as released ones, since a second release or set-up would
  // otherwise work on surfaces that are gone.
  EXPECT_EQ(print3d.vertices, nullptr);
  for (int i = 0; i < PRINT3D_TEXTURES; i++) {
    EXPECT_EQ(print3d.textures[i], nullptr);
    EXPECT_EQ(print3d.stagingSurfaces[i], nullptr);
  }
  // Nothing draws until the next set-up.
  recorder->clear();
  // Both ways to draw text must check for the set-up, the one that brackets its states and the one
  // that does not.
  D3DTPrint3DRenderText(0, 0, 10, 10, 1.0f, 0xFFFFFFFF, "A");
  D3DTPrint3DText(10, 10, 1.0f, 0xFFFFFFFF, "A");
  EXPECT_TRUE(recorder->calls.empty());
}

// The method is the call that the platform makes fail, and the message is what the upload must
// then write to the debug output.
struct UploadFailure {
  const char* method;
  const char* message;
};

TEST_F(Print3DSetUp, AFailedUploadStopsTheSetUp) {
  const UploadFailure failures[] = {
      {"IDirectDraw7::CreateSurface", "UpLoad4444 : Unable to create surface\n"},
      {"IDirectDrawSurface7::Lock", "UpLoad4444 : Lock failed\n"},
      {"IDirect3DDevice7::Load", "UpLoad4444 : Load failed\n"},
  };
  for (const UploadFailure& failure : failures) {
    SCOPED_TRACE(failure.method);
    // The overlay and the debug output are both cleared for each case, so that neither a surface
    // nor a message from the case before can satisfy the checks.
    ResetOverlay();
    platform::testing::clearDebugOutput();
    ASSERT_TRUE(platform::testing::injectDxFailure(failure.method, DDERR_GENERIC));
    EXPECT_EQ(SetTextures(), 0);
    EXPECT_EQ(print3d.ready, 0);
    EXPECT_TRUE(DebugSaid(failure.message));
    // The first upload (panel 1) failed and left nothing behind.
    EXPECT_EQ(print3d.textures[1], nullptr);
    // When Load fails, both surfaces of the slot already exist, so empty pointers here mean that
    // the upload cleaned up after itself.
    EXPECT_EQ(print3d.stagingSurfaces[1], nullptr);
    EXPECT_EQ(print3d.textures[0], nullptr);
  }
}

TEST_F(Print3DSetUp, NoDeviceIsRefusedWithAMessage) {
  // Each pointer is left out on its own, so a check of just one of them would not pass.
  EXPECT_EQ(D3DTPrint3DSetTextures(nullptr, directDraw, 640, 480), 0);
  EXPECT_EQ(D3DTPrint3DSetTextures(device, nullptr, 640, 480), 0);
  EXPECT_EQ(print3d.ready, 0);
  EXPECT_TRUE(DebugSaid("D3DTPrint3DSetTextures: No device."));
}

// ---- the device-state bracket ----

struct StateCall {
  // Calls on render states have no stage and are listed with stage 0. The value is compared only
  // when ExpectCalls is told to.
  const char* method;
  DWORD stage;
  DWORD state;
  DWORD value;
};

void ExpectCalls(const std::vector<Call>& actual, const std::vector<StateCall>& expected, bool values) {
  // Stops here on a different length, so the loop can index both lists. The trace in the loop
  // names the position of a call that is out of order.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); i++) {
    SCOPED_TRACE("call " + std::to_string(i));
    EXPECT_EQ(actual[i].method, expected[i].method);
    EXPECT_EQ(actual[i].stage, expected[i].stage);
    EXPECT_EQ(actual[i].state, expected[i].state);
    if (values) {
      EXPECT_EQ(actual[i].value, expected[i].value);
    }
  }
}

const char kGetStage[] = "GetTextureStageState";
const char kSetStage[] = "SetTextureStageState";
const char kGetRender[] = "GetRenderState";
const char kSetRender[] = "SetRenderState";

TEST_F(Print3DText, StatesAreSavedAndSetInOrder) {
  ASSERT_EQ(SetTextures(), 1);
  recorder->clear();
  // Mode 0 saves the caller's states and sets the overlay's, mode 1 puts the saved ones back, and
  // another number, such as the 2 below, does nothing.
  D3DTPrint3DRenderStates(0);
  // All 20 reads come before the first write. A state that was set before it was read would be
  // saved with the overlay's value, and the caller's would be lost. No texture is set here,
  // because panels and text bind their own. The depth test stays on but passes everything, so the
  // overlay covers the scene whatever its depth.
  std::vector<StateCall> expected = {
      {"GetTexture", 0, 0, 0},
      {kGetStage, 0, D3DTSS_TEXCOORDINDEX, 0},
      {kGetStage, 0, D3DTSS_COLOROP, 0},
      {kGetStage, 1, D3DTSS_COLOROP, 0},
      {kGetStage, 0, D3DTSS_ALPHAOP, 0},
      {kGetStage, 1, D3DTSS_ALPHAOP, 0},
      {kGetStage, 0, D3DTSS_COLORARG1, 0},
      {kGetStage, 0, D3DTSS_COLORARG2, 0},
      {kGetStage, 0, D3DTSS_ALPHAARG1, 0},
      {kGetStage, 0, D3DTSS_ALPHAARG2, 0},
      {kGetStage, 0, D3DTSS_MAGFILTER, 0},
      {kGetStage, 0, D3DTSS_MINFILTER, 0},
      {kGetRender, 0, D3DRENDERSTATE_FOGENABLE, 0},
      {kGetRender, 0, D3DRENDERSTATE_ZENABLE, 0},
      {kGetRender, 0, D3DRENDERSTATE_ZFUNC, 0},
      {kGetRender, 0, D3DRENDERSTATE_SPECULARENABLE, 0},
      {kGetRender, 0, D3DRENDERSTATE_ALPHABLENDENABLE, 0},
      {kGetRender, 0, D3DRENDERSTATE_SRCBLEND, 0},
      {kGetRender, 0, D3DRENDERSTATE_DESTBLEND, 0},
      {kGetRender, 0, D3DRENDERSTATE_SHADEMODE, 0},
      {kSetRender, 0, D3DRENDERSTATE_ZENABLE, TRUE},
      {kSetRender, 0, D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS},
      {kSetStage, 0, D3DTSS_TEXCOORDINDEX, 0},
      {kSetStage, 1, D3DTSS_COLOROP, D3DTOP_DISABLE},
      {kSetStage, 1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
      {kSetStage, 0, D3DTSS_COLOROP, D3DTOP_MODULATE},
      {kSetStage, 0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
      {kSetStage, 0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
      {kSetStage, 0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
      {kSetStage, 0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
      {kSetStage, 0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
      {kSetStage, 0, D3DTSS_MINFILTER, D3DTFN_LINEAR},
      {kSetStage, 0, D3DTSS_MAGFILTER, D3DTFG_LINEAR},
      {kSetRender, 0, D3DRENDERSTATE_FOGENABLE, FALSE},
      {kSetRender, 0, D3DRENDERSTATE_SPECULARENABLE, FALSE},
      {kSetRender, 0, D3DRENDERSTATE_ALPHABLENDENABLE, TRUE},
      {kSetRender, 0, D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA},
      {kSetRender, 0, D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA},
      {kSetRender, 0, D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD},
  };
  // The reads are recorded with a value of 0, so one list with values can describe reads and
  // writes together.
  ExpectCalls(recorder->calls, expected, true);

  recorder->clear();
  D3DTPrint3DRenderStates(2);
  EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(Print3DText, StatesComeBackInOrderWithTheirValues) {
  ASSERT_EQ(SetTextures(), 1);
  // Any texture will do as the caller's. One of the overlay's own is at hand and needs no further
  // set-up.
  LPDIRECTDRAWSURFACE7 callerTexture = print3d.textures[2];
  realDevice->SetTexture(0, callerTexture);
  // These seven states get values that differ from what the overlay sets, such as LESSEQUAL
  // against ALWAYS and POINT against LINEAR. A state that was not restored would therefore show.
  realDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
  realDevice->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
  realDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
  realDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
  realDevice->SetRenderState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT);
  realDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  realDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
  // Taken while the device has the texture bound, so the binding is already part of the count.
  ULONG references = ReferencesOf(callerTexture);

  D3DTPrint3DRenderStates(0);
  // GetTexture adds a reference, which has to be given back at once or each bracket would leak
  // one. In return, the caller must keep the texture alive until the states are restored.
  EXPECT_EQ(ReferencesOf(callerTexture), references);  // the saved pointer holds none
  recorder->clear();
  D3DTPrint3DRenderStates(1);
  // The same 20 items that were read, in another order: render states first, then the texture,
  // then the stage states.
  std::vector<StateCall> order = {
      {kSetRender, 0, D3DRENDERSTATE_ZENABLE, 0},
      {kSetRender, 0, D3DRENDERSTATE_ZFUNC, 0},
      {kSetRender, 0, D3DRENDERSTATE_FOGENABLE, 0},
      {kSetRender, 0, D3DRENDERSTATE_SPECULARENABLE, 0},
      {kSetRender, 0, D3DRENDERSTATE_ALPHABLENDENABLE, 0},
      {kSetRender, 0, D3DRENDERSTATE_SRCBLEND, 0},
      {kSetRender, 0, D3DRENDERSTATE_DESTBLEND, 0},
      {kSetRender, 0, D3DRENDERSTATE_SHADEMODE, 0},
      {"SetTexture", 0, 0, 0},
      {kSetStage, 0, D3DTSS_TEXCOORDINDEX, 0},
      {kSetStage, 0, D3DTSS_COLOROP, 0},
      {kSetStage, 1, D3DTSS_COLOROP, 0},
      {kSetStage, 0, D3DTSS_ALPHAOP, 0},
      {kSetStage, 1, D3DTSS_ALPHAOP, 0},
      {kSetStage, 0, D3DTSS_COLORARG1, 0},
      {kSetStage, 0, D3DTSS_COLORARG2, 0},
      {kSetStage, 0, D3DTSS_ALPHAARG1, 0},
      {kSetStage, 0, D3DTSS_ALPHAARG2, 0},
      {kSetStage, 0, D3DTSS_MINFILTER, 0},
      {kSetStage, 0, D3DTSS_MAGFILTER, 0},
  };
  // Only the order is compared here, since some values are whatever the device held before. The
  // seven that the test chose are read back from the device below.
  ExpectCalls(recorder->calls, order, false);
  EXPECT_EQ(recorder->callsOf("SetTexture")[0].surface, callerTexture);

  DWORD value = 0;
  realDevice->GetRenderState(D3DRENDERSTATE_ZENABLE, &value);
  EXPECT_EQ(value, (DWORD)FALSE);
  realDevice->GetRenderState(D3DRENDERSTATE_ZFUNC, &value);
  EXPECT_EQ(value, (DWORD)D3DCMP_LESSEQUAL);
  realDevice->GetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, &value);
  EXPECT_EQ(value, (DWORD)FALSE);
  realDevice->GetRenderState(D3DRENDERSTATE_SRCBLEND, &value);
  EXPECT_EQ(value, (DWORD)D3DBLEND_ONE);
  realDevice->GetRenderState(D3DRENDERSTATE_SHADEMODE, &value);
  EXPECT_EQ(value, (DWORD)D3DSHADE_FLAT);
  realDevice->GetTextureStageState(0, D3DTSS_COLOROP, &value);
  EXPECT_EQ(value, (DWORD)D3DTOP_SELECTARG1);
  realDevice->GetTextureStageState(0, D3DTSS_MAGFILTER, &value);
  EXPECT_EQ(value, (DWORD)D3DTFG_POINT);
  // Unbinds the texture, so that the device keeps no reference to a surface that belongs to the
  // overlay.
  realDevice->SetTexture(0, nullptr);
}

// ---- strings to quads ----

// The quads of the one draw that a RenderText call made.
std::vector<TLVertex> DrawnVertices(const Print3DRecordingDevice& recorder) {
  std::vector<Call> draws = recorder.callsOf("DrawIndexedPrimitive");
  // Reports a failure and returns an empty list if there was no draw or more than one. Callers
  // check the size before they index.
  if (draws.size() != 1) {
    ADD_FAILURE() << draws.size() << " draws";
    return {};
  }
  return draws[0].vertices;
}

// A quad is stored as top left, top right, bottom left, bottom right. Offsets 0 and 1 therefore
// give its width, and offsets 0 and 2 its height.
float QuadWidth(const std::vector<TLVertex>& v, int quad) { return v[4 * quad + 1].x - v[4 * quad].x; }
float QuadHeight(const std::vector<TLVertex>& v, int quad) { return v[4 * quad + 2].y - v[4 * quad].y; }

TEST_F(Print3DText, GlyphSizesOnSixFortyByFourEighty) {
  ASSERT_EQ(SetTextures(), 1);
  recorder->clear();
  D3DTPrint3DRenderText(0, 0.25f, 10, 20, 1.0f, 0x80FF0000, "A");
  std::vector<TLVertex> big = DrawnVertices(*recorder);
  ASSERT_EQ(big.size(), 4u);
  // The width comes from the table: 0.0938 x 255 = 23.9 pixels. The height is fixed at 27 and does
  // not depend on the glyph.
  EXPECT_NEAR(QuadWidth(big, 0), 23.9f, 0.05f);
  EXPECT_FLOAT_EQ(QuadHeight(big, 0), 27.0f);
  EXPECT_FLOAT_EQ(big[0].x, 10.0f);
  EXPECT_FLOAT_EQ(big[0].y, 20.0f);
  // Top-left, top-right, bottom-left, bottom-right, with the texture running
  // from the glyph's cell top down.
  EXPECT_FLOAT_EQ(big[0].tu, BigFontU[kA]);
  EXPECT_FLOAT_EQ(big[1].tu, BigFontU[kA] + BigFontWidth[kA]);
  // The texture starts slightly below the cell's top, by 1 / 230, and runs down 29 rows of the
  // picture. Those 29 rows are squeezed into 27 pixels at size 1.
  EXPECT_FLOAT_EQ(big[0].tv, BigFontV[kA] - 1.0f / 230.0f);
  EXPECT_FLOAT_EQ(big[2].tv, BigFontV[kA] - 1.0f / 230.0f - 29.0f / 255.0f);
  EXPECT_EQ(big[3].x, big[1].x);
  EXPECT_EQ(big[3].y, big[2].y);
  for (const TLVertex& v : big) {
    EXPECT_EQ(v.z, 0.25f);
    EXPECT_EQ(v.rhw, 0.75f);
    EXPECT_EQ(v.diffuse, 0x80FF0000u);
    EXPECT_EQ(v.specular, 0u);
  }
  Call draw = recorder->callsOf("DrawIndexedPrimitive")[0];
  EXPECT_EQ(draw.primitive, (DWORD)D3DPT_TRIANGLELIST);
  EXPECT_EQ(draw.vertexFormat, (DWORD)D3DFVF_TLVERTEX);
  EXPECT_EQ(draw.indices, (std::vector<WORD>{0, 1, 3, 3, 2, 0}));
  EXPECT_EQ(draw.flags, 0u);
  // The font must be the last texture bound, or the quads would show a panel image.
  EXPECT_EQ(recorder->callsOf("SetTexture").back().surface, print3d.textures[0]);

  recorder->clear();
  // A negative size picks the small font, which has its own tables: 0.0273 x 255 = 7 pixels wide
  // and 12 high, with a much smaller shift of the texture's top.
  D3DTPrint3DRenderText(0, 0, 10, 20, -1.0f, 0xFFFFFFFF, "A");
  std::vector<TLVertex> small = DrawnVertices(*recorder);
  ASSERT_EQ(small.size(), 4u);
  EXPECT_NEAR(QuadWidth(small, 0), 7.0f, 0.05f);
  EXPECT_FLOAT_EQ(QuadHeight(small, 0), 12.0f);
  EXPECT_FLOAT_EQ(small[0].tv, SmallFontV[kA] - 0.0001f);
  EXPECT_FLOAT_EQ(small[2].tv, SmallFontV[kA] - 0.0001f - 12.0f / 255.0f);
}

TEST_F(Print3DText, SizesScaleWithTheTarget) {
  // 320 x 960 gives factors of 0.5 across and 2 down. They differ, so a swapped axis would fail: x
  // goes from 100 to 50 and y from 100 to 200.
  ASSERT_TRUE(ReopenOn(platform::defaultMachine(1024, 768, 32), IID_IDirect3DRGBDevice, 320, 960));
  ASSERT_EQ(SetTextures(), 1);
  recorder->clear();
  D3DTPrint3DRenderText(0, 0, 100, 100, 0.5f, 0xFFFFFFFF, "A");
  std::vector<TLVertex> v = DrawnVertices(*recorder);
  ASSERT_EQ(v.size(), 4u);
  EXPECT_FLOAT_EQ(v[0].x, 50.0f);
  EXPECT_FLOAT_EQ(v[0].y, 200.0f);
  // The scale and the text size multiply: 0.5 x 0.5 x 23.9 = 6 pixels across, and 2 x 0.5 x 27 =
  // 27 down.
  EXPECT_NEAR(QuadWidth(v, 0), 0.5f * 0.5f * 255.0f * 0.0938f, 1e-3f);
  EXPECT_FLOAT_EQ(QuadHeight(v, 0), 2.0f * 0.5f * 27.0f);
}

TEST_F(Print3DText, DigitsAdvanceAlike) {
  ASSERT_EQ(SetTextures(), 1);
  const char* numbers[] = {"111", "000", "190"};
  std::vector<float> ends;
  for (const char* number : numbers) {
    recorder->clear();
    // The trailing "A" marks where the pen stands after the digits. Its first vertex is number 12,
    // after three quads of four.
    D3DTPrint3DRenderText(0, 0, 0, 0, 1.0f, 0xFFFFFFFF, (std::string(number) + "A").c_str());
    std::vector<TLVertex> v = DrawnVertices(*recorder);
    ASSERT_EQ(v.size(), 16u);
    ends.push_back(v[12].x);
  }
  // All digits advance by the width of "0", 0.0664 x 255 = 16.9 pixels, so a changing number does
  // not move the text behind it. The measured width follows the same rule in both fonts.
  EXPECT_NEAR(ends[0], 3 * 255.0f * 0.0664f, 1e-3f);
  EXPECT_EQ(ends[0], ends[1]);
  EXPECT_EQ(ends[1], ends[2]);
  EXPECT_EQ(D3DTPrint3DTextWidth(0.7f, "111"), D3DTPrint3DTextWidth(0.7f, "000"));
  EXPECT_EQ(D3DTPrint3DTextWidth(-1.0f, "123"), D3DTPrint3DTextWidth(-1.0f, "000"));
}

TEST_F(Print3DText, CodesWithoutGlyphsMakeEmptyQuadsInPlace) {
  ASSERT_EQ(SetTextures(), 1);
  // '#' has no glyph; 200 would be -56 as a signed index.
  const char text[] = {'A', '#', (char)200, 'A', 0};
  recorder->clear();
  D3DTPrint3DRenderText(0, 0, 0, 0, 1.0f, 0xFFFFFFFF, text);
  std::vector<TLVertex> v = DrawnVertices(*recorder);
  ASSERT_EQ(v.size(), 16u);
  // A code without a glyph still takes four vertices, but its width is zero and the pen does not
  // move. The second "A" therefore starts exactly where the first one ends.
  for (int quad : {1, 2}) {
    EXPECT_EQ(QuadWidth(v, quad), 0.0f);
    EXPECT_EQ(v[4 * quad].x, v[1].x);
    EXPECT_EQ(v[4 * quad].tu, 0.0f);
  }
  EXPECT_EQ(v[12].x, v[1].x);
}

TEST_F(Print3DText, AtMostFiveThousandCharactersADraw) {
  ASSERT_EQ(SetTextures(), 1);
  std::string text(6000, 'a');
  recorder->clear();
  D3DTPrint3DRenderText(0, 0, 0, 0, -1.0f, 0xFFFFFFFF, text.c_str());
  std::vector<Call> draws = recorder->callsOf("DrawIndexedPrimitive");
  ASSERT_EQ(draws.size(), 1u);
  // 5 000 quads x 4 vertices, and x 6 for the indices. The cut keeps the draw within the index
  // list, which is built for exactly that many quads.
  EXPECT_EQ(draws[0].vertices.size(), 20000u);
  EXPECT_EQ(draws[0].indices.size(), 30000u);

  // Spaces count towards the limit too.
  text = std::string(4999, ' ') + "ab";
  recorder->clear();
  D3DTPrint3DRenderText(0, 0, 0, 0, -1.0f, 0xFFFFFFFF, text.c_str());
  EXPECT_EQ(DrawnVertices(*recorder).size(), 4u);
}

TEST_F(Print3DText, BlankStringsDrawNothingButBindTheFont) {
  ASSERT_EQ(SetTextures(), 1);
  for (const char* text : {"", "   ", "\n\n", " \n \n "}) {
    recorder->clear();
    D3DTPrint3DRenderText(0, 0, 0, 0, 1.0f, 0xFFFFFFFF, text);
    EXPECT_TRUE(recorder->callsOf("DrawIndexedPrimitive").empty()) << '"' << text << '"';
    // The font is bound before the string is looked at, so the texture changes even when there is
    // nothing to draw.
    ASSERT_EQ(recorder->callsOf("SetTexture").size(), 1u);
    EXPECT_EQ(recorder->callsOf("SetTexture")[0].surface, print3d.textures[0]);
  }
}

TEST_F(Print3DText, SpacesAndNewlinesMoveThePen) {
  ASSERT_EQ(SetTextures(), 1);
  recorder->clear();
  // The leading newline moves the first "A" down one row, and each newline returns the pen to the
  // starting x of 5. At size 0.5 a row is 0.5 x 27 = 13.5 pixels.
  D3DTPrint3DRenderText(0, 0, 5, 7, 0.5f, 0xFFFFFFFF, "\nA A\nA");
  std::vector<TLVertex> v = DrawnVertices(*recorder);
  ASSERT_EQ(v.size(), 12u);
  EXPECT_FLOAT_EQ(v[0].x, 5.0f);
  EXPECT_FLOAT_EQ(v[0].y, 7.0f + 13.5f);
  // One glyph of 12 pixels and one space of 0.5 x 10 = 5 put the second "A" at about x = 22.
  EXPECT_NEAR(v[4].x, 5.0f + 0.5f * 255.0f * 0.0938f + 5.0f, 1e-3f);
  EXPECT_FLOAT_EQ(v[8].x, 5.0f);
  EXPECT_FLOAT_EQ(v[8].y, 7.0f + 27.0f);

  recorder->clear();
  // In the small font a space is 5 pixels and a row is 12.
  D3DTPrint3DRenderText(0, 0, 0, 0, -1.0f, 0xFFFFFFFF, " A\nA");
  v = DrawnVertices(*recorder);
  ASSERT_EQ(v.size(), 8u);
  EXPECT_FLOAT_EQ(v[0].x, 5.0f);
  EXPECT_FLOAT_EQ(v[4].y, 12.0f);
}

// A window whose text clips at x = 30 and y = 60 on a 640 x 480 target.
DWORD ClippingWindow() {
  DWORD window = D3DTPrint3DCreateWindow(20, 2);
  D3DTPrint3DSetWindowFlags(window, P3DW_HIDE_TITLE);
  // The divisions turn pixels into the percentages that the call takes. The window is 36 pixels
  // wide and text stops 6 before its edge, at 30. It is 51 high, and with the title hidden text
  // may run 9 further, to 60.
  D3DTPrint3DSetWindow(window, 0xFFFFFFFF, 0xFFFFFFFF, 1.0f, 0, 0, 36.0f / 6.4f, 51.0f / 4.8f);
  return window;
}

TEST_F(Print3DText, WindowsClipAndCutTheTextureInProportion) {
  ASSERT_EQ(SetTextures(), 1);
  DWORD window = ClippingWindow();
  recorder->clear();
  D3DTPrint3DRenderText(window, 0, 0, 0, 1.0f, 0xFFFFFFFF, "AAAA\nAA\nAA\nAA");
  std::vector<TLVertex> v = DrawnVertices(*recorder);
  // Each row: one whole "A", one cut at x = 30, the rest skipped. Row 2 (y = 27)
  // ends at 54, inside; row 3 (y = 54) is cut at y = 60; row 4 (y = 81) is below.
  ASSERT_EQ(v.size(), 6u * 4u);
  // 23.9 pixels, so the second glyph of a row has 30 - 23.9 = 6.1 pixels left, about a quarter of
  // its width.
  float glyphWidth = 255.0f * BigFontWidth[kA];
  EXPECT_NEAR(QuadWidth(v, 0), glyphWidth, 1e-3f);
  EXPECT_NEAR(v[5].x, 30.0f, 1e-3f);
  float fraction = (30.0f - glyphWidth) / glyphWidth;
  // The texture is cut by the same fraction as the quad. If only the quad were cut, the whole
  // glyph would be squeezed into the space that is left.
  EXPECT_NEAR(v[5].tu - v[4].tu, BigFontWidth[kA] * fraction, 1e-5f);
  EXPECT_FLOAT_EQ(QuadHeight(v, 2), 27.0f);
  EXPECT_NEAR(QuadHeight(v, 4), 6.0f, 1e-3f);
  // Quad 4 opens row 3, where 6 of 27 pixels remain, so 6 / 27 of the glyph's 29 texture rows are
  // used.
  EXPECT_NEAR(v[4 * 4].tv - v[4 * 4 + 2].tv, (29.0f / 255.0f) * (6.0f / 27.0f), 1e-5f);

  // The same text unclipped, outside any window.
  recorder->clear();
  D3DTPrint3DRenderText(0, 0, 0, 0, 1.0f, 0xFFFFFFFF, "AAAA\nAA\nAA\nAA");
  // Window 0 has no clip edges, so all 4 + 2 + 2 + 2 glyphs are drawn.
  EXPECT_EQ(DrawnVertices(*recorder).size(), 10u * 4u);
}

TEST_F(Print3DText, ShownTitlesLowerTheBottomEdge) {
  ASSERT_EQ(SetTextures(), 1);
  DWORD window = ClippingWindow();
  D3DTPrint3DSetWindowFlags(window, P3DW_SHOW_TITLE);
  // The title texts may be null, since the bar's size matters here and not its content. The bottom
  // edge moves from 60 to 70, and a glyph that starts at y = 50 keeps 20 of its 27 pixels.
  D3DTPrint3DSetTitle(window, 0, 0.4f, 0, nullptr, 0, nullptr);  // + 0.4 x 25 = 10
  recorder->clear();
  D3DTPrint3DRenderText(window, 0, 0, 50, 1.0f, 0xFFFFFFFF, "A");
  std::vector<TLVertex> v = DrawnVertices(*recorder);
  ASSERT_EQ(v.size(), 4u);
  EXPECT_NEAR(QuadHeight(v, 0), 20.0f, 1e-3f);

  // The small font adds a fixed 8, so the edge is at 68 and 18 pixels are left.
  D3DTPrint3DSetTitle(window, 0, -1.0f, 0, nullptr, 0, nullptr);  // + 8
  recorder->clear();
  D3DTPrint3DRenderText(window, 0, 0, 50, 1.0f, 0xFFFFFFFF, "A");
  v = DrawnVertices(*recorder);
  ASSERT_EQ(v.size(), 4u);
  EXPECT_NEAR(QuadHeight(v, 0), 18.0f, 1e-3f);
}

TEST_F(Print3DText, WindowsNotInUseOrBeyondTheTableDrawNothing) {
  ASSERT_EQ(SetTextures(), 1);
  recorder->clear();
  // 7 and 499 are inside the table but not in use, 500 is the first number past its end, and the
  // last would be -1 if it were read as signed. Unlike a blank string, none of them even binds the
  // font.
  for (DWORD window : {7u, 499u, 500u, 0xFFFFFFFFu}) {
    D3DTPrint3DRenderText(window, 0, 0, 0, 1.0f, 0xFFFFFFFF, "A");
  }
  EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(Print3DText, DirectTextIsFormattedPlacedAndBracketed) {
  ASSERT_EQ(SetTextures(), 1);
  recorder->clear();
  // Positions are percentages of the target here, unlike in RenderText: 10 % of 640 is 64 and 50 %
  // of 480 is 240. The call also saves and restores the device states itself.
  D3DTPrint3DText(10.0f, 50.0f, 1.0f, 0xFF00FF00, "%d%s", 7, "A");
  ASSERT_FALSE(recorder->calls.empty());
  EXPECT_EQ(recorder->calls.front().method, "GetTexture");
  EXPECT_EQ(recorder->calls.back().method, kSetStage);
  std::vector<TLVertex> v = DrawnVertices(*recorder);
  ASSERT_EQ(v.size(), 8u);
  EXPECT_FLOAT_EQ(v[0].x, 64.0f);
  EXPECT_FLOAT_EQ(v[0].y, 240.0f);
  EXPECT_FLOAT_EQ(v[0].tu, BigFontU[int{'7'}]);
  EXPECT_EQ(v[0].diffuse, 0xFF00FF00u);

  // Formatted output longer than a draw is cut where the draw would cut it.
  std::string longText(7000, 'x');
  recorder->clear();
  // The text is longer than one draw can hold, so formatting must cope with it too. The first 5
  // 000 characters come out as 20 000 vertices, and the tail is lost.
  D3DTPrint3DText(0, 0, -1.0f, 0xFFFFFFFF, "%s%s", longText.c_str(), "tail");
  EXPECT_EQ(DrawnVertices(*recorder).size(), 20000u);
}

struct WidthCase {
  float size;
  const char* text;
  float width;
};

// Measuring needs neither a device nor textures, so this is a plain test without the fixture.
// Widths are in units of the 640 x 480 layout. A space counts 10 times the size in the big font
// and 5 in the small one: "W W" at 0.5 is 0.5 x (63.75 + 10) = 36.9.
TEST(Print3DTextWidth, SumsGlyphWidthsAndSpaces) {
  const WidthCase cases[] = {
      {-1.0f, "a b", 255.0f * 0.0273f * 2 + 5.0f},
      {1.0f, "A", 255.0f * 0.0938f},
      {0.5f, "W W", 0.5f * (2 * 255.0f * 0.125f + 10.0f)},
      {2.0f, "1234", 2.0f * 4 * 255.0f * 0.0664f},
      {1.0f, "#\xC8", 0.0f},                 // no glyphs
      {1.0f, "A\nA", 2 * 255.0f * 0.0938f},  // newlines are not special
      {0.0f, "A b", 0.0f},
      {1.0f, "", 0.0f},
  };
  for (const WidthCase& c : cases) {
    EXPECT_NEAR(D3DTPrint3DTextWidth(c.size, c.text), c.width, 1e-3f) << c.size << " \"" << c.text << '"';
  }
  // Null counts as empty text and measures zero.
  EXPECT_EQ(D3DTPrint3DTextWidth(1.0f, nullptr), 0.0f);
}

TEST_F(Print3DText, WidthMatchesTheAdvanceOfTheDrawnText) {
  ASSERT_EQ(SetTextures(), 1);
  // Mixes digits, spaces, punctuation and both cases, so that each rule for the advance takes
  // part. Right-aligned titles are placed by the measured width, and would be off if it differed
  // from what is drawn.
  const char text[] = "Motion 1.0 blur! Wim";
  for (float size : {0.5f, 1.0f, -1.0f}) {
    recorder->clear();
    D3DTPrint3DRenderText(0, 0, 0, 0, size, 0xFFFFFFFF, (std::string(text) + "A").c_str());
    std::vector<TLVertex> v = DrawnVertices(*recorder);
    ASSERT_FALSE(v.empty());
    // The text starts at x = 0, so the left edge of the added "A", the last quad's first vertex,
    // equals the width of everything before it.
    EXPECT_NEAR(v[v.size() - 4].x, D3DTPrint3DTextWidth(size, text), 1e-3f) << size;
  }
}

TEST_F(Print3DText, GlyphsDrawInsideTheirQuadsOnly) {
  ASSERT_EQ(SetTextures(), 1);
  ClearTarget(0xFF000000);
  device->BeginScene();
  // RenderText sets no states besides the font, so blending and filtering must be set up around
  // it. Otherwise the result would depend on what the device held before.
  D3DTPrint3DRenderStates(0);
  D3DTPrint3DRenderText(0, 0, 100, 100, 1.0f, 0xFFFFFFFF, "W");
  D3DTPrint3DRenderStates(1);
  device->EndScene();
  // 100 + 255 x 0.125 = 131.9. The scan from 90 to 140 therefore covers the whole quad and a
  // margin on all four sides.
  float right = 100 + 255.0f * BigFontWidth[int{'W'}];
  int inside = 0, outside = 0;
  for (int y = 90; y < 140; y++) {
    for (int x = 90; x < 140; x++) {
      // The bottom edge is 100 + 27. On a black target any pixel that is not zero is ink, so a
      // stray one outside would mean that the quad or its filtering reached a neighbouring glyph.
      bool inQuad = x >= 100 && x < right && y >= 100 && y < 127;
      uint32_t pixel = Pixel(x, y);
      if (inQuad && pixel != 0) inside++;
      if (!inQuad && pixel != 0) outside++;
    }
  }
  EXPECT_GT(inside, 100);
  EXPECT_EQ(outside, 0);
}

}  // namespace
