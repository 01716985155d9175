// The colour-reduction engine's tables of fixed size (the used colours, their
// rank, the merge's grid), kept from one reduction to the next, and what the
// engine's memory counts against the memory layer's limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace reduce {

// Whether `bytes` more fit under the memory layer's limit, the kept tables
// a reduction holds counted as blocks of the layer: a reduction asks for as
// much memory as when it had its tables from the layer, and is refused
// where it was refused then.
bool RoomFor(size_t bytes);
// Counts `bytes` of kept tables as held, when they fit (false when not);
// GiveRoom counts them as given back.
bool TakeRoom(size_t bytes);
void GiveRoom(size_t bytes);

// A table of `kCapacity` elements that the engine keeps from one reduction
// to the next. Its pages are had from the system once, zeroed, by the first
// reduction that takes it: a reduction of a small picture would otherwise
// spend as long on having them again (and on the system taking them back)
// as on its colours. A table holds what the last reduction left in it, so
// the code that takes it says what it is when given back (all zero, most
// often, which the code that wrote it sees to).
template <class T, size_t kCapacity>
class KeptBlock {
public:
    KeptBlock() = default;
    KeptBlock(const KeptBlock&) = delete;
    KeptBlock& operator=(const KeptBlock&) = delete;
    ~KeptBlock() { std::free(room_); }

    static constexpr size_t kBytes = kCapacity * sizeof(T);

    // The first `n` elements (at most kCapacity); false when memory is
    // short. Counts n elements as held until Give.
    bool Take(size_t n) {
        Give();
        if (n == 0 || n > kCapacity || !TakeRoom(n * sizeof(T))) return false;
        if (!room_) room_ = static_cast<T*>(std::calloc(kCapacity, sizeof(T)));
        if (!room_) {
            GiveRoom(n * sizeof(T));
            return false;
        }
        data = room_;
        count = n;
        return true;
    }
    void Give() {
        if (data) GiveRoom(count * sizeof(T));
        data = nullptr;
        count = 0;
    }
    explicit operator bool() const { return data != nullptr; }
    T& operator[](size_t i) const { return data[i]; }

    T* data = nullptr;  // null unless taken
    size_t count = 0;

private:
    T* room_ = nullptr;
};

}  // namespace reduce
