// One vertex buffer per model part, made at InitView and released at FreeView.
// The buffers hold screen-space vertices that the frame fills on the processor,
// so they live in system memory; their colours are fixed here once.
#include <math.h>
#include <string.h>

#include "vantrel.h"

#define VERTEX_BUFFER_DESC_SIZE 16
#define OPAQUE_WHITE 0xFFFFFFFFu
#define SPECULAR_BLACK 0xFF000000u
// Room for the blended normals of every part; the model has about 1,450 vertices.
#define NORMAL_POOL_SIZE 8192

static D3DTVector blendedNormals[NORMAL_POOL_SIZE];

// Where part n's blended normals go: after those of the parts before it.
static int NormalPoolOffset(int partNumber) {
  int offset = 0;
  for (int n = 0; n < partNumber; ++n) offset += (int)modelMeshes[n].vertexCount;
  return offset;
}

// Each normal moves halfway toward the direction from the part's centre, so the
// reflection slides partly toward a spherical mapping around the centre. The
// blend always starts from the model's own normals, so a new device gives the
// same result as the first one. The halfway normals are deliberately not made
// unit length again: the environment map reads them as they are.
static const D3DTVector* BlendNormals(const ModelMesh* mesh, int partNumber) {
  int offset = NormalPoolOffset(partNumber);
  if (offset + (int)mesh->vertexCount > NORMAL_POOL_SIZE) {
    OutputDebugStringA("CreatePartBuffers: no room for the blended normals, using the model's\n");
    return mesh->normals;
  }
  D3DTVector* out = blendedNormals + offset;
  for (unsigned int i = 0; i < mesh->vertexCount; ++i) {
    D3DTVector d = {mesh->positions[i].x - mesh->centre.x, mesh->positions[i].y - mesh->centre.y,
                    mesh->positions[i].z - mesh->centre.z};
    D3DTVecNormalize(&d);
    out[i].x = (mesh->normals[i].x + d.x) * 0.5f;
    out[i].y = (mesh->normals[i].y + d.y) * 0.5f;
    out[i].z = (mesh->normals[i].z + d.z) * 0.5f;
  }
  return out;
}

// Positions start at zero so that a pass drawing the part before the first
// projection draws nothing visible.
static void FillVertexColours(TLVertex* vertices, const ModelMesh* mesh) {
  DWORD diffuse = mesh->material == MODEL_MATERIAL_NONE ? OPAQUE_WHITE : modelMaterials[mesh->material].diffuse;
  memset(vertices, 0, sizeof(TLVertex) * mesh->vertexCount);
  for (unsigned int i = 0; i < mesh->vertexCount; ++i) {
    if (mesh->textureCoordinates) {
      vertices[i].tu = mesh->textureCoordinates[2 * i];
      vertices[i].tv = mesh->textureCoordinates[2 * i + 1];
    }
    vertices[i].diffuse = diffuse;
    vertices[i].specular = SPECULAR_BLACK;
  }
}

// A buffer that cannot be made or filled is left out: the part is then neither
// placed nor drawn, and the rest of the model runs on.
static LPDIRECT3DVERTEXBUFFER7 CreateFilledBuffer(LPDIRECT3D7 direct3D, const ModelMesh* mesh) {
  D3DVERTEXBUFFERDESC desc;
  memset(&desc, 0, sizeof(desc));
  desc.dwSize = VERTEX_BUFFER_DESC_SIZE;
  desc.dwCaps = D3DVBCAPS_SYSTEMMEMORY;
  desc.dwFVF = D3DFVF_TLVERTEX;
  desc.dwNumVertices = mesh->vertexCount;
  LPDIRECT3DVERTEXBUFFER7 buffer = NULL;
  if (!direct3D || FAILED(direct3D->CreateVertexBuffer(&desc, &buffer, 0)) || !buffer) {
    OutputDebugStringA("CreatePartBuffers: CreateVertexBuffer  FAILED!!\n");
    return NULL;
  }
  void* data = NULL;
  if (FAILED(buffer->Lock(DDLOCK_WAIT, &data, NULL)) || !data) {
    OutputDebugStringA("CreatePartBuffers: Lock  FAILED!!\n");
    buffer->Release();
    return NULL;
  }
  FillVertexColours((TLVertex*)data, mesh);
  buffer->Unlock();
  return buffer;
}

void CreatePartBuffers(LPDIRECT3D7 direct3D, ScenePart* part, int partNumber) {
  const ModelMesh* mesh = &modelMeshes[partNumber];
  part->vertexCount = (int)mesh->vertexCount;
  part->triangleCount = (int)mesh->triangleCount;
  part->stripCount = (int)mesh->stripCount;
  part->centre = mesh->centre;
  part->positions = mesh->positions;
  part->triangleList = mesh->triangleList;
  part->stripIndices = mesh->stripIndices;
  part->stripLengths = mesh->stripLengths;
  part->vertexBuffer = CreateFilledBuffer(direct3D, mesh);
  part->normals = BlendNormals(mesh, partNumber);
}

void ReleasePartBuffers(void) {
  for (int n = 0; n < MODEL_PART_COUNT; ++n) {
    if (!sceneParts[n].vertexBuffer) continue;
    sceneParts[n].vertexBuffer->Release();
    sceneParts[n].vertexBuffer = NULL;
  }
}
