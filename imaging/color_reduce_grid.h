// The merge's live colours and the grid of colour cells over them: which
// colours are left, where they lie, and the search for a colour's nearest
// live colour. The grid's upkeep and the search over its cells are in
// color_reduce_grid.cpp, the search along rows of the colour space in
// color_reduce_row_search.cpp; what every search or merge calls is defined
// at the end of this header.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstddef>
#include <cstdint>

#include "imaging/color_reduce_state.h"

namespace reduce {

// Grid resolution for a node count.
inline int GridBitsFor(size_t nodes) { return nodes <= 2048 ? 6 : nodes <= 8192 ? 7 : 8; }

// An inclusive box of cells along green, red and blue; empty when lo > hi.
struct CellBox {
    int lo[3] = {1, 1, 1};
    int hi[3] = {0, 0, 0};
};

// Bits lo .. hi (inclusive, 0 .. 63) of a row's word of occupied cells.
inline uint64_t CellRange(int lo, int hi) { return (~uint64_t(0) >> (63 - hi)) & (~uint64_t(0) << lo); }

// A row of the colour space along blue, as green and red apart from a
// colour's own, with the least distance its colours can have.
struct RowOffset {
    int8_t green;
    int8_t red;
    uint16_t distance;
    int32_t block;  // the row's place in the blocks apart from the colour's
};

constexpr uint32_t kNoKey = UINT32_MAX;

inline uint32_t Square(int d) { return uint32_t(d * d); }

// The live colours and the grid of colour cells over them. The live colours
// are a bitmap of the colour space, bit k for key k, so that a row of 256
// blues of one green and red is 4 words. The grid divides the space into
// cells along green, red and blue (a green cell w wide, a red one 2w and a
// blue one 4w); one word per row of cells along blue has a bit set for each
// cell that holds a live colour, so that a search passes over empty cells a
// row at a time. At the two coarser resolutions each cell also keeps its
// live colours in key order in a list, so that a search reads a cell's few
// colours without reading its 8 or 32 rows of the bitmap, and a colour
// leaving tells at once whether its cell is empty. One byte per row of the
// colour space has a bit set for each 32 blues that hold a live colour, so
// that the search along rows passes over empty rows without reading them;
// the bytes have a margin of empty rows around, as wide as the search along
// rows reaches, so that it looks at a row near the edge without asking
// whether the row exists.
class Grid {
public:
    // The live colours start as the used colours; the used colours and
    // their rank stay as they are, to find the node of a colour.
    explicit Grid(EngineState& e);

    Grid(const Grid&) = delete;
    Grid& operator=(const Grid&) = delete;
    ~Grid() { Release(); }

    // Takes the room for the live colours, the grid at the resolution of
    // the node count and the lists of the coarser ones; false when memory
    // is short.
    bool Allocate();
    // Gives the room back (the grid is then no more used). `liveNodes`,
    // when given, are the nodes not merged away, `count` of them: if those
    // are all, the kept tables are cleared only where their colours lie.
    void Release(const uint32_t* liveNodes = nullptr, size_t count = 0);

    // Sets the grid's resolution and marks the cells of the live colours.
    void SetResolution(int bits);

    // Finds the nearest other live colour of node `index`, of colour `key`:
    // its `nearest` and `distance`. No live colour lies nearer than `least`.
    void FindNearest(uint32_t index, uint32_t key, uint32_t least = 0) const;

    // Finds the nearest of node `index` again after its nearest went:
    // colours only ever leave, so none lies nearer than that one did.
    void FindNearestAgain(uint32_t index, uint32_t key) const {
        const NodeState& node = nodes_[index];
        FindNearest(index, key, node.nearest == NodeState::kNone ? 0 : node.distance);
    }

    // The node of colour `key` is merged away: the colour leaves the live
    // colours.
    void Remove(uint32_t key);

    // Whether a colour is live (not merged away).
    bool Live(uint32_t key) const { return live_[key >> 6] >> (key & 63) & 1; }

    // Fetches what finding the node of colour `key` reads (nothing for no
    // colour). Like every function that only fetches, it is always inlined:
    // a call of it, having no effect the compiler sees, would be dropped.
    [[gnu::always_inline]] void FetchNodeOf(uint32_t key) const {
        if (key >= kColorSpace) return;
        __builtin_prefetch(&e_->usedBits.data[key >> 6]);
        __builtin_prefetch(&e_->rank.data[key >> 6]);
    }

    // Fetches the live bit of colour `key` (nothing for no colour).
    [[gnu::always_inline]] void FetchLive(uint32_t key) const {
        if (key < kColorSpace) __builtin_prefetch(&live_[key >> 6]);
    }

    // The node of a live colour.
    uint32_t NodeOf(uint32_t key) const { return uint32_t(FindNode(*e_, key)); }

private:
    size_t RowIndex(int g, int r) const { return size_t(g) * size_t(dims_[1]) + size_t(r); }
    size_t CellIndex(int g, int r, int b) const { return RowIndex(g, r) * size_t(dims_[2]) + size_t(b); }
    // Row words of the occupancy and cells with lists (none at 8) at a
    // resolution.
    static constexpr size_t RowWordsFor(int bits) { return size_t(1) << (2 * bits - 1); }
    static constexpr size_t ListedCellsFor(int bits) { return bits <= 7 ? size_t(1) << (3 * bits - 3) : 0; }
    // The most colours the lists hold: the grid has lists from 8192 live
    // colours down.
    static constexpr size_t kListedColours = 8192;
    // The bytes of the rows: margins of 8 greens and 16 reds.
    static constexpr int kBlockGreens = 256 + 2 * 8;
    static constexpr size_t kBlockBytes = size_t(kBlockGreens) * (256 + 2 * 16);
    static size_t BlockIndex(int green, int red) { return size_t(red + 16) * kBlockGreens + size_t(green + 8); }
    void CellOf(uint32_t key, int c[3]) const {
        c[0] = Green(key) >> shift_[0];
        c[1] = Red(key) >> shift_[1];
        c[2] = Blue(key) >> shift_[2];
    }
    CellBox Cube(const int c[3], int half) const {
        CellBox box;
        for (int a = 0; a < 3; ++a) {
            box.lo[a] = std::max(c[a] - half, 0);
            box.hi[a] = std::min(c[a] + half, dims_[a] - 1);
        }
        return box;
    }

    // The search over the cells (color_reduce_grid.cpp).
    int FirstCube(const int c[3], uint32_t key) const;
    static int CellsAway(uint64_t cells, int b);
    // The live bits of the blues of cell column `b` in the row of `red` and
    // `green`, lowest blue in bit 0.
    uint64_t CellBlues(int red, int green, int b) const {
        const int blue = b << shift_[2];
        const uint64_t mask = (uint64_t(1) << (1 << shift_[2])) - 1;
        return live_[(size_t(red) << 10 | size_t(green) << 2) + size_t(blue >> 6)] >> (blue & 63) & mask;
    }
    void Scan(const CellBox& box, const CellBox& inner, uint32_t key, uint32_t& best, uint32_t& bestDistance) const;
    // Whether cell `c`, the cell of colour `key`, holds a live colour other
    // than `key`.
    bool CellHoldsOther(const int c[3], uint32_t key) const;

    // The search along rows (color_reduce_row_search.cpp).
    // How far the search along rows looks: as far as it can, every colour
    // within it lying within 30 blues of the colour, and its rows within
    // the margins of the rows' bytes. However few the colours, a search
    // that finds one there costs less than the search over the cells.
    static constexpr uint32_t kRowReach = 960;
    void SetRows();
    bool FindNearBy(uint32_t key, uint32_t& best, uint32_t& bestDistance) const;
    bool OutsideNextCells(const int own[3], uint32_t k) const;
    bool NextCellsHoldOther(const int own[3], uint32_t key) const;
    bool TieBefore(const int own[3], uint32_t a, uint32_t b) const;

    // Where the live colours of a cell stand in `listed_`.
    struct CellList {
        uint16_t start;
        uint16_t count;
    };

    // The grid's tables of fixed size, kept from one merge to the next
    // (one merge runs at a time). The live colours, the row bytes and the
    // occupied cells are all zero when taken and when given back; the
    // lists of cells are read only where set.
    struct KeptTables {
        KeptBlock<uint64_t, kColorSpace / 64> live;
        KeptBlock<uint8_t, kBlockBytes> blocks;
        KeptBlock<uint64_t, size_t(1) << 15> occupied;  // RowWordsFor(8)
        KeptBlock<CellList, size_t(1) << 18> lists;     // ListedCellsFor(7)
    };
    static KeptTables& Kept();

    EngineState* e_;
    KeptTables& kept_;
    EngineBlock<uint32_t> listOrder_;  // twice the room of the lists
    EngineBlock<uint32_t> listedBlock_;
    uint64_t* live_ = nullptr;
    uint64_t* occupied_ = nullptr;
    uint8_t* blocks_ = nullptr;
    CellList* lists_ = nullptr;
    uint32_t* listed_ = nullptr;
    // The words of occupied cells of the resolution set (0 before the
    // first): the others are all 0.
    size_t occupiedWords_ = 0;
    size_t liveCount_ = 0;
    const uint32_t* keys_;
    NodeState* nodes_;
    size_t nodeCount_;
    int bits_ = 0;
    int dims_[3] = {};
    int shift_[3] = {};
    int rowCount_ = 0;
    RowOffset rows_[17 * 33];
};

// Called for every search or merge, and so defined here.
inline void Grid::FindNearest(uint32_t index, uint32_t key, uint32_t least) const {
    uint32_t best = kNoKey;
    uint32_t bestDistance = kNoDistance;
    if (least <= 1 && Blue(key) > 0 && Live(key - 1)) {
        // Nothing is nearer than the next blue, the one below first.
        best = key - 1, bestDistance = 1;
    } else if (least <= 1 && Blue(key) < 255 && Live(key + 1)) {
        best = key + 1, bestDistance = 1;
    } else if (least > kRowReach || !FindNearBy(key, best, bestDistance)) {
        // The cubes of cells around the colour's own, ever larger: the
        // nearest colour of the first that holds any, then of the cells
        // around it that could hold a nearer one. The first is found
        // from the rows of cells, and searched outside the one before.
        int c[3];
        CellOf(key, c);
        const int half = FirstCube(c, key);
        if (half > 0) {
            const CellBox cube = Cube(c, half);
            Scan(cube, half > 1 ? Cube(c, half - 1) : CellBox{}, key, best, bestDistance);
            if (best != kNoKey) {
                uint64_t reach = uint64_t(half) << shift_[0];
                if (16 * reach * reach < bestDistance) {
                    int far = int(uint32_t(std::sqrt(double(bestDistance / 16))) >> shift_[0]) + 1;
                    if (far > half) Scan(Cube(c, far), cube, key, best, bestDistance);
                }
            }
        }
    }
    NodeState& node = nodes_[index];
    node.nearest = best != kNoKey ? best : NodeState::kNone;
    node.distance = best != kNoKey ? bestDistance : kNoDistance;
}

// How many cells from cell `b` the occupied cell of `cells` nearest it
// lies (`cells` not 0).
inline int Grid::CellsAway(uint64_t cells, int b) {
    const uint64_t below = cells & CellRange(0, b), above = cells >> b;
    const int down = below ? b - (63 - std::countl_zero(below)) : 64;
    const int up = above ? std::countr_zero(above) : 64;
    return std::min(down, up);
}

// Whether colour `k` lies beyond the cells next to cell `own`.
inline bool Grid::OutsideNextCells(const int own[3], uint32_t k) const {
    int c[3];
    CellOf(k, c);
    return std::abs(c[0] - own[0]) > 1 || std::abs(c[1] - own[1]) > 1 || std::abs(c[2] - own[2]) > 1;
}

// Of two colours at one distance from a colour of cell `own`, whether
// `a` comes first: one in the cells next to `own` before one beyond
// them, then cell order, then key order.
inline bool Grid::TieBefore(const int own[3], uint32_t a, uint32_t b) const {
    const bool outA = OutsideNextCells(own, a), outB = OutsideNextCells(own, b);
    if (outA != outB) return outB;
    int ca[3], cb[3];
    CellOf(a, ca);
    CellOf(b, cb);
    const size_t ia = CellIndex(ca[0], ca[1], ca[2]), ib = CellIndex(cb[0], cb[1], cb[2]);
    return ia != ib ? ia < ib : a < b;
}

inline void Grid::Remove(uint32_t key) {
    --liveCount_;
    live_[key >> 6] &= ~(uint64_t(1) << (key & 63));
    if (!(live_[key >> 6] >> (key & 32) & 0xFFFFFFFFu))
        blocks_[BlockIndex(Green(key), Red(key))] &= uint8_t(~(1 << (Blue(key) >> 5)));
    int c[3];
    CellOf(key, c);
    if (bits_ <= 7) {
        // Out of its cell's list, which stays in key order.
        CellList& list = lists_[CellIndex(c[0], c[1], c[2])];
        uint32_t* const end = listed_ + list.start + list.count;
        uint32_t* const at = std::find(listed_ + list.start, end, key);
        std::copy(at + 1, end, at);
        if (--list.count) return;
    } else if (CellHoldsOther(c, key)) {
        return;
    }
    occupied_[RowIndex(c[0], c[1])] &= ~(uint64_t(1) << c[2]);
}

inline bool Grid::CellHoldsOther(const int c[3], uint32_t key) const {
    if (bits_ <= 7) return lists_[CellIndex(c[0], c[1], c[2])].count > 1;
    // At resolution 8 a cell is one green, two reds and four blues: the
    // four bits of each of its two rows, but the key's.
    const int red = c[1] << 1, blue = c[2] << 2;
    const uint64_t* const row = live_ + (size_t(red) << 10 | size_t(c[0]) << 2) + size_t(blue >> 6);
    const uint64_t blues = (row[0] >> (blue & 63) & 0xF) | (row[1024] >> (blue & 63) & 0xF) << 4;
    return (blues & ~(uint64_t(1) << ((Red(key) - red) * 4 + Blue(key) - blue))) != 0;
}

}  // namespace reduce
