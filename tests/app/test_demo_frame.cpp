// The motion-blur frame on the headless machine: the trail that starts black and
// fades by 220/255 a frame, the two passes and what each draws, the wing order,
// the render texture per device, device changes, and running on without the
// render texture or a vertex buffer.
#include <cmath>
#include <string>
#include <vector>

#include "test_demo.h"

namespace {

namespace pt = platform::testing;

uint32_t Channel(uint32_t colour, int shift) { return (colour >> shift) & 0xFF; }

int NonBlack(const std::vector<uint32_t>& texels) {
  int n = 0;
  for (uint32_t t : texels) n += t != 0;
  return n;
}

class DemoFrameTest : public DemoTest {};

TEST_F(DemoFrameTest, FirstFrameAfterInitViewStartsTheTrailFromBlack) {
  static std::vector<uint32_t> first, second;
  static std::vector<DWORD> textureClears;
  textureClears.clear();
  run.afterInitView = [](int) { fillRenderTexture(0x00FFFFFF); };
  run.afterFrame = [](int frame) {
    if (frame == 0) first = texels();
    if (frame != 1) return;
    second = texels();
    for (size_t i = 0; i < screenPassStart(); ++i)
      if (run.device.calls[i].kind == DemoCall::Clear) textureClears.push_back(run.device.calls[i].state);
  };
  EXPECT_EQ(runDemo("-AUTOKILL_TIME=1"), 555);
  ASSERT_EQ(first.size(), 512u * 512u);
  EXPECT_EQ(NonBlack(first), 0) << "the white texture was only faded, not cleared";
  // The next frame draws the model where the first one placed it, over the
  // fade, and clears only the texture's depth.
  EXPECT_GT(NonBlack(second), 1000);
  EXPECT_EQ(textureClears, std::vector<DWORD>{D3DCLEAR_ZBUFFER});
}

// The model is sent far to the side after frame 20: frame 21's texture pass still
// draws it where frame 20 put it, and from frame 22 on its last picture only
// fades.
TEST_F(DemoFrameTest, TrailKeeps220Of255PerFrame) {
  static std::vector<std::vector<uint32_t>> fades;
  fades.clear();
  run.afterFrame = [](int frame) {
    if (frame == 20) demo.positionX = 100000.0f;
    if (frame >= 21) fades.push_back(texels());
  };
  EXPECT_EQ(runDemo("-AUTOKILL_TIME=37"), 555);
  ASSERT_EQ(fades.size(), 17u);
  const std::vector<uint32_t>& start = fades[0];
  ASSERT_GT(NonBlack(start), 1000);
  int bright = 0, offStep = 0;
  for (size_t i = 0; i < start.size(); ++i) {
    for (int shift : {0, 8, 16}) {
      for (int n = 1; n <= 16; ++n) {
        double expected = Channel(fades[n - 1][i], shift) * 220.0 / 255.0;
        if (std::fabs(Channel(fades[n][i], shift) - expected) > 0.51 && offStep++ < 5)
          ADD_FAILURE() << "texel " << i << " after " << n << " frames: " << Channel(fades[n][i], shift)
                        << ", expected " << expected;
      }
      uint32_t c = Channel(start[i], shift);
      if (c < 200) continue;
      bright++;
      EXPECT_NEAR(Channel(fades[5][i], shift) / double(c), 0.48, 0.03) << "texel " << i;
      EXPECT_NEAR(Channel(fades[16][i], shift) / double(c), 0.09, 0.02) << "texel " << i;
    }
  }
  EXPECT_EQ(offStep, 0);
  EXPECT_GT(bright, 0);
}

// The texture pass leaves out the legs; both passes draw the far wing first,
// judged by the sine of the heading of the last screen pass.
TEST_F(DemoFrameTest, PassesDrawTheirPartsWithTheFarWingFirst) {
  static std::vector<std::vector<int>> texturePass, screenPass;
  texturePass.clear();
  screenPass.clear();
  run.afterFrame = [](int frame) {
    size_t split = screenPassStart();
    texturePass.push_back(partsDrawn(0, split));
    screenPass.push_back(partsDrawn(split));
    if (frame == 1) demo.heading = 4.0f;  // sine below 0
  };
  EXPECT_EQ(runDemo("-AUTOKILL_TIME=3 -WIDTH=320 -HEIGHT=240"), 555);
  ASSERT_EQ(texturePass.size(), 4u);
  const std::vector<int> textureNear = {0, 1, 2, 3, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
  const std::vector<int> textureFar = {0, 1, 2, 3, 11, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
  const std::vector<int> screenNear = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
  std::vector<int> screenFar = screenNear;
  std::swap(screenFar[10], screenFar[11]);
  EXPECT_EQ(texturePass[0], textureNear) << "sine 0 before the first screen pass";
  EXPECT_EQ(screenPass[0], screenNear);
  EXPECT_EQ(texturePass[2], textureNear) << "the texture pass still uses the last frame's heading";
  EXPECT_EQ(screenPass[2], screenFar);
  EXPECT_EQ(texturePass[3], textureFar);
  EXPECT_EQ(screenPass[3], screenFar);
}

// Background (opaque, full grey) then the trail (added), the fade (220 grey)
// drawn into the texture with blending off.
TEST_F(DemoFrameTest, ScreenQuadsAndTheirBlending) {
  static std::vector<DemoCall> calls;
  static DemoView view;
  run.afterFrame = [](int frame) {
    if (frame != 2) return;
    calls = run.device.calls;
    view = demoView;
  };
  EXPECT_EQ(runDemo("-AUTOKILL_TIME=2 -WIDTH=320 -HEIGHT=240"), 555);
  ASSERT_NE(view.renderTexture, nullptr);
  ASSERT_NE(view.backTexture, nullptr);
  std::vector<std::pair<const void*, DWORD>> quads;  // texture, colour
  const void* texture = nullptr;
  DWORD blendEnable = 99, srcBlend = 0, destBlend = 0;
  std::vector<std::vector<DWORD>> quadBlend;
  for (const DemoCall& call : calls) {
    if (call.kind == DemoCall::SetTexture) texture = call.object;
    if (call.kind == DemoCall::RenderState && call.state == D3DRENDERSTATE_ALPHABLENDENABLE) blendEnable = call.value;
    if (call.kind == DemoCall::RenderState && call.state == D3DRENDERSTATE_SRCBLEND) srcBlend = call.value;
    if (call.kind == DemoCall::RenderState && call.state == D3DRENDERSTATE_DESTBLEND) destBlend = call.value;
    if (call.kind != DemoCall::DrawQuad) continue;
    quads.push_back({texture, call.value});
    quadBlend.push_back({blendEnable, srcBlend, destBlend});
  }
  ASSERT_EQ(quads.size(), 3u);
  EXPECT_EQ(quads[0], std::make_pair((const void*)view.renderTexture, (DWORD)0xFFDCDCDC));
  EXPECT_EQ(quadBlend[0], (std::vector<DWORD>{FALSE, D3DBLEND_ONE, D3DBLEND_ZERO}));
  EXPECT_EQ(quads[1], std::make_pair((const void*)view.backTexture, (DWORD)0xFFFFFFFF));
  EXPECT_EQ(quads[2], std::make_pair((const void*)view.renderTexture, (DWORD)0xFFFFFFFF));
  EXPECT_EQ(quadBlend[2], (std::vector<DWORD>{TRUE, D3DBLEND_ONE, D3DBLEND_ONE}));
}

struct DeviceCase {
  const char* commandLine;
  DWORD memory;
};

TEST_F(DemoFrameTest, RenderTextureLivesWhereTheDeviceDrawsFastest) {
  const DeviceCase cases[] = {
      {"-AUTOKILL_TIME=0", DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM},
      {"-AUTOKILL_TIME=0 -RGBDEVICE", DDSCAPS_SYSTEMMEMORY},
      {"-AUTOKILL_TIME=0 -REFDEVICE", DDSCAPS_SYSTEMMEMORY},
  };
  for (const DeviceCase& c : cases) {
    SCOPED_TRACE(c.commandLine);
    startMachine(platform::defaultMachine(1024, 768, 32));
    static DDSURFACEDESC2 texture, zBuffer;
    run.afterInitView = [](int) {
      std::memset(&texture, 0, sizeof(texture));
      std::memset(&zBuffer, 0, sizeof(zBuffer));
      texture.dwSize = zBuffer.dwSize = sizeof(DDSURFACEDESC2);
      ASSERT_NE(demoView.renderTexture, nullptr);
      ASSERT_NE(demoView.renderTextureZBuffer, nullptr);
      demoView.renderTexture->GetSurfaceDesc(&texture);
      demoView.renderTextureZBuffer->GetSurfaceDesc(&zBuffer);
    };
    EXPECT_EQ(runDemo(c.commandLine), 555);
    EXPECT_EQ(texture.dwWidth, 512u);
    EXPECT_EQ(texture.dwHeight, 512u);
    EXPECT_EQ(texture.ddpfPixelFormat.dwFlags & DDPF_ALPHAPIXELS, 0u);
    EXPECT_EQ(texture.ddsCaps.dwCaps & (DDSCAPS_TEXTURE | DDSCAPS_3DDEVICE), (DWORD)(DDSCAPS_TEXTURE | DDSCAPS_3DDEVICE));
    EXPECT_EQ(texture.ddsCaps.dwCaps & (DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM | DDSCAPS_SYSTEMMEMORY), c.memory);
    EXPECT_EQ(zBuffer.dwWidth, 512u);
    EXPECT_EQ(zBuffer.ddpfPixelFormat.dwFlags & DDPF_ZBUFFER, (DWORD)DDPF_ZBUFFER);
    EXPECT_FALSE(logged("PrepareTexturesToRender"));
  }
}

// F5 switches the Z-buffer off: everything is released and made again. The model
// stays where it was, the page and the tail timer with it; the trail restarts
// black and the new render texture has no Z-buffer, without a complaint.
TEST_F(DemoFrameTest, DeviceChangeKeepsTheModelAndRestartsTheTrail) {
  static DemoState before, atInit;
  static std::vector<uint32_t> afterChange;
  static bool textureZBuffer, shellZBuffer;
  run.afterFrame = [](int frame) {
    if (frame == 5) {
      demo.positionX = 37.0f;
      demo.positionZ = 120.0f;
      demo.heading = 1.3f;
      demo.textPage = 2;
      before = demo;
      pt::pressKey(VK_F5);
    }
    if (frame == 6) afterChange = texels();
  };
  run.afterInitView = [](int initViews) {
    if (initViews != 2) return;
    atInit = demo;
    textureZBuffer = demoView.renderTextureZBuffer != nullptr;
    shellZBuffer = shell.zBuffer != nullptr;
    fillRenderTexture(0x00FFFFFF);
  };
  EXPECT_EQ(runDemo("-AUTOKILL_TIME=8 -WIDTH=320 -HEIGHT=240"), 555);
  ASSERT_EQ(run.initViews, 2);
  EXPECT_FALSE(shellZBuffer);
  EXPECT_EQ(atInit.positionX, before.positionX);
  EXPECT_EQ(atInit.positionZ, before.positionZ);
  EXPECT_EQ(atInit.heading, before.heading);
  EXPECT_EQ(atInit.height, before.height);
  EXPECT_EQ(atInit.animationTimer, before.animationTimer);
  EXPECT_EQ(atInit.animationStep, before.animationStep);
  EXPECT_EQ(atInit.textPage, 2);
  EXPECT_EQ(atInit.viewFrame, 0u);
  EXPECT_FALSE(textureZBuffer);
  EXPECT_FALSE(logged("PrepareTexturesToRender"));
  ASSERT_EQ(afterChange.size(), 512u * 512u);
  EXPECT_EQ(NonBlack(afterChange), 0);
}

// The normal blend starts from the model's own normals at every InitView, so a
// second device gets exactly the normals of the first.
TEST_F(DemoFrameTest, NormalBlendIsTheSameOnEveryDevice) {
  static std::vector<D3DTVector> first, second;
  run.afterInitView = [](int initViews) {
    std::vector<D3DTVector>& out = initViews == 1 ? first : second;
    out.clear();
    for (int n = 0; n < MODEL_PART_COUNT; ++n)
      out.insert(out.end(), sceneParts[n].normals, sceneParts[n].normals + sceneParts[n].vertexCount);
  };
  run.afterFrame = [](int frame) {
    if (frame == 1) pt::pressKey(VK_F5);
  };
  EXPECT_EQ(runDemo("-AUTOKILL_TIME=2 -WIDTH=320 -HEIGHT=240"), 555);
  ASSERT_EQ(run.initViews, 2);
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) {
    ASSERT_EQ(first[i].x, second[i].x) << i;
    ASSERT_EQ(first[i].y, second[i].y) << i;
    ASSERT_EQ(first[i].z, second[i].z) << i;
  }
  // Halfway between the model's normal and the unit direction from the centre.
  size_t i = 0;
  for (int n = 0; n < MODEL_PART_COUNT; ++n) {
    const ModelMesh& mesh = modelMeshes[n];
    for (unsigned v = 0; v < mesh.vertexCount; ++v, ++i) {
      D3DTVector d = {mesh.positions[v].x - mesh.centre.x, mesh.positions[v].y - mesh.centre.y,
                      mesh.positions[v].z - mesh.centre.z};
      float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      if (length > 0) d = {d.x / length, d.y / length, d.z / length};
      ASSERT_NEAR(first[i].x, (mesh.normals[v].x + d.x) * 0.5f, 1e-5f) << n << " " << v;
      ASSERT_NEAR(first[i].y, (mesh.normals[v].y + d.y) * 0.5f, 1e-5f) << n << " " << v;
      ASSERT_NEAR(first[i].z, (mesh.normals[v].z + d.z) * 0.5f, 1e-5f) << n << " " << v;
    }
  }
}

// A device offering only formats with alpha has nothing to make the render
// texture from: the demonstration runs on without a trail (and without an
// additive white screen in its place), and the flashes still fly at full speed.
TEST_F(DemoFrameTest, WithoutAnOpaqueFormatItRunsWithoutTheTrail) {
  platform::MachineSpec machine = platform::defaultMachine(1024, 768, 32);
  for (platform::DriverSpec& driver : machine.drivers)
    for (platform::DeviceSpec& device : driver.devices)
      device.textureFormats = {{DDPF_RGB | DDPF_ALPHAPIXELS, 0, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
                               {DDPF_RGB | DDPF_ALPHAPIXELS, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}};
  startMachine(machine);
  static std::vector<DemoCall> calls;
  static std::vector<int> drawn;
  static int age;
  static bool noTexture;
  run.afterFrame = [](int frame) {
    if (frame == 1) demo.flashes[0] = FlashSprite{1, 0, 0.0f, 0.0f, 0.0f, 0.0f};
    if (frame != 2) return;
    calls = run.device.calls;
    drawn = partsDrawn();
    age = demo.flashes[0].age;
    noTexture = demoView.renderTexture == nullptr;
  };
  EXPECT_EQ(runDemo("-AUTOKILL_TIME=3 -WIDTH=320 -HEIGHT=240"), 555);
  EXPECT_TRUE(noTexture);
  EXPECT_TRUE(logged("PrepareTexturesToRender: no opaque texture format"));
  int targets = 0, quads = 0, flashDraws = 0;
  for (const DemoCall& call : calls) {
    targets += call.kind == DemoCall::SetRenderTarget;
    quads += call.kind == DemoCall::DrawQuad;
  }
  for (int part : drawn) flashDraws += part == MODEL_PART_FLASH;
  EXPECT_EQ(targets, 0);
  EXPECT_EQ(quads, 1) << "the background alone";
  EXPECT_EQ(flashDraws, 1) << "the screen pass only";
  EXPECT_EQ(age, 2);
}

struct BufferFailure {
  const char* method;
  const char* line;
};

TEST_F(DemoFrameTest, APartWithoutAVertexBufferIsLeftOut) {
  const BufferFailure cases[] = {
      {"IDirect3D7::CreateVertexBuffer", "CreatePartBuffers: CreateVertexBuffer  FAILED!!\n"},
      {"IDirect3DVertexBuffer7::Lock", "CreatePartBuffers: Lock  FAILED!!\n"},
  };
  for (const BufferFailure& c : cases) {
    SCOPED_TRACE(c.method);
    startMachine(platform::defaultMachine(1024, 768, 32));
    static std::vector<int> drawn;
    static bool others;
    run.afterInitView = [](int) {
      others = true;
      for (int n = 1; n < MODEL_PART_COUNT; ++n) others = others && sceneParts[n].vertexBuffer != nullptr;
    };
    run.afterFrame = [](int frame) {
      if (frame == 2) drawn = partsDrawn(screenPassStart());
    };
    // The shell makes no vertex buffer of its own: the first one is part 0's.
    ASSERT_TRUE(pt::injectDxFailure(c.method, E_FAIL, 1));
    EXPECT_EQ(runDemo("-AUTOKILL_TIME=3 -WIDTH=320 -HEIGHT=240"), 555);
    EXPECT_TRUE(logged(c.line));
    EXPECT_TRUE(others);
    std::vector<int> expected;
    for (int n = 1; n <= 22; ++n) expected.push_back(n);
    EXPECT_EQ(drawn, expected);
  }
}

// Video memory can go while the device stays (another program takes the
// display): the texture comes back and the trail goes on from black.
TEST_F(DemoFrameTest, LostRenderTextureIsRestored) {
  static std::vector<uint32_t> restored;
  static HRESULT lost;
  run.afterFrame = [](int frame) {
    if (frame == 3) {
      ASSERT_TRUE(pt::loseDxSurface(demoView.renderTexture));
      lost = demoView.renderTexture->IsLost();
    }
    if (frame == 5) restored = texels();
  };
  EXPECT_EQ(runDemo("-AUTOKILL_TIME=5 -WIDTH=320 -HEIGHT=240"), 555);
  EXPECT_EQ(lost, DDERR_SURFACELOST);
  ASSERT_EQ(restored.size(), 512u * 512u);
  EXPECT_GT(NonBlack(restored), 1000);
}

}  // namespace
