#include "flat_gif.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace flatgif {

namespace {

// The code stream a GIF encoder makes of `count` equal bytes (minimum code
// size 8): each code is one byte longer than the one before it, until the
// table is full and starts again after a clear code; without `coded` only
// the clear and end codes. Sub-blocks of 255 bytes, the zero-length
// terminator included.
std::vector<uint8_t> FlatImageData(uint8_t index, uint64_t count, bool coded) {
    constexpr uint32_t kClear = 256, kEnd = 257, kFirst = 258, kLast = 4095;
    std::vector<uint8_t> bytes;
    uint64_t accumulator = 0;
    uint32_t bits = 0, width = 9, limit = 512, next = kFirst;
    auto emit = [&](uint32_t code) {
        accumulator |= uint64_t(code) << bits;
        bits += width;
        for (; bits >= 8; bits -= 8, accumulator >>= 8) bytes.push_back(uint8_t(accumulator));
        if (next >= limit && width < 12) ++width, limit <<= 1;
    };
    auto codeOf = [&](uint64_t length) { return length == 1 ? uint32_t(index) : uint32_t(kFirst + length - 2); };
    emit(kClear);
    uint64_t longest = 1;  // the longest run the table holds
    uint64_t length = 1;   // the pending run
    uint64_t left = count - 1;
    while (coded && left > 0) {
        const uint64_t grow = std::min(longest - length, left);
        length += grow;
        left -= grow;
        if (left == 0) break;
        emit(codeOf(length));
        if (next < kLast) {
            ++next;
            ++longest;
        } else {
            emit(kClear);
            next = kFirst, width = 9, limit = 512, longest = 1;
        }
        length = 1;
        --left;
    }
    if (coded) emit(codeOf(length));
    emit(kEnd);
    if (bits > 0) bytes.push_back(uint8_t(accumulator));
    std::vector<uint8_t> blocks;
    blocks.reserve(bytes.size() + bytes.size() / 255 + 2);
    for (size_t at = 0; at < bytes.size(); at += 255) {
        const size_t n = std::min<size_t>(255, bytes.size() - at);
        blocks.push_back(uint8_t(n));
        blocks.insert(blocks.end(), bytes.begin() + long(at), bytes.begin() + long(at + n));
    }
    blocks.push_back(0);
    return blocks;
}

void Word(std::vector<uint8_t>& out, int value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

}  // namespace

std::vector<uint8_t> Bytes(int width, int height, int frames, int imageWidth, int imageHeight, bool coded) {
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    Word(out, width);
    Word(out, height);
    out.insert(out.end(), {0xF7, 0, 0});  // global table of 256, colour resolution 8
    for (int i = 0; i < 256; ++i) {
        const uint32_t c = IndexColor(i);
        out.insert(out.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    }
    for (int i = 0; i < frames; ++i) {
        out.insert(out.end(), {0x2C, 0, 0, 0, 0});
        Word(out, imageWidth);
        Word(out, imageHeight);
        out.insert(out.end(), {0, 8});  // no local table; minimum code size 8
        const std::vector<uint8_t> data = FlatImageData(FrameIndex(i), uint64_t(imageWidth) * imageHeight, coded);
        out.insert(out.end(), data.begin(), data.end());
    }
    out.push_back(0x3B);
    return out;
}

bool Write(const std::string& path, int width, int height, int frames, int imageWidth, int imageHeight,
           bool coded) {
    const std::vector<uint8_t> bytes = Bytes(width, height, frames, imageWidth, imageHeight, coded);
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && ok;
}

}  // namespace flatgif
