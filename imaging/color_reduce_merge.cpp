// The colour-reduction engine's merge: the cheapest colour is merged into its
// nearest neighbour until the target count remains, then every colour takes
// the palette index of its nearest survivor. The pieces it works with: the
// live colours and their search (color_reduce_grid.h), the cost order
// (color_reduce_cost_order.h), the run's fetch-ahead
// (color_reduce_run_fetch.h) and the survivors' lists
// (color_reduce_survivors.h).
#include <algorithm>
#include <cstdint>
#include <new>

#include "imaging/color_reduce_cost.h"
#include "imaging/color_reduce_cost_order.h"
#include "imaging/color_reduce_grid.h"
#include "imaging/color_reduce_run_fetch.h"
#include "imaging/color_reduce_sort.h"
#include "imaging/color_reduce_state.h"
#include "imaging/color_reduce_survivors.h"

namespace reduce {

bool MergeNodes() {
    EngineState& e = Engine();
    const size_t n = e.nodeCount;
    const size_t target = size_t(e.target);
    if (n == 0 || target == 0) return false;
    NodeState* nodes = e.nodes.data;
    const uint32_t* keys = e.nodeKeys.data;

    const int firstBits = GridBitsFor(n);
    EngineBlock<CostEntry> sorted, spare;
    EngineBlock<NodeKey> run, comingUp, comingUpSpare;
    Grid grid(e);
    if (!grid.Allocate() || !sorted.Allocate(n) || !spare.Allocate(n)) return false;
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
                FetchRunAhead(run.data, k, runLength, nodes, grid);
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

    // The survivors, costliest first (equal costs by increasing key), take
    // the palette indices 0 .. target - 1.
    size_t survivors = 0;
    for (size_t i = 0; i < n && survivors < 256; ++i)
        if (!nodes[i].Merged()) e.survivors[survivors++] = uint32_t(i);
    grid.Release(e.survivors, survivors);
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

