// The merge's search along rows: a colour's nearest live colour, looked up
// row by row of the colour space around it, nearest rows first, as far as
// the cells next to its own reach (see color_reduce_grid.h).
#include "imaging/color_reduce_grid.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace reduce {

namespace {

// Bits lo .. lo + 63 (lo may be below 0) of a row of 256 bits; 0 outside it.
inline uint64_t RowBits(const uint64_t* row, int lo) {
    const int word = lo >> 6, shift = lo & 63;
    if (unsigned(word) < 3) return shift ? row[word] >> shift | row[word + 1] << (64 - shift) : row[word];
    uint64_t bits = word >= 0 && word < 4 ? row[word] >> shift : 0;
    if (shift && word + 1 >= 0 && word + 1 < 4) bits |= row[word + 1] << (64 - shift);
    return bits;
}

}  // namespace

void Grid::SetRows() {
    // The rows around a colour, nearest first, that the search along
    // rows looks at: those within `kRowReach`, beyond which it leaves the
    // search to the cells.
    rowCount_ = 0;
    for (int g = -8; g <= 8; ++g)
        for (int r = -16; r <= 16; ++r)
            if (uint32_t d = uint32_t(16 * g * g + 4 * r * r); d <= kRowReach)
                rows_[rowCount_++] =
                    RowOffset{int8_t(g), int8_t(r), uint16_t(d), int32_t(BlockIndex(g, r)) - int32_t(BlockIndex(0, 0))};
    std::sort(rows_, rows_ + rowCount_,
              [](const RowOffset& a, const RowOffset& b) { return a.distance < b.distance; });
}

// The nearest live colour within `kRowReach`, looked up row by row
// around the colour: false when there is none, or when the cell search
// could choose another. That search looks in ever larger cubes of cells
// around the colour's own and then, for a nearer colour, in the cells
// around that cube; it keeps the nearest colour, of equal distances the
// first in cell order (green, red, blue), then key order, one in the
// first cube that holds any before one outside it. When the cells next
// to the colour's own hold another colour, that first cube is theirs,
// and it matters only when colours lie at one distance; the same colour
// is chosen here.
bool Grid::FindNearBy(uint32_t key, uint32_t& best, uint32_t& bestDistance) const {
    const int g = Green(key), r = Red(key), b = Blue(key);
    int own[3];
    CellOf(key, own);
    uint32_t limit = kRowReach;
    uint32_t bestKey = kNoKey;
    bool tied = false;  // another colour lies as near as the best
    auto consider = [&](uint32_t k, uint32_t d, bool rowTied) {
        if (d > limit) return;
        if (d < limit || bestKey == kNoKey) {
            bestKey = k, limit = d, tied = rowTied;
        } else {
            tied = true;
            if (TieBefore(own, k, bestKey)) bestKey = k;
        }
    };
    // The blocks of 32 blues that the rows' blues within 32 of the
    // colour's lie in.
    const uint8_t near = uint8_t((2 << (std::min(b + 31, 255) >> 5)) - (1 << (std::max(b - 32, 0) >> 5)));
    const uint8_t* const around = blocks_ + BlockIndex(g, r);
    for (int i = 0; i < rowCount_; ++i) {
        const RowOffset& o = rows_[i];
        if (o.distance > limit) break;
        if (!(around[o.block] & near)) continue;  // no colour near in the row, or no row
        const int gg = g + o.green, rr = r + o.red;
        // Bit 32 is the colour's own blue. The row's nearest colour,
        // without branches: a side with none (and the own blue where
        // there is none, or in the colour's own row) lies 32 blues away,
        // beyond any reach.
        const uint64_t bits = RowBits(live_ + (size_t(rr) << 10 | size_t(gg) << 2), b - 32);
        const int below = std::countl_zero((bits & 0xFFFFFFFFu) | 1) - 31;
        const int above = std::countr_zero(bits >> 33 | uint64_t(1) << 31) + 1;
        const bool mid = (o.green | o.red) && (bits >> 32 & 1);
        const uint32_t rowKey = uint32_t(gg) << 8 | uint32_t(rr) << 16;
        uint32_t d = o.distance + uint32_t(below * below), k = rowKey | uint32_t(b - below);
        const uint32_t dAbove = o.distance + uint32_t(above * above);
        if (dAbove < d) d = dAbove, k = rowKey | uint32_t(b + above);
        if (mid) d = o.distance, k = rowKey | uint32_t(b);
        if (d > limit) continue;
        // Below and above at one distance: the first of the two.
        const bool rowTied = below == above && !mid;
        if (rowTied && TieBefore(own, rowKey | uint32_t(b + above), k)) k = rowKey | uint32_t(b + above);
        consider(k, d, rowTied);
    }
    if (bestKey == kNoKey) return false;
    // Of colours at one distance the cell search might keep another
    // beyond the cells next to the colour's own when those are empty.
    if (tied && OutsideNextCells(own, bestKey) && !NextCellsHoldOther(own, key)) return false;
    best = bestKey;
    bestDistance = limit;
    return true;
}

// Whether cell `own` and the cells next to it hold a live colour other
// than `key`.
bool Grid::NextCellsHoldOther(const int own[3], uint32_t key) const {
    const CellBox box = Cube(own, 1);
    for (int g = box.lo[0]; g <= box.hi[0]; ++g) {
        for (int r = box.lo[1]; r <= box.hi[1]; ++r) {
            uint64_t cells = occupied_[RowIndex(g, r)] & CellRange(box.lo[2], box.hi[2]);
            if (g == own[0] && r == own[1] && (cells >> own[2] & 1)) {
                cells &= ~(uint64_t(1) << own[2]);
                if (CellHoldsOther(own, key)) return true;
            }
            if (cells) return true;
        }
    }
    return false;
}

}  // namespace reduce
