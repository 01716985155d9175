// The fetch-ahead schedule of a merge run: the members of a run lie anywhere
// in the nodes, and so do the nodes they go into, so while one member is
// merged those a few places on are fetched in steps.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/color_reduce_cost.h"
#include "imaging/color_reduce_grid.h"

namespace reduce {

// How many members apart the steps are.
constexpr size_t kRunAhead = 8;

// While member `k` of `run` is merged: three steps on, the member's node;
// two steps on, what finding the node of its nearest colour reads; one step
// on, that node.
inline void FetchRunAhead(const NodeKey* run, size_t k, size_t runLength, const NodeState* nodes, const Grid& grid) {
    if (k + 3 * kRunAhead < runLength) __builtin_prefetch(&nodes[run[k + 3 * kRunAhead].node]);
    if (k + 2 * kRunAhead < runLength) grid.FetchNodeOf(nodes[run[k + 2 * kRunAhead].node].nearest);
    if (k + kRunAhead < runLength) {
        const uint32_t nearest = nodes[run[k + kRunAhead].node].nearest;
        if (nearest < NodeState::kNone) __builtin_prefetch(&nodes[grid.NodeOf(nearest)]);
    }
}

}  // namespace reduce
