// The D3DT software vertex pipeline: projection, environment mapping and
// directional lighting, each writing only its own fields.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "d3dt_math.h"
#include "test_math_support.h"

namespace {

// The demo's camera: eye behind the origin looking down +z.
const D3DTVector kEye = {0, 0, -100};
const D3DTVector kTarget = {0, 0, 6000};
const float kNear = 10;
const float kFar = 20000;
const float kFovX = 0.8726639f;  // 50 degrees
const float kHalfPi = 1.5707963f;

D3DTMatrix Identity() {
  D3DTMatrix m;
  D3DTMatSetIdentity(&m);
  return m;
}

// Vertices filled with a pattern that no operation writes, so untouched fields show.
std::vector<TLVertex> Sentinels(int count) {
  std::vector<TLVertex> vertices(count);
  memset(vertices.data(), 0xA5, vertices.size() * sizeof(TLVertex));
  return vertices;
}

TLVertex Sentinel() { return Sentinels(1)[0]; }

TLVertex Project(const D3DTMatrix& world, D3DTVector position, int width = 640, int height = 480, float fovY = 0) {
  TLVertex out = Sentinel();
  D3DTVertsTransformProject(&world, 1, &position, &out, width, height, &kEye, &kTarget, 0, kNear, kFar, kFovX, fovY);
  return out;
}

class PipelineTest : public DebugOutputTest {};

// ---- transform and project ----

struct ProjectCase {
  const char* name;
  D3DTVector position;
  float x, y, z, rhw;
};

TEST_F(PipelineTest, ProjectsNearFarAndBehindTheCamera) {
  const float q = kFar / (kFar - kNear);
  const ProjectCase cases[] = {
      {"near-plane centre", {0, 0, -90}, 320, 240, 0, 1},
      {"behind the camera", {0, 0, -250}, 320, 240, 0, 1},
      {"between eye and near plane", {0, 0, -95}, 320, 240, 0, 1},
      {"far distance", {0, 0, kFar - 100}, 320, 240, 1, kNear / kFar},
      {"twice the near distance", {0, 0, -80}, 320, 240, 0.5f * q, 0.5f},
  };
  for (const ProjectCase& c : cases) {
    SCOPED_TRACE(c.name);
    TLVertex v = Project(Identity(), c.position);
    EXPECT_NEAR(c.x, v.x, 1e-3f);
    EXPECT_NEAR(c.y, v.y, 1e-3f);
    EXPECT_NEAR(c.z, v.z, 1e-5f);
    EXPECT_NEAR(c.rhw, v.rhw, 1e-7f);
  }
}

TEST_F(PipelineTest, PointsBehindTheCameraAreClampedNotMirrored) {
  // With w clamped at 1 an off-axis point behind the eye keeps its side of the
  // screen instead of flipping through the centre.
  TLVertex v = Project(Identity(), {50, 30, -300});
  EXPECT_EQ(1.0f, v.rhw);
  EXPECT_EQ(0.0f, v.z);
  EXPECT_GT(v.x, 320.0f);
  EXPECT_LT(v.y, 240.0f);
}

TEST_F(PipelineTest, FieldOfViewSpansTheScreenEdges) {
  // At 100 units in front of the eye the horizontal field reaches
  // 100 tan(25 deg); fovY 0 takes 0.8726639 * 480 / 640 = 0.6545 radians, so
  // the vertical field reaches 100 tan(0.6545 / 2): a linear scaling of the
  // angle, not of its tangent (which would give 38.5 degrees and miss the edge
  // by several pixels).
  const float fovY = kFovX * 0.75f;
  EXPECT_NEAR(0.6545f, fovY, 1e-4f);
  const float dz = 100;
  const float reachX = dz * tanf(kFovX / 2);
  const float reachY = dz * tanf(fovY / 2);

  TLVertex right = Project(Identity(), {reachX, 0, kEye.z + dz});
  EXPECT_NEAR(640.0f, right.x, 1e-2f);
  EXPECT_NEAR(240.0f, right.y, 1e-2f);
  TLVertex top = Project(Identity(), {0, reachY, kEye.z + dz});
  EXPECT_NEAR(320.0f, top.x, 1e-2f);
  EXPECT_NEAR(0.0f, top.y, 1e-2f);
  TLVertex bottomLeft = Project(Identity(), {-reachX, -reachY, kEye.z + dz});
  EXPECT_NEAR(0.0f, bottomLeft.x, 1e-2f);
  EXPECT_NEAR(480.0f, bottomLeft.y, 1e-2f);

  // Giving that fovY explicitly projects the same.
  TLVertex explicitTop = Project(Identity(), {0, reachY, kEye.z + dz}, 640, 480, fovY);
  EXPECT_NEAR(top.y, explicitTop.y, 1e-3f);
}

TEST_F(PipelineTest, HalfSizesAreIntegers) {
  TLVertex v = Project(Identity(), {0, 0, 100}, 641, 481);
  EXPECT_EQ(320.0f, v.x);
  EXPECT_EQ(240.0f, v.y);
}

TEST_F(PipelineTest, WorldMatrixAppliesBeforeTheCamera) {
  // A quarter turn about y takes (10,0,0) to (0,0,-10); the translation then
  // puts it at z 90, 190 units from the eye: w = 19.
  D3DTMatrix world = Identity();
  D3DTMatRotateXYZ(&world, 0, kHalfPi, 0);
  D3DTMatTranslate(&world, 0, 0, 100);
  TLVertex v = Project(world, {10, 0, 0});
  EXPECT_NEAR(1.0f / 19.0f, v.rhw, 1e-6f);
  EXPECT_NEAR(320.0f, v.x, 1e-3f);
  EXPECT_NEAR(240.0f, v.y, 1e-3f);
}

TEST_F(PipelineTest, ProjectWritesOnlyPositionAndRhw) {
  std::vector<TLVertex> out = Sentinels(3);
  const TLVertex before = out[0];
  const D3DTVector positions[3] = {{0, 0, 0}, {10, 20, 30}, {-5, 5, 500}};
  D3DTMatrix world = Identity();
  D3DTVertsTransformProject(&world, 3, positions, out.data(), 640, 480, &kEye, &kTarget, 0.3f, kNear, kFar, kFovX, 0);
  for (const TLVertex& v : out) {
    EXPECT_EQ(before.diffuse, v.diffuse);
    EXPECT_EQ(before.specular, v.specular);
    EXPECT_EQ(0, memcmp(&before.tu, &v.tu, sizeof(float)));
    EXPECT_EQ(0, memcmp(&before.tv, &v.tv, sizeof(float)));
    EXPECT_NE(0, memcmp(&before.rhw, &v.rhw, sizeof(float)));
  }
}

// ---- environment map ----

struct EnvMapCase {
  D3DTVector normal;
  float tu, tv;
};

TEST_F(PipelineTest, EnvMapTakesViewSpaceXAndYOfTheNormal) {
  // Camera at the origin looking down +z: view space is world space. v is not
  // flipped, and the normal is not renormalised.
  const EnvMapCase cases[] = {
      {{1, 0, 0}, 1.0f, 0.5f},  {{-1, 0, 0}, 0.0f, 0.5f},       {{0, 1, 0}, 0.5f, 1.0f},
      {{0, 0, -1}, 0.5f, 0.5f}, {{0.6f, -0.8f, 0}, 0.8f, 0.1f}, {{2, 0, 0}, 1.5f, 0.5f},
  };
  const D3DTVector eye = {0, 0, 0};
  const D3DTVector target = {0, 0, 1};
  // A far translation: normals are directions, untouched by it.
  D3DTMatrix world = Identity();
  D3DTMatTranslate(&world, 300, -200, 1000);
  for (const EnvMapCase& c : cases) {
    TLVertex v = Sentinel();
    D3DTVertsEnvMap(&world, 1, &c.normal, &v, &eye, &target, 0);
    EXPECT_NEAR(c.tu, v.tu, 1e-6f);
    EXPECT_NEAR(c.tv, v.tv, 1e-6f);
  }
}

TEST_F(PipelineTest, EnvMapFollowsTheWorldRotationAndWritesOnlyTexCoords) {
  // A quarter turn about z carries the model's +x normal to the view's +y.
  D3DTMatrix world = Identity();
  D3DTMatRotateXYZ(&world, 0, 0, kHalfPi);
  const D3DTVector normals[2] = {{1, 0, 0}, {0, 1, 0}};
  std::vector<TLVertex> out = Sentinels(2);
  const TLVertex before = out[0];
  D3DTVertsEnvMap(&world, 2, normals, out.data(), &kEye, &kTarget, 0);
  EXPECT_NEAR(0.5f, out[0].tu, 1e-6f);
  EXPECT_NEAR(1.0f, out[0].tv, 1e-6f);
  EXPECT_NEAR(0.0f, out[1].tu, 1e-6f);
  EXPECT_NEAR(0.5f, out[1].tv, 1e-6f);
  for (const TLVertex& v : out) {
    EXPECT_EQ(0, memcmp(&before, &v, offsetof(TLVertex, tu)));
  }
}

// ---- lighting ----

struct LightCase {
  const char* name;
  uint32_t colour;
  D3DTVector normal;
  uint32_t expected;
};

TEST_F(PipelineTest, LightScalesEachChannelAndKeepsAlpha) {
  // The light travels along +z, so the direction toward it is -z.
  const D3DTVector light = {0, 0, 1};
  const float s60 = 0.8660254f;
  const LightCase cases[] = {
      {"facing the light", 0xFFFFFFFF, {0, 0, -1}, 0xFFFFFFFF},
      {"at right angles", 0xFFFFFFFF, {1, 0, 0}, 0xFF000000},
      {"facing away", 0xFFFFFFFF, {0, 0, 1}, 0xFF000000},
      {"half lit, channels truncated", 0x80FF8000, {s60, 0, -0.5f}, 0x807F4000},
      {"half lit grey", 0x40808080, {0, -s60, -0.5f}, 0x40404040},
      {"no alpha stays no alpha", 0x00FF00FF, {0, 0, -1}, 0x00FF00FF},
      // A normal longer than unit must not carry a channel into its neighbour.
      {"overlong normal", 0xFF80FF40, {0, 0, -2}, 0xFF80FF40},
  };
  D3DTMatrix world = Identity();
  D3DTMatTranslate(&world, 50, 60, 70);
  for (const LightCase& c : cases) {
    SCOPED_TRACE(c.name);
    TLVertex v = Sentinel();
    D3DTVertsLight(&world, 1, &c.normal, &v, &light, c.colour);
    EXPECT_EQ(c.expected, v.diffuse);
  }
}

TEST_F(PipelineTest, LightIsCarriedIntoModelSpace) {
  // The model turned a quarter about y, written out exactly so that the channel
  // truncation sees d = 1: its +x normal faces world -z, toward a light
  // travelling along +z; its +z normal faces world +x, at right angles to it.
  D3DTMatrix world;
  const float rows[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 500, 1};
  memcpy(world.m, rows, sizeof(rows));
  const D3DTMatrix unchanged = world;
  const D3DTVector light = {0, 0, 1};
  const D3DTVector normals[2] = {{1, 0, 0}, {0, 0, 1}};
  std::vector<TLVertex> out = Sentinels(2);
  const TLVertex before = out[0];
  D3DTVertsLight(&world, 2, normals, out.data(), &light, 0xFFC08040);
  EXPECT_EQ(0xFFC08040u, out[0].diffuse);
  EXPECT_EQ(0xFF000000u, out[1].diffuse);
  EXPECT_EQ(0, memcmp(&unchanged, &world, sizeof(D3DTMatrix)));
  for (const TLVertex& v : out) {
    EXPECT_EQ(0, memcmp(&before, &v, offsetof(TLVertex, diffuse)));
    EXPECT_EQ(before.specular, v.specular);
    EXPECT_EQ(0, memcmp(&before.tu, &v.tu, 2 * sizeof(float)));
  }
  EXPECT_TRUE(DebugLines().empty());
}

TEST_F(PipelineTest, LightWithSingularWorldGoesOnWithTheUninvertedMatrix) {
  // Rows 0 and 1 equal: no inverse. The light is then moved by the world matrix
  // itself: (0,0,1) stays (0,0,1), so the -z normal is fully lit.
  D3DTMatrix world = Identity();
  world.m[4] = 1;
  world.m[5] = 0;
  const D3DTVector light = {0, 0, 1};
  const D3DTVector normal = {0, 0, -1};
  TLVertex v = Sentinel();
  D3DTVertsLight(&world, 1, &normal, &v, &light, 0xFF336699);
  EXPECT_EQ(0xFF336699u, v.diffuse);
  ASSERT_EQ(1u, DebugLines().size());
  EXPECT_EQ("Matrix has no inverse : singular matrix\n", DebugLines()[0]);
}

// ---- counts and missing arrays ----

TEST_F(PipelineTest, CountZeroOrLessWritesNothing) {
  const D3DTVector vectors[2] = {{0, 0, 1}, {1, 0, 0}};
  const D3DTVector light = {0, 0, 1};
  D3DTMatrix world = Identity();
  for (int count : {0, -1}) {
    std::vector<TLVertex> out = Sentinels(2);
    const std::vector<TLVertex> before = out;
    D3DTVertsTransformProject(&world, count, vectors, out.data(), 640, 480, &kEye, &kTarget, 0, kNear, kFar, kFovX, 0);
    D3DTVertsEnvMap(&world, count, vectors, out.data(), &kEye, &kTarget, 0);
    D3DTVertsLight(&world, count, vectors, out.data(), &light, 0xFFFFFFFF);
    EXPECT_EQ(0, memcmp(before.data(), out.data(), out.size() * sizeof(TLVertex)));
  }
}

TEST_F(PipelineTest, MissingArraysAreRefusedWithALine) {
  // A vertex buffer whose Lock failed hands over a null pointer.
  const D3DTVector vectors[1] = {{0, 0, 1}};
  D3DTMatrix world = Identity();
  TLVertex out = Sentinel();
  D3DTVertsTransformProject(&world, 1, vectors, nullptr, 640, 480, &kEye, &kTarget, 0, kNear, kFar, kFovX, 0);
  D3DTVertsEnvMap(&world, 1, nullptr, &out, &kEye, &kTarget, 0);
  D3DTVertsLight(&world, 1, vectors, &out, nullptr, 0xFFFFFFFF);
  const TLVertex sentinel = Sentinel();
  EXPECT_EQ(0, memcmp(&sentinel, &out, sizeof(TLVertex)));
  const std::vector<std::string> expected = {
      "D3DTVertsTransformProject : NULL pointer argument\n",
      "D3DTVertsEnvMap : NULL pointer argument\n",
      "D3DTVertsLight : NULL pointer argument\n",
  };
  EXPECT_EQ(expected, DebugLines());
}

}  // namespace
