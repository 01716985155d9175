// The survivor each merged colour takes the palette index of (see the
// header).
#include "imaging/color_reduce_survivors.h"

#include <algorithm>
#include <cstdlib>

#include "imaging/color_reduce_state.h"

namespace reduce {

SurvivorCandidates::SurvivorCandidates(const uint32_t* survivorKeys, size_t count, int gridBits) : count_(count) {
    // There are at most three levels, each one bit per channel finer than the last and the
    // coarsest never below 2 bits: a grid of 8 bits gives levels of 6, 7 and 8. Green keeps `bits`
    // bits, red one fewer and blue two fewer, so a level has 2^(3 bits - 3) cells.
    for (int bits = std::max(gridBits - 2, 2); bits <= gridBits; ++bits) {
        Level& level = levels_.emplace_back();
        level.bits = bits;
        level.shift[0] = 8 - bits;
        level.shift[1] = 9 - bits;
        level.shift[2] = 10 - bits;
        level.lists.assign(size_t(1) << (3 * bits - 3), List{});
    }
    // The place fills the low byte and a key below 2^24 fits above it.
    for (size_t i = 0; i < count_; ++i) all_[i] = survivorKeys[i] << 8 | uint32_t(i);
}

int SurvivorCandidates::Nearest(uint32_t key) {
    const List& list = ListOf(levels_.size() - 1, key);
    const uint32_t* pool = levels_.back().pool.data() + list.start;
    // The least distance; of equal ones the first survivor (the lowest
    // palette index), our choice for a colour exactly between two.
    uint64_t best = UINT64_MAX;
    for (int32_t i = 0; i < list.count; ++i)
        best = std::min(best, uint64_t(ColorDistance(key, pool[i] >> 8)) << 8 | (pool[i] & 0xFF));
    return best == UINT64_MAX ? -1 : int(best & 0xFF);
}

const SurvivorCandidates::List& SurvivorCandidates::ListOf(size_t depth, uint32_t key) {
    Level& level = levels_[depth];
    const int c[3] = {Green(key) >> level.shift[0], Red(key) >> level.shift[1], Blue(key) >> level.shift[2]};
    const size_t cell = size_t(c[0]) << (2 * level.bits - 3) | size_t(c[1]) << (level.bits - 2) | size_t(c[2]);
    // A start of -1 marks a list not yet gathered. A finer level reads from the wider level's pool
    // but appends only to its own, so the pointer it is given stays valid.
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

SurvivorCandidates::List SurvivorCandidates::Gather(Level& level, const int c[3], const uint32_t* candidates, size_t count) {
    static constexpr int kWeights[3] = {16, 4, 1};
    uint64_t minD[256];
    uint64_t limit = UINT64_MAX;
    for (size_t i = 0; i < count; ++i) {
        uint32_t k = candidates[i] >> 8;
        int v[3] = {Green(k), Red(k), Blue(k)};
        uint64_t least = 0, most = 0;
        for (int a = 0; a < 3; ++a) {
            // For each channel, `near` is the gap from the survivor to the cell's range and `far`
            // the gap to its far end: a blue of 10 against a range 4..7 gives 3 and 6.
            int lo = c[a] << level.shift[a], hi = lo + (1 << level.shift[a]) - 1;
            int near = v[a] < lo ? lo - v[a] : v[a] > hi ? v[a] - hi : 0;
            int far = std::max(std::abs(v[a] - lo), std::abs(v[a] - hi));
            least += uint64_t(kWeights[a] * near * near);
            most += uint64_t(kWeights[a] * far * far);
        }
        minD[i] = least;
        limit = std::min(limit, most);
    }
    // A survivor whose least distance equals the limit stays, so one tied for nearest is kept.
    List list{int32_t(level.pool.size()), 0};
    for (size_t i = 0; i < count; ++i)
        if (minD[i] <= limit) level.pool.push_back(candidates[i]), ++list.count;
    return list;
}

}  // namespace reduce
