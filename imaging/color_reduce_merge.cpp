// The colour-reduction engine's merge: the cheapest colour is merged into its
// nearest neighbour until the target count remains. The nearest-colour
// search reads a bitmap of the live colours along rows, and where it reaches
// no colour, a grid of colour cells; the cost order (cheapest first, equal
// costs by decreasing key) is sorted once, the colours queued again kept in
// buckets by cost.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "imaging/color_reduce_state.h"

namespace reduce {

namespace {

// The roots of 4 times the distances below 64, by which near colours lose.
struct NearRoots {
    double root[64];
    NearRoots() {
        for (int d = 0; d < 64; ++d) root[d] = std::sqrt(4.0 * double(d));
    }
};
const NearRoots kNearRoots;

// What merging a colour away would lose: its distance to its nearest
// colour, by its weight.
uint64_t MergeCost(const NodeState& node) {
    if (node.distance == kNoDistance) return kNoCost;
    if (uint64_t(node.distance) * 4 >= 256) return node.weight * node.distance / 4;
    return uint64_t(kNearRoots.root[node.distance] * double(node.weight));
}

// Grid resolution for a node count.
int GridBitsFor(size_t nodes) { return nodes <= 2048 ? 6 : nodes <= 8192 ? 7 : 8; }

// An inclusive box of cells along green, red and blue; empty when lo > hi.
struct CellBox {
    int lo[3] = {1, 1, 1};
    int hi[3] = {0, 0, 0};
};

// Bits lo .. hi (inclusive, 0 .. 63) of a row's word of occupied cells.
inline uint64_t CellRange(int lo, int hi) { return (~uint64_t(0) >> (63 - hi)) & (~uint64_t(0) << lo); }

// Bits lo .. lo + 63 (lo may be below 0) of a row of 256 bits; 0 outside it.
inline uint64_t RowBits(const uint64_t* row, int lo) {
    const int word = lo >> 6, shift = lo & 63;
    if (unsigned(word) < 3) return shift ? row[word] >> shift | row[word + 1] << (64 - shift) : row[word];
    uint64_t bits = word >= 0 && word < 4 ? row[word] >> shift : 0;
    if (shift && word + 1 >= 0 && word + 1 < 4) bits |= row[word + 1] << (64 - shift);
    return bits;
}

// A row of the colour space along blue, as green and red apart from a
// colour's own, with the least distance its colours can have.
struct RowOffset {
    int8_t green;
    int8_t red;
    uint16_t distance;
};

constexpr uint32_t kNoKey = UINT32_MAX;

// How far the search along rows looks at grid resolutions 8, 7 and 6 (at
// most 960: every colour within it lies within 31 blues of the colour).
constexpr uint32_t kRowReachOf[3] = {101, 160, 288};

inline uint32_t Square(int d) { return uint32_t(d * d); }

// The live colours and the grid of colour cells over them. The live colours
// are a bitmap of the colour space, bit k for key k, so that a row of 256
// blues of one green and red is 4 words. The grid divides the space into
// cells along green, red and blue (a green cell w wide, a red one 2w and a
// blue one 4w); one word per row of cells along blue has a bit set for each
// cell that holds a live colour, so that a search passes over empty cells a
// row at a time. One byte per row of the colour space has a bit set for each
// 32 blues that hold a live colour, so that the search along rows passes
// over empty rows without reading them.
class Grid {
public:
    // `live` starts as a copy of the used colours; the used colours and
    // their rank stay as they are, to find the node of a colour. `blocks`
    // holds a byte per row of the colour space, all 0.
    Grid(EngineState& e, uint64_t* live, uint64_t* occupied, uint8_t* blocks)
        : e_(&e), live_(live), occupied_(occupied), blocks_(blocks), keys_(e.nodeKeys.data), nodes_(e.nodes.data),
          nodeCount_(e.nodeCount) {
        std::copy_n(e.usedBits.data, kColorSpace / 64, live_);
        for (size_t i = 0; i < nodeCount_; ++i) blocks_[keys_[i] >> 8] |= uint8_t(1 << (Blue(keys_[i]) >> 5));
    }

    // Sets the grid's resolution and marks the cells of the live colours.
    void SetResolution(int bits) {
        bits_ = bits;
        e_->gridBits = bits;
        dims_[0] = 1 << bits_;
        dims_[1] = 1 << (bits_ - 1);
        dims_[2] = 1 << (bits_ - 2);
        shift_[0] = 8 - bits_;
        shift_[1] = 9 - bits_;
        shift_[2] = 10 - bits_;
        // The rows around a colour, nearest first, that the search along
        // rows looks at: those within `rowReach_`, beyond which it leaves the
        // search to the cells.
        rowReach_ = std::min<uint32_t>(kRowReachOf[8 - bits_], 960);
        rowCount_ = 0;
        for (int g = -8; g <= 8; ++g)
            for (int r = -16; r <= 16; ++r)
                if (uint32_t d = uint32_t(16 * g * g + 4 * r * r); d <= rowReach_)
                    rows_[rowCount_++] = RowOffset{int8_t(g), int8_t(r), uint16_t(d)};
        std::sort(rows_, rows_ + rowCount_,
                  [](const RowOffset& a, const RowOffset& b) { return a.distance < b.distance; });
        std::fill_n(occupied_, RowWords(), uint64_t(0));
        for (size_t i = 0; i < nodeCount_; ++i) {
            if (nodes_[i].Merged()) continue;
            int c[3];
            CellOf(keys_[i], c);
            occupied_[RowIndex(c[0], c[1])] |= uint64_t(1) << c[2];
        }
    }

    // Row words the occupancy needs at a resolution.
    static size_t RowWordsFor(int bits) { return size_t(1) << (2 * bits - 1); }
    size_t RowWords() const { return RowWordsFor(bits_); }

    // Finds the nearest other live colour of node `index`, of colour `key`:
    // its `nearest` and `distance`. No live colour lies nearer than `least`.
    void FindNearest(uint32_t index, uint32_t key, uint32_t least = 0) const {
        uint32_t best = kNoKey;
        uint32_t bestDistance = kNoDistance;
        if (least <= 1 && Blue(key) > 0 && Live(key - 1)) {
            // Nothing is nearer than the next blue, the one below first.
            best = key - 1, bestDistance = 1;
        } else if (least <= 1 && Blue(key) < 255 && Live(key + 1)) {
            best = key + 1, bestDistance = 1;
        } else if (least > rowReach_ || !FindNearBy(key, best, bestDistance)) {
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

    // Finds the nearest of node `index` again after its nearest went:
    // colours only ever leave, so none lies nearer than that one did.
    void FindNearestAgain(uint32_t index, uint32_t key) const {
        const NodeState& node = nodes_[index];
        FindNearest(index, key, node.nearest == NodeState::kNone ? 0 : node.distance);
    }

    // The node of colour `key` is merged away: the colour leaves the live
    // colours.
    void Remove(uint32_t key) const {
        live_[key >> 6] &= ~(uint64_t(1) << (key & 63));
        if (!(live_[key >> 6] >> (key & 32) & 0xFFFFFFFFu)) blocks_[key >> 8] &= uint8_t(~(1 << (Blue(key) >> 5)));
        int c[3];
        CellOf(key, c);
        if (!CellHoldsOther(c, key)) occupied_[RowIndex(c[0], c[1])] &= ~(uint64_t(1) << c[2]);
    }

    // Whether a colour is live (not merged away).
    bool Live(uint32_t key) const { return live_[key >> 6] >> (key & 63) & 1; }

    // Fetches what finding the node of colour `key` reads (nothing for no
    // colour).
    void FetchNodeOf(uint32_t key) const {
        if (key >= kColorSpace) return;
        __builtin_prefetch(&e_->usedBits.data[key >> 6]);
        __builtin_prefetch(&e_->rank.data[key >> 6]);
    }

    // The node of a live colour.
    uint32_t NodeOf(uint32_t key) const { return uint32_t(FindNode(*e_, key)); }

private:
    size_t RowIndex(int g, int r) const { return size_t(g) * size_t(dims_[1]) + size_t(r); }
    size_t CellIndex(int g, int r, int b) const { return RowIndex(g, r) * size_t(dims_[2]) + size_t(b); }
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
    // The half of the first cube of cells around cell `c` (1 for the cells
    // next to it) that holds a live colour other than `key`; 0 when none
    // does. A cell lies in the cubes of halves from the greatest of its
    // distances from `c` along the axes on: rows of cells along blue are
    // looked at in rings around `c`, each for its occupied cell nearest
    // `c`, until no ring can hold a nearer one.
    int FirstCube(const int c[3], uint32_t key) const {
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
    // How many cells from cell `b` the occupied cell of `cells` nearest it
    // lies (`cells` not 0).
    static int CellsAway(uint64_t cells, int b) {
        const uint64_t below = cells & CellRange(0, b), above = cells >> b;
        const int down = below ? b - (63 - std::countl_zero(below)) : 64;
        const int up = above ? std::countr_zero(above) : 64;
        return std::min(down, up);
    }
    // The live bits of the blues of cell column `b` in the row of `red` and
    // `green`, lowest blue in bit 0.
    uint64_t CellBlues(int red, int green, int b) const {
        const int blue = b << shift_[2];
        const uint64_t mask = (uint64_t(1) << (1 << shift_[2])) - 1;
        return live_[(size_t(red) << 10 | size_t(green) << 2) + size_t(blue >> 6)] >> (blue & 63) & mask;
    }

    // Looks at every live colour of the cells of `box` that lie outside
    // `inner`, cells in green, red, blue order and the colours of a cell in
    // key order, keeping the first of the least distance. Planes, rows and
    // cells that cannot hold a strictly nearer colour are passed over.
    void Scan(const CellBox& box, const CellBox& inner, uint32_t key, uint32_t& best,
              uint32_t& bestDistance) const {
        const int own[3] = {Green(key), Red(key), Blue(key)};
        auto gap = [&](int axis, int cell) {
            int lo = cell << shift_[axis], hi = lo + (1 << shift_[axis]) - 1;
            return Square(own[axis] < lo ? lo - own[axis] : own[axis] > hi ? own[axis] - hi : 0);
        };
        for (int g = box.lo[0]; g <= box.hi[0]; ++g) {
            uint32_t dg = 16 * gap(0, g);
            if (dg >= bestDistance) continue;
            bool gInside = g >= inner.lo[0] && g <= inner.hi[0];
            for (int r = box.lo[1]; r <= box.hi[1]; ++r) {
                uint32_t dr = dg + 4 * gap(1, r);
                if (dr >= bestDistance) continue;
                bool rowInside = gInside && r >= inner.lo[1] && r <= inner.hi[1];
                // The occupied cells of the row in the box and outside
                // `inner`, in increasing blue.
                uint64_t cells = occupied_[RowIndex(g, r)] & CellRange(box.lo[2], box.hi[2]);
                if (rowInside && inner.lo[2] <= inner.hi[2]) cells &= ~CellRange(inner.lo[2], inner.hi[2]);
                for (; cells; cells &= cells - 1) {
                    const int b = std::countr_zero(cells);
                    const uint32_t db = gap(2, b);
                    if (dr + db >= bestDistance) continue;
                    // The cell's colours in key order: red, then green, then
                    // blue. That order is our choice: it decides which of
                    // colours at one distance a colour is merged into (the
                    // lowest key of the first cell), and the search along
                    // rows (TieBefore) keeps the same.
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

    // The nearest live colour within `rowReach_`, looked up row by row
    // around the colour: false when there is none, or when the cell search
    // could choose another. That search looks in ever larger cubes of cells
    // around the colour's own and then, for a nearer colour, in the cells
    // around that cube; it keeps the nearest colour, of equal distances the
    // first in cell order (green, red, blue), then key order, one in the
    // first cube that holds any before one outside it. When the cells next
    // to the colour's own hold another colour, that first cube is theirs,
    // and it matters only when colours lie at one distance; the same colour
    // is chosen here.
    bool FindNearBy(uint32_t key, uint32_t& best, uint32_t& bestDistance) const {
        const int g = Green(key), r = Red(key), b = Blue(key);
        int own[3];
        CellOf(key, own);
        uint32_t limit = rowReach_;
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
        for (int i = 0; i < rowCount_; ++i) {
            const RowOffset& o = rows_[i];
            if (o.distance > limit) break;
            const int gg = g + o.green, rr = r + o.red;
            if (unsigned(gg) > 255 || unsigned(rr) > 255) continue;
            if (!(blocks_[size_t(rr) << 8 | size_t(gg)] & near)) continue;  // no colour near in the row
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
    // Whether colour `k` lies beyond the cells next to cell `own`.
    bool OutsideNextCells(const int own[3], uint32_t k) const {
        int c[3];
        CellOf(k, c);
        return std::abs(c[0] - own[0]) > 1 || std::abs(c[1] - own[1]) > 1 || std::abs(c[2] - own[2]) > 1;
    }
    // Whether cell `own` and the cells next to it hold a live colour other
    // than `key`.
    bool NextCellsHoldOther(const int own[3], uint32_t key) const {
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
    // Whether cell `c` holds a live colour other than `key`.
    bool CellHoldsOther(const int c[3], uint32_t key) const {
        const int red = c[1] << shift_[1], green = c[0] << shift_[0];
        for (int dr = 0; dr < 1 << shift_[1]; ++dr) {
            for (int dg = 0; dg < 1 << shift_[0]; ++dg) {
                uint64_t blues = CellBlues(red + dr, green + dg, c[2]);
                if (Red(key) == red + dr && Green(key) == green + dg)
                    blues &= ~(uint64_t(1) << (Blue(key) - (c[2] << shift_[2])));
                if (blues) return true;
            }
        }
        return false;
    }
    // Of two colours at one distance from a colour of cell `own`, whether
    // `a` comes first: one in the cells next to `own` before one beyond
    // them, then cell order, then key order.
    bool TieBefore(const int own[3], uint32_t a, uint32_t b) const {
        const bool outA = OutsideNextCells(own, a), outB = OutsideNextCells(own, b);
        if (outA != outB) return outB;
        int ca[3], cb[3];
        CellOf(a, ca);
        CellOf(b, cb);
        const size_t ia = CellIndex(ca[0], ca[1], ca[2]), ib = CellIndex(cb[0], cb[1], cb[2]);
        return ia != ib ? ia < ib : a < b;
    }

    EngineState* e_;
    uint64_t* live_;
    uint64_t* occupied_;
    uint8_t* blocks_;
    const uint32_t* keys_;
    NodeState* nodes_;
    size_t nodeCount_;
    int bits_ = 0;
    int dims_[3] = {};
    int shift_[3] = {};
    uint32_t rowReach_ = 0;
    int rowCount_ = 0;
    RowOffset rows_[17 * 33];
};

// One place in the cost order. An entry goes stale when its node's cost
// rises (the node is then queued again at its present cost).
struct CostEntry {
    uint64_t cost;
    uint32_t node;
    uint32_t key;  // the node's colour, at hand without a look-up
};

// A node and its colour.
struct NodeKey {
    uint32_t node;
    uint32_t key;
};

// Cost order: cheapest first, equal costs by decreasing key (the nodes are
// in increasing key order).
inline bool Before(const CostEntry& a, const CostEntry& b) {
    return a.cost != b.cost ? a.cost < b.cost : a.node > b.node;
}

// Sorts `entries`, given in decreasing node order, by increasing cost:
// sorting by digits of the cost from the lowest, each pass stable, keeps
// equal costs in decreasing node order. `spare` holds as many entries; the
// sorted entries end in either, which `entries` then points to.
void SortByCost(CostEntry*& entries, CostEntry*& spare, size_t count) {
    constexpr int kDigitBits = 11;
    constexpr size_t kBuckets = size_t(1) << kDigitBits;
    uint64_t any = 0;
    for (size_t i = 0; i < count; ++i) any |= entries[i].cost;
    const int digits = (std::bit_width(any) + kDigitBits - 1) / kDigitBits;
    std::vector<uint32_t> counts(size_t(digits) * kBuckets);
    for (size_t i = 0; i < count; ++i)
        for (int d = 0; d < digits; ++d) ++counts[size_t(d) * kBuckets + (entries[i].cost >> (d * kDigitBits) & (kBuckets - 1))];
    for (int d = 0; d < digits; ++d) {
        uint32_t* bucket = &counts[size_t(d) * kBuckets];
        const int shift = d * kDigitBits;
        if (bucket[entries[0].cost >> shift & (kBuckets - 1)] == count) continue;  // one digit for all
        uint32_t start = 0;
        for (size_t b = 0; b < kBuckets; ++b) start += std::exchange(bucket[b], start);
        for (size_t i = 0; i < count; ++i) spare[bucket[entries[i].cost >> shift & (kBuckets - 1)]++] = entries[i];
        std::swap(entries, spare);
    }
}

// Sorts `batch` by increasing node: a large one by digits of the node from
// the lowest, each pass stable, through `spare` (as many entries); a small
// one by comparing. The nodes are below 2^nodeBits.
void SortByNode(NodeKey* batch, NodeKey* spare, size_t count, int nodeBits) {
    constexpr size_t kSmall = 512;
    constexpr int kDigitBits = 12;
    constexpr uint32_t kDigits = uint32_t(1) << kDigitBits;
    if (count < kSmall) {
        std::sort(batch, batch + count, [](const NodeKey& a, const NodeKey& b) { return a.node < b.node; });
        return;
    }
    uint32_t counts[kDigits];
    NodeKey* from = batch;
    NodeKey* to = spare;
    for (int shift = 0; shift < nodeBits; shift += kDigitBits) {
        std::fill_n(counts, kDigits, 0u);
        for (size_t i = 0; i < count; ++i) ++counts[from[i].node >> shift & (kDigits - 1)];
        uint32_t start = 0;
        for (uint32_t d = 0; d < kDigits; ++d) start += std::exchange(counts[d], start);
        for (size_t i = 0; i < count; ++i) to[counts[from[i].node >> shift & (kDigits - 1)]++] = from[i];
        std::swap(from, to);
    }
    if (from != batch) std::copy_n(from, count, batch);
}

// The cost order: the first order sorted once and read from the front, and
// the nodes queued again after their cost rose. A live node's cost only ever
// rises, so its entry, at a cost not above the node's own, comes up no later
// than its true place: only then is it queued again at its present cost,
// once for however many merges raised it. The merge puts back the nodes it
// takes but does not merge the same way. So a live node has at most one
// entry, a node merged away none, and a node is queued again above the cost
// that came up last. The queued entries lie in buckets by the highest bit in
// which their cost differs from that cost; when the least cost of the
// lowest bucket comes up, its entries of that cost are put in order and the
// others spread over the lower buckets. An entry so moves only a few times,
// and buckets are read straight through.
class CostOrder {
public:
    // `comingUp` and `spare` hold as many entries as there are nodes.
    CostOrder(const NodeState* nodes, const CostEntry* sorted, size_t count, NodeKey* comingUp, NodeKey* spare)
        : nodes_(nodes), sorted_(sorted), count_(count), comingUp_(comingUp), spare_(spare),
          nodeBits_(std::bit_width(count)) {}

    // The cheapest entry that stands at its node's cost, or false when none
    // is left at or below `limit`. Nothing dearer than `limit` comes up.
    bool Peek(CostEntry& top, uint64_t limit) {
        for (;;) {
            const CostEntry* s = next_ < count_ ? &sorted_[next_] : nullptr;
            // The nodes come in no order: those a few entries ahead are
            // fetched while these are looked at.
            if (next_ + kAhead < count_) __builtin_prefetch(&nodes_[sorted_[next_ + kAhead].node]);
            if (comingUpSize_ > kAhead) __builtin_prefetch(&nodes_[comingUp_[comingUpSize_ - 1 - kAhead].node]);
            CostEntry queued;
            const Source from = FirstQueued(s, limit, queued);
            if (s && (from == Source::None || Before(*s, queued))) {
                top = *s;
                source_ = Source::Sorted;
            } else if (from != Source::None) {
                top = queued;
                source_ = from;
            } else {
                return false;
            }
            if (top.cost > limit) return false;
            const uint64_t cost = MergeCost(nodes_[top.node]);
            if (cost == top.cost) return true;
            Drop();
            Queue(NodeKey{top.node, top.key}, cost);
        }
    }
    // Removes the entry Peek gave.
    void Drop() {
        if (source_ == Source::Sorted) ++next_;
        else if (source_ == Source::ComingUp) --comingUpSize_;
    }

    // Puts a node without an entry back at `cost`, which must lie above the
    // cost that came up last.
    void Queue(const NodeKey& node, uint64_t cost) { Put(CostEntry{cost, node.node, node.key}); }

private:
    enum class Source { None, Sorted, ComingUp, Waiting };
    static constexpr size_t kAhead = 16;

    void Put(const CostEntry& entry) {
        const int b = std::bit_width(entry.cost ^ last_) - 1;  // 0 .. 63
        const uint64_t bit = uint64_t(1) << b;
        if (!(filled_ & bit) || entry.cost < least_[b]) least_[b] = entry.cost;
        filled_ |= bit;
        buckets_[b].push_back(entry);
    }

    // The first of the queued entries in `first`. The cost of the lowest
    // bucket comes up only when it is not above `limit` nor the first
    // sorted entry's `s`: no node is queued again at that cost after, so the
    // entries of that cost stay in order.
    Source FirstQueued(const CostEntry* s, uint64_t limit, CostEntry& first) {
        if (comingUpSize_) {
            first = CostEntry{last_, comingUp_[comingUpSize_ - 1].node, comingUp_[comingUpSize_ - 1].key};
            return Source::ComingUp;
        }
        if (!filled_) return Source::None;
        const int b = std::countr_zero(filled_);
        first = CostEntry{least_[b], 0, 0};
        if (first.cost > limit || (s && s->cost < first.cost)) return Source::Waiting;
        last_ = first.cost;
        filled_ &= ~(uint64_t(1) << b);
        // Every entry of bucket b agrees with the new least cost on bit b and
        // above, so Put files the others into lower buckets only.
        for (const CostEntry& entry : buckets_[b]) {
            if (entry.cost == last_) comingUp_[comingUpSize_++] = NodeKey{entry.node, entry.key};
            else Put(entry);
        }
        buckets_[b].clear();  // keeps its room
        // Equal costs come by decreasing node: in increasing node order,
        // taken from the end.
        SortByNode(comingUp_, spare_, comingUpSize_, nodeBits_);
        for (size_t i = 1; i <= std::min(kAhead, comingUpSize_); ++i)
            __builtin_prefetch(&nodes_[comingUp_[comingUpSize_ - i].node]);
        first.node = comingUp_[comingUpSize_ - 1].node;
        first.key = comingUp_[comingUpSize_ - 1].key;
        return Source::ComingUp;
    }

    const NodeState* nodes_;
    const CostEntry* sorted_;
    size_t count_;
    size_t next_ = 0;
    NodeKey* comingUp_;
    NodeKey* spare_;
    int nodeBits_;
    size_t comingUpSize_ = 0;
    uint64_t last_ = 0;   // the cost that came up last from the buckets
    uint64_t filled_ = 0; // bit b: bucket b holds an entry
    uint64_t least_[64] = {};
    std::vector<CostEntry> buckets_[64];
    Source source_ = Source::None;
};

// The nearest survivor of any colour (the first of equal distances),
// through the survivors that can be nearest to some colour of its cell:
// those whose least distance to the cell is not above the greatest distance
// of the best survivor. Each cell's list is gathered the first time a colour
// of it is asked for, from the list of the cell twice as wide around it
// (none of the others can be nearest in the smaller cell either), the
// coarsest from all survivors.
class SurvivorCandidates {
public:
    SurvivorCandidates(const uint32_t* survivorKeys, size_t count, int gridBits) : count_(count) {
        for (int bits = std::max(gridBits - 2, 2); bits <= gridBits; ++bits) {
            Level& level = levels_.emplace_back();
            level.bits = bits;
            level.shift[0] = 8 - bits;
            level.shift[1] = 9 - bits;
            level.shift[2] = 10 - bits;
            level.lists.assign(size_t(1) << (3 * bits - 3), List{});
        }
        for (size_t i = 0; i < count_; ++i) all_[i] = survivorKeys[i] << 8 | uint32_t(i);
    }

    // The survivor's place in the list given; -1 when there is none.
    int Nearest(uint32_t key) {
        const List& list = ListOf(levels_.size() - 1, key);
        const uint32_t* pool = levels_.back().pool.data() + list.start;
        // The least distance; of equal ones the first survivor (the lowest
        // palette index), our choice for a colour exactly between two.
        uint64_t best = UINT64_MAX;
        for (int32_t i = 0; i < list.count; ++i)
            best = std::min(best, uint64_t(ColorDistance(key, pool[i] >> 8)) << 8 | (pool[i] & 0xFF));
        return best == UINT64_MAX ? -1 : int(best & 0xFF);
    }

private:
    struct List {
        int32_t start = -1;
        int32_t count = 0;
    };
    // Cells of one size; each survivor in a list as key << 8 | place.
    struct Level {
        int bits = 0;
        int shift[3] = {};
        std::vector<List> lists;
        std::vector<uint32_t> pool;
    };

    const List& ListOf(size_t depth, uint32_t key) {
        Level& level = levels_[depth];
        const int c[3] = {Green(key) >> level.shift[0], Red(key) >> level.shift[1], Blue(key) >> level.shift[2]};
        const size_t cell = size_t(c[0]) << (2 * level.bits - 3) | size_t(c[1]) << (level.bits - 2) | size_t(c[2]);
        if (level.lists[cell].start < 0) {
            if (depth == 0) {
                level.lists[cell] = Gather(level, c, all_, count_);
            } else {
                const List& wider = ListOf(depth - 1, key);
                level.lists[cell] = Gather(level, c, levels_[depth - 1].pool.data() + wider.start, size_t(wider.count));
            }
        }
        return level.lists[cell];
    }

    List Gather(Level& level, const int c[3], const uint32_t* candidates, size_t count) {
        static constexpr int kWeights[3] = {16, 4, 1};
        uint64_t minD[256];
        uint64_t limit = UINT64_MAX;
        for (size_t i = 0; i < count; ++i) {
            uint32_t k = candidates[i] >> 8;
            int v[3] = {Green(k), Red(k), Blue(k)};
            uint64_t least = 0, most = 0;
            for (int a = 0; a < 3; ++a) {
                int lo = c[a] << level.shift[a], hi = lo + (1 << level.shift[a]) - 1;
                int near = v[a] < lo ? lo - v[a] : v[a] > hi ? v[a] - hi : 0;
                int far = std::max(std::abs(v[a] - lo), std::abs(v[a] - hi));
                least += uint64_t(kWeights[a] * near * near);
                most += uint64_t(kWeights[a] * far * far);
            }
            minD[i] = least;
            limit = std::min(limit, most);
        }
        List list{int32_t(level.pool.size()), 0};
        for (size_t i = 0; i < count; ++i)
            if (minD[i] <= limit) level.pool.push_back(candidates[i]), ++list.count;
        return list;
    }

    size_t count_;
    uint32_t all_[256] = {};
    std::vector<Level> levels_;
};

}  // namespace

bool MergeNodes() {
    EngineState& e = Engine();
    const size_t n = e.nodeCount;
    const size_t target = size_t(e.target);
    if (n == 0 || target == 0) return false;
    NodeState* nodes = e.nodes.data;
    const uint32_t* keys = e.nodeKeys.data;

    const int firstBits = GridBitsFor(n);
    EngineBlock<uint64_t> live, occupied;
    EngineBlock<uint8_t> blocks;
    EngineBlock<CostEntry> sorted, spare;
    EngineBlock<NodeKey> run, comingUp, comingUpSpare;
    if (!live.Allocate(kColorSpace / 64) || !blocks.Allocate(kColorSpace / 256) ||
        !occupied.Allocate(Grid::RowWordsFor(firstBits)) ||
        !sorted.Allocate(n) || !spare.Allocate(n))
        return false;
    Grid grid(e, live.data, occupied.data, blocks.data);
    grid.SetResolution(firstBits);
    for (size_t i = 0; i < n; ++i) grid.FindNearest(uint32_t(i), keys[i]);

    CostEntry* order0 = sorted.data;
    CostEntry* other = spare.data;
    try {
        for (size_t i = 0; i < n; ++i) {
            const size_t node = n - 1 - i;
            order0[i] = CostEntry{MergeCost(nodes[node]), uint32_t(node), keys[node]};
        }
        SortByCost(order0, other, n);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The sort's spare room goes before the order's own is had.
    (order0 == sorted.data ? spare : sorted).Release();
    if (!run.Allocate(n) || !comingUp.Allocate(n) || !comingUpSpare.Allocate(n)) return false;
    CostOrder order(nodes, order0, n, comingUp.data, comingUpSpare.data);

    // A node is merged only while its cost is the least of all. Its entry
    // in the order can only lag behind its cost: absorbing raises the
    // weight at once, but the distance stays that to a nearest colour which
    // may have gone since. So a node taken whose nearest went is searched
    // again, and one whose cost is now above the run's goes back into the
    // order instead of being merged: a colour that absorbed its neighbours
    // is never carried off to a far one at the cost of its first, short
    // step.
    const auto nearestGone = [&](const NodeState& node) {
        return node.nearest != NodeState::kNone && !grid.Live(node.nearest);
    };
    constexpr size_t kRunAhead = 8;
    size_t remaining = n;
    try {
        while (remaining > target) {
            // The run: every node of the smallest cost, but never past the
            // target; taken from the end of the order, last first. No dearer
            // cost comes up before the run is merged, since its members may
            // go back below it.
            CostEntry top;
            uint64_t runCost = kNoCost;
            size_t runLength = 0;
            while (runLength < remaining - target && order.Peek(top, runCost)) {
                order.Drop();
                NodeState& node = nodes[top.node];
                if (nearestGone(node)) {
                    grid.FindNearestAgain(top.node, top.key);
                    if (const uint64_t cost = MergeCost(node); cost != top.cost) {
                        order.Queue(NodeKey{top.node, top.key}, cost);
                        continue;
                    }
                }
                runCost = top.cost;
                run[runLength++] = NodeKey{top.node, top.key};
            }
            if (runLength == 0) break;
            for (size_t k = 0; k < runLength; ++k) {
                // The members lie anywhere, and so do the nodes they go
                // into: while one is merged, those a few places on are
                // fetched in steps, the member, then what finding the node
                // of its nearest colour reads, then that node.
                if (k + 3 * kRunAhead < runLength) __builtin_prefetch(&nodes[run[k + 3 * kRunAhead].node]);
                if (k + 2 * kRunAhead < runLength) grid.FetchNodeOf(nodes[run[k + 2 * kRunAhead].node].nearest);
                if (k + kRunAhead < runLength) {
                    const uint32_t nearest = nodes[run[k + kRunAhead].node].nearest;
                    if (nearest < NodeState::kNone) __builtin_prefetch(&nodes[grid.NodeOf(nearest)]);
                }
                const NodeKey member = run[k];
                NodeState& node = nodes[member.node];
                if (nearestGone(node)) grid.FindNearestAgain(member.node, member.key);
                if (node.nearest == NodeState::kNone) continue;  // the only node left
                // A member that absorbed another member of the run, or whose
                // nearest was merged within the run and lies farther now,
                // costs more than the run: back into the order.
                if (const uint64_t cost = MergeCost(node); cost != runCost) {
                    order.Queue(member, cost);
                    continue;
                }
                nodes[grid.NodeOf(node.nearest)].weight += node.weight;
                grid.Remove(member.key);
                node.nearest = NodeState::kMergedAway;
                node.weight = 0;
                --remaining;
                if (remaining == 8192 && e.gridBits > 7) grid.SetResolution(7);
                else if (remaining == 2048 && e.gridBits > 6) grid.SetResolution(6);
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    sorted.Release();
    spare.Release();
    run.Release();
    comingUp.Release();
    comingUpSpare.Release();
    occupied.Release();
    live.Release();
    blocks.Release();

    // The survivors, costliest first (equal costs by increasing key), take
    // the palette indices 0 .. target - 1.
    size_t survivors = 0;
    for (size_t i = 0; i < n && survivors < 256; ++i)
        if (!nodes[i].Merged()) e.survivors[survivors++] = uint32_t(i);
    std::sort(e.survivors, e.survivors + survivors, [&](uint32_t a, uint32_t b) {
        const uint64_t ca = MergeCost(nodes[a]), cb = MergeCost(nodes[b]);
        return ca != cb ? ca > cb : a < b;
    });
    uint32_t survivorKeys[256];
    for (size_t i = 0; i < survivors; ++i) {
        e.positions[e.survivors[i]] = uint8_t(i);
        survivorKeys[i] = keys[e.survivors[i]];
    }
    e.target = int32_t(survivors);

    // Every merged colour takes the index of its nearest survivor.
    try {
        SurvivorCandidates nearest(survivorKeys, survivors, e.gridBits);
        for (size_t i = 0; i < n; ++i) {
            if (!nodes[i].Merged()) continue;
            const int s = nearest.Nearest(keys[i]);
            e.positions[i] = s >= 0 ? uint8_t(s) : 0;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace reduce
