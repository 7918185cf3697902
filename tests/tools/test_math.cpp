// The D3DT matrix and vector kit: conventions, in-place safety, the inverse and
// its singularity test, the camera view.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "d3dt_math.h"
#include "test_math_support.h"

namespace {

D3DTMatrix Identity() {
  D3DTMatrix m;
  D3DTMatSetIdentity(&m);
  return m;
}

D3DTMatrix FromRows(const float (&values)[16]) {
  D3DTMatrix m;
  memcpy(m.m, values, sizeof(m.m));
  return m;
}

D3DTVector Transform(const D3DTMatrix& m, D3DTVector p) {
  return {p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12], p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + m.m[13],
          p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + m.m[14]};
}

void ExpectMatrixNear(const D3DTMatrix& expected, const D3DTMatrix& actual, float tolerance) {
  for (int i = 0; i < 16; i++) {
    EXPECT_NEAR(expected.m[i], actual.m[i], tolerance) << "element " << i;
  }
}

void ExpectVectorNear(D3DTVector expected, D3DTVector actual, float tolerance) {
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
}

const float kHalfPi = 1.5707963f;

class MathTest : public DebugOutputTest {};

// ---- multiplication and the row-vector convention ----

TEST_F(MathTest, MultiplyIsTheFull4x4ProductAndSafeInPlace) {
  // Integer entries keep every product exact; the right column is not affine so
  // that a product that skips it shows.
  const D3DTMatrix a = FromRows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  const D3DTMatrix b = FromRows({2, 0, 1, 0, 1, 3, 0, 1, 0, 1, 2, 0, 4, 0, 0, 1});
  const D3DTMatrix expected = FromRows({20, 9, 7, 6, 48, 25, 19, 14, 76, 41, 31, 22, 104, 57, 43, 30});
  D3DTMatrix separate;
  D3DTMatMultiply(&separate, &a, &b);
  EXPECT_EQ(0, memcmp(&expected, &separate, sizeof(D3DTMatrix)));

  D3DTMatrix left = a;
  D3DTMatMultiply(&left, &left, &b);
  EXPECT_EQ(0, memcmp(&expected, &left, sizeof(D3DTMatrix)));

  D3DTMatrix right = b;
  D3DTMatMultiply(&right, &a, &right);
  EXPECT_EQ(0, memcmp(&expected, &right, sizeof(D3DTMatrix)));

  D3DTMatrix both = a;
  D3DTMatrix square;
  D3DTMatMultiply(&square, &a, &a);
  D3DTMatMultiply(&both, &both, &both);
  EXPECT_EQ(0, memcmp(&square, &both, sizeof(D3DTMatrix)));
}

TEST_F(MathTest, LeftOperandOfAProductAppliesFirst) {
  D3DTMatrix translate = Identity();
  D3DTMatTranslate(&translate, 10, 0, 0);
  D3DTMatrix rotate = Identity();
  D3DTMatRotateXYZ(&rotate, 0, 0, kHalfPi);

  D3DTMatrix translateThenRotate;
  D3DTMatMultiply(&translateThenRotate, &translate, &rotate);
  // (0,0,0) moves to (10,0,0), then turns a quarter about z to (0,10,0).
  ExpectVectorNear({0, 10, 0}, Transform(translateThenRotate, {0, 0, 0}), 1e-5f);
}

TEST_F(MathTest, TranslateAddsToTheTranslationRowOnly) {
  D3DTMatrix m = Identity();
  D3DTMatRotateXYZ(&m, 0.4f, 0.2f, 0.1f);
  D3DTMatTranslate(&m, 1, 2, 3);
  D3DTMatrix expected = m;
  D3DTMatTranslate(&m, 10, 20, 30);
  expected.m[12] += 10;
  expected.m[13] += 20;
  expected.m[14] += 30;
  EXPECT_EQ(0, memcmp(&expected, &m, sizeof(D3DTMatrix)));
}

// ---- rotations ----

struct AxisRotationCase {
  float ax, ay, az;
  D3DTVector point;
  D3DTVector expected;
};

TEST_F(MathTest, EachAxisTurnsTheWayItsMatrixSays) {
  const AxisRotationCase cases[] = {
      // Rx: (1,2) = sin, so y turns toward z.
      {kHalfPi, 0, 0, {0, 1, 0}, {0, 0, 1}},
      // Ry: (2,0) = sin, so z turns toward x.
      {0, kHalfPi, 0, {0, 0, 1}, {1, 0, 0}},
      {0, kHalfPi, 0, {1, 0, 0}, {0, 0, -1}},
      // Rz: (0,1) = sin, so x turns toward y.
      {0, 0, kHalfPi, {1, 0, 0}, {0, 1, 0}},
  };
  for (const AxisRotationCase& c : cases) {
    D3DTMatrix m = Identity();
    D3DTMatRotateXYZ(&m, c.ax, c.ay, c.az);
    ExpectVectorNear(c.expected, Transform(m, c.point), 1e-6f);
  }
}

TEST_F(MathTest, RotateXYZAppliesXThenYThenZAfterTheMatrix) {
  // A translation already in m applies before the rotations: m * Rx * Ry * Rz.
  D3DTMatrix m = Identity();
  D3DTMatTranslate(&m, 0, 5, 0);
  D3DTMatRotateXYZ(&m, kHalfPi, kHalfPi, kHalfPi);
  // (0,5,0) -x-> (0,0,5) -y-> (5,0,0) -z-> (0,5,0)
  ExpectVectorNear({0, 5, 0}, Transform(m, {0, 0, 0}), 1e-5f);
  // (1,0,0) -x-> (1,0,0) -y-> (0,0,-1) -z-> (0,0,-1), plus the moved origin.
  ExpectVectorNear({0, 5, -1}, Transform(m, {1, 0, 0}), 1e-5f);
}

// ---- inverse ----

TEST_F(MathTest, InverseOfIdentityIsIdentity) {
  D3DTMatrix m = Identity();
  D3DTMatInvert(&m);
  ExpectMatrixNear(Identity(), m, 0);
  EXPECT_TRUE(DebugLines().empty());
}

TEST_F(MathTest, InverseOfRotationAndTranslationIgnoresTheRightColumn) {
  D3DTMatrix m = Identity();
  D3DTMatRotateXYZ(&m, 0.3f, -0.7f, 1.1f);
  D3DTMatTranslate(&m, 5, -3, 8);
  const D3DTMatrix original = m;
  m.m[3] = 2;
  m.m[7] = 3;
  m.m[11] = 4;
  m.m[15] = 7;

  D3DTMatInvert(&m);

  // [R 0; t 1] inverts to [R^T 0; -t R^T 1].
  D3DTMatrix expected = Identity();
  for (int r = 0; r < 3; r++) {
    for (int c = 0; c < 3; c++) {
      expected.m[4 * r + c] = original.m[4 * c + r];
    }
  }
  for (int c = 0; c < 3; c++) {
    expected.m[12 + c] = -(original.m[12] * original.m[4 * c] + original.m[13] * original.m[4 * c + 1] +
                           original.m[14] * original.m[4 * c + 2]);
  }
  ExpectMatrixNear(expected, m, 1e-5f);
  EXPECT_EQ(0.0f, m.m[3]);
  EXPECT_EQ(0.0f, m.m[7]);
  EXPECT_EQ(0.0f, m.m[11]);
  EXPECT_EQ(1.0f, m.m[15]);

  D3DTMatrix product;
  D3DTMatMultiply(&product, &original, &m);
  ExpectMatrixNear(Identity(), product, 1e-5f);
}

TEST_F(MathTest, SingularMatrixIsReportedAndLeftUntouched) {
  const D3DTMatrix cases[] = {
      // All zero: the determinant is exactly 0.
      FromRows({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 1}),
      // Rows 0 and 1 equal: the products cancel exactly.
      FromRows({1.3f, 2.7f, 3.1f, 0, 1.3f, 2.7f, 3.1f, 0, 0.11f, 7.3f, 0.9f, 0, 4, 5, 6, 1}),
      // Rows 0 and 2 equal, with values whose products round differently in
      // their two orders: the determinant is -9e-13, not 0, and only the test
      // relative to the size of the terms (-8.5e-17) finds it singular.
      FromRows({7.72972965f, 10.7560978f, 20.1162796f, 0, 14.6595745f, 8.37735844f, 10.4915257f, 0, 7.72972965f,
                10.7560978f, 20.1162796f, 0, 0, 0, 0, 1}),
  };
  for (const D3DTMatrix& singular : cases) {
    ClearDebugLines();
    D3DTMatrix m = singular;
    D3DTMatInvert(&m);
    EXPECT_EQ(0, memcmp(&singular, &m, sizeof(D3DTMatrix)));
    ASSERT_EQ(1u, DebugLines().size());
    EXPECT_EQ("Matrix has no inverse : singular matrix\n", DebugLines()[0]);
  }
}

TEST_F(MathTest, TinyButRegularMatrixIsInverted) {
  // The singularity test is relative: a uniform scale of 1e-4 has a determinant
  // of 1e-12 and is perfectly invertible.
  D3DTMatrix m = FromRows({1e-4f, 0, 0, 0, 0, 1e-4f, 0, 0, 0, 0, 1e-4f, 0, 1e-4f, 0, 0, 1});
  D3DTMatInvert(&m);
  EXPECT_TRUE(DebugLines().empty());
  ExpectMatrixNear(FromRows({1e4f, 0, 0, 0, 0, 1e4f, 0, 0, 0, 0, 1e4f, 0, -1, 0, 0, 1}), m, 0.5f);
}

// ---- vectors ----

TEST_F(MathTest, CrossMayWriteOverEitherOperand) {
  const D3DTVector a = {1, 2, 3};
  const D3DTVector b = {-2, 0.5f, 4};
  const D3DTVector expected = {2 * 4 - 3 * 0.5f, 3 * -2 - 1 * 4, 1 * 0.5f - 2 * -2};
  D3DTVector out = a;
  D3DTVecCross(&out, &out, &b);
  ExpectVectorNear(expected, out, 0);
  out = b;
  D3DTVecCross(&out, &a, &out);
  ExpectVectorNear(expected, out, 0);
}

TEST_F(MathTest, NormalizeLeavesZeroAloneAndScalesTheRest) {
  D3DTVector zero = {0, 0, 0};
  D3DTVecNormalize(&zero);
  EXPECT_EQ(0.0f, zero.x);
  EXPECT_EQ(0.0f, zero.y);
  EXPECT_EQ(0.0f, zero.z);
  EXPECT_FALSE(std::isnan(zero.x));

  D3DTVector v = {3, 0, -4};
  D3DTVecNormalize(&v);
  ExpectVectorNear({0.6f, 0, -0.8f}, v, 1e-6f);
}

// ---- camera ----

TEST_F(MathTest, CameraAtOriginLookingDownZIsIdentity) {
  const D3DTVector eye = {0, 0, 0};
  const D3DTVector target = {0, 0, 1};
  D3DTMatrix view;
  memset(&view, 0x7F, sizeof(view));
  D3DTMatCameraView(&view, &eye, &target, nullptr, 0);
  ExpectMatrixNear(Identity(), view, 0);
}

TEST_F(MathTest, CameraLookingAlongUpTakesZAsItsRight) {
  const D3DTVector eye = {1, 2, 3};
  const D3DTVector target = {1, 12, 3};
  D3DTMatrix view;
  D3DTMatCameraView(&view, &eye, &target, nullptr, 0);
  // Right (0,0,1), up = forward x right = (1,0,0), forward (0,1,0), as columns.
  const D3DTMatrix expected = FromRows({0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, -3, -1, -2, 1});
  ExpectMatrixNear(expected, view, 1e-6f);
}

TEST_F(MathTest, CameraMapsEyeToOriginAndTargetOntoZ) {
  const D3DTVector eye = {10, -20, 5};
  const D3DTVector target = {40, 20, 5};  // 50 units away
  const D3DTVector up = {0, 0, 1};
  D3DTMatrix view;
  D3DTMatCameraView(&view, &eye, &target, &up, 0);
  ExpectVectorNear({0, 0, 0}, Transform(view, eye), 1e-4f);
  ExpectVectorNear({0, 0, 50}, Transform(view, target), 1e-4f);
  // Left-handed with z up given: the world's up comes out on the view's +y.
  ExpectVectorNear({0, 1, 0}, Transform(view, {eye.x, eye.y, eye.z + 1}), 1e-5f);
}

TEST_F(MathTest, CameraRollTurnsTheViewAboutItsAxis) {
  const D3DTVector eye = {0, 0, 0};
  const D3DTVector target = {0, 0, 1};
  D3DTMatrix view;
  D3DTMatCameraView(&view, &eye, &target, nullptr, kHalfPi);
  // The camera rolls a quarter turn counter-clockwise, so the world's +x now
  // appears straight down and the view axis itself stays put.
  ExpectVectorNear({0, -1, 0}, Transform(view, {1, 0, 0}), 1e-6f);
  ExpectVectorNear({0, 0, 1}, Transform(view, {0, 0, 1}), 1e-6f);
}

}  // namespace
