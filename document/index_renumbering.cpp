/*
 * Keeps track of where each palette index sits in the layers, so that an edit which changes the
 * layers' indices can become an old-to-new index map. It also folds layer pixels down to the first
 * sixteen palette entries. A LayerIndexWitness is built before the edit and keeps the palette and
 * each index's first layer pixel. Renumbering, called after the edit, reads what those pixels
 * became.
 */
#include "document/index_renumbering.h"

#include <algorithm>
#include <vector>

#include "document/pelmark_doc.h"
#include "imaging/dib_access.h"
#include "imaging/dib_geometry.h"
#include "imaging/palette_match.h"

namespace document {

namespace {

// Calls f(layer, offset, index) for every pixel of every layer (not the
// padding at the rows' ends) until f returns false; f gets the pixel itself
// and may change it.
template <typename F>
void ForEachLayerPixel(const CPelmarkDoc& doc, F f) {
    if (doc.m_nWidth <= 0 || doc.m_nHeight <= 0) return;
    const size_t rowBytes = dib::LayerRowBytes(doc.m_nWidth);
    const size_t n = rowBytes * size_t(doc.m_nHeight);
    for (int l = 0; l < doc.m_nLayerCount && l < kLayerSlots; ++l) {
        MemLockGuard lock(doc.m_hLayers[size_t(l)]);
        // A layer block shorter than its header plus the full pixel size is skipped rather than
        // read.
        if (!lock || lock.size() < LAYER_HEADER_SIZE + n) continue;
        uint8_t* p = lock.get() + LAYER_HEADER_SIZE;
        for (int y = 0; y < doc.m_nHeight; ++y)
            for (int x = 0; x < doc.m_nWidth; ++x) {
                const size_t at = size_t(y) * rowBytes + size_t(x);
                // A false from f ends the whole walk, across all layers, not only the current one.
                if (!f(l, at, p[at])) return;
            }
    }
}

// The image's 256 palette entries.
std::array<PaletteEntry, 256> PaletteOf(const CPelmarkDoc& doc) {
    std::array<PaletteEntry, 256> table{};
    for (int i = 0; i < 256; ++i) {
        PaletteEntry& e = table[size_t(i)];
        GetDibPaletteEntry(doc.m_hImage, i, &e.red, &e.green, &e.blue, &e.alpha);
    }
    return table;
}

}  // namespace

LayerIndexWitness::LayerIndexWitness(const CPelmarkDoc& doc) : colors_(PaletteOf(doc)) {
    int left = 256;
    ForEachLayerPixel(doc, [&](int layer, size_t offset, uint8_t index) {
        Place& place = places_[index];
        // Only an index's first pixel is kept (an unfound index has a negative layer); left counts
        // the indices still missing, and the walk stops at zero.
        if (place.layer < 0) {
            place = {layer, offset};
            --left;
        }
        return left > 0;
    });
}

std::array<uint8_t, 256> LayerIndexWitness::Renumbering(const CPelmarkDoc& doc) const {
    std::array<uint8_t, 256> map{};
    std::array<bool, 256> shown{};
    ForEachLayerPixel(doc, [&](int, size_t, uint8_t index) {
        shown[index] = true;
        return true;
    });
    const std::array<PaletteEntry, 256> table = PaletteOf(doc);
    std::vector<PaletteEntry> candidates;
    std::vector<uint8_t> indices;
    for (int i = 0; i < 256; ++i) {
        if (!shown[size_t(i)]) continue;
        candidates.push_back(table[size_t(i)]);
        indices.push_back(uint8_t(i));
    }
    for (size_t i = 0; i < 256; ++i) {
        map[i] = uint8_t(i);
        const Place& place = places_[i];
        if (place.layer >= 0) {
            MemLockGuard lock(doc.m_hLayers[size_t(place.layer)]);
            // An index held before the edit maps to what its witness pixel holds now: if index 7's
            // first pixel now reads 12, map[7] is 12.
            if (lock && lock.size() > LAYER_HEADER_SIZE + place.offset)
                map[i] = lock.get()[LAYER_HEADER_SIZE + place.offset];
        } else if (!candidates.empty()) {
            const PaletteEntry& c = colors_[i];
            // An index that no layer held takes the shown index whose colour is nearest its old
            // colour; with nothing shown it keeps its own number.
            const int nearest =
                dib::NearestColorIndex(candidates.data(), int(candidates.size()), c.blue, c.green, c.red);
            map[i] = indices[size_t(nearest < 0 ? 0 : nearest)];
        }
    }
    return map;
}

bool KeepLayersToSixteenColors(CPelmarkDoc& doc) {
    constexpr int kSixteen = 16;
    if (!doc.m_nColorMode) return false;
    const std::array<PaletteEntry, 256> table = PaletteOf(doc);
    std::array<uint8_t, 256> map{};
    for (int i = 0; i < 256; ++i) {
        const PaletteEntry& c = table[size_t(i)];
        // Indices 0..15 stay; each higher one goes to the nearest colour among entries 0..15, or
        // to 0 when none is found.
        map[size_t(i)] =
            uint8_t(i < kSixteen ? i : std::max(dib::NearestColorIndex(table.data(), kSixteen, c.blue, c.green, c.red), 0));
    }
    bool changed = false;
    ForEachLayerPixel(doc, [&](int, size_t, uint8_t& index) {
        if (index >= kSixteen) {
            index = map[index];
            changed = true;
        }
        return true;
    });
    // True only when some layer pixel was 16 or above and was rewritten.
    return changed;
}

}  // namespace document
