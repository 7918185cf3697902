// The per-frame work on a part's vertex buffer: projecting and environment-
// mapping it on the processor, shrinking the projected picture to the render
// texture's size, and drawing its strips.
#include "vantrel.h"

// The camera looks along +z from 100 units in front of the origin; the
// horizontal field of view is 50 degrees and the vertical one follows the aspect.
static const D3DTVector cameraEye = {0.0f, 0.0f, -100.0f};
static const D3DTVector cameraTarget = {0.0f, 0.0f, 6000.0f};
#define CAMERA_ROLL 0.0f
#define CAMERA_NEAR 10.0f
#define CAMERA_FAR 20000.0f
#define CAMERA_FOV_X 0.8726639f
#define CAMERA_FOV_Y 0.0f

static TLVertex* LockPart(ScenePart* part) {
  if (!part->vertexBuffer) return NULL;
  void* data = NULL;
  if (FAILED(part->vertexBuffer->Lock(DDLOCK_WAIT, &data, NULL))) return NULL;
  return (TLVertex*)data;
}

void UpdatePartVertices(const D3DTMatrix* matrix, int partNumber, int project, int environmentMap) {
  ScenePart* part = &sceneParts[partNumber];
  TLVertex* vertices = LockPart(part);
  if (!vertices) return;
  if (project)
    D3DTVertsTransformProject(matrix, part->vertexCount, part->positions, vertices, demoView.viewportWidth,
                              demoView.viewportHeight, &cameraEye, &cameraTarget, CAMERA_ROLL, CAMERA_NEAR,
                              CAMERA_FAR, CAMERA_FOV_X, CAMERA_FOV_Y);
  if (environmentMap)
    D3DTVertsEnvMap(matrix, part->vertexCount, part->normals, vertices, &cameraEye, &cameraTarget, CAMERA_ROLL);
  part->vertexBuffer->Unlock();
}

// Depth and rhw stay: only the picture shrinks (or grows) to 512 x 512.
void ScalePartToTexture(int partNumber) {
  if (demoView.viewportWidth <= 0 || demoView.viewportHeight <= 0) return;
  float scaleX = (float)DEMO_RENDER_TEXTURE_SIZE / (float)demoView.viewportWidth;
  float scaleY = (float)DEMO_RENDER_TEXTURE_SIZE / (float)demoView.viewportHeight;
  ScenePart* part = &sceneParts[partNumber];
  TLVertex* vertices = LockPart(part);
  if (!vertices) return;
  for (int i = 0; i < part->vertexCount; ++i) {
    vertices[i].x *= scaleX;
    vertices[i].y *= scaleY;
  }
  part->vertexBuffer->Unlock();
}

void DrawPart(LPDIRECT3DDEVICE7 device, LPDIRECTDRAWSURFACE7 texture, int partNumber) {
  const ScenePart* part = &sceneParts[partNumber];
  device->SetTexture(0, texture);
  if (!part->vertexBuffer) return;
  const unsigned short* strip = part->stripIndices;
  for (int k = 0; k < part->stripCount; ++k) {
    DWORD indexCount = (DWORD)part->stripLengths[k] + 2;
    device->DrawIndexedPrimitiveVB(D3DPT_TRIANGLESTRIP, part->vertexBuffer, 0, (DWORD)part->vertexCount,
                                   (LPWORD)strip, indexCount, 0);
    strip += indexCount;
  }
}
