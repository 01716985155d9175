/*
 * Snaps a paste position back onto the grid cells, and builds a 256-entry map from the pasted
 * palette's indices to indices of the target palette.
 */
#include "view/paste_logic.h"

#include <algorithm>

#include "imaging/palette_match.h"

namespace view {

int SnapPasteCoordinate(int v, bool mainSnap, int mainCell, bool subSnap, int subCell) {
    // Example: v 13 with main cell 8 and sub cell 4 gives remainders 5 and 1, so back is 1 and the
    // result is 12; zero or negative v stays.
    if (v <= 0 || (!mainSnap && !subSnap)) return v;
    int back = v;
    if (mainSnap) back = std::min(back, v % std::max(1, mainCell));
    if (subSnap) back = std::min(back, v % std::max(1, subCell));
    return v - back;
}

namespace {

bool SameEntry(const RgbaEntry& a, const PaletteEntry& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

}  // namespace

std::array<uint8_t, 256> PasteColorTable(const std::array<RgbaEntry, 256>& from,
                                         const PaletteEntry* to, int count) {
    std::array<uint8_t, 256> table{};
    // Clamped to 0..256, so to[i] and the search read only the first count entries.
    count = std::clamp(count, 0, int(from.size()));
    for (size_t i = 0; i < from.size(); ++i) {
        // Only an index the target holds, with the same colour, passes as
        // it is; any other becomes a colour of the first `count` entries.
        if (int(i) < count && SameEntry(from[i], to[i])) {
            table[i] = uint8_t(i);
            continue;
        }
        const RgbaEntry& c = from[i];
        const PaletteEntry* equal =
            std::find_if(to, to + count, [&](const PaletteEntry& e) { return SameEntry(c, e); });
        const int index =
            equal != to + count ? int(equal - to) : dib::NearestColorIndex(to, count, c.blue, c.green, c.red);
        // A negative index from the nearest-colour search becomes 0.
        table[i] = uint8_t(std::max(index, 0));
    }
    return table;
}

}  // namespace view
