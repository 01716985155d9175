// The merge's grid of colour cells: its upkeep as colours leave, and the
// search for a colour's nearest in ever larger cubes of cells around its
// own (see color_reduce_grid.h).
#include "imaging/color_reduce_grid.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace reduce {

Grid::Grid(EngineState& e)
    : e_(&e), kept_(Kept()), keys_(e.nodeKeys.data), nodes_(e.nodes.data), nodeCount_(e.nodeCount) {}

Grid::KeptTables& Grid::Kept() {
    static_assert(decltype(KeptTables::occupied)::kBytes == RowWordsFor(8) * sizeof(uint64_t));
    static_assert(decltype(KeptTables::lists)::kBytes == ListedCellsFor(7) * sizeof(CellList));
    static KeptTables tables;
    return tables;
}

bool Grid::Allocate() {
    const int bits = GridBitsFor(nodeCount_);
    const size_t listed = std::min(nodeCount_, kListedColours);
    if (!kept_.live.Take(kColorSpace / 64) || !kept_.blocks.Take(kBlockBytes) ||
        !kept_.occupied.Take(RowWordsFor(bits)) || !kept_.lists.Take(ListedCellsFor(std::min(bits, 7))) ||
        !listedBlock_.Allocate(listed) || !listOrder_.Allocate(2 * listed))
        return false;
    live_ = kept_.live.data;
    occupied_ = kept_.occupied.data;
    blocks_ = kept_.blocks.data;
    lists_ = kept_.lists.data;
    listed_ = listedBlock_.data;
    liveCount_ = nodeCount_;
    SetRows();
    ForEachUsedWord(*e_, [&](size_t i) { live_[i] = e_->usedBits[i]; });
    for (size_t i = 0; i < nodeCount_; ++i)
        blocks_[BlockIndex(Green(keys_[i]), Red(keys_[i]))] |= uint8_t(1 << (Blue(keys_[i]) >> 5));
    return true;
}

void Grid::Release(const uint32_t* liveNodes, size_t count) {
    // The kept tables go back all zero. The live colours, their rows'
    // bytes and their occupied cells are those of the nodes not merged
    // away: where those are not all at hand, the live colours are cleared
    // in the words used, the rows' bytes whole and the occupied cells of
    // the resolution.
    if (live_ && liveNodes && count == liveCount_) {
        for (size_t i = 0; i < count; ++i) {
            const uint32_t key = keys_[liveNodes[i]];
            live_[key >> 6] = 0;
            blocks_[BlockIndex(Green(key), Red(key))] = 0;
            if (occupiedWords_) {
                int c[3];
                CellOf(key, c);
                occupied_[RowIndex(c[0], c[1])] = 0;
            }
        }
    } else if (live_) {
        ForEachUsedWord(*e_, [&](size_t i) { live_[i] = 0; });
        std::fill_n(blocks_, kBlockBytes, uint8_t(0));
        std::fill_n(occupied_, occupiedWords_, uint64_t(0));
    }
    live_ = nullptr;
    occupied_ = nullptr;
    blocks_ = nullptr;
    lists_ = nullptr;
    listed_ = nullptr;
    occupiedWords_ = 0;
    kept_.live.Give();
    kept_.blocks.Give();
    kept_.occupied.Give();
    kept_.lists.Give();
    listedBlock_.Release();
    listOrder_.Release();
}

void Grid::SetResolution(int bits) {
    bits_ = bits;
    e_->gridBits = bits;
    dims_[0] = 1 << bits_;
    dims_[1] = 1 << (bits_ - 1);
    dims_[2] = 1 << (bits_ - 2);
    shift_[0] = 8 - bits_;
    shift_[1] = 9 - bits_;
    shift_[2] = 10 - bits_;
    // The occupied cells of the resolution before are cleared; at the
    // first, the words are all 0 as taken and are left untouched, so that
    // only the pages of occupied cells are ever had. The lists of cells
    // are read only where a cell is occupied, and set there.
    std::fill_n(occupied_, occupiedWords_, uint64_t(0));
    occupiedWords_ = RowWordsFor(bits_);
    size_t listed = 0;
    // The live colours in key order, then by the low digit of their cell.
    uint32_t* const inKeyOrder = listOrder_.data;
    uint32_t* const byLow = listOrder_.data + listOrder_.count / 2;
    for (size_t i = 0; i < nodeCount_; ++i) {
        if (nodes_[i].Merged()) continue;
        int c[3];
        CellOf(keys_[i], c);
        occupied_[RowIndex(c[0], c[1])] |= uint64_t(1) << c[2];
        if (bits_ <= 7) inKeyOrder[listed++] = keys_[i];
    }
    if (bits_ > 7) return;
    // The live colours by cell, in key order in each: sorted by the low
    // digit of the cell, then by the high one, each pass keeping the order
    // it was given.
    const int lowBits = (3 * bits_ - 2) / 2;  // of the 3 * bits - 3 of a cell
    const uint32_t lowMask = (uint32_t(1) << lowBits) - 1;
    const auto cellOf = [&](uint32_t key) {
        int c[3];
        CellOf(key, c);
        return uint32_t(CellIndex(c[0], c[1], c[2]));
    };
    uint32_t low[512] = {}, high[512] = {};
    for (size_t i = 0; i < listed; ++i) {
        const uint32_t cell = cellOf(inKeyOrder[i]);
        ++low[cell & lowMask];
        ++high[cell >> lowBits];
    }
    for (uint32_t d = 0, lowStart = 0, highStart = 0; d < 512; ++d) {
        lowStart += std::exchange(low[d], lowStart);
        highStart += std::exchange(high[d], highStart);
    }
    for (size_t i = 0; i < listed; ++i) byLow[low[cellOf(inKeyOrder[i]) & lowMask]++] = inKeyOrder[i];
    for (size_t i = 0; i < listed; ++i) listed_[high[cellOf(byLow[i]) >> lowBits]++] = byLow[i];
    uint32_t cellBefore = UINT32_MAX;
    for (size_t i = 0; i < listed; ++i) {
        const uint32_t cell = cellOf(listed_[i]);
        if (cell != cellBefore) lists_[cell] = CellList{uint16_t(i), 0};
        ++lists_[cell].count;
        cellBefore = cell;
    }
}

// The half of the first cube of cells around cell `c` (1 for the cells
// next to it) that holds a live colour other than `key`; 0 when none
// does. A cell lies in the cubes of halves from the greatest of its
// distances from `c` along the axes on: rows of cells along blue are
// looked at in rings around `c`, each for its occupied cell nearest
// `c`, until no ring can hold a nearer one.
int Grid::FirstCube(const int c[3], uint32_t key) const {
    int first = INT32_MAX;
    const int rings = std::max(dims_[0], dims_[1]);
    for (int d = 0; d < first && d < rings; ++d) {
        for (int g = c[0] - d; g <= c[0] + d; ++g) {
            if (unsigned(g) >= unsigned(dims_[0])) continue;
            const bool edge = std::abs(g - c[0]) == d;
            for (int r = c[1] - d; r <= c[1] + d; r += edge ? 1 : 2 * d) {
                if (unsigned(r) >= unsigned(dims_[1])) continue;
                uint64_t cells = occupied_[RowIndex(g, r)];
                if (d == 0 && !CellHoldsOther(c, key)) cells &= ~(uint64_t(1) << c[2]);
                if (cells) first = std::min(first, std::max(d, CellsAway(cells, c[2])));
            }
        }
    }
    return first == INT32_MAX ? 0 : std::max(first, 1);
}

// Looks at every live colour of the cells of `box` that lie outside
// `inner`, cells in green, red, blue order and the colours of a cell in
// key order, keeping the first of the least distance. Planes, rows and
// cells that cannot hold a strictly nearer colour are passed over.
void Grid::Scan(const CellBox& box, const CellBox& inner, uint32_t key, uint32_t& best,
                uint32_t& bestDistance) const {
    const int own[3] = {Green(key), Red(key), Blue(key)};
    auto gap = [&](int axis, int cell) {
        int lo = cell << shift_[axis], hi = lo + (1 << shift_[axis]) - 1;
        return Square(own[axis] < lo ? lo - own[axis] : own[axis] > hi ? own[axis] - hi : 0);
    };
    // The cells along an axis whose colours can lie less than `room` apart
    // from the colour's along it (weighed by `weight`), within the box.
    auto span = [&](int axis, uint32_t room, uint32_t weight, int& lo, int& hi) {
        const int reach = room == 0 ? -1 : int(std::sqrt(double((room - 1) / weight)));
        lo = std::max(box.lo[axis], (own[axis] - reach) >> shift_[axis]);
        hi = std::min(box.hi[axis], std::min(own[axis] + reach, 255) >> shift_[axis]);
    };
    const uint64_t boxBlues = CellRange(box.lo[2], box.hi[2]);
    const uint64_t innerBlues = inner.lo[2] <= inner.hi[2] ? CellRange(inner.lo[2], inner.hi[2]) : 0;
    int gLo, gHi;
    span(0, bestDistance, 16, gLo, gHi);
    for (int g = gLo; g <= gHi; ++g) {
        uint32_t dg = 16 * gap(0, g);
        if (dg >= bestDistance) continue;
        const bool gInside = g >= inner.lo[0] && g <= inner.hi[0];
        const uint64_t* const rows = occupied_ + RowIndex(g, 0);
        int rLo, rHi;
        span(1, bestDistance - dg, 4, rLo, rHi);
        for (int r = rLo; r <= rHi; ++r) {
            // The occupied cells of the row in the box and outside
            // `inner`, in increasing blue.
            uint64_t cells = rows[r] & boxBlues;
            if (!cells) continue;
            const uint32_t dr = dg + 4 * gap(1, r);
            if (dr >= bestDistance) continue;
            if (gInside && r >= inner.lo[1] && r <= inner.hi[1]) cells &= ~innerBlues;
            for (; cells; cells &= cells - 1) {
                const int b = std::countr_zero(cells);
                const uint32_t db = gap(2, b);
                if (dr + db >= bestDistance) continue;
                // The cell's colours in key order: red, then green, then
                // blue. That order is our choice: it decides which of
                // colours at one distance a colour is merged into (the
                // lowest key of the first cell), and the search along
                // rows (TieBefore) keeps the same.
                if (bits_ <= 7) {
                    const CellList& list = lists_[CellIndex(g, r, b)];
                    for (const uint32_t* k = listed_ + list.start; k != listed_ + list.start + list.count; ++k) {
                        const uint32_t d = ColorDistance(*k, key);
                        if (d < bestDistance && *k != key) bestDistance = d, best = *k;
                    }
                    continue;
                }
                const int red0 = r << shift_[1], green0 = g << shift_[0], blue0 = b << shift_[2];
                for (int red = red0; red < red0 + (1 << shift_[1]); ++red) {
                    const uint32_t dRed = 4 * Square(red - own[1]);
                    for (int green = green0; green < green0 + (1 << shift_[0]); ++green) {
                        const uint32_t dRow = dRed + 16 * Square(green - own[0]);
                        if (dRow + db >= bestDistance) continue;
                        for (uint64_t blues = CellBlues(red, green, b); blues; blues &= blues - 1) {
                            const int blue = blue0 + std::countr_zero(blues);
                            const uint32_t k = uint32_t(blue) | uint32_t(green) << 8 | uint32_t(red) << 16;
                            const uint32_t d = dRow + Square(blue - own[2]);
                            if (d < bestDistance && k != key) bestDistance = d, best = k;
                        }
                    }
                }
            }
        }
    }
}

}  // namespace reduce
