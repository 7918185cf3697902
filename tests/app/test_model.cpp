// The Vantrel model tables: mesh invariants of every part, the shapes the frame
// code relies on, the materials, and the keyframe tracks of the tail chain.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "data/model_data.h"

namespace {

struct Triangle {
  unsigned a, b, c;
};

bool IsQuad(int part)
{
  return part == MODEL_PART_WING_NEG_X || part == MODEL_PART_WING_POS_X ||
         part == MODEL_PART_FLASH || part == MODEL_PART_BACKGROUND;
}

bool IsTail(int part)
{
  return part >= MODEL_PART_FIRST_TAIL && part <= MODEL_PART_LAST_TAIL;
}

D3DTVector Sub(D3DTVector a, D3DTVector b)
{
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}

D3DTVector Cross(D3DTVector a, D3DTVector b)
{
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(D3DTVector a, D3DTVector b)
{
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The triangles the device draws from the strips: Direct3D's strip order, in
// which every odd triangle swaps its first two vertices to keep the winding.
std::vector<Triangle> StripTriangles(const ModelMesh& mesh)
{
  std::vector<Triangle> result;
  const unsigned short* strip = mesh.stripIndices;
  for (unsigned k = 0; k < mesh.stripCount; ++k) {
    for (unsigned t = 0; t < mesh.stripLengths[k]; ++t) {
      if (t % 2 == 0)
        result.push_back({strip[t], strip[t + 1], strip[t + 2]});
      else
        result.push_back({strip[t + 1], strip[t], strip[t + 2]});
    }
    strip += mesh.stripLengths[k] + 2;
  }
  return result;
}

D3DTVector FaceNormal(const ModelMesh& mesh, const Triangle& t)
{
  return Cross(Sub(mesh.positions[t.b], mesh.positions[t.a]),
               Sub(mesh.positions[t.c], mesh.positions[t.a]));
}

TEST(ModelMesh, StripsAddUpAndStayInRange)
{
  for (int part = 0; part < MODEL_PART_COUNT; ++part) {
    SCOPED_TRACE(part);
    const ModelMesh& mesh = modelMeshes[part];
    EXPECT_EQ(mesh.flags, 39u);
    EXPECT_GE(mesh.material, 0);
    EXPECT_LT(mesh.material, MODEL_MATERIAL_COUNT);
    ASSERT_GT(mesh.stripCount, 0u);
    unsigned lengths = 0;
    unsigned indexCount = 0;
    for (unsigned k = 0; k < mesh.stripCount; ++k) {
      EXPECT_GT(mesh.stripLengths[k], 0);
      lengths += mesh.stripLengths[k];
      indexCount += mesh.stripLengths[k] + 2u;
    }
    EXPECT_EQ(lengths, mesh.triangleCount);
    for (unsigned i = 0; i < indexCount; ++i)
      ASSERT_LT(mesh.stripIndices[i], mesh.vertexCount) << "strip index " << i;
    for (unsigned i = 0; i < 3 * mesh.triangleCount; ++i)
      ASSERT_LT(mesh.triangleList[i], mesh.vertexCount) << "triangle index " << i;
    for (const void* unused : mesh.unusedVertexArrays)
      EXPECT_EQ(unused, nullptr);
  }
}

// The triangle list is kept with the part but never drawn; it must still be
// the same surface as the strips, triangle for triangle, and nothing in it may
// be degenerate (a sliver of zero area would draw nothing and spoil the normals).
TEST(ModelMesh, TriangleListIsTheStripsTriangles)
{
  for (int part = 0; part < MODEL_PART_COUNT; ++part) {
    SCOPED_TRACE(part);
    const ModelMesh& mesh = modelMeshes[part];
    std::vector<Triangle> strips = StripTriangles(mesh);
    ASSERT_EQ(strips.size(), mesh.triangleCount);
    for (unsigned t = 0; t < mesh.triangleCount; ++t) {
      const unsigned short* listed = mesh.triangleList + 3 * t;
      EXPECT_EQ(strips[t].a, listed[0]);
      EXPECT_EQ(strips[t].b, listed[1]);
      EXPECT_EQ(strips[t].c, listed[2]);
      D3DTVector n = FaceNormal(mesh, strips[t]);
      EXPECT_GT(Dot(n, n), 1e-8f) << "triangle " << t;
    }
  }
}

TEST(ModelMesh, NormalsHaveUnitLength)
{
  for (int part = 0; part < MODEL_PART_COUNT; ++part) {
    SCOPED_TRACE(part);
    const ModelMesh& mesh = modelMeshes[part];
    for (unsigned i = 0; i < mesh.vertexCount; ++i) {
      D3DTVector n = mesh.normals[i];
      ASSERT_NEAR(std::sqrt(Dot(n, n)), 1.0f, 1e-4f) << "vertex " << i;
    }
  }
}

// Every solid part is closed and consistently wound: each edge is crossed by
// exactly one other triangle running it the other way.  Faces point outward
// (the enclosed volume is positive) and the smooth normals agree with them.
TEST(ModelMesh, SolidPartsAreClosedAndFaceOutward)
{
  for (int part = 0; part < MODEL_PART_COUNT; ++part) {
    if (IsQuad(part))
      continue;
    SCOPED_TRACE(part);
    const ModelMesh& mesh = modelMeshes[part];
    std::map<std::pair<unsigned, unsigned>, int> edges;
    double volume = 0.0;
    for (const Triangle& t : StripTriangles(mesh)) {
      ++edges[{t.a, t.b}];
      ++edges[{t.b, t.c}];
      ++edges[{t.c, t.a}];
      D3DTVector a = mesh.positions[t.a], b = mesh.positions[t.b], c = mesh.positions[t.c];
      volume += Dot(a, Cross(b, c)) / 6.0;
      D3DTVector n = FaceNormal(mesh, t);
      D3DTVector smooth = mesh.normals[t.a];
      smooth = {smooth.x + mesh.normals[t.b].x + mesh.normals[t.c].x,
                smooth.y + mesh.normals[t.b].y + mesh.normals[t.c].y,
                smooth.z + mesh.normals[t.b].z + mesh.normals[t.c].z};
      EXPECT_GT(Dot(n, smooth), 0.0f);
    }
    for (const auto& [edge, count] : edges) {
      ASSERT_EQ(count, 1) << "edge " << edge.first << "-" << edge.second;
      ASSERT_EQ(edges.count({edge.second, edge.first}), 1u)
          << "open edge " << edge.first << "-" << edge.second;
    }
    EXPECT_GT(volume, 0.0);
  }
}

struct Extents {
  int part;
  float lo[3];
  float hi[3];
};

// The rounded bounds every part is meant to have (x, y, z), with the wings'
// inner edges on the hinge through the origin.
const Extents kExtents[] = {
    {0, {-14.5f, -19.3f, -31.4f}, {15.5f, 4.9f, 29.6f}},
    {1, {-10.6f, -20.6f, -45.9f}, {11.2f, -0.2f, -29.6f}},
    {2, {-12.3f, -17.9f, -45.1f}, {-5.3f, -3.3f, -33.8f}},
    {3, {5.8f, -17.9f, -45.4f}, {12.9f, -3.3f, -34.0f}},
    {4, {-21.6f, -42.4f, -23.0f}, {-2.7f, -9.4f, -17.2f}},
    {5, {-22.0f, -42.4f, -15.6f}, {-2.6f, -9.4f, -13.7f}},
    {6, {-21.7f, -42.4f, -11.9f}, {-2.8f, -9.4f, -5.9f}},
    {7, {3.8f, -42.4f, -11.7f}, {22.8f, -9.4f, -5.7f}},
    {8, {3.6f, -42.4f, -15.4f}, {23.0f, -9.4f, -13.5f}},
    {9, {3.8f, -42.4f, -22.7f}, {22.9f, -9.4f, -17.8f}},
    {10, {-107.1f, -0.5f, -19.8f}, {0.0f, 0.2f, 19.4f}},
    {11, {0.0f, -1.2f, -20.6f}, {104.1f, 0.5f, 18.6f}},
    {12, {-7.5f, -14.1f, 20.1f}, {9.0f, 2.4f, 52.4f}},
    {13, {-5.9f, -11.6f, 52.0f}, {7.9f, 2.2f, 84.2f}},
    {14, {-4.2f, -9.0f, 83.3f}, {6.9f, 4.6f, 116.0f}},
    {15, {-3.0f, -3.7f, 114.4f}, {5.5f, 11.4f, 146.8f}},
    {16, {-2.0f, 6.6f, 144.0f}, {3.8f, 31.7f, 169.9f}},
    {17, {-2.4f, 27.6f, 166.0f}, {3.1f, 46.6f, 171.2f}},
    {18, {-3.1f, 4.9f, 142.2f}, {4.6f, 12.5f, 149.9f}},
    {19, {-4.0f, -4.5f, 110.4f}, {6.2f, 5.5f, 120.4f}},
    {20, {-5.7f, -10.3f, 77.2f}, {8.1f, 3.3f, 90.8f}},
    {21, {-7.0f, -12.4f, 44.5f}, {8.7f, 3.0f, 60.0f}},
    {22, {-5.2f, -25.2f, -46.7f}, {4.2f, -15.0f, -40.8f}},
    {23, {-37.9f, 18.2f, -93.6f}, {38.1f, 101.3f, -93.6f}},
    {24, {-316.4f, -226.5f, 466.4f}, {323.6f, 253.5f, 466.4f}},
};

TEST(ModelMesh, ExtentsCloseToTheDesign)
{
  ASSERT_EQ(std::size(kExtents), size_t(MODEL_PART_COUNT));
  for (const Extents& expected : kExtents) {
    SCOPED_TRACE(expected.part);
    const ModelMesh& mesh = modelMeshes[expected.part];
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (unsigned i = 0; i < mesh.vertexCount; ++i) {
      const float p[3] = {mesh.positions[i].x, mesh.positions[i].y, mesh.positions[i].z};
      for (int a = 0; a < 3; ++a) {
        lo[a] = std::fmin(lo[a], p[a]);
        hi[a] = std::fmax(hi[a], p[a]);
      }
    }
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(lo[a], expected.lo[a], 3.0f) << "axis " << a;
      EXPECT_NEAR(hi[a], expected.hi[a], 3.0f) << "axis " << a;
    }
  }
}

// The quads: one strip of two triangles (four strip indices), texture
// coordinates over the whole image, and the placement the frame code assumes.
TEST(ModelMesh, QuadsAreSingleStripsInTheirPlanes)
{
  for (int part : {MODEL_PART_WING_NEG_X, MODEL_PART_WING_POS_X, MODEL_PART_FLASH,
                   MODEL_PART_BACKGROUND}) {
    SCOPED_TRACE(part);
    const ModelMesh& mesh = modelMeshes[part];
    ASSERT_EQ(mesh.vertexCount, 4u);
    ASSERT_EQ(mesh.stripCount, 1u);
    EXPECT_EQ(mesh.stripLengths[0], 2);
    EXPECT_EQ(mesh.triangleCount, 2u);
    ASSERT_NE(mesh.textureCoordinates, nullptr);
    float uLo = 1, uHi = 0, vLo = 1, vHi = 0;
    for (int i = 0; i < 4; ++i) {
      uLo = std::fmin(uLo, mesh.textureCoordinates[2 * i]);
      uHi = std::fmax(uHi, mesh.textureCoordinates[2 * i]);
      vLo = std::fmin(vLo, mesh.textureCoordinates[2 * i + 1]);
      vHi = std::fmax(vHi, mesh.textureCoordinates[2 * i + 1]);
    }
    EXPECT_EQ(uLo, 0.0f);
    EXPECT_EQ(uHi, 1.0f);
    EXPECT_EQ(vLo, 0.0f);
    EXPECT_EQ(vHi, 1.0f);
  }

  // Wings lie in y = 0 with their inner edge on the z axis: turning them about
  // z through the origin beats them.  u runs from the hinge to the tip.
  for (int part : {MODEL_PART_WING_NEG_X, MODEL_PART_WING_POS_X}) {
    SCOPED_TRACE(part);
    const ModelMesh& mesh = modelMeshes[part];
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(mesh.positions[i].y, 0.0f);
      float u = mesh.textureCoordinates[2 * i];
      EXPECT_EQ(mesh.positions[i].x == 0.0f, u == 0.0f) << "vertex " << i;
      EXPECT_EQ(std::fabs(mesh.positions[i].x) > 100.0f, u == 1.0f) << "vertex " << i;
    }
  }

  // The flash quad is a square in z = -93.55 facing the camera (-z).
  const ModelMesh& flash = modelMeshes[MODEL_PART_FLASH];
  float xs[2] = {1e9f, -1e9f}, ys[2] = {1e9f, -1e9f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(flash.positions[i].z, -93.55f);
    EXPECT_EQ(flash.normals[i].x, 0.0f);
    EXPECT_EQ(flash.normals[i].y, 0.0f);
    EXPECT_EQ(flash.normals[i].z, -1.0f);
    xs[0] = std::fmin(xs[0], flash.positions[i].x);
    xs[1] = std::fmax(xs[1], flash.positions[i].x);
    ys[0] = std::fmin(ys[0], flash.positions[i].y);
    ys[1] = std::fmax(ys[1], flash.positions[i].y);
  }
  EXPECT_FLOAT_EQ(xs[1] - xs[0], ys[1] - ys[0]);
  Triangle first = StripTriangles(flash)[0];
  EXPECT_LT(FaceNormal(flash, first).z, 0.0f) << "front face toward the camera";
}

TEST(ModelMaterial, FiveMaterialsWithTheirColours)
{
  struct Expected {
    const char* name;
    unsigned ambient, diffuse;
  };
  const Expected expected[MODEL_MATERIAL_COUNT] = {
      {"Body", 0xFF191919, 0xFF80FB86},  {"Eyes", 0xFF191919, 0xFFFA0000},
      {"Wings", 0xFF2E102B, 0xFFFFFFFF}, {"Flash", 0xFF16102E, 0xFFFFFFFF},
      {"Background", 0xFF10282E, 0xFFFFFFFF},
  };
  for (int m = 0; m < MODEL_MATERIAL_COUNT; ++m) {
    SCOPED_TRACE(m);
    const ModelMaterial& material = modelMaterials[m];
    EXPECT_STREQ(material.name, expected[m].name);
    EXPECT_EQ(material.ambient, expected[m].ambient);
    EXPECT_EQ(material.diffuse, expected[m].diffuse);
    EXPECT_EQ(material.specular, 0xFFE5E5E5u);
    EXPECT_FLOAT_EQ(material.parameters[0], 0.25f);
    EXPECT_FLOAT_EQ(material.parameters[1], 0.05f);
    EXPECT_FLOAT_EQ(material.parameters[2], 1.0f);
    EXPECT_EQ(material.mode, 3);
  }
  EXPECT_STREQ(modelMaterials[2].textureFiles[2], "Wing.jpg");
  EXPECT_STREQ(modelMaterials[2].textureFiles[7], "tWing.jpg");
  EXPECT_EQ(modelMaterials[2].textureFiles[10], nullptr);
  EXPECT_STREQ(modelMaterials[0].textureFiles[10], "Reflect.jpg");

  // The parts' colours: green body and tail, red eyes, sting and mandibles.
  for (int part : {0, 1, 4, 9, 12, 16, 18, 21})
    EXPECT_EQ(modelMeshes[part].material, 0) << part;
  for (int part : {2, 3, 17, 22})
    EXPECT_EQ(modelMeshes[part].material, 1) << part;
  EXPECT_EQ(modelMeshes[MODEL_PART_WING_NEG_X].material, 2);
  EXPECT_EQ(modelMeshes[MODEL_PART_FLASH].material, 3);
  EXPECT_EQ(modelMeshes[MODEL_PART_BACKGROUND].material, 4);
}

// --- keyframes ----------------------------------------------------------------

const float* Keyframe(int part, unsigned frame)
{
  return modelAnimations[part].keyframes + MODEL_KEYFRAME_FLOATS * frame;
}

float DistanceFromIdentity(const float* key)
{
  static const float kIdentity[MODEL_KEYFRAME_FLOATS] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  float worst = 0.0f;
  for (int i = 0; i < MODEL_KEYFRAME_FLOATS; ++i)
    worst = std::fmax(worst, std::fabs(key[i] - kIdentity[i]));
  return worst;
}

// A tail keyframe turns about x only; this is its angle in degrees (negative
// turns the tail up and forward).
float TurnDegrees(const float* key)
{
  return std::atan2(key[5], key[4]) * 57.29578f;
}

D3DTVector Apply(const float* key, D3DTVector p)
{
  return {p.x * key[0] + p.y * key[3] + p.z * key[6] + key[9],
          p.x * key[1] + p.y * key[4] + p.z * key[7] + key[10],
          p.x * key[2] + p.y * key[5] + p.z * key[8] + key[11]};
}

TEST(ModelAnimation, EveryTrackHolds151FramesAndOnlyTheTailMoves)
{
  for (int part = 0; part < MODEL_PART_COUNT; ++part) {
    SCOPED_TRACE(part);
    EXPECT_EQ(modelAnimations[part].frameCount, 150u);
    ASSERT_NE(modelAnimations[part].keyframes, nullptr);
    float worst = 0.0f;
    for (unsigned frame = 0; frame <= 150; ++frame)
      worst = std::fmax(worst, DistanceFromIdentity(Keyframe(part, frame)));
    if (IsTail(part))
      EXPECT_GT(worst, 0.5f) << "the tail moves";
    else
      EXPECT_LE(worst, 0.000003f) << "holds still";
  }
}

// Keyframe 150, the last one, is still visibly bent (so "frame 150" and "past
// the end" give different matrices) but within about 10 degrees of rest.
TEST(ModelAnimation, LastKeyframeIsNearRestButNotAtIt)
{
  for (int part = MODEL_PART_FIRST_TAIL; part <= MODEL_PART_LAST_TAIL; ++part) {
    SCOPED_TRACE(part);
    const float* last = Keyframe(part, 150);
    EXPECT_GT(DistanceFromIdentity(last), 0.001f);
    EXPECT_LE(std::fabs(TurnDegrees(last)), 10.0f);
    EXPECT_LE(DistanceFromIdentity(Keyframe(part, 0)), 0.000003f) << "frame 0 is rest";
  }
}

// The tail bends as one chain: every keyframe is a turn about x, the joint at
// the start of each segment stays joined to the segment before it, and each
// joint ball and the sting move with their segment.
TEST(ModelAnimation, TailMovesAsAJointedChain)
{
  const int segments[5] = {12, 13, 14, 15, 16};
  const int jointAtSegment[5] = {-1, 21, 20, 19, 18};
  for (unsigned frame = 0; frame <= 150; ++frame) {
    SCOPED_TRACE(frame);
    for (int k = 0; k < 5; ++k) {
      const float* key = Keyframe(segments[k], frame);
      EXPECT_NEAR(key[0], 1.0f, 1e-6f);
      EXPECT_NEAR(key[1], 0.0f, 1e-6f);
      EXPECT_NEAR(key[3], 0.0f, 1e-6f);
      EXPECT_NEAR(key[9], 0.0f, 1e-6f);
      EXPECT_NEAR(key[4] * key[4] + key[5] * key[5], 1.0f, 1e-5f);
      EXPECT_NEAR(key[4], key[8], 1e-5f);
      EXPECT_NEAR(key[5], -key[7], 1e-5f);
      if (k == 0)
        continue;
      const int joint = jointAtSegment[k];
      const float* jointKey = Keyframe(joint, frame);
      for (int i = 0; i < MODEL_KEYFRAME_FLOATS; ++i)
        ASSERT_NEAR(jointKey[i], key[i], 0.00005f) << "joint " << joint;
      D3DTVector pivot = modelMeshes[joint].centre;
      D3DTVector carried = Apply(Keyframe(segments[k - 1], frame), pivot);
      D3DTVector turned = Apply(key, pivot);
      EXPECT_NEAR(carried.x, turned.x, 0.01f);
      EXPECT_NEAR(carried.y, turned.y, 0.01f);
      EXPECT_NEAR(carried.z, turned.z, 0.01f);
    }
    for (int i = 0; i < MODEL_KEYFRAME_FLOATS; ++i)
      ASSERT_NEAR(Keyframe(17, frame)[i], Keyframe(16, frame)[i], 0.00005f) << "sting";
  }
}

// The idle sway (frames 0..100) lifts the tail by a few degrees, the last
// segment by about 12; the strike (100..150) curls it over the body, each
// segment further than the one before, with the deepest bend near frame 110.
TEST(ModelAnimation, SwayThenStrikeAngles)
{
  const float strikePeak[5] = {-40.0f, -82.0f, -124.0f, -151.0f, -171.0f};
  float previousPeak = 0.0f;
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    const int part = MODEL_PART_FIRST_TAIL + k;
    float swayMost = 0.0f;
    for (unsigned frame = 0; frame <= 100; ++frame)
      swayMost = std::fmax(swayMost, std::fabs(TurnDegrees(Keyframe(part, frame))));
    EXPECT_LE(swayMost, 14.0f);
    if (k == 4) {
      EXPECT_NEAR(swayMost, 12.0f, 2.0f);
    }

    float peak = 0.0f;
    unsigned peakFrame = 0;
    for (unsigned frame = 100; frame <= 150; ++frame) {
      float angle = TurnDegrees(Keyframe(part, frame));
      if (angle < peak) {
        peak = angle;
        peakFrame = frame;
      }
    }
    EXPECT_NEAR(peak, strikePeak[k], 4.0f);
    EXPECT_GE(peakFrame, 106u);
    EXPECT_LE(peakFrame, 116u);
    EXPECT_LT(peak, previousPeak);
    previousPeak = peak;
  }
}

}  // namespace
