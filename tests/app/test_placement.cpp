// Where PlacePart puts a part, checked on poses worked out by hand: the forward
// offset, each leg's own swing period, the wing beat's amplitude, phase and mirror
// sign, pitch applied before heading, and the model's position. The keyframe is
// left out (a timer past every track gives the rest pose), so each number below
// follows from the motion alone.
#include <gtest/gtest.h>

#include <cmath>

#include "vantrel.h"

namespace {

struct Point {
  float x, y, z;
};

// Row vectors, as the pipeline uses them: p' = p * M.
Point transform(const D3DTMatrix& m, Point p) {
  return {p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12], p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + m.m[13],
          p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + m.m[14]};
}

struct Pose {
  const char* what;
  int part;
  DWORD viewFrame;
  float pitch, heading;
  float x, height, z;
  Point in;
  Point out;
};

const float kHalfPi = 1.5707963f;
const float kPi = 3.1415927f;

TEST(PlacePart, HandComputedPoses) {
  const Pose poses[] = {
      {"rest pose: only the forward offset of 400", 0, 0, 0, 0, 0, 0, 0, {1, 2, 3}, {1, 2, 403}},
      // Leg n swings about z by sin(frame / (2n + 5)) x 0.049087346.
      {"leg 4 at frame 13: sin(1) of the swing", 4, 13, 0, 0, 0, 0, 0, {1, 0, 0}, {0.999147f, 0.041294f, 400}},
      {"leg 9 at frame 13: sin(13/23) of the swing", 9, 13, 0, 0, 0, 0, 0, {1, 0, 0}, {0.999654f, 0.026288f, 400}},
      {"leg 4 at frame 0: no swing", 4, 0, 0, 0, 0, 0, 0, {1, 0, 0}, {1, 0, 400}},
      // Wings beat between flat (frame 0) and 2 x 0.5711982 up; cos(3) is nearly
      // the top of the beat, both tips up in mirror image.
      {"wing -x flat at frame 0", 10, 0, 0, 0, 0, 0, 0, {-1, 0, 0}, {-1, 0, 400}},
      {"wing -x up at frame 3", 10, 3, 0, 0, 0, 0, 0, {-1, 0, 0}, {-0.420609f, 0.907242f, 400}},
      {"wing +x up at frame 3", 11, 3, 0, 0, 0, 0, 0, {1, 0, 0}, {0.420609f, 0.907242f, 400}},
      {"the body does not beat", 0, 3, 0, 0, 0, 0, 0, {1, 0, 0}, {1, 0, 400}},
      // Pitch a quarter turn takes +y to +z, then heading a quarter turn takes +z
      // to +x; the other order would leave the point on +z.
      {"pitch before heading", 0, 0, kHalfPi, kHalfPi, 0, 0, 0, {0, 1, 0}, {1, 0, 400}},
      {"heading half a turn, then the position", 0, 0, 0, kPi, 10, 20, 30, {1, 0, 0}, {9, 20, 430}},
  };
  for (const Pose& pose : poses) {
    SCOPED_TRACE(pose.what);
    demo = DemoState();
    demo.animationTimer = -1.0f;
    demo.viewFrame = pose.viewFrame;
    demo.pitch = pose.pitch;
    demo.heading = pose.heading;
    demo.positionX = pose.x;
    demo.height = pose.height;
    demo.positionZ = pose.z;
    D3DTMatrix matrix;
    PlacePart(&matrix, pose.part);
    Point p = transform(matrix, pose.in);
    EXPECT_NEAR(p.x, pose.out.x, 1e-4f);
    EXPECT_NEAR(p.y, pose.out.y, 1e-4f);
    EXPECT_NEAR(p.z, pose.out.z, 1e-3f);
  }
}

}  // namespace
