// The device: default states, scenes, render targets, clears, textures, Load,
// draws and vertex buffers.
#include <vector>

#include "ddraw/dx_test.h"

namespace {

using dxtest::DxTest;
using dxtest::Ref;
using dxtest::surfaceDesc;

// A window-mode set-up as the shell makes it: a back buffer with a Z-buffer
// attached (system memory, for the software devices), and a device on it.
class DeviceTest : public DxTest {
 protected:
  // Builds up in the order the device needs: interfaces, target, Z-buffer, and the device last.
  // Each step is an ASSERT, because the tests use the members without checking them. An ASSERT
  // here ends SetUp, and gtest then skips the test body.
  void SetUp() override {
    DxTest::SetUp();
    dd = windowed();
    ASSERT_EQ(dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(d3d.out())), S_OK);
    // DDSCAPS_3DDEVICE is what makes the surface usable as a target. An off-screen surface without
    // it is refused with DDERR_INVALIDCAPS, as the render target test shows.
    back = create(dd.get(), surfaceDesc(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, 64, 64, dxtest::xrgb8888()));
    backZ = zBuffer(64, 64);
    // Must come before CreateDevice: a device made on a target without a Z-buffer starts with Z
    // testing off, and the default state test expects it on. From here backZ has two owners, this
    // fixture and the back buffer.
    ASSERT_EQ(back->AddAttachedSurface(backZ.get()), DD_OK);
    ASSERT_EQ(d3d->CreateDevice(IID_IDirect3DRGBDevice, back.get(), device.out()), D3D_OK);
  }

  // Sixteen bits, all of them depth, so pixel() reads the depth value directly: a clear to 1.0
  // gives 0xFFFF and a clear to 0.0 gives 0. There are no stencil bits, which the stencil clear in
  // the viewport test relies on.
  Ref<IDirectDrawSurface7> zBuffer(DWORD w, DWORD h) {
    return create(dd.get(), surfaceDesc(DDSCAPS_ZBUFFER | DDSCAPS_SYSTEMMEMORY, w, h, dxtest::zFormat(16, 0xFFFF)));
  }
  // A texture the device can also draw into.
  Ref<IDirectDrawSurface7> renderTexture(DWORD side) {
    return create(dd.get(),
                  surfaceDesc(DDSCAPS_TEXTURE | DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY, side, side, dxtest::xrgb8888()));
  }
  // The odd starting value makes a call that returns D3D_OK without writing its result show up as
  // a wrong state, not as a plausible zero.
  DWORD renderState(D3DRENDERSTATETYPE state) {
    DWORD value = 0xDEADBEEF;
    EXPECT_EQ(device->GetRenderState(state, &value), D3D_OK);
    return value;
  }
  // Works as renderState does, for one state of one texture stage.
  DWORD stageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state) {
    DWORD value = 0xDEADBEEF;
    EXPECT_EQ(device->GetTextureStageState(stage, state, &value), D3D_OK);
    return value;
  }
  // Writes the raw depth value with a blit on the surface itself, so neither the device, its
  // viewport nor a scene takes part. The ASSERT leaves only this helper: a caller runs on after a
  // failure, although the test is marked as failed.
  static void depthFill(IDirectDrawSurface7* z, DWORD value) {
    DDBLTFX fx;
    std::memset(&fx, 0, sizeof fx);
    fx.dwSize = sizeof fx;
    fx.dwFillDepth = value;
    ASSERT_EQ(z->Blt(nullptr, nullptr, nullptr, DDBLT_DEPTHFILL | DDBLT_WAIT, &fx), DD_OK);
  }
  // Makes a vertex already in screen coordinates. Depth 0.5 lies in front of a buffer cleared to
  // 1.0, so it passes the default LESSEQUAL test, and rhw 1 on each corner keeps texture
  // coordinates linear across the screen. The specular colour stays zero.
  static D3DTLVERTEX vertex(float x, float y, D3DCOLOR colour, float u = 0, float v = 0) {
    D3DTLVERTEX t{};
    t.sx = x;
    t.sy = y;
    t.sz = 0.5f;
    t.rhw = 1.0f;
    t.color = colour;
    t.tu = u;
    t.tv = v;
    return t;
  }
  // Diffuse colour only: the first stage passes the vertex colour through.
  void useVertexColour() {
    // Argument 2 of stage 0 is D3DTA_CURRENT by default, and in the first stage that means the
    // diffuse colour. Culling goes off as well, so that a test need not care about the winding of
    // its triangles. The states belong to the current device, so a newly created one needs this
    // call again.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  }

  // Members are destroyed in reverse order: the device first, then the surfaces, then the
  // interfaces they came from.
  Ref<IDirectDraw7> dd;
  Ref<IDirect3D7> d3d;
  Ref<IDirectDrawSurface7> back, backZ;
  Ref<IDirect3DDevice7> device;
};

// Checks the states of a device nobody has touched, render states first, then the texture stages.
// ZENABLE needs two devices, since its default depends on the target.
TEST_F(DeviceTest, DefaultStatesAreDirectX7s) {
  struct Render {
    D3DRENDERSTATETYPE state;
    DWORD value;
  } render[] = {
      {D3DRENDERSTATE_ZENABLE, TRUE},           {D3DRENDERSTATE_ZWRITEENABLE, TRUE},
      {D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL}, {D3DRENDERSTATE_ALPHABLENDENABLE, FALSE},
      {D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE},  {D3DRENDERSTATE_DESTBLEND, D3DBLEND_ZERO},
      {D3DRENDERSTATE_CULLMODE, D3DCULL_CCW},   {D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD},
      {D3DRENDERSTATE_DITHERENABLE, FALSE},     {D3DRENDERSTATE_SPECULARENABLE, FALSE},
      {D3DRENDERSTATE_FOGENABLE, FALSE},        {D3DRENDERSTATE_LIGHTING, TRUE},
      {D3DRENDERSTATE_CLIPPING, TRUE},          {D3DRENDERSTATE_TEXTUREPERSPECTIVE, TRUE},
      {D3DRENDERSTATE_TEXTUREFACTOR, 0xFFFFFFFF},
  };
  // The state number is printed on a mismatch, because the line alone does not tell which row
  // failed.
  for (const Render& r : render) EXPECT_EQ(renderState(r.state), r.value) << r.state;

  // Stage 0 starts active and the later ones disabled, so a row holds one value for stage 0 and
  // one shared by the rest.
  struct Stage {
    D3DTEXTURESTAGESTATETYPE state;
    DWORD first, later;
  } stages[] = {
      {D3DTSS_COLOROP, D3DTOP_MODULATE, D3DTOP_DISABLE},     {D3DTSS_COLORARG1, D3DTA_TEXTURE, D3DTA_TEXTURE},
      {D3DTSS_COLORARG2, D3DTA_CURRENT, D3DTA_CURRENT},      {D3DTSS_ALPHAOP, D3DTOP_SELECTARG1, D3DTOP_DISABLE},
      {D3DTSS_ALPHAARG1, D3DTA_TEXTURE, D3DTA_TEXTURE},      {D3DTSS_ALPHAARG2, D3DTA_CURRENT, D3DTA_CURRENT},
      {D3DTSS_MAGFILTER, D3DTFG_POINT, D3DTFG_POINT},        {D3DTSS_MINFILTER, D3DTFN_POINT, D3DTFN_POINT},
      {D3DTSS_MIPFILTER, D3DTFP_NONE, D3DTFP_NONE},          {D3DTSS_ADDRESSU, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP},
      {D3DTSS_ADDRESSV, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP},
  };
  for (const Stage& s : stages) {
    EXPECT_EQ(stageState(0, s.state), s.first) << s.state;
    // Stages 1 and 7 are the two ends of the later range; stage 8 is already out of range.
    for (DWORD stage : {1u, 7u}) EXPECT_EQ(stageState(stage, s.state), s.later) << s.state << " stage " << stage;
  }
  // This default differs for every stage: stage n uses coordinate set n. It therefore cannot be a
  // row in the table above.
  for (DWORD stage = 0; stage < 8; ++stage) EXPECT_EQ(stageState(stage, D3DTSS_TEXCOORDINDEX), stage);

  // Without a Z-buffer on the target, Z testing starts off.
  Ref<IDirectDrawSurface7> bare = create(dd.get(), surfaceDesc(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, 64, 64));
  // The new device goes into the fixture's member because renderState asks that one.
  ASSERT_EQ(d3d->CreateDevice(IID_IDirect3DRGBDevice, bare.get(), device.out()), D3D_OK);
  EXPECT_EQ(renderState(D3DRENDERSTATE_ZENABLE), static_cast<DWORD>(FALSE));
}

TEST_F(DeviceTest, StatesAreKeptAndCheckedForRange) {
  ASSERT_EQ(device->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS), D3D_OK);
  EXPECT_EQ(renderState(D3DRENDERSTATE_ZFUNC), static_cast<DWORD>(D3DCMP_ALWAYS));
  // D3DTSS_ADDRESS is a shorthand that sets both directions at once, so the value is read back
  // from ADDRESSU and ADDRESSV separately.
  ASSERT_EQ(device->SetTextureStageState(1, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP), D3D_OK);
  EXPECT_EQ(stageState(1, D3DTSS_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_CLAMP));
  EXPECT_EQ(stageState(1, D3DTSS_ADDRESSV), static_cast<DWORD>(D3DTADDRESS_CLAMP));
  DWORD value = 0;
  // The state number is tested below and above the valid range. Both must be refused, not stored.
  EXPECT_EQ(device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(0), 1), DDERR_INVALIDPARAMS);
  EXPECT_EQ(device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(4000), 1), DDERR_INVALIDPARAMS);
  EXPECT_EQ(device->GetRenderState(D3DRENDERSTATE_ZFUNC, nullptr), DDERR_INVALIDPARAMS);
  EXPECT_EQ(device->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_DISABLE), DDERR_INVALIDPARAMS);
  // The pointer is valid here, so only the unknown state number can be the reason for the refusal.
  EXPECT_EQ(device->GetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(99), &value), DDERR_INVALIDPARAMS);
}

// The same draw is made outside and inside a scene. Its arguments are good, as the D3D_OK inside
// shows, so the first refusal can only come from the missing scene.
TEST_F(DeviceTest, ScenesNestAsDirectXSays) {
  D3DTLVERTEX v[3] = {vertex(0, 0, 0), vertex(8, 0, 0), vertex(0, 8, 0)};
  WORD i[3] = {0, 1, 2};
  EXPECT_EQ(device->EndScene(), D3DERR_SCENE_NOT_IN_SCENE);
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 3, i, 3, 0), D3DERR_SCENE_NOT_IN_SCENE);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  // A refused second BeginScene leaves the open scene as it was and adds no nesting level: the
  // draw after it works, one EndScene closes the scene, and the next EndScene fails.
  EXPECT_EQ(device->BeginScene(), D3DERR_SCENE_IN_SCENE);
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 3, i, 3, 0), D3D_OK);
  ASSERT_EQ(device->EndScene(), D3D_OK);
  EXPECT_EQ(device->EndScene(), D3DERR_SCENE_NOT_IN_SCENE);
  // Clears need no scene.
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
}

// Switches from the back buffer to a texture and back, and uses different depth values to tell
// which Z-buffer a clear reached.
TEST_F(DeviceTest, RenderTargetSwitchesToATextureWithItsOwnZBuffer) {
  Ref<IDirectDrawSurface7> texture = renderTexture(32);
  Ref<IDirectDrawSurface7> textureZ = zBuffer(32, 32);
  ASSERT_EQ(texture->AddAttachedSurface(textureZ.get()), DD_OK);
  // 0x1234 is neither 0xFFFF nor 0, the results of the two depth clears below, so a buffer that
  // still holds it was not touched.
  depthFill(backZ.get(), 0x1234);
  depthFill(textureZ.get(), 0x1234);
  // Counted while the device still holds the back buffer; the switch must give up exactly that one
  // reference.
  const ULONG backRefs = dxtest::refCount(back.get());

  ASSERT_EQ(device->SetRenderTarget(texture.get(), 0), D3D_OK);
  EXPECT_EQ(dxtest::refCount(back.get()), backRefs - 1);
  Ref<IDirectDrawSurface7> current;
  ASSERT_EQ(device->GetRenderTarget(current.out()), D3D_OK);
  EXPECT_EQ(current.get(), texture.get());
  EXPECT_EQ(dxtest::refCount(texture.get()), 3u);  // ours, the device's, GetRenderTarget's
  current.reset();
  D3DVIEWPORT7 viewport{};
  // Changing the target resets the viewport to the whole new surface. Were the old 64 by 64 one
  // kept, it would reach outside the 32 by 32 texture.
  ASSERT_EQ(device->GetViewport(&viewport), D3D_OK);
  EXPECT_EQ(viewport.dwWidth, 32u);  // the new target, whole

  // Colour and depth go to the texture and its attached buffer. Depth 1.0 becomes 0xFFFF in 16
  // bits, while the back buffer's Z keeps its 0x1234.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00FF0000, 1.0f, 0), D3D_OK);
  EXPECT_EQ(pixel(textureZ.get(), 5, 5), 0xFFFFu);
  EXPECT_EQ(pixel(texture.get(), 5, 5) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(pixel(backZ.get(), 5, 5), 0x1234u);

  // Going back must also bring back the first Z-buffer. Depth 0.0 now lands in backZ, and textureZ
  // keeps the 0xFFFF from the clear before.
  ASSERT_EQ(device->SetRenderTarget(back.get(), 0), D3D_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.0f, 0), D3D_OK);
  EXPECT_EQ(pixel(backZ.get(), 5, 5), 0u);
  EXPECT_EQ(pixel(textureZ.get(), 5, 5), 0xFFFFu);

  // A texture without a Z-buffer: there is nothing to clear the depth of.
  Ref<IDirectDrawSurface7> flat = renderTexture(16);
  ASSERT_EQ(device->SetRenderTarget(flat.get(), 0), D3D_OK);
  // With no Z-buffer at all, a stencil clear reports the missing Z-buffer too. The missing-stencil
  // error is for a Z-buffer that has no stencil bits, as in the viewport test.
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_ZBUFFER_NOTPRESENT);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_ZBUFFER_NOTPRESENT);
  Ref<IDirectDrawSurface7> plain = create(dd.get(), surfaceDesc(DDSCAPS_OFFSCREENPLAIN, 16, 16));
  EXPECT_EQ(device->SetRenderTarget(plain.get(), 0), DDERR_INVALIDCAPS);
}

TEST_F(DeviceTest, ClearWritesOnlyInsideTheViewport) {
  // Blackens the whole target while the viewport still covers it, so that the zeros read outside
  // the smaller viewport later are known values.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  // Origin 8 and size 16 cover pixels 8 to 23 in both directions; 7 and 24 are the first ones
  // outside.
  D3DVIEWPORT7 viewport{8, 8, 16, 16, 0.0f, 1.0f};
  ASSERT_EQ(device->SetViewport(&viewport), D3D_OK);
  // A rectangle larger than the viewport is clipped to it, not refused.
  D3DRECT everything{{0}, {0}, {64}, {64}};
  ASSERT_EQ(device->Clear(1, &everything, D3DCLEAR_TARGET, 0x00123456, 1.0f, 0), D3D_OK);
  EXPECT_EQ(pixel(back.get(), 8, 8) & 0xFFFFFF, 0x123456u);
  EXPECT_EQ(pixel(back.get(), 23, 23) & 0xFFFFFF, 0x123456u);
  EXPECT_EQ(pixel(back.get(), 7, 8) & 0xFFFFFF, 0u);
  EXPECT_EQ(pixel(back.get(), 24, 23) & 0xFFFFFF, 0u);
  // Pixels 20 to 39 cut with the viewport's 8 to 23 leave 20 to 23. Pixel 19 keeps the earlier
  // colour, and pixel 30 stays black although the rectangle covers it.
  D3DRECT corner{{20}, {20}, {40}, {40}};
  ASSERT_EQ(device->Clear(1, &corner, D3DCLEAR_TARGET, 0x00ABCDEF, 1.0f, 0), D3D_OK);
  EXPECT_EQ(pixel(back.get(), 20, 20) & 0xFFFFFF, 0xABCDEFu);
  EXPECT_EQ(pixel(back.get(), 19, 20) & 0xFFFFFF, 0x123456u);
  EXPECT_EQ(pixel(back.get(), 30, 30) & 0xFFFFFF, 0u);

  // Each call has one fault: a count without rectangles, no flag at all, a depth above 1.0, and a
  // stencil clear on a Z-buffer without stencil bits.
  EXPECT_EQ(device->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), DDERR_INVALIDPARAMS);
  EXPECT_EQ(device->Clear(0, nullptr, 0, 0, 1.0f, 0), DDERR_INVALIDPARAMS);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 2.0f, 0), DDERR_INVALIDPARAMS);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_STENCILBUFFER_NOTPRESENT);

  // 32 + 64 = 96, which runs past the right edge of the 64-pixel target.
  D3DVIEWPORT7 tooBig{32, 0, 64, 64, 0.0f, 1.0f};
  EXPECT_EQ(device->SetViewport(&tooBig), DDERR_INVALIDPARAMS);
  // The near depth 0.9 lies behind the far depth 0.1.
  D3DVIEWPORT7 backwards{0, 0, 8, 8, 0.9f, 0.1f};
  EXPECT_EQ(device->SetViewport(&backwards), DDERR_INVALIDPARAMS);
  // A refused viewport must leave the last good one in force, so the values set at the start of
  // the test come back.
  D3DVIEWPORT7 kept{};
  ASSERT_EQ(device->GetViewport(&kept), D3D_OK);
  EXPECT_EQ(kept.dwX, 8u);
  EXPECT_EQ(kept.dwWidth, 16u);
}

// The texture is in video memory so that its real end can be seen in the memory count, when there
// is no longer a pointer whose references could be counted.
TEST_F(DeviceTest, TexturesAreHeldWhileBound) {
  Ref<IDirectDrawSurface7> texture =
      create(dd.get(), surfaceDesc(DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY, 64, 64, dxtest::rgb565()));
  // Taken after the texture was created, so this figure includes it.
  const uint64_t inUse = platform::testing::videoMemoryInUse(0).local;
  ASSERT_EQ(device->SetTexture(0, texture.get()), D3D_OK);
  EXPECT_EQ(dxtest::refCount(texture.get()), 2u);
  Ref<IDirectDrawSurface7> got;
  ASSERT_EQ(device->GetTexture(0, got.out()), D3D_OK);
  EXPECT_EQ(got.get(), texture.get());
  // Ours, the device's and the one GetTexture added for its caller.
  EXPECT_EQ(dxtest::refCount(texture.get()), 3u);
  got.reset();
  // After this the device's reference is the only one left, and the SetTexture with null below
  // drops it.
  texture.reset();
  EXPECT_EQ(platform::testing::videoMemoryInUse(0).local, inUse);  // the device still holds it
  ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
  // The memory comes back in full: 64 * 64 pixels of 2 bytes are 8192 bytes.
  EXPECT_EQ(platform::testing::videoMemoryInUse(0).local, inUse - 64 * 64 * 2);
  // An empty stage is no error: the call succeeds and hands out null.
  ASSERT_EQ(device->GetTexture(0, got.out()), D3D_OK);
  EXPECT_FALSE(got);

  // The surface lacks DDSCAPS_TEXTURE. Null is fine for an existing stage, as shown above, so the
  // second refusal is about stage 8.
  Ref<IDirectDrawSurface7> notTexture = create(dd.get(), surfaceDesc(DDSCAPS_OFFSCREENPLAIN, 8, 8));
  EXPECT_EQ(device->SetTexture(0, notTexture.get()), DDERR_INVALIDPARAMS);
  EXPECT_EQ(device->SetTexture(8, nullptr), DDERR_INVALIDPARAMS);
}

// The device must give back its render target and its bound textures when it goes. Stage 1 is used
// so that releasing stage 0 alone would not pass.
TEST_F(DeviceTest, ReleasingTheDeviceLetsGoOfItsSurfaces) {
  // Includes the device's own reference, hence one less after the reset.
  const ULONG backRefs = dxtest::refCount(back.get());
  Ref<IDirectDrawSurface7> texture = renderTexture(8);
  ASSERT_EQ(device->SetTexture(1, texture.get()), D3D_OK);
  device.reset();
  EXPECT_EQ(dxtest::refCount(back.get()), backRefs - 1);
  EXPECT_EQ(dxtest::refCount(texture.get()), 1u);
  EXPECT_EQ(dxtest::refCount(backZ.get()), 2u);  // ours and the back buffer's
}

// Load copies whole textures or parts of them, but neither converts formats nor clips.
TEST_F(DeviceTest, LoadCopiesBetweenTexturesOfOneFormat) {
  auto texture = [&](DWORD side, const DDPIXELFORMAT& f) {
    return create(dd.get(), surfaceDesc(DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY, side, side, f));
  };
  Ref<IDirectDrawSurface7> staging = texture(16, dxtest::rgb565()), target = texture(16, dxtest::rgb565());
  Ref<IDirectDrawSurface7> other = texture(16, dxtest::argb4444());
  // Raw 565 values, red in the source and blue in the target, so each pixel tells whether it was
  // copied.
  paint(staging.get(), 0xF800);
  paint(target.get(), 0x001F);
  // Null for the point and the rectangle means the whole texture to the top left; the far corner
  // shows that the copy reached the end.
  ASSERT_EQ(device->Load(target.get(), nullptr, staging.get(), nullptr, 0), D3D_OK);
  EXPECT_EQ(pixel(target.get(), 15, 15), 0xF800u);

  // Blue again, otherwise the red left by the full copy would hide what the partial copy did.
  paint(target.get(), 0x001F);
  RECT part{0, 0, 4, 4};
  POINT at{8, 8};
  // Four pixels from position 8 fill 8 to 11, so 7 and 12 on the diagonal stay blue.
  ASSERT_EQ(device->Load(target.get(), &at, staging.get(), &part, 0), D3D_OK);
  EXPECT_EQ(pixel(target.get(), 8, 8), 0xF800u);
  EXPECT_EQ(pixel(target.get(), 11, 11), 0xF800u);
  EXPECT_EQ(pixel(target.get(), 12, 12), 0x001Fu);
  EXPECT_EQ(pixel(target.get(), 7, 7), 0x001Fu);

  // 14 + 4 = 18 exceeds the width of 16. The copy is refused as a whole, not cut down to the two
  // columns that would fit.
  POINT tooFar{14, 0};
  EXPECT_EQ(device->Load(target.get(), &tooFar, staging.get(), &part, 0), DDERR_INVALIDRECT);
  EXPECT_EQ(device->Load(other.get(), nullptr, staging.get(), nullptr, 0), DDERR_INVALIDPIXELFORMAT);
  // The back buffer differs in format as well, but not being a texture is what gets reported.
  EXPECT_EQ(device->Load(back.get(), nullptr, staging.get(), nullptr, 0), DDERR_INVALIDPARAMS);
}

// Starts from a good triangle draw and changes one argument per case, so each error code has a
// single cause. The scene is open throughout, which rules out the not-in-scene error.
TEST_F(DeviceTest, DrawsAreCheckedBeforeTheyReachTheRasterizer) {
  D3DTLVERTEX v[3] = {vertex(0, 0, 0), vertex(8, 0, 0), vertex(0, 8, 0)};
  // Three vertices allow the indices 0 to 2; index 3 is the first one outside.
  WORD good[3] = {0, 1, 2}, outOfRange[3] = {0, 1, 3};
  D3DVERTEXBUFFERDESC vbDesc{sizeof(D3DVERTEXBUFFERDESC), D3DVBCAPS_SYSTEMMEMORY, D3DFVF_TLVERTEX, 3};
  Ref<IDirect3DVertexBuffer7> vb, untransformed;
  ASSERT_EQ(d3d->CreateVertexBuffer(&vbDesc, vb.out(), 0), D3D_OK);
  // A buffer of untransformed vertices can be created, but drawing from it is refused below.
  vbDesc.dwFVF = D3DFVF_VERTEX;
  ASSERT_EQ(d3d->CreateVertexBuffer(&vbDesc, untransformed.out(), 0), D3D_OK);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  auto indexed = [&](D3DPRIMITIVETYPE type, DWORD fvf, void* vertices, DWORD count, WORD* indices, DWORD indexCount,
                     DWORD flags = 0) {
    return dxtest::hr(device->DrawIndexedPrimitive(type, fvf, vertices, count, indices, indexCount, flags));
  };
  using dxtest::hr;
  EXPECT_EQ(indexed(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 3, good, 3), hr(D3D_OK));
  EXPECT_EQ(indexed(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, v, 3, good, 3), hr(D3D_OK));
  // Two indices make no triangle: the call succeeds with nothing to draw.
  EXPECT_EQ(indexed(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 3, good, 2), hr(D3D_OK));  // no whole triangle
  EXPECT_EQ(indexed(D3DPT_POINTLIST, D3DFVF_TLVERTEX, v, 3, good, 3), hr(DDERR_UNSUPPORTED));
  EXPECT_EQ(indexed(static_cast<D3DPRIMITIVETYPE>(9), D3DFVF_TLVERTEX, v, 3, good, 3), hr(D3DERR_INVALIDPRIMITIVETYPE));
  // D3DFVF_VERTEX is a proper format that would need transforming, so it is unsupported.
  // D3DFVF_DIFFUSE alone has no position and is therefore invalid.
  EXPECT_EQ(indexed(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, v, 3, good, 3), hr(DDERR_UNSUPPORTED));
  EXPECT_EQ(indexed(D3DPT_TRIANGLELIST, D3DFVF_DIFFUSE, v, 3, good, 3), hr(D3DERR_INVALIDVERTEXFORMAT));
  EXPECT_EQ(indexed(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 3, outOfRange, 3), hr(DDERR_INVALIDPARAMS));
  EXPECT_EQ(indexed(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, nullptr, 3, good, 3), hr(DDERR_INVALIDPARAMS));
  EXPECT_EQ(indexed(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 3, nullptr, 3), hr(DDERR_INVALIDPARAMS));
  EXPECT_EQ(indexed(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 0, good, 3), hr(DDERR_INVALIDPARAMS));
  EXPECT_EQ(indexed(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 3, good, 3, 0x1000), hr(DDERR_INVALIDPARAMS));

  EXPECT_EQ(device->DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, vb.get(), 0, 3, good, 3, 0), D3D_OK);
  // Vertices 1 to 3 are asked for, but the buffer ends at vertex 2.
  EXPECT_EQ(device->DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, vb.get(), 1, 3, good, 3, 0), DDERR_INVALIDPARAMS);
  // The range fits this time, 1 + 2 = 3, but indices count from the start vertex: with two
  // vertices only 0 and 1 are valid, and the list contains 2.
  EXPECT_EQ(device->DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, vb.get(), 1, 2, good, 3, 0), DDERR_INVALIDPARAMS);
  EXPECT_EQ(device->DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, untransformed.get(), 0, 3, good, 3, 0),
            DDERR_UNSUPPORTED);
  EXPECT_EQ(device->DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, nullptr, 0, 3, good, 3, 0), DDERR_INVALIDPARAMS);
  void* data = nullptr;
  // The draw repeats the good one above, so only the open lock can stop it.
  ASSERT_EQ(vb->Lock(DDLOCK_WAIT, &data, nullptr), D3D_OK);
  EXPECT_EQ(device->DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, vb.get(), 0, 3, good, 3, 0), D3DERR_VERTEXBUFFERLOCKED);
  ASSERT_EQ(vb->Unlock(), D3D_OK);
  ASSERT_EQ(device->EndScene(), D3D_OK);
}

// Draws one red square with three kinds of device and expects the same edge pixels from each.
TEST_F(DeviceTest, EveryDeviceDrawsTheSamePixels) {
  // The hardware device needs its target in video memory, and the back buffer has its Z-buffer in
  // system memory, which that device refuses. So it gets a surface of its own, without Z.
  Ref<IDirectDrawSurface7> video =
      create(dd.get(), surfaceDesc(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY, 64, 64,
                                   dxtest::xrgb8888()));
  for (const GUID& guid : {IID_IDirect3DRGBDevice, IID_IDirect3DRefDevice, IID_IDirect3DHALDevice}) {
    IDirectDrawSurface7* target = guid == IID_IDirect3DHALDevice ? video.get() : back.get();
    // Replaces the fixture's device, so useVertexColour below sets up the new one, which starts
    // from default states.
    ASSERT_EQ(d3d->CreateDevice(guid, target, device.out()), D3D_OK);
    SCOPED_TRACE(guid == IID_IDirect3DHALDevice ? "HAL" : guid == IID_IDirect3DRefDevice ? "reference" : "RGB");
    useVertexColour();
    // Z testing is on where there is a Z-buffer: cleared to the far plane, the quad passes.
    const DWORD clear = target == back.get() ? D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER : D3DCLEAR_TARGET;
    ASSERT_EQ(device->Clear(0, nullptr, clear, 0, 1.0f, 0), D3D_OK);
    D3DTLVERTEX quad[4] = {vertex(4, 4, 0xFFFF0000), vertex(20, 4, 0xFFFF0000), vertex(20, 20, 0xFFFF0000),
                           vertex(4, 20, 0xFFFF0000)};
    // Two triangles share the diagonal from corner 0 to corner 2; a gap or overlap rule must not
    // change the square's outline.
    WORD indices[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, quad, 4, indices, 6, 0), D3D_OK);
    // The program may reuse its vertex memory at once.
    std::memset(quad, 0, sizeof quad);
    // The quad was wiped before the scene ends, so a draw that put off reading the vertices until
    // now would lose the square.
    ASSERT_EQ(device->EndScene(), D3D_OK);
    // Left and top edges are included, right and bottom ones are not: a square from 4 to 20 fills
    // pixels 4 to 19.
    EXPECT_EQ(pixel(target, 4, 4) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixel(target, 19, 19) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixel(target, 20, 20) & 0xFFFFFF, 0u);
    EXPECT_EQ(pixel(target, 3, 10) & 0xFFFFFF, 0u);
  }
}

// Darkens a texture by drawing it onto itself. Each pixel must come from its old texel: 0x80 times
// 0x80 over 0xFF is 0x40, while reading an already written texel would give 0x20.
TEST_F(DeviceTest, ATextureCanBeSampledWhileItIsTheRenderTarget) {
  Ref<IDirectDrawSurface7> texture = renderTexture(32);
  ASSERT_EQ(device->SetRenderTarget(texture.get(), 0), D3D_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00808080, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->SetTexture(0, texture.get()), D3D_OK);
  // The default operation multiplies argument 1, the texture, by argument 2, here named outright
  // as the vertex colour.
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  // The demo's fade copy: -1 to the size, point sampled, every texel on its own pixel.
  D3DTLVERTEX quad[4] = {vertex(-1, -1, 0xFF808080, 0, 0), vertex(32, -1, 0xFF808080, 1, 0),
                         vertex(32, 32, 0xFF808080, 1, 1), vertex(-1, 32, 0xFF808080, 0, 1)};
  // The quad is 33 pixels wide for 32 texels, so pixel x samples at (x + 1) * 32 / 33. Pixel 0
  // gives 0.97, texel 0, and pixel 31 gives 31.03, texel 31.
  WORD indices[6] = {0, 1, 2, 0, 2, 3};
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, quad, 4, indices, 6, 0), D3D_OK);
  ASSERT_EQ(device->EndScene(), D3D_OK);
  EXPECT_EQ(pixel(texture.get(), 0, 0) & 0xFFFFFF, 0x404040u);
  EXPECT_EQ(pixel(texture.get(), 31, 31) & 0xFFFFFF, 0x404040u);
}

// With no back buffer there is no Flip to show the picture, so EndScene has to do it. The scene is
// empty on purpose: the clear alone must reach the screen.
TEST_F(DxTest, DrawingIntoTheSingleFullScreenBufferPresentsAtEndScene) {
  Ref<IDirectDraw7> dd = fullScreen(640, 480, 16);
  Ref<IDirect3D7> d3d;
  ASSERT_EQ(dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(d3d.out())), S_OK);
  Ref<IDirectDrawSurface7> front = create(dd.get(), dxtest::chainDesc(0));
  Ref<IDirect3DDevice7> device;
  ASSERT_EQ(d3d->CreateDevice(IID_IDirect3DHALDevice, front.get(), device.out()), D3D_OK);
  // Taken before the clear, so the total of one also shows that the clear and BeginScene present
  // no frame of their own.
  const uint32_t before = platform::testing::framesPresented();
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FFFFFF, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  ASSERT_EQ(device->EndScene(), D3D_OK);
  EXPECT_EQ(platform::testing::framesPresented(), before + 1);
  // White has all bits set in every channel, so it survives the 16-bit mode without rounding.
  EXPECT_EQ(platform::testing::screenPixel(100, 100), 0xFFFFFFu);
}

// Covers locking, the life of the contents between locks, and the descriptions that must be
// refused.
TEST_F(DeviceTest, VertexBuffersHoldTheirVertices) {
  D3DVERTEXBUFFERDESC desc{sizeof(D3DVERTEXBUFFERDESC), D3DVBCAPS_SYSTEMMEMORY, D3DFVF_TLVERTEX, 25};
  Ref<IDirect3DVertexBuffer7> vb;
  ASSERT_EQ(d3d->CreateVertexBuffer(&desc, vb.out(), 0), D3D_OK);
  void* data = nullptr;
  DWORD size = 0;
  ASSERT_EQ(vb->Lock(DDLOCK_WAIT, &data, &size), D3D_OK);
  // A D3DTLVERTEX is 32 bytes: four floats, two colours and two texture coordinates. The lock
  // reports all 25 of them, 800 bytes.
  EXPECT_EQ(size, 25u * 32);
  // Writes to the last vertex, so the memory must really reach the reported end.
  static_cast<D3DTLVERTEX*>(data)[24].tu = 0.75f;
  void* again = nullptr;
  // Locks do not nest, so the single Unlock below ends the lock and another one fails.
  EXPECT_EQ(vb->Lock(DDLOCK_WAIT, &again, nullptr), D3DERR_VERTEXBUFFERLOCKED);
  ASSERT_EQ(vb->Unlock(), D3D_OK);
  EXPECT_EQ(vb->Unlock(), D3DERR_VERTEXBUFFERUNLOCKFAILED);
  // The size pointer may be null. The address is fetched anew, as the old one is only good until
  // Unlock.
  ASSERT_EQ(vb->Lock(DDLOCK_WAIT, &data, nullptr), D3D_OK);
  EXPECT_EQ(static_cast<D3DTLVERTEX*>(data)[24].tu, 0.75f);
  ASSERT_EQ(vb->Unlock(), D3D_OK);

  // Each row has one fault: no vertices, a description size of 12 where 16 is right, an unknown
  // flag, a format without a position, and more vertices than a 16-bit index can reach.
  struct Bad {
    DWORD size, caps, fvf, count, flags;
    HRESULT expected;
  } bad[] = {
      {16, 0, D3DFVF_TLVERTEX, 0, 0, DDERR_INVALIDPARAMS},
      {12, 0, D3DFVF_TLVERTEX, 4, 0, DDERR_INVALIDPARAMS},
      {16, 0, D3DFVF_TLVERTEX, 4, 1, DDERR_INVALIDPARAMS},
      {16, 0, D3DFVF_DIFFUSE, 4, 0, D3DERR_INVALIDVERTEXFORMAT},
      {16, 0, D3DFVF_TLVERTEX, 70000, 0, DDERR_INVALIDPARAMS},
  };
  for (const Bad& b : bad) {
    D3DVERTEXBUFFERDESC d{b.size, b.caps, b.fvf, b.count};
    Ref<IDirect3DVertexBuffer7> none;
    EXPECT_EQ(dxtest::hr(d3d->CreateVertexBuffer(&d, none.out(), b.flags)), dxtest::hr(b.expected));
  }
}

}  // namespace
