// What an edit that renumbers the palette indices of every layer (a colour
// reduction, grey levels) did to each index, read from the layers
// themselves, so that the floating selection and the layer under it, which
// the edit does not see, can be renumbered alike; and the layers of a
// 16-colour document brought back to its 16 entries.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "imaging/dib_layout.h"

class CPelmarkDoc;

namespace document {

class LayerIndexWitness {
public:
    // Notes, for every index the layers show, one pixel that shows it, and
    // the colour of every index.
    explicit LayerIndexWitness(const CPelmarkDoc& doc);
    // After the edit: each noted index becomes what its pixel shows now;
    // any other index takes the index nearest to its colour (red, green and
    // blue differences squared, the lower index winning a tie) among the
    // indices the layers show now.
    std::array<uint8_t, 256> Renumbering(const CPelmarkDoc& doc) const;

private:
    struct Place {
        int layer = -1;
        size_t offset = 0;
    };
    std::array<Place, 256> places_{};
    std::array<PaletteEntry, 256> colors_{};
};

// In a 16-colour document, every pixel of every layer whose index the
// document cannot hold (16 and up) takes the entry among 0 to 15 nearest to
// that index's colour (dib::NearestColorIndex: an equal colour first, the
// lower index winning a tie). Nothing else changes; true when a pixel did.
bool KeepLayersToSixteenColors(CPelmarkDoc& doc);

}  // namespace document
