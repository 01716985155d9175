// The merge's cost order: the colours cheapest first, read from an order
// sorted once and from buckets of the colours queued again after their
// cost rose.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/color_reduce_cost.h"
#include "imaging/color_reduce_sort.h"

namespace reduce {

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

}  // namespace reduce
