// The software rasterizer: our "GPU". It takes screen-space vertices, a compiled
// state record and surfaces, and writes pixels. It knows nothing of COM, HRESULTs
// or windows, so it can be tested and benchmarked on its own.
//
// Rules followed (Direct3D's): pixel centres at integer coordinates, top-left fill
// rule on 8-bit sub-pixel fixed-point edges, perspective-correct attributes from
// rhw, point sampling at floor(u * size), bilinear at u * size - 0.5, 8-bit colour
// arithmetic rounded, ordered dithering into 16-bit targets. Every write is clipped
// to the viewport and the surface whatever the vertices say.
//
// Choices where Direct3D leaves room, the same on every path:
// - z is used as the vertex gives it, clamped to [0, 1] (the viewport's minZ and
//   maxZ do not apply to transformed vertices); fog is not implemented.
// - A stage whose texture is absent (null, or a surface that cannot be read)
//   samples opaque white, so MODULATE(TEXTURE, DIFFUSE) shows the vertex colour.
// - No mip levels: a stage filters with POINT when both filters are POINT and
//   bilinearly otherwise. Bilinear blends down the columns, then across.
// - Flat shading takes the first vertex of each triangle: vertex i of strip
//   triangle i, vertex i + 1 of fan triangle i.
// - X bits of targets (X8R8G8B8, X1R5G5B5) and of Z24X8 are written as ones and
//   kept, respectively; stencil bits are kept by drawing and set by clear().
// - Triangles are clipped to a guard band of +-16384 pixels; triangles with a
//   NaN or infinite x or y, or naming a vertex beyond the buffer, are skipped.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace raster {

enum class Format : uint8_t {
  Unknown,
  // colour (render targets and textures)
  R5G6B5,
  X1R5G5B5,
  A1R5G5B5,
  A4R4G4B4,
  R8G8B8,    // 24-bit, blue in the lowest byte
  X8R8G8B8,
  A8R8G8B8,
  // depth
  Z16,
  Z24X8,     // 24 bits of Z in the low bits of 32
  Z32,
  Z24S8,     // 24 bits of Z in the high bits, 8 of stencil in the low bits
};

int bytesPerPixel(Format f);
bool isDepthFormat(Format f);

// A view of pixel memory. `bits` points at row 0; `pitch` is in bytes.
struct Surface {
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  int32_t width = 0;
  int32_t height = 0;
  Format format = Format::Unknown;
  bool operator==(const Surface&) const = default;
};

// The 32-byte transformed and lit vertex (D3DFVF_TLVERTEX layout).
struct Vertex {
  float x, y, z, rhw;
  uint32_t diffuse;   // ARGB
  uint32_t specular;  // ARGB
  float tu, tv;
};
static_assert(sizeof(Vertex) == 32);

enum class Primitive : uint8_t { TriangleList, TriangleStrip, TriangleFan };

// Values carry Direct3D 7's numbers so that the device can copy them through.
enum class Cmp : uint8_t { Never = 1, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
enum class Blend : uint8_t {
  Zero = 1, One, SrcColor, InvSrcColor, SrcAlpha, InvSrcAlpha, DestAlpha, InvDestAlpha,
  DestColor, InvDestColor, SrcAlphaSat,
};
enum class Cull : uint8_t { None = 1, CW, CCW };
enum class Shade : uint8_t { Flat = 1, Gouraud, Phong };
enum class TexOp : uint8_t {
  Disable = 1, SelectArg1, SelectArg2, Modulate, Modulate2X, Modulate4X, Add,
};
// Argument selectors (D3DTA_*): low bits pick the source; 0x10 complements it and
// 0x20 replicates alpha.
enum TexArg : uint8_t {
  ArgDiffuse = 0, ArgCurrent = 1, ArgTexture = 2, ArgTFactor = 3, ArgSpecular = 4,
  ArgComplement = 0x10, ArgAlphaReplicate = 0x20,
};
enum class Filter : uint8_t { Point = 1, Linear = 2 };
enum class Address : uint8_t { Wrap = 1, Mirror = 2, Clamp = 3 };

struct StageState {
  TexOp colorOp = TexOp::Disable;
  uint8_t colorArg1 = ArgTexture, colorArg2 = ArgCurrent;
  TexOp alphaOp = TexOp::Disable;
  uint8_t alphaArg1 = ArgTexture, alphaArg2 = ArgCurrent;
  Filter magFilter = Filter::Point, minFilter = Filter::Point;
  Address addressU = Address::Wrap, addressV = Address::Wrap;
  uint32_t texCoordIndex = 0;
  bool operator==(const StageState&) const = default;
};

struct State {
  bool zEnable = false;
  bool zWrite = true;
  Cmp zFunc = Cmp::LessEqual;
  bool alphaBlend = false;
  Blend srcBlend = Blend::One;
  Blend destBlend = Blend::Zero;
  bool alphaTest = false;
  Cmp alphaFunc = Cmp::Always;
  uint8_t alphaRef = 0;
  Cull cull = Cull::CCW;
  Shade shade = Shade::Gouraud;
  bool dither = false;
  bool specular = false;
  bool perspective = true;
  uint32_t textureFactor = 0xFFFFFFFF;
  StageState stage[2];
  bool operator==(const State&) const = default;
};

struct Viewport {
  int32_t x = 0, y = 0, width = 0, height = 0;
  float minZ = 0.0f, maxZ = 1.0f;
};

struct Draw {
  Primitive primitive = Primitive::TriangleList;
  const Vertex* vertices = nullptr;
  uint32_t vertexCount = 0;
  const uint16_t* indices = nullptr;  // null: vertices in order
  uint32_t indexCount = 0;
};

// How the device draws: the plain per-pixel oracle, the fast path on the calling
// thread, or the fast path binned into bands of rows, a share of them on each core.
enum class Mode : uint8_t { Reference, Fast, FastParallel };

// The instruction sets the fast path may use. The default is the best the
// processor has; tests and benchmarks lower it to check and measure each level.
enum class VectorLevel : uint8_t { Portable, Sse2, Avx2 };
// Makes `level` the default of every rasterizer made from now on, for comparing
// paths on one machine; false (and nothing changes) when the processor lacks it.
bool forceVectorLevel(VectorLevel level);

enum ClearFlags : uint32_t { ClearTarget = 1, ClearZ = 2, ClearStencil = 4 };
struct Rect {
  int32_t x1, y1, x2, y2;  // x2, y2 exclusive
};

// One rasterizer per Direct3D device. On FastParallel, draws and clears are
// recorded and run on worker threads behind the caller; submit() hands over what
// is recorded without waiting, and flush() returns when everything has run. The
// caller must flush() before anyone else touches the target, depth or texture
// memory (lock, blit, flip, load, release, loss).
class Rasterizer {
 public:
  // `workers`: how many threads FastParallel draws on behind the caller (0: one
  // per core besides the caller's, at least one); the caller draws too while it
  // waits in flush().
  explicit Rasterizer(Mode mode, int workers = 0);
  ~Rasterizer();
  Rasterizer(const Rasterizer&) = delete;
  Rasterizer& operator=(const Rasterizer&) = delete;

  Mode mode() const;
  // Asks for at most `level`; the processor may allow less. Returns what is used.
  VectorLevel limitVectorLevel(VectorLevel level);
  void setTarget(const Surface& color, const Surface& depth);  // depth.bits null: none
  void setViewport(const Viewport& viewport);
  // draw() copies the vertices and indices it needs: their memory may be reused as
  // soon as it returns. Textures are read until flush() (see above), except one
  // that is the render target (or shares its memory): that one is copied first,
  // after the draws before it. So a draw reads its textures as the draws before it
  // left them, even when one of them is the render target itself.
  void draw(const State& state, const Surface* textures[2], const Draw& draw);
  void clear(const Rect* rects, uint32_t rectCount, uint32_t flags, uint32_t color, float z,
             uint32_t stencil);
  void submit();
  void flush();
  // True while queued draws wait for flush().
  bool queued() const;
  // Copies the pixels of `from` into `to` (rows `toPitch` bytes apart) after every
  // command given so far. The parallel path queues the copy and returns at once
  // with its ticket: waitFor(ticket) returns when it has run, while later draws
  // may still be running; `to` must stay until then. The other paths copy at
  // once and return 0.
  uint64_t copyAfterDraws(const Surface& from, uint8_t* to, int32_t toPitch);
  void waitFor(uint64_t ticket);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace raster
