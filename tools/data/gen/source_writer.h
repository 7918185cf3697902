// Writes the generated data as C++ sources of the tools library, whole or not at
// all: each file is written beside its destination and renamed into place.
#pragma once

#include <string>

#include "font_atlas.h"

namespace fontgen {

struct FontTables {
  Cell big[256];
  Cell small[256];
};

// A texel count n as a texture coordinate with four decimals, rounded half up
// (n / 256 to the nearest 0.0001, so 1 texel is 0.0039 and 136 is 0.5313).
std::string coordinate(int texels);

bool writeFontSource(const std::string& path, const FontAtlas& atlas, const FontTables& tables,
                     std::string& error);
bool writePanelSource(const std::string& path, std::string& error);
// The picture as a binary PGM, top row first, for people to look at.
bool writePicture(const std::string& path, const FontAtlas& atlas, std::string& error);

// The byte stored for a coverage: its 16-level value in the high nibble, repeated
// in the low one, so that the upload's high nibble is the rounded coverage.
unsigned char coverageByte(float coverage);

}  // namespace fontgen
