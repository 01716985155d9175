// The merge's two radix sorts: the first cost order by cost, and a batch of
// colours of one cost by node.
#pragma once

#include <cstddef>

#include "imaging/color_reduce_cost.h"

namespace reduce {

// Sorts `entries`, given in decreasing node order, by increasing cost:
// sorting by digits of the cost from the lowest, each pass stable, keeps
// equal costs in decreasing node order. `spare` holds as many entries; the
// sorted entries end in either, which `entries` then points to.
void SortByCost(CostEntry*& entries, CostEntry*& spare, size_t count);

// Sorts `batch` by increasing node: a large one by digits of the node from
// the lowest, each pass stable, through `spare` (as many entries); a small
// one by comparing, a few by insertion. The nodes are below 2^nodeBits.
void SortByNode(NodeKey* batch, NodeKey* spare, size_t count, int nodeBits);

}  // namespace reduce
