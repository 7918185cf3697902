// Steering, the strike and the flashes: held keys read by the frame, Space as a
// key message, the tail timer through a strike, the flash slots and their
// flight, the pitch damping and the keyframe look-up.
#include <cmath>
#include <cstring>
#include <vector>

#include "test_demo.h"

namespace {

namespace pt = platform::testing;

class DemoSteeringTest : public DemoTest {
 protected:
  // Holds `vk` for the `frames` frames after frame `from`; `setUp` runs at frame
  // `from` first and `check` at the end of the last held frame.
  static void holdKey(UINT vk, int from, int frames, void (*setUp)(), void (*check)()) {
    static UINT key;
    static int first, count;
    static void (*prepare)();
    static void (*verify)();
    key = vk;
    first = from;
    count = frames;
    prepare = setUp;
    verify = check;
    run.afterFrame = [](int frame) {
      if (frame == first) {
        if (prepare) prepare();
        pt::keyDown(key);
      }
      if (frame == first + count) {
        pt::keyUp(key);
        if (verify) verify();
      }
    };
  }

  static std::string autoKill(int frames) { return "-WIDTH=160 -HEIGHT=120 -AUTOKILL_TIME=" + std::to_string(frames); }
};

TEST_F(DemoSteeringTest, UpWalksTowardTheCameraWithoutLimit) {
  holdKey(
      VK_UP, 1, 200, [] { demo.heading = 0.0f; },
      [] {
        EXPECT_EQ(demo.positionZ, -4000.0f);
        EXPECT_EQ(demo.positionX, 0.0f);
        EXPECT_NEAR(demo.pitch, 0.09f, 1e-6f) << "0.1 by the key, damped once in the same frame";
      });
  EXPECT_EQ(runDemo(autoKill(202).c_str()), 555);
}

TEST_F(DemoSteeringTest, DownWalksAwayAndStopsAt3300) {
  holdKey(
      VK_DOWN, 1, 200, [] { demo.heading = 0.0f; },
      [] {
        EXPECT_EQ(demo.positionZ, 3300.0f);
        EXPECT_NEAR(demo.pitch, -0.09f, 1e-6f);
      });
  EXPECT_EQ(runDemo(autoKill(202).c_str()), 555);
}

// Walking follows the heading: the head points along (-sin h, -cos h).
TEST_F(DemoSteeringTest, WalkingFollowsTheHeading) {
  holdKey(
      VK_UP, 1, 10, [] { demo.heading = 1.0f; },
      [] {
        EXPECT_NEAR(demo.positionX, -10 * 20 * std::sin(1.0f), 1e-3f);
        EXPECT_NEAR(demo.positionZ, -10 * 20 * std::cos(1.0f), 1e-3f);
      });
  EXPECT_EQ(runDemo(autoKill(12).c_str()), 555);
}

struct TurnOrClimb {
  UINT key;
  float DemoState::*field;
  float change;  // over ten frames
  float slack;   // the bob moves the height by at most 0.2 a frame
};

TEST_F(DemoSteeringTest, ArrowsTurnAndAZClimb) {
  const TurnOrClimb cases[] = {
      {VK_LEFT, &DemoState::heading, 1.0f, 1e-5f},
      {VK_RIGHT, &DemoState::heading, -1.0f, 1e-5f},
      {'A', &DemoState::height, 100.0f, 2.0f},
      {'Z', &DemoState::height, -100.0f, 2.0f},
  };
  for (const TurnOrClimb& c : cases) {
    SCOPED_TRACE(c.key);
    startMachine(platform::defaultMachine(1024, 768, 32));
    static const TurnOrClimb* current;
    static float start;
    current = &c;
    holdKey(
        c.key, 3, 10, [] { start = demo.*(current->field); },
        [] { EXPECT_NEAR(demo.*(current->field) - start, current->change, current->slack); });
    EXPECT_EQ(runDemo(autoKill(14).c_str()), 555);
  }
}

// Return puts the model back but leaves the timer, the page and the flashes.
TEST_F(DemoSteeringTest, ReturnPutsTheModelBack) {
  static float timer;
  holdKey(
      VK_RETURN, 2, 1,
      [] {
        demo.positionX = 50.0f;
        demo.positionZ = -700.0f;
        demo.heading = 2.0f;
        demo.pitch = 0.1f;
        demo.height = 90.0f;
        demo.textPage = 3;
        demo.flashes[4] = FlashSprite{1, 10, 0.0f, 0.0f, 0.0f, 0.0f};
        timer = demo.animationTimer;
      },
      [] {
        EXPECT_EQ(demo.positionX, 0.0f);
        EXPECT_EQ(demo.positionZ, 0.0f);
        EXPECT_EQ(demo.heading, 0.5f);
        EXPECT_EQ(demo.pitch, 0.0f);
        EXPECT_NEAR(demo.height, 0.0f, 0.2f) << "only this frame's bob";
        EXPECT_EQ(demo.animationTimer, timer + 0.5f);
        EXPECT_EQ(demo.textPage, 3);
        EXPECT_EQ(demo.flashes[4].active, 1);
      });
  EXPECT_EQ(runDemo(autoKill(4).c_str()), 555);
}

// A pressed Space (down and up between two frames) reaches the program only as a
// key message: pitch -0.1. Held down, the frame fires too, with pitch 0.
TEST_F(DemoSteeringTest, SpaceStartsTheStrikeOnlyFromTheSway) {
  static std::vector<float> timers;
  static std::vector<float> pitches;
  timers.clear();
  pitches.clear();
  run.afterFrame = [](int frame) {
    if (frame == 1) {
      demo.animationTimer = 40.0f;
      pt::pressKey(VK_SPACE);
    }
    if (frame == 5) pt::pressKey(VK_SPACE);  // during the strike
    if (frame == 9) {
      demo.firing = false;
      demo.animationTimer = 40.0f;
      demo.animationStep = -0.5f;
      pt::keyDown(VK_SPACE);
    }
    if (frame == 10) pt::keyUp(VK_SPACE);
    timers.push_back(demo.animationTimer);
    pitches.push_back(demo.pitch);
  };
  EXPECT_EQ(runDemo(autoKill(11).c_str()), 555);
  ASSERT_EQ(timers.size(), 12u);
  EXPECT_EQ(timers[2], 101.0f) << "jumped to 100, then one strike step";
  EXPECT_NEAR(pitches[2], -0.09f, 1e-6f);
  EXPECT_EQ(timers[6], 105.0f) << "a second Space does not restart the strike";
  EXPECT_NEAR(pitches[6], -0.09f, 1e-6f);
  EXPECT_EQ(timers[10], 101.0f) << "held: the key message and the frame both fire";
  EXPECT_EQ(pitches[10], 0.0f);
  EXPECT_TRUE(demo.firing);
}

// One strike: 50 frames from timer 100 to 150, a flash at 108, 114 and 120, each
// 35 units ahead of the model and 20 above it; then the sway from 0 again.
TEST_F(DemoSteeringTest, StrikeLastsFiftyFramesAndFiresThreeFlashes) {
  struct Spawn {
    float timer;
    FlashSprite flash;
    float x, z, height, heading;
  };
  static std::vector<Spawn> spawns;
  static int firstFiring, firstIdle, live;
  static float idleTimer, idleStep;
  spawns.clear();
  firstFiring = firstIdle = -1;
  run.afterFrame = [](int frame) {
    if (frame == 2) {
      demo.heading = 1.0f;
      demo.positionX = 10.0f;
      demo.positionZ = 20.0f;
      pt::pressKey(VK_SPACE);
    }
    if (demo.firing && firstFiring < 0) firstFiring = frame;
    if (!demo.firing && firstFiring >= 0 && firstIdle < 0) {
      firstIdle = frame;
      idleTimer = demo.animationTimer;
      idleStep = demo.animationStep;
    }
    live = 0;
    for (const FlashSprite& flash : demo.flashes) live += flash.active;
    if ((int)spawns.size() < live)
      spawns.push_back({demo.animationTimer, demo.flashes[spawns.size()], demo.positionX, demo.positionZ, demo.height,
                        demo.heading});
  };
  EXPECT_EQ(runDemo(autoKill(60).c_str()), 555);
  EXPECT_EQ(firstFiring, 3);
  EXPECT_EQ(firstIdle - firstFiring + 1, 50) << "timer 101 to 149 firing, then 150 ends the strike";
  EXPECT_EQ(idleTimer, 0.0f);
  EXPECT_EQ(idleStep, 0.5f);
  ASSERT_EQ(spawns.size(), 3u);
  EXPECT_EQ(live, 3);
  const float timers[] = {108.0f, 114.0f, 120.0f};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Spawn& s = spawns[i];
    EXPECT_EQ(s.timer, timers[i]);
    EXPECT_EQ(s.flash.age, 0);
    EXPECT_EQ(s.flash.heading, 1.0f);
    EXPECT_NEAR(s.flash.x, 10.0f - std::sin(1.0f) * 35.0f, 1e-4f);
    EXPECT_NEAR(s.flash.z, 20.0f - std::cos(1.0f) * 35.0f, 1e-4f);
    EXPECT_FLOAT_EQ(s.flash.y, s.height + 20.0f);
  }
}

// Idle, the tail sways over keyframes 0..100 and back, turning at both ends.
TEST_F(DemoSteeringTest, StrikeTimerSwaysBetweenZeroAndHundred) {
  ResetDemoState();
  demo.animationTimer = 99.0f;
  AdvanceStrikeTimer();
  AdvanceStrikeTimer();
  EXPECT_EQ(demo.animationTimer, 100.0f);
  EXPECT_EQ(demo.animationStep, -0.5f);
  AdvanceStrikeTimer();
  EXPECT_EQ(demo.animationTimer, 99.5f);
  demo.animationTimer = 0.5f;
  AdvanceStrikeTimer();
  EXPECT_EQ(demo.animationTimer, 0.0f);
  EXPECT_EQ(demo.animationStep, 0.5f);
  demo.firing = true;
  demo.animationTimer = 149.0f;
  demo.animationStep = -0.5f;
  AdvanceStrikeTimer();
  EXPECT_EQ(demo.animationTimer, 0.0f);
  EXPECT_EQ(demo.animationStep, 0.5f);
  EXPECT_FALSE(demo.firing);
}

TEST_F(DemoSteeringTest, FlashTakesTheFirstFreeSlotAndNoneWhenAllLive) {
  ResetDemoState();
  for (FlashSprite& flash : demo.flashes) flash = FlashSprite{1, 7, 1.0f, 2.0f, 3.0f, 4.0f};
  DemoState before = demo;
  SpawnFlash();
  EXPECT_EQ(std::memcmp(before.flashes, demo.flashes, sizeof(demo.flashes)), 0);

  demo.flashes[37].active = 0;
  demo.flashes[60].active = 0;
  SpawnFlash();
  EXPECT_EQ(demo.flashes[37].active, 1);
  EXPECT_EQ(demo.flashes[37].age, 0);
  EXPECT_EQ(demo.flashes[60].active, 0);
}

// Each step flies 20 units along the flash's heading and sinks 1; the step that
// takes it past 200 steps frees the slot, after 201 steps in all.
TEST_F(DemoSteeringTest, FlashLivesTwoHundredAndOneSteps) {
  ResetDemoState();
  demo.heading = 2.0f;
  SpawnFlash();
  demo.heading = 0.0f;  // the flash keeps its own heading
  FlashSprite start = demo.flashes[0];
  for (int step = 0; step < 200; ++step) DrawFlashes(nullptr, 0);
  EXPECT_EQ(demo.flashes[0].active, 1);
  DrawFlashes(nullptr, 0);
  EXPECT_EQ(demo.flashes[0].active, 0);
  EXPECT_NEAR(demo.flashes[0].x, start.x - 201 * 20 * std::sin(2.0f), 0.05f);
  EXPECT_NEAR(demo.flashes[0].z, start.z - 201 * 20 * std::cos(2.0f), 0.05f);
  EXPECT_NEAR(demo.flashes[0].y, start.y - 201, 1e-3f);
  DrawFlashes(nullptr, 0);
  EXPECT_NEAR(demo.flashes[0].y, start.y - 201, 1e-3f) << "a free slot does not move";
}

// In a frame every live flash steps twice (once per pass) and is drawn in both,
// added over everything whatever the depth.
TEST_F(DemoSteeringTest, FlashesAreDrawnAdditivelyInBothPasses) {
  static std::vector<DemoCall> calls;
  static int age;
  static const void* flashBuffer;
  run.afterFrame = [](int frame) {
    if (frame == 1) demo.flashes[0] = FlashSprite{1, 0, 0.0f, 0.0f, 0.0f, 0.0f};
    if (frame == 2) {
      calls = run.device.calls;
      age = demo.flashes[0].age;
      flashBuffer = sceneParts[MODEL_PART_FLASH].vertexBuffer;
    }
  };
  EXPECT_EQ(runDemo(autoKill(2).c_str()), 555);
  EXPECT_EQ(age, 2);
  int flashDraws = 0;
  DWORD zFunc = 0, blend = 0, src = 0, dest = 0;
  for (const DemoCall& call : calls) {
    if (call.kind == DemoCall::RenderState) {
      if (call.state == D3DRENDERSTATE_ZFUNC) zFunc = call.value;
      if (call.state == D3DRENDERSTATE_ALPHABLENDENABLE) blend = call.value;
      if (call.state == D3DRENDERSTATE_SRCBLEND) src = call.value;
      if (call.state == D3DRENDERSTATE_DESTBLEND) dest = call.value;
    }
    if (call.kind == DemoCall::DrawVB && call.object == flashBuffer) {
      flashDraws++;
      EXPECT_EQ(zFunc, (DWORD)D3DCMP_ALWAYS);
      EXPECT_EQ(blend, (DWORD)TRUE);
      EXPECT_EQ(src, (DWORD)D3DBLEND_ONE);
      EXPECT_EQ(dest, (DWORD)D3DBLEND_ONE);
    }
  }
  EXPECT_EQ(flashDraws, 2);
  EXPECT_EQ(zFunc, (DWORD)D3DCMP_LESSEQUAL);
}

struct Damping {
  float start;
  int framesToLevel;
};

// The pitch moves 0.01 a frame toward level and stays there, from either side.
TEST_F(DemoSteeringTest, PitchSettlesLevelWithinTenFrames) {
  const Damping cases[] = {{0.1f, 11}, {-0.1f, 11}, {0.005f, 1}, {-0.03f, 4}, {0.0f, 0}};
  for (const Damping& c : cases) {
    SCOPED_TRACE(c.start);
    ResetDemoState();
    demo.pitch = c.start;
    int frames = 0;
    while (demo.pitch != 0.0f && frames < 100) {
      DampPitch();
      frames++;
    }
    EXPECT_LE(frames, c.framesToLevel);
    EXPECT_GE(frames, c.framesToLevel - 1);
    for (int i = 0; i < 20; ++i) DampPitch();
    EXPECT_EQ(demo.pitch, 0.0f);
  }
}

TEST_F(DemoSteeringTest, KeyframeLookUpEndsAtFrame150) {
  for (int part : {MODEL_PART_FIRST_TAIL, MODEL_PART_LAST_TAIL, 0}) {
    SCOPED_TRACE(part);
    const float* last = modelAnimations[part].keyframes + 150 * MODEL_KEYFRAME_FLOATS;
    D3DTMatrix m;
    GetPartKeyframe(&m, part, 150);
    for (int row = 0; row < 4; ++row) {
      for (int col = 0; col < 3; ++col) EXPECT_EQ(m.m[4 * row + col], last[3 * row + col]);
      EXPECT_EQ(m.m[4 * row + 3], row == 3 ? 1.0f : 0.0f);
    }
    for (unsigned frame : {151u, 1000u, 0xFFFFFFFFu}) {
      GetPartKeyframe(&m, part, frame);
      for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], i % 5 == 0 ? 1.0f : 0.0f) << frame;
    }
  }
}

}  // namespace
