// Variable-width LZW decoder of GIF image data, reading length-prefixed
// sub-blocks from a stream and decoding straight into an image's pixels. The
// rows are decoded one after the other in the order they are stored, so every
// code's string stands whole in the pixels already decoded: the table keeps
// where and how long it is, and a string is copied from there. Codes that
// would pass 4095 never occur: the minimum code size is checked by the caller
// (LzwValidMinCodeSize). One decoder may decode stream after stream: its table
// is set undefined in full only the first time, and afterwards only where the
// stream before defined codes.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr uint32_t kLzwUndefined = 4098;
constexpr uint32_t kLzwTableSize = 4096;

struct LzwDecoder {
    uint32_t minCodeSize;
    uint32_t clearCode;
    uint32_t counter;  // after a read, the code being defined is counter - 2
    uint32_t width;
    uint32_t done;  // the zero-length terminator (or the end of the stream) was met
    uint32_t length;
    uint8_t buffer[255];
    // For each code the length of its string (0 while the code is undefined)
    // and where it stands in the pixels. Codes below the clear code are
    // defined from the start, their strings in a table of all byte values.
    uint16_t stringLength[kLzwTableSize];
    const uint8_t* stringAt[kLzwTableSize];
    // 0 until the table was first set undefined in full; from then on only
    // the bytes of the last stream's clear code and its codes clear + 2 up to
    // the one the last read was defining can be defined.
    uint32_t tableKnown = 0;
    FILE* in;
};

// 1 to 11: every code of such a stream fits in 12 bits.
inline bool LzwValidMinCodeSize(uint32_t m) { return m >= 1 && m <= 11; }

// The decoder may come fresh from new or have decoded an earlier stream.
void LzwDecoderStart(LzwDecoder* dec, uint32_t minCodeSize, FILE* in);
// Decodes the image's pixels (width x height, rows top-down; stored in the
// interlaced order when asked) from the stream. The pixels must come zeroed.
// An invalid code stops its row (the rest of that row stays 0) and decoding
// goes on with the next row; the end code or the end of the data leaves every
// pixel after it 0. Bytes of the last string past the last pixel are dropped.
void LzwDecodeImage(LzwDecoder* dec, uint8_t* pixels, uint32_t width, uint32_t height, bool interlaced);
// Skips the rest of the data up to and including its zero-length terminator.
void LzwDecoderSkipRest(LzwDecoder* dec);

// Skips sub-blocks up to and including a zero-length one (or the end of the
// stream).
void GifSkipSubBlocks(FILE* in);
