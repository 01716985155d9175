// The merge's last step: the survivor each merged colour takes the palette
// index of, found through lists of the survivors that can be nearest to the
// colours of a cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace reduce {

// The nearest survivor of any colour (the first of equal distances),
// through the survivors that can be nearest to some colour of its cell:
// those whose least distance to the cell is not above the greatest distance
// of the best survivor. Each cell's list is gathered the first time a colour
// of it is asked for, from the list of the cell twice as wide around it
// (none of the others can be nearest in the smaller cell either), the
// coarsest from all survivors.
class SurvivorCandidates {
public:
    SurvivorCandidates(const uint32_t* survivorKeys, size_t count, int gridBits);

    // The survivor's place in the list given; -1 when there is none.
    int Nearest(uint32_t key);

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

    const List& ListOf(size_t depth, uint32_t key);
    List Gather(Level& level, const int c[3], const uint32_t* candidates, size_t count);

    size_t count_;
    uint32_t all_[256] = {};
    std::vector<Level> levels_;
};

}  // namespace reduce
