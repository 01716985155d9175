#include "plugins/loopcast/gif_block.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The data starts this far into the allocation so that it stays aligned for
// pointer lists; the length is the 32-bit word just before the data.
constexpr size_t kPrefix = 16;

uint32_t Rounded(uint32_t n) { return (n + 3u) & ~3u; }

uint32_t& LengthOf(void* p) { return *reinterpret_cast<uint32_t*>(static_cast<char*>(p) - 4); }

// The bytes of the blocks held, against the test hook's limit.
std::atomic<size_t> held{0};
std::atomic<size_t> limit{SIZE_MAX};

// Counts `more` bytes in; false (nothing counted) past the limit.
bool Take(size_t more) {
    const size_t most = limit.load();
    size_t now = held.load();
    do {
        if (more > most || now > most - more) return false;
    } while (!held.compare_exchange_weak(now, now + more));
    return true;
}

void Give(size_t bytes) { held -= bytes; }

}  // namespace

void GifSetBlockLimit(size_t bytes) { limit = bytes; }

void* GifAllocBlock(uint32_t n) {
    if (n > UINT32_MAX - 3) return nullptr;
    if (!Take(Rounded(n))) return nullptr;
    char* raw = static_cast<char*>(std::calloc(1, kPrefix + Rounded(n)));
    if (!raw) {
        Give(Rounded(n));
        return nullptr;
    }
    void* p = raw + kPrefix;
    LengthOf(p) = n;
    return p;
}

uint32_t GifBlockSize(const void* p) {
    return p ? *reinterpret_cast<const uint32_t*>(static_cast<const char*>(p) - 4) : 0;
}

void GifFreeBlock(void* p) {
    if (!p) return;
    Give(Rounded(GifBlockSize(p)));
    std::free(static_cast<char*>(p) - kPrefix);
}

void* GifGrowBlock(void* p, uint32_t n) {
    if (!p) return GifAllocBlock(n);
    if (n == 0) return p;
    uint32_t old = GifBlockSize(p);
    if (n > UINT32_MAX - 3 - old) return nullptr;
    uint32_t grown = old + n;
    if (Rounded(grown) != Rounded(old)) {
        if (!Take(Rounded(grown) - Rounded(old))) return nullptr;
        char* raw = static_cast<char*>(std::realloc(static_cast<char*>(p) - kPrefix, kPrefix + Rounded(grown)));
        if (!raw) {
            Give(Rounded(grown) - Rounded(old));
            return nullptr;
        }
        p = raw + kPrefix;
    }
    std::memset(static_cast<char*>(p) + old, 0, Rounded(grown) - old);
    LengthOf(p) = grown;
    return p;
}

bool GifListAppend(void** list, void* entry) {
    uint32_t count = GifListCount(*list);
    void* grown = GifGrowBlock(*list, sizeof(void*));
    if (!grown) return false;
    static_cast<void**>(grown)[count] = entry;
    *list = grown;
    return true;
}
