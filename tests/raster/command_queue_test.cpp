// The parallel path runs behind its caller: thousands of random frames (target
// switches back and forth, clears, draws sampling another target or the target
// itself, hand-overs without waiting, reads and writes of surface memory after a
// flush, as a Lock does, and copies of a target handed over behind the drawing
// and waited for later, as a presentation does) drawn in lock step by the
// one-thread path and the queued path; at every read both must hold the same bytes.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "command_queue.h"
#include "random_scene.h"

#if defined(__linux__)
#include <sched.h>
#endif

using namespace rastertest;

namespace {

struct World {
  // Two render targets (the first with a Z-buffer) and a plain texture.
  std::array<OwnedSurface, 2> targets;
  OwnedSurface depth;
  OwnedSurface texture;

  World()
      : targets{OwnedSurface(61, 150, raster::Format::X8R8G8B8, 4), OwnedSurface(48, 70, raster::Format::R5G6B5)},
        depth(61, 150, raster::Format::Z16),
        texture(16, 8, raster::Format::A4R4G4B4) {}

  std::vector<OwnedSurface*> surfaces() { return {&targets[0], &targets[1], &depth, &texture}; }
};

// One side of the comparison: a world and the rasterizer that draws into it.
struct Side {
  World world;
  raster::Rasterizer r;
  int current = 0;

  explicit Side(raster::Mode mode, int workers = 0) : r(mode, workers) { bind(0); }
  void bind(int target) {
    current = target;
    r.setTarget(world.targets[static_cast<size_t>(target)].surface, target == 0 ? world.depth.surface : raster::Surface{});
  }
};

// Both sides must hold the same bytes in every surface.
void expectSame(Side& a, Side& b, uint32_t frame, int step) {
  std::vector<OwnedSurface*> x = a.world.surfaces(), y = b.world.surfaces();
  for (size_t i = 0; i < x.size(); ++i) {
    ASSERT_EQ(x[i]->memory, y[i]->memory) << "surface " << i << ", frame " << frame << ", step " << step;
  }
}

// A random frame, played on both sides in lock step.
void playFrame(uint32_t seed, const std::vector<RandomDraw>& draws, Side& one, Side& queued) {
  SceneRandom rnd(seed);
  int steps = rnd.range(3, 12);
  // Presentations copied behind the drawing, waited for at the frame's end.
  struct Copy {
    std::shared_ptr<std::vector<uint8_t>> one, queued;
    uint64_t ticket;
    int step;
  };
  std::vector<Copy> copies;
  for (int step = 0; step < steps; ++step) {
    int what = rnd.range(0, 99);
    if (what < 15) {
      int target = rnd.range(0, 1);
      one.bind(target);
      queued.bind(target);
    } else if (what < 30) {
      raster::Rect rect{rnd.range(-4, 40), rnd.range(-4, 100), rnd.range(0, 70), rnd.range(0, 160)};
      bool whole = rnd.chance(30);
      uint32_t flags = raster::ClearTarget | (one.current == 0 && rnd.chance(50) ? uint32_t{raster::ClearZ} : 0u);
      uint32_t colour = rnd.bits();
      float z = rnd.real(0, 1);
      for (Side* s : {&one, &queued}) s->r.clear(whole ? nullptr : &rect, whole ? 0 : 1, flags, colour, z, 0);
    } else if (what < 85) {
      const RandomDraw& d = draws[static_cast<size_t>(rnd.range(0, static_cast<int>(draws.size()) - 1))];
      // Stage 0 reads the plain texture, the other target or this one.
      int pick = rnd.range(0, 2);
      raster::Viewport v = rnd.chance(50) ? d.viewport : raster::Viewport{0, 0, 200, 200};
      for (Side* s : {&one, &queued}) {
        World& w = s->world;
        const raster::Surface* textures[2] = {
            pick == 0 ? &w.texture.surface : &w.targets[static_cast<size_t>(pick == 1 ? 1 - s->current : s->current)].surface,
            nullptr};
        s->r.setViewport(v);
        s->r.draw(d.state, textures, d.asDraw());
      }
    } else if (what < 90) {
      queued.r.submit();
    } else if (what < 95) {
      // A presentation: the target, or a rectangle of it (a blit's source), as
      // the draws before it leave it, while the draws after it go on.
      const raster::Surface& t = one.world.targets[static_cast<size_t>(one.current)].surface;
      const bool whole = rnd.chance(50);
      const int32_t x0 = whole ? 0 : rnd.range(0, t.width - 1), y0 = whole ? 0 : rnd.range(0, t.height - 1);
      const int32_t w = whole ? t.width : rnd.range(1, t.width - x0), h = whole ? t.height : rnd.range(1, t.height - y0);
      auto part = [&](const raster::Surface& s) {
        raster::Surface p = s;
        p.bits += static_cast<intptr_t>(y0) * s.pitch + static_cast<intptr_t>(x0) * raster::bytesPerPixel(s.format);
        p.width = w;
        p.height = h;
        return p;
      };
      const int32_t rowBytes = w * raster::bytesPerPixel(t.format);
      // Rows a few bytes apart more than the target's, as in a screen.
      const int32_t pitch = rowBytes + 12;
      const size_t size = static_cast<size_t>(pitch) * static_cast<size_t>(h);
      Copy c{std::make_shared<std::vector<uint8_t>>(size), std::make_shared<std::vector<uint8_t>>(size), 0, step};
      one.r.copyAfterDraws(part(t), c.one->data(), pitch);
      c.ticket = queued.r.copyAfterDraws(part(queued.world.targets[static_cast<size_t>(queued.current)].surface),
                                         c.queued->data(), pitch);
      copies.push_back(std::move(c));
    } else {
      // A Lock: everything drawn is there to read, and what is written then is
      // what the following draws read.
      queued.r.flush();
      expectSame(one, queued, seed, step);
      if (::testing::Test::HasFatalFailure()) return;
      size_t surface = static_cast<size_t>(rnd.range(0, 3));
      OwnedSurface& s = *one.world.surfaces()[surface];
      size_t at = static_cast<size_t>(rnd.range(0, static_cast<int>(s.memory.size()) - 1));
      uint8_t value = static_cast<uint8_t>(rnd.bits());
      s.memory[at] = value;
      queued.world.surfaces()[surface]->memory[at] = value;
    }
  }
  for (const Copy& c : copies) {
    queued.r.waitFor(c.ticket);
    ASSERT_FALSE(c.one->empty());
    ASSERT_EQ(*c.one, *c.queued) << "copy at step " << c.step << ", frame " << seed;
  }
}

// Draws for either target: sized for the larger, so some reach past the smaller.
std::vector<RandomDraw> drawPool() {
  std::vector<RandomDraw> pool;
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    SceneShape shape;
    shape.width = 61;
    shape.height = 150;
    shape.draws = 16;
    shape.trianglesPerDraw = 6;
    shape.favourKernels = seed % 2 == 0;
    RandomScene scene = makeRandomScene(seed, shape);
    for (RandomDraw& d : scene.draws) pool.push_back(std::move(d));
  }
  return pool;
}

TEST(CommandQueue, RandomFramesMatchTheOneThreadPath) {
  const std::vector<RandomDraw> pool = drawPool();
  Side one(raster::Mode::Fast), queued(raster::Mode::FastParallel, 2);
  for (uint32_t frame = 0; frame < 3000 && !HasFatalFailure(); ++frame) {
    playFrame(frame, pool, one, queued);
    queued.r.flush();
    expectSame(one, queued, frame, -1);
  }
}

// Thousands of target switches without a wait: more batches queued than the
// queue keeps, each checked against those still running (switching back and
// forth, half of the draws sampling the other target).
TEST(CommandQueue, ManySmallBatchesInARow) {
  const std::vector<RandomDraw> pool = drawPool();
  Side one(raster::Mode::Fast), queued(raster::Mode::FastParallel, 2);
  SceneRandom rnd(91);
  for (int i = 0; i < 3000; ++i) {
    const int target = i % 2;
    const RandomDraw& d = pool[static_cast<size_t>(rnd.range(0, static_cast<int>(pool.size()) - 1))];
    const bool sampleOther = rnd.chance(50);
    for (Side* s : {&one, &queued}) {
      s->bind(target);
      World& w = s->world;
      const raster::Surface* textures[2] = {
          sampleOther ? &w.targets[static_cast<size_t>(1 - target)].surface : &w.texture.surface, nullptr};
      s->r.setViewport(d.viewport);
      s->r.draw(d.state, textures, d.asDraw());
    }
  }
  queued.r.flush();
  expectSame(one, queued, 0, -1);
}

// More threads than bands, and a queue that must wait for itself when the
// program runs far ahead of it: long draws of large triangles.
TEST(CommandQueue, LongScenesAndIdleWorkers) {
  SceneShape shape;
  shape.width = 16;
  shape.height = 12;  // one band
  shape.draws = 3;
  shape.trianglesPerDraw = 23000;
  RandomScene expected = makeRandomScene(7, shape), actual = makeRandomScene(7, shape);
  raster::Rasterizer single(raster::Mode::Fast), parallel(raster::Mode::FastParallel, 4);
  for (RandomScene* scene : {&expected, &actual}) {
    raster::Rasterizer& r = scene == &expected ? single : parallel;
    r.setTarget(scene->target.surface, scene->depth.memory.empty() ? raster::Surface{} : scene->depth.surface);
    for (int pass = 0; pass < 4; ++pass) {
      for (const RandomDraw& d : scene->draws) {
        r.setViewport(d.viewport);
        const raster::Surface* textures[2] = {scene->textures[0].get() != nullptr ? &scene->textures[0]->surface : nullptr,
                                              &scene->target.surface};
        r.draw(d.state, textures, d.asDraw());
      }
    }
  }
  parallel.flush();
  EXPECT_EQ(expected.target.memory, actual.target.memory);
  EXPECT_EQ(expected.depth.memory, actual.depth.memory);
}

// A large machine: more workers than the batches need, woken one by another
// while the work lasts, and the program's thread waiting for them in turn, by
// flushing and by waiting for a copy. Batches large enough to wake several
// workers alternate with ones too small to wake any. A lost wake-up shows as a
// hang, a band drawn out of turn as different bytes.
TEST(CommandQueue, WorkersOfALargeMachineWakeEachOther) {
  SceneShape shape;
  shape.width = 300;
  shape.height = 260;  // nine bands
  shape.draws = 10;
  shape.trianglesPerDraw = 40;
  RandomScene expected = makeRandomScene(23, shape), actual = makeRandomScene(23, shape);
  OwnedSurface small[2] = {OwnedSurface(20, 40, raster::Format::X8R8G8B8), OwnedSurface(20, 40, raster::Format::X8R8G8B8)};
  std::vector<uint8_t> copies[2];
  raster::Rasterizer single(raster::Mode::Fast), parallel(raster::Mode::FastParallel, 11);
  const std::vector<raster::Vertex> corner = quad(0, 0, 20, 40, 0xFF00FF00u);
  for (int side = 0; side < 2; ++side) {
    RandomScene& scene = side == 0 ? expected : actual;
    raster::Rasterizer& r = side == 0 ? single : parallel;
    copies[side].resize(scene.target.memory.size());
    for (int round = 0; round < 60; ++round) {
      r.setTarget(scene.target.surface, scene.depth.memory.empty() ? raster::Surface{} : scene.depth.surface);
      for (const RandomDraw& d : scene.draws) {
        r.setViewport(d.viewport);
        const raster::Surface* textures[2] = {scene.textures[0].get() != nullptr ? &scene.textures[0]->surface : nullptr,
                                              nullptr};
        r.draw(d.state, textures, d.asDraw());
        if (round % 3 == 0) r.submit();
      }
      r.setTarget(small[side].surface, raster::Surface{});
      r.draw(flatColourState(), nullptr, listOf(corner));
      if (round % 4 == 1) {
        r.waitFor(r.copyAfterDraws(scene.target.surface, copies[side].data(), scene.target.surface.pitch));
      } else if (round % 4 == 3) {
        r.flush();
      }
    }
    r.flush();
  }
  EXPECT_EQ(expected.target.memory, actual.target.memory);
  EXPECT_EQ(expected.depth.memory, actual.depth.memory);
  EXPECT_EQ(copies[0], copies[1]);
  EXPECT_EQ(small[0].memory, small[1].memory);
}

// A presentation copied while its batch waits must not write what the batch
// still reads: here the copy goes into the texture the batch samples upside
// down, so a copy made band by band would overwrite rows that other bands have
// still to read. The queued path must give the one-thread result.
TEST(CommandQueue, ACopyIntoWhatTheBatchReadsWaitsForTheWholeBatch) {
  std::vector<uint8_t> results[2][2];
  const raster::Mode modes[2] = {raster::Mode::Fast, raster::Mode::FastParallel};
  for (int m = 0; m < 2; ++m) {
    OwnedSurface busy(256, 256, raster::Format::X8R8G8B8), target(16, 128, raster::Format::X8R8G8B8),
        texture(16, 128, raster::Format::X8R8G8B8);
    for (int32_t y = 0; y < 128; ++y)
      for (int32_t x = 0; x < 16; ++x) texture.setPixel32(x, y, 0xFF000000u | static_cast<uint32_t>(y * 0x020301 + x * 0x0F));
    raster::Rasterizer r(modes[m], 1);
    // Work for the worker first, so that the batch is not started when the copy comes.
    r.setTarget(busy.surface, raster::Surface{});
    const std::vector<raster::Vertex> cover = quad(0, 0, 256, 256, 0xFF336699u);
    for (int i = 0; i < 200; ++i) r.draw(flatColourState(), nullptr, listOf(cover));
    r.setTarget(target.surface, raster::Surface{});
    raster::State halve = flatColourState();
    halve.stage[0].colorOp = raster::TexOp::Modulate;
    halve.stage[0].colorArg1 = raster::ArgTexture;
    halve.stage[0].colorArg2 = raster::ArgDiffuse;
    const uint32_t grey = 0xFF808080u;
    const std::vector<raster::Vertex> flipped = {vertex(0, 0, grey, 0, 1),   vertex(16, 0, grey, 1, 1),
                                                 vertex(16, 128, grey, 1, 0), vertex(0, 0, grey, 0, 1),
                                                 vertex(16, 128, grey, 1, 0), vertex(0, 128, grey, 0, 0)};
    const raster::Surface* textures[2] = {&texture.surface, nullptr};
    r.draw(halve, textures, listOf(flipped));
    r.submit();
    r.waitFor(r.copyAfterDraws(target.surface, texture.memory.data(), texture.surface.pitch));
    r.flush();
    results[m][0] = target.memory;
    results[m][1] = texture.memory;
  }
  EXPECT_EQ(results[0][0], results[1][0]);
  EXPECT_EQ(results[0][1], results[1][1]);
}

#if defined(__linux__)
// A program held to fewer processors than the machine has (taskset, a
// container's share) starts workers for those, not for the whole machine.
TEST(CommandQueue, WorkersFollowTheProcessorsTheProgramMayUse) {
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  int first = 0;
  while (!CPU_ISSET(first, &saved)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const int heldToOne = raster::hardwareThreads(), workersOnOne = raster::defaultWorkers();
  ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
  EXPECT_EQ(heldToOne, 1);
  EXPECT_EQ(workersOnOne, 1);
  EXPECT_EQ(raster::hardwareThreads(), CPU_COUNT(&saved));
}
#endif

}  // namespace
