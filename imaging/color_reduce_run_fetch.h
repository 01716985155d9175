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

// While member `k` of `run` is merged: three steps on, the member's node
// and its live bit, which leaving clears; two steps on, the live bit of its
// nearest colour, which tells whether that one is still there, and what
// finding the node of that colour reads; one step on, that node. Always
// inlined: a call of a function that only fetches would be dropped.
[[gnu::always_inline]] inline void FetchRunAhead(const NodeKey* run, size_t k, size_t runLength, const NodeState* nodes, const Grid& grid) {
    if (k + 3 * kRunAhead < runLength) {
        __builtin_prefetch(&nodes[run[k + 3 * kRunAhead].node]);
        grid.FetchLive(run[k + 3 * kRunAhead].key);
    }
    if (k + 2 * kRunAhead < runLength) {
        const uint32_t nearest = nodes[run[k + 2 * kRunAhead].node].nearest;
        grid.FetchLive(nearest);
        grid.FetchNodeOf(nearest);
    }
    if (k + kRunAhead < runLength) {
        const uint32_t nearest = nodes[run[k + kRunAhead].node].nearest;
        if (nearest < NodeState::kNone) __builtin_prefetch(&nodes[grid.NodeOf(nearest)]);
    }
}

}  // namespace reduce
