// The four 16 x 16 window-panel images of the overlay and their stored records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace fontgen {

constexpr int kPanelSize = 16;
constexpr int kPanelRecordSize = 528;

using PanelRecord = std::array<uint8_t, kPanelRecordSize>;

// Image `number` (1 to 4) as its stored record: the "ZOTX" header, then the
// texels row by row (stored row 0 is the panel's bottom edge) with the alpha
// nibble inverted, so that a stored 0 means opaque.
PanelRecord panelRecord(int number);

}  // namespace fontgen
