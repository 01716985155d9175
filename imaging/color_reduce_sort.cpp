// The merge's two radix sorts (see the header).
#include "imaging/color_reduce_sort.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

namespace reduce {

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

void SortByNode(NodeKey* batch, NodeKey* spare, size_t count, int nodeBits) {
    constexpr size_t kFew = 32, kSmall = 512;
    constexpr int kMostDigitBits = 12;
    if (count < kFew) {
        // A few, the most often one or two: straight insertion.
        for (size_t i = 1; i < count; ++i) {
            const NodeKey entry = batch[i];
            size_t j = i;
            for (; j > 0 && batch[j - 1].node > entry.node; --j) batch[j] = batch[j - 1];
            batch[j] = entry;
        }
        return;
    }
    // As few passes as digits of at most 12 bits take, the digits as
    // narrow as those passes allow: fewer buckets to count and clear. A
    // batch of fewer entries than either 512 or the buckets is compared.
    const int passes = std::max(1, (nodeBits + kMostDigitBits - 1) / kMostDigitBits);
    const int digitBits = std::max(1, (nodeBits + passes - 1) / passes);
    const uint32_t digits = uint32_t(1) << digitBits;
    if (count < std::min<size_t>(kSmall, digits)) {
        std::sort(batch, batch + count, [](const NodeKey& a, const NodeKey& b) { return a.node < b.node; });
        return;
    }
    uint32_t counts[uint32_t(1) << kMostDigitBits];
    NodeKey* from = batch;
    NodeKey* to = spare;
    for (int shift = 0; shift < nodeBits; shift += digitBits) {
        std::fill_n(counts, digits, 0u);
        for (size_t i = 0; i < count; ++i) ++counts[from[i].node >> shift & (digits - 1)];
        uint32_t start = 0;
        for (uint32_t d = 0; d < digits; ++d) start += std::exchange(counts[d], start);
        for (size_t i = 0; i < count; ++i) to[counts[from[i].node >> shift & (digits - 1)]++] = from[i];
        std::swap(from, to);
    }
    if (from != batch) std::copy_n(from, count, batch);
}

}  // namespace reduce
