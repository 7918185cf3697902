// D3DT matrix and vector kit and the software vertex pipeline.
#include "d3dt_math.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/win32.h"

// ---------------------------------------------------------------------------
// Matrices
// ---------------------------------------------------------------------------

void D3DTMatSetIdentity(D3DTMatrix* m) {
  memset(m->m, 0, sizeof(m->m));
  m->m[0] = 1.0f;
  m->m[5] = 1.0f;
  m->m[10] = 1.0f;
  m->m[15] = 1.0f;
}

void D3DTMatMultiply(D3DTMatrix* out, const D3DTMatrix* a, const D3DTMatrix* b) {
  // Built aside so that out may alias either operand.
  D3DTMatrix product;
  for (int r = 0; r < 4; r++) {
    for (int c = 0; c < 4; c++) {
      product.m[4 * r + c] = a->m[4 * r + 0] * b->m[0 + c] + a->m[4 * r + 1] * b->m[4 + c] +
                             a->m[4 * r + 2] * b->m[8 + c] + a->m[4 * r + 3] * b->m[12 + c];
    }
  }
  *out = product;
}

void D3DTMatTranslate(D3DTMatrix* m, float x, float y, float z) {
  m->m[12] += x;
  m->m[13] += y;
  m->m[14] += z;
}

static void MatSetRotation(D3DTMatrix* m, int axisA, int axisB, float angle) {
  // The rotation in the plane of axes a and b: (a,a) = (b,b) = cos, (a,b) = sin,
  // (b,a) = -sin. Rx uses (1,2), Ry (2,0), Rz (0,1).
  float c = cosf(angle);
  float s = sinf(angle);
  D3DTMatSetIdentity(m);
  m->m[4 * axisA + axisA] = c;
  m->m[4 * axisA + axisB] = s;
  m->m[4 * axisB + axisA] = -s;
  m->m[4 * axisB + axisB] = c;
}

void D3DTMatRotateXYZ(D3DTMatrix* m, float ax, float ay, float az) {
  // Three full products, zero angles included, so results match bit for bit
  // whatever the angles are.
  D3DTMatrix rotation;
  MatSetRotation(&rotation, 1, 2, ax);
  D3DTMatMultiply(m, m, &rotation);
  MatSetRotation(&rotation, 2, 0, ay);
  D3DTMatMultiply(m, m, &rotation);
  MatSetRotation(&rotation, 0, 1, az);
  D3DTMatMultiply(m, m, &rotation);
}

// The determinant of the upper-left 3x3 block, with the sums of its positive and
// negative products kept apart so that cancellation can be judged against the
// size of the terms.
static double MatDeterminant3(const float* m, double* positive, double* negative) {
  const double products[6] = {
      +(double)m[0] * m[5] * m[10], +(double)m[1] * m[6] * m[8],  +(double)m[2] * m[4] * m[9],
      -(double)m[2] * m[5] * m[8],  -(double)m[1] * m[4] * m[10], -(double)m[0] * m[6] * m[9],
  };
  *positive = 0.0;
  *negative = 0.0;
  for (double product : products) {
    if (product >= 0.0) {
      *positive += product;
    } else {
      *negative += product;
    }
  }
  return *positive + *negative;
}

void D3DTMatInvert(D3DTMatrix* matrix) {
  const float* m = matrix->m;
  double positive;
  double negative;
  double det = MatDeterminant3(m, &positive, &negative);
  if (det == 0.0 || fabs(det / (positive - negative)) < 1e-15) {
    OutputDebugStringA("Matrix has no inverse : singular matrix\n");
    return;
  }

  float d = (float)(1.0 / det);
  D3DTMatrix inverse;
  float* r = inverse.m;
  r[0] = d * (m[5] * m[10] - m[6] * m[9]);
  r[1] = -d * (m[1] * m[10] - m[9] * m[2]);
  r[2] = d * (m[6] * m[1] - m[5] * m[2]);
  r[4] = -d * (m[4] * m[10] - m[6] * m[8]);
  r[5] = d * (m[0] * m[10] - m[8] * m[2]);
  r[6] = -d * (m[6] * m[0] - m[4] * m[2]);
  r[8] = d * (m[4] * m[9] - m[5] * m[8]);
  r[9] = -d * (m[9] * m[0] - m[8] * m[1]);
  r[10] = d * (m[5] * m[0] - m[4] * m[1]);
  r[12] = -(m[12] * r[0] + m[13] * r[4] + m[14] * r[8]);
  r[13] = -(m[12] * r[1] + m[13] * r[5] + m[14] * r[9]);
  r[14] = -(m[12] * r[2] + m[13] * r[6] + m[14] * r[10]);
  r[3] = 0.0f;
  r[7] = 0.0f;
  r[11] = 0.0f;
  r[15] = 1.0f;
  *matrix = inverse;
}

void D3DTMatCameraView(D3DTMatrix* out, const D3DTVector* eye, const D3DTVector* target, const D3DTVector* up,
                       float roll) {
  static const D3DTVector defaultUp = {0.0f, 1.0f, 0.0f};
  D3DTMatSetIdentity(out);

  D3DTVector forward = {target->x - eye->x, target->y - eye->y, target->z - eye->z};
  D3DTVecNormalize(&forward);

  D3DTVector right;
  D3DTVecCross(&right, up ? up : &defaultUp, &forward);
  if (right.x == 0.0f && right.y == 0.0f && right.z == 0.0f) {
    // Looking along the up vector: any right vector at right angles will do.
    right.z = 1.0f;
  }
  D3DTVector upward;
  D3DTVecCross(&upward, &forward, &right);
  D3DTVecNormalize(&right);
  D3DTVecNormalize(&upward);

  float* o = out->m;
  o[0] = right.x;
  o[4] = right.y;
  o[8] = right.z;
  o[1] = upward.x;
  o[5] = upward.y;
  o[9] = upward.z;
  o[2] = forward.x;
  o[6] = forward.y;
  o[10] = forward.z;
  o[12] = -D3DTVecDot(&right, eye);
  o[13] = -D3DTVecDot(&upward, eye);
  o[14] = -D3DTVecDot(&forward, eye);

  if (roll != 0.0f) {
    D3DTMatrix rollMatrix;
    D3DTMatSetIdentity(&rollMatrix);
    D3DTMatRotateXYZ(&rollMatrix, 0.0f, 0.0f, -roll);
    D3DTMatMultiply(out, out, &rollMatrix);
  }
}

// ---------------------------------------------------------------------------
// Vectors
// ---------------------------------------------------------------------------

float D3DTVecDot(const D3DTVector* a, const D3DTVector* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

void D3DTVecCross(D3DTVector* out, const D3DTVector* a, const D3DTVector* b) {
  D3DTVector cross = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
  *out = cross;
}

void D3DTVecNormalize(D3DTVector* v) {
  float lengthSquared = v->x * v->x + v->y * v->y + v->z * v->z;
  if (lengthSquared == 0.0f) {
    return;
  }
  float scale = 1.0f / sqrtf(lengthSquared);
  v->x *= scale;
  v->y *= scale;
  v->z *= scale;
}

// ---------------------------------------------------------------------------
// Vertex pipeline
// ---------------------------------------------------------------------------

// Vertex buffers come from Lock calls that can fail; a null array is refused
// with a line rather than dereferenced.
static int VertsArgumentsGiven(const char* operation, bool allGiven) {
  if (allGiven) {
    return 1;
  }
  char line[128];
  snprintf(line, sizeof(line), "%s : NULL pointer argument\n", operation);
  OutputDebugStringA(line);
  return 0;
}

// World * camera view: model space straight to view space.
static void WorldToView(D3DTMatrix* out, const D3DTMatrix* world, const D3DTVector* eye, const D3DTVector* target,
                        float roll) {
  D3DTMatrix view;
  D3DTMatCameraView(&view, eye, target, nullptr, roll);
  D3DTMatMultiply(out, world, &view);
}

// The perspective matrix divided through by near, so that w is 1 on the near plane.
static void SetPerspective(D3DTMatrix* p, float nearPlane, float farPlane, float fovX, float fovY) {
  memset(p->m, 0, sizeof(p->m));
  p->m[0] = 1.0f / (nearPlane * tanf(fovX / 2.0f));
  p->m[5] = 1.0f / (nearPlane * tanf(fovY / 2.0f));
  p->m[10] = farPlane / ((farPlane - nearPlane) * nearPlane);
  p->m[11] = 1.0f / nearPlane;
  p->m[14] = -farPlane / (farPlane - nearPlane);
}

void D3DTVertsTransformProject(const D3DTMatrix* world, int count, const D3DTVector* positions, TLVertex* out,
                               int width, int height, const D3DTVector* eye, const D3DTVector* target, float roll,
                               float nearPlane, float farPlane, float fovX, float fovY) {
  if (count <= 0) {
    return;
  }
  if (!VertsArgumentsGiven("D3DTVertsTransformProject", world && positions && out && eye && target)) {
    return;
  }
  D3DTMatrix c;
  WorldToView(&c, world, eye, target, roll);

  if (fovY == 0.0f) {
    // A linear scaling of the angle, not of its tangent: the demo's framing
    // depends on exactly this.
    fovY = fovX * (float)height / (float)width;
  }
  D3DTMatrix projection;
  SetPerspective(&projection, nearPlane, farPlane, fovX, fovY);
  D3DTMatMultiply(&c, &c, &projection);

  const float hw = (float)(width / 2);
  const float hh = (float)(height / 2);
  const float q = farPlane / (farPlane - nearPlane);
  const float* m = c.m;
  for (int i = 0; i < count; i++) {
    const D3DTVector* p = &positions[i];
    float x = p->x * m[0] + p->y * m[4] + p->z * m[8] + m[12];
    float y = p->x * m[1] + p->y * m[5] + p->z * m[9] + m[13];
    float w = p->x * m[3] + p->y * m[7] + p->z * m[11] + m[15];
    if (w < 1.0f) {
      // Not clipped: anything nearer than the near plane sits on it.
      w = 1.0f;
    }
    float rhw = 1.0f / w;
    out[i].x = (x * rhw + 1.0f) * hw;
    out[i].y = hh * (1.0f - y * rhw);
    out[i].z = (1.0f - rhw) * q;
    out[i].rhw = rhw;
  }
}

void D3DTVertsEnvMap(const D3DTMatrix* world, int count, const D3DTVector* normals, TLVertex* out,
                     const D3DTVector* eye, const D3DTVector* target, float roll) {
  if (count <= 0) {
    return;
  }
  if (!VertsArgumentsGiven("D3DTVertsEnvMap", world && normals && out && eye && target)) {
    return;
  }
  D3DTMatrix c;
  WorldToView(&c, world, eye, target, roll);
  // Halved here once so that view-space x and y in -1..1 map to 0..1 with one add.
  float* m = c.m;
  m[0] *= 0.5f;
  m[4] *= 0.5f;
  m[8] *= 0.5f;
  m[1] *= 0.5f;
  m[5] *= 0.5f;
  m[9] *= 0.5f;
  for (int i = count - 1; i >= 0; i--) {
    const D3DTVector* n = &normals[i];
    out[i].tu = n->x * m[0] + n->y * m[4] + n->z * m[8] + 0.5f;
    out[i].tv = n->x * m[1] + n->y * m[5] + n->z * m[9] + 0.5f;
  }
}

// The direction toward the light in the model's own space, so that the normals
// can be used untransformed.
static void LightInModelSpace(D3DTVector* out, const D3DTMatrix* world, const D3DTVector* light) {
  D3DTMatrix inverse = *world;
  D3DTMatInvert(&inverse);
  const float* i = inverse.m;
  out->x = -(light->x * i[0] + light->y * i[4] + light->z * i[8]);
  out->y = -(light->x * i[1] + light->y * i[5] + light->z * i[9]);
  out->z = -(light->x * i[2] + light->y * i[6] + light->z * i[10]);
  D3DTVecNormalize(out);
}

// The light's share, 0..1. Normals a hair longer than unit, or not numbers at
// all, must not push a channel past its own value into its neighbour.
static float LightShare(const D3DTVector* normal, const D3DTVector* toLight) {
  float d = D3DTVecDot(normal, toLight);
  if (!(d > 0.0f)) {
    return 0.0f;
  }
  return d > 1.0f ? 1.0f : d;
}

void D3DTVertsLight(const D3DTMatrix* world, int count, const D3DTVector* normals, TLVertex* out,
                    const D3DTVector* lightDirection, uint32_t colour) {
  if (count <= 0) {
    return;
  }
  if (!VertsArgumentsGiven("D3DTVertsLight", world && normals && out && lightDirection)) {
    return;
  }
  D3DTVector toLight;
  LightInModelSpace(&toLight, world, lightDirection);

  const uint32_t alpha = colour & 0xFF000000u;
  const float red = (float)((colour >> 16) & 0xFF);
  const float green = (float)((colour >> 8) & 0xFF);
  const float blue = (float)(colour & 0xFF);
  const bool grey = red == green && green == blue;
  for (int i = 0; i < count; i++) {
    float d = LightShare(&normals[i], &toLight);
    uint32_t r = (uint32_t)(red * d);
    uint32_t g = grey ? r : (uint32_t)(green * d);
    uint32_t b = grey ? r : (uint32_t)(blue * d);
    out[i].diffuse = alpha | r << 16 | g << 8 | b;
  }
}
