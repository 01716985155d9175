// What the colour-reduction engine's memory counts against the memory
// layer's limit (see color_reduce_kept.h).
#include "imaging/color_reduce_kept.h"

#include "platform/memory.h"

namespace reduce {

namespace {

// The bytes of kept tables the reduction holds (one reduction runs at a
// time).
size_t gKeptHeld = 0;

}  // namespace

bool RoomFor(size_t bytes) {
    const size_t limit = MemLimit();
    if (limit == MEM_NO_LIMIT) return true;
    const size_t inUse = MemBytesInUse();
    const size_t held = inUse + gKeptHeld;
    return held >= inUse && held <= limit && bytes <= limit - held;
}

bool TakeRoom(size_t bytes) {
    if (!RoomFor(bytes)) return false;
    gKeptHeld += bytes;
    return true;
}

void GiveRoom(size_t bytes) { gKeptHeld -= bytes; }

}  // namespace reduce
