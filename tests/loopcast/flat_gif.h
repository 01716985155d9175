// Animations of full-screen frames, each one flat colour of its own, written
// at test time: a flat frame codes to a few KB, so files of the editor's
// largest documents stay small on the disk while they decode to gigabytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace flatgif {

// The palette index of frame i (never 0, so that a frame left empty shows).
inline uint8_t FrameIndex(int frame) { return uint8_t(frame % 255 + 1); }
// The colour of palette index i in the file's global table, 0x00RRGGBB.
inline uint32_t IndexColor(int index) {
    return uint32_t(index) << 16 | uint32_t(255 - index) << 8 | uint32_t(index * 37 % 256);
}

// A GIF89a of a width x height screen with the 256-entry table of
// IndexColor and `frames` images of imageWidth x imageHeight at the top-left
// corner, image i all FrameIndex(i); no extensions. Without `coded`, each
// image's data is only a clear and an end code: a reader keeps its pixels at
// 0 and spends nothing on decoding them.
std::vector<uint8_t> Bytes(int width, int height, int frames, int imageWidth, int imageHeight,
                           bool coded = true);
inline std::vector<uint8_t> Bytes(int width, int height, int frames) {
    return Bytes(width, height, frames, width, height);
}
// The same written to a file; false when it cannot be written.
bool Write(const std::string& path, int width, int height, int frames, int imageWidth, int imageHeight,
           bool coded = true);
inline bool Write(const std::string& path, int width, int height, int frames) {
    return Write(path, width, height, frames, width, height);
}

}  // namespace flatgif
