#include "compiled_draw.h"

namespace raster {

VectorLevel bestVectorLevel() { return VectorLevel::Portable; }

SpanRoutine selectVectorKernel(const CompiledDraw&, bool, VectorLevel) { return nullptr; }

}  // namespace raster
