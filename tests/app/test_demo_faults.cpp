// Failures inside the demo's frame: a vertex buffer that will not lock, a render
// target that cannot be set, a viewport refused, a scene that cannot begin or end.
// The demo goes on, and once the failures have passed its frames are whole again:
// the frame ends with the device drawing to the screen, both passes drawn.
#include <string>

#include "test_demo.h"

namespace {

namespace pt = platform::testing;

struct FrameFailure {
  const char* method;
  int count;
  int skip;
};

class DemoFaultTest : public DemoTest {};

TEST_F(DemoFaultTest, PerFrameFailuresLeaveTheDemoRunning) {
  const FrameFailure cases[] = {
      {"IDirect3DVertexBuffer7::Lock", 30, 0},
      {"IDirect3DDevice7::SetRenderTarget", 1, 0},  // into the render texture
      {"IDirect3DDevice7::SetRenderTarget", 1, 1},  // back to the screen
      {"IDirect3DDevice7::SetRenderTarget", 4, 0},
      {"IDirect3DDevice7::SetViewport", 2, 0},
      {"IDirect3DDevice7::BeginScene", 2, 0},
      {"IDirect3DDevice7::EndScene", 2, 0},
  };
  for (const FrameFailure& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " x" + std::to_string(c.count) + " after " + std::to_string(c.skip));
    startMachine(platform::defaultMachine(1024, 768, 32));
    static const FrameFailure* current;
    static bool injected, endsOnScreen, bothPasses;
    current = &c;
    injected = endsOnScreen = bothPasses = false;
    run.afterFrame = [](int frame) {
      if (frame == 2) injected = pt::injectDxFailure(current->method, E_FAIL, current->count, current->skip);
      if (frame != 6) return;
      LPDIRECTDRAWSURFACE7 target = nullptr;
      if (SUCCEEDED(run.device.real->GetRenderTarget(&target)) && target) {
        endsOnScreen = target == demoView.screenTarget;
        target->Release();
      }
      int scenes = 0;
      for (const DemoCall& call : run.device.calls) scenes += call.kind == DemoCall::BeginScene;
      bothPasses = scenes == 2;
    };
    EXPECT_EQ(runDemo("-AUTOKILL_TIME=6 -WIDTH=320 -HEIGHT=240"), 555);
    EXPECT_TRUE(injected);
    EXPECT_EQ(pt::pendingDxFailures(c.method), 0) << "the failures were never met";
    EXPECT_TRUE(endsOnScreen);
    EXPECT_TRUE(bothPasses);
  }
}

}  // namespace
