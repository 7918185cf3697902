// D3DT matrix and vector kit, and the software vertex pipeline that fills
// screen-space vertices for the device to draw as they are.
//
// Conventions: row vectors multiplied on the left (p' = p * M), matrices stored
// row-major with element (r, c) at index 4r + c, translation in elements 12..14.
// In the product A * B, A's transform applies first. Angles are radians.
// Every operation works on caller-owned memory, keeps no state and allocates
// nothing.
#pragma once

#include <cstdint>

struct D3DTMatrix {
  float m[16];
};

struct D3DTVector {
  float x;
  float y;
  float z;
};

// The D3DFVF_TLVERTEX layout: position in pixels from the render target's
// top-left corner, depth 0..1, reciprocal w, two ARGB colours, one texture pair.
struct TLVertex {
  float x;
  float y;
  float z;
  float rhw;
  uint32_t diffuse;
  uint32_t specular;
  float tu;
  float tv;
};

static_assert(sizeof(D3DTMatrix) == 64, "D3DTMatrix is 16 packed floats");
static_assert(sizeof(D3DTVector) == 12, "D3DTVector arrays are packed with a 12-byte stride");
static_assert(sizeof(TLVertex) == 32, "TLVertex must match D3DFVF_TLVERTEX");

// ---- matrices ----
void D3DTMatSetIdentity(D3DTMatrix* m);
// out = a * b; out may be a or b.
void D3DTMatMultiply(D3DTMatrix* out, const D3DTMatrix* a, const D3DTMatrix* b);
// Adds to the translation row (no multiplication).
void D3DTMatTranslate(D3DTMatrix* m, float x, float y, float z);
// m = m * Rx(ax) * Ry(ay) * Rz(az).
void D3DTMatRotateXYZ(D3DTMatrix* m, float ax, float ay, float az);
// Inverts an affine matrix in place; a singular one is reported on the debug
// output and left unchanged.
void D3DTMatInvert(D3DTMatrix* m);
// Left-handed view of a camera at eye looking at target; up may be null for
// (0, 1, 0); roll turns the camera about its view direction.
void D3DTMatCameraView(D3DTMatrix* out, const D3DTVector* eye, const D3DTVector* target, const D3DTVector* up,
                       float roll);

// ---- vectors ----
float D3DTVecDot(const D3DTVector* a, const D3DTVector* b);
// out = a x b; out may be a or b.
void D3DTVecCross(D3DTVector* out, const D3DTVector* a, const D3DTVector* b);
// A zero vector is left as it is.
void D3DTVecNormalize(D3DTVector* v);

// ---- vertex pipeline ----
// Writes x, y, z and rhw of out[0..count-1]. fovY 0 derives it from fovX and the
// aspect ratio. Points nearer than the near plane are projected with w = 1.
void D3DTVertsTransformProject(const D3DTMatrix* world, int count, const D3DTVector* positions, TLVertex* out,
                               int width, int height, const D3DTVector* eye, const D3DTVector* target, float roll,
                               float nearPlane, float farPlane, float fovX, float fovY);
// Writes tu and tv of out[0..count-1] from the view-space direction of each normal.
void D3DTVertsEnvMap(const D3DTMatrix* world, int count, const D3DTVector* normals, TLVertex* out,
                     const D3DTVector* eye, const D3DTVector* target, float roll);
// Writes diffuse of out[0..count-1]: colour scaled by the cosine to one directional
// light travelling along lightDirection (world space); alpha passes through.
void D3DTVertsLight(const D3DTMatrix* world, int count, const D3DTVector* normals, TLVertex* out,
                    const D3DTVector* lightDirection, uint32_t colour);
