// What merging a colour away costs, and the entries of the merge's cost
// order: a node's cost, the entry that places it, and the order of entries.
#pragma once

#include <cmath>
#include <cstdint>

#include "imaging/color_reduce_state.h"

namespace reduce {

// The roots of 4 times the distances below 64, by which near colours lose.
struct NearRoots {
    double root[64];
    NearRoots() {
        for (int d = 0; d < 64; ++d) root[d] = std::sqrt(4.0 * double(d));
    }
};
inline const NearRoots kNearRoots;

// What merging a colour away would lose: its distance to its nearest
// colour, by its weight.
inline uint64_t MergeCost(const NodeState& node) {
    if (node.distance == kNoDistance) return kNoCost;
    if (uint64_t(node.distance) * 4 >= 256) return node.weight * node.distance / 4;
    return uint64_t(kNearRoots.root[node.distance] * double(node.weight));
}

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

}  // namespace reduce
