#include "plugins/loopcast/lzw_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "plugins/loopcast/gif_rows.h"

namespace {

// Reads the next sub-block into the buffer; false at the terminator or the
// end of the stream. A short read fills the missing bytes with 0.
bool FetchSubBlock(LzwDecoder* dec) {
    if (dec->done) return false;
    int n = std::getc(dec->in);
    if (n <= 0) {
        dec->done = 1;
        return false;
    }
    size_t got = std::fread(dec->buffer, 1, size_t(n), dec->in);
    if (got < size_t(n)) std::memset(dec->buffer + got, 0, size_t(n) - got);
    dec->length = uint32_t(n);
    return true;
}

// A string of at most this many bytes is copied as a whole block (the bytes
// past it are overwritten by the strings that follow, or set to 0 where a row
// stops).
constexpr uint32_t kBlockCopy = 16;

// Every byte value at its own index: the string of a code below the clear
// code (codes of up to 11 bits stand for their low 8 bits), readable as a
// whole block from any of them.
constexpr auto kBytes = [] {
    std::array<uint8_t, kLzwTableSize + kBlockCopy> bytes{};
    for (uint32_t i = 0; i < kLzwTableSize; ++i) bytes[i] = uint8_t(i);
    return bytes;
}();

void SetUndefined(LzwDecoder* dec, uint32_t first, uint32_t end) {
    if (end > first) std::fill(dec->stringLength + first, dec->stringLength + end, uint16_t(0));
}

// Only codes clear + 2 up to the one the last read was defining can have been
// defined since the table was last reset, so only they are set back.
void ResetTable(LzwDecoder* dec) {
    SetUndefined(dec, dec->clearCode + 2, std::min(dec->counter - 1, kLzwTableSize));
    dec->counter = dec->clearCode + 2;
    dec->width = dec->minCodeSize + 1;
}

// Decodes `rows` rows of n bytes that follow each other in memory, in that
// order. A string runs on from one row into the next; an invalid code stops
// only its row.
void DecodeRows(LzwDecoder* dec, uint8_t* top, uint32_t n, uint32_t rows) {
    uint64_t acc = 0;  // the bits above bitCount are those of the bytes that follow
    uint32_t bits = 0, width = dec->width, counter = dec->counter;
    uint32_t previous = kLzwUndefined, previousLength = 0;
    const uint8_t* previousAt = nullptr;
    const uint8_t* next = dec->buffer;
    const uint8_t* blockEnd = dec->buffer;
    const uint32_t clear = dec->clearCode;
    uint16_t* const stringLength = dec->stringLength;
    const uint8_t** const stringAt = dec->stringAt;

    uint8_t* out = top;
    uint8_t* const end = top + size_t(n) * rows;
    // Ends the row holding out: its rest, and what a block copy put past out,
    // is set to 0.
    auto stopRow = [&] {
        uint8_t* rowEnd = top + (size_t(out - top) / n + 1) * n;
        std::fill(out, std::min(std::max(rowEnd, out + kBlockCopy), end), uint8_t(0));
        out = rowEnd;
    };
    while (out < end) {
        // Sub-block bytes enter the accumulator lowest bits first; the next
        // sub-block is fetched only when a code needs its bits.
        if (bits < width) {
            if (blockEnd - next >= 8) {
                // As many whole bytes as fit; the bits above them are the
                // bytes that follow, which the next refill puts there again.
                uint64_t word;
                std::memcpy(&word, next, 8);
                acc |= word << bits;
                uint32_t taken = (63 - bits) >> 3;
                next += taken;
                bits += taken * 8;
            } else {
                bool more = true;
                while (bits < width && more) {
                    if (next == blockEnd) {
                        more = FetchSubBlock(dec);
                        next = dec->buffer;
                        blockEnd = dec->buffer + (more ? dec->length : 0);
                        continue;
                    }
                    acc |= uint64_t(*next++) << bits;
                    bits += 8;
                }
                if (!more) break;
            }
        }
        uint32_t code = uint32_t(acc) & ((1u << width) - 1);
        acc >>= width;
        bits -= width;
        if (++counter > (1u << width) && width < 12) ++width;

        // A defined code's string stands whole before out; the string being
        // defined is the previous string plus its own first byte, and the
        // previous string ends at out.
        uint32_t defining = counter - 2;
        const uint8_t* from;
        uint32_t len = stringLength[code];
        bool repeatFirst = false;
        if (len) [[likely]] {
            from = stringAt[code];
        } else if (code == clear) {
            dec->counter = counter;
            ResetTable(dec);
            counter = dec->counter;
            width = dec->width;
            previous = kLzwUndefined;
            continue;
        } else if (code == clear + 1) {
            break;
        } else if (code == defining && previous != kLzwUndefined) {
            from = previousAt;
            len = previousLength + 1;
            repeatFirst = true;
        } else {
            previous = kLzwUndefined;
            stopRow();
            continue;
        }
        uint8_t first = from[0];
        if (len <= kBlockCopy && end - out >= kBlockCopy) [[likely]] {
            uint64_t head, tail;
            std::memcpy(&head, from, 8);
            std::memcpy(&tail, from + 8, 8);
            std::memcpy(out, &head, 8);
            std::memcpy(out + 8, &tail, 8);
            if (repeatFirst) out[len - 1] = first;
        } else {
            // Near the end only what fits is written.
            uint32_t room = uint32_t(std::min<size_t>(len, size_t(end - out)));
            std::memmove(out, from, std::min(room, len - repeatFirst));
            if (repeatFirst && room == len) out[len - 1] = first;
        }
        if (previous != kLzwUndefined && defining > clear + 1 && defining < kLzwTableSize) {
            stringAt[defining] = previousAt;
            stringLength[defining] = uint16_t(previousLength + 1);
        }
        previous = code;
        previousAt = out;
        previousLength = len;
        out += std::min<size_t>(len, size_t(end - out));
    }
    if (out < end) stopRow();
    dec->width = width;
    dec->counter = counter;
}

void SwapRows(uint8_t* a, uint8_t* b, uint32_t n) {
    uint8_t scratch[512];
    for (uint32_t done = 0; done < n; done += sizeof scratch) {
        uint32_t k = std::min<uint32_t>(sizeof scratch, n - done);
        std::memcpy(scratch, a + done, k);
        std::memcpy(a + done, b + done, k);
        std::memcpy(b + done, scratch, k);
    }
}

// Moves rows stored in the interlaced order to their places, one cycle of
// the reordering at a time.
void Deinterlace(uint8_t* pixels, uint32_t width, uint32_t height) {
    // The row visited n-th in the stored order is stored as row n.
    std::vector<uint32_t> stored(height);
    uint32_t n = 0;
    GifForEachRow(height, true, [&](uint32_t y) { stored[y] = n++; });
    std::vector<bool> placed(height);
    for (uint32_t start = 0; start < height; ++start) {
        if (placed[start]) continue;
        placed[start] = true;
        for (uint32_t y = start;;) {
            uint32_t from = stored[y];
            if (from == start) break;
            SwapRows(pixels + size_t(y) * width, pixels + size_t(from) * width, width);
            placed[from] = true;
            y = from;
        }
    }
}

}  // namespace

void LzwDecoderStart(LzwDecoder* dec, uint32_t minCodeSize, FILE* in) {
    uint32_t clear = 1u << minCodeSize;
    bool bytesKnown = false;
    if (dec->tableKnown) {
        ResetTable(dec);
        bytesKnown = dec->clearCode == clear;
        // Bytes of the stream before that are codes of this one.
        if (dec->clearCode > clear) SetUndefined(dec, clear, dec->clearCode);
    } else {
        SetUndefined(dec, 0, kLzwTableSize);
        dec->tableKnown = 1;
    }
    if (!bytesKnown) {
        for (uint32_t c = 0; c < clear; ++c) {
            dec->stringLength[c] = 1;
            dec->stringAt[c] = kBytes.data() + c;
        }
    }
    dec->minCodeSize = minCodeSize;
    dec->clearCode = clear;
    dec->done = 0;
    dec->length = 0;
    dec->in = in;
    dec->counter = clear + 2;
    dec->width = minCodeSize + 1;
}

void LzwDecodeImage(LzwDecoder* dec, uint8_t* pixels, uint32_t width, uint32_t height, bool interlaced) {
    if (width == 0 || height == 0) return;
    DecodeRows(dec, pixels, width, height);
    if (interlaced) Deinterlace(pixels, width, height);
}

void LzwDecoderSkipRest(LzwDecoder* dec) {
    while (FetchSubBlock(dec)) {
    }
}

void GifSkipSubBlocks(FILE* in) {
    uint8_t scratch[255];
    for (;;) {
        int n = std::getc(in);
        if (n <= 0) return;
        if (std::fread(scratch, 1, size_t(n), in) < size_t(n)) return;
    }
}
