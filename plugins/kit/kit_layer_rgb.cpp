/*
 * Moves pixels between an indexed layer and a 24-bit RgbBuffer. ReadIndexedImage supplies the
 * geometry and colour table, and ToolRowSpanOf turns the tool rectangle into bottom-up rows and
 * columns. LayerToRgb and RgbToLayer both walk only that span, so buffer pixels outside it stay
 * unwritten and layer pixels outside it stay unchanged. On the way back, ToolWritableColors limits
 * which table entries the palette search may choose.
 */
#include "plugins/kit/kit_layer_rgb.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "imaging/dib_geometry.h"
#include "imaging/palette_match.h"
#include "plugins/kit/kit_dib.h"
#include "plugins/kit/kit_palette_search.h"

namespace {

// The indexed image's geometry and 256-entry colour table; false when the
// image is not a whole 4- or 8-bit DIB.
bool ReadIndexedImage(MemHandle image, dib::DibGeometry* geo, PaletteEntry table[256]) {
    dib::LockedDib dib(image);
    // Only 4- and 8-bit DIBs pass; the lock ends when this function returns.
    if (!dib || (dib.geo().bitCount != 4 && dib.geo().bitCount != 8)) return false;
    *geo = dib.geo();
    dib::ReadColorTable(dib.data(), dib.geo(), table);
    return true;
}

}  // namespace

ToolRowSpan ToolRowSpanOf(const PluginToolRecord* record, int width, int height) {
    DibRect r = record ? record->rect : DibRect{};
    // A rectangle of all zeros stands for the whole image.
    if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) r = {0, 0, width, height};
    dib::ClippedRect c = dib::ClipToImage(r, width, height);
    // An empty clip returns all zeros, which empty() reports as empty.
    if (c.empty()) return {0, 0, 0, 0};
    // Flips to bottom-up rows. With height 100, top 20 and bottom 50, the rows run from 50 up to,
    // but not including, 80.
    return {height - c.bottom, height - c.top, c.left, c.right};
}

MemHandle ToolCurrentLayer(const PluginToolRecord* record) {
    if (!record || !record->layers || record->editLayer < 0 || record->editLayer >= 100) return nullptr;
    // A null entry at or before the edit index ends the table, so the edit layer counts as
    // unreachable.
    for (int i = 0; i <= record->editLayer; ++i)
        if (!record->layers[i]) return nullptr;
    return record->layers[record->editLayer];
}

uint8_t* LayerRows(const MemLockGuard& layer, int width, int height) {
    dib::LayerGeometry g;
    if (!layer || !dib::ReadLayerGeometry(layer.get(), layer.size(), &g)) return nullptr;
    // A layer of any other size is refused, so row offsets computed from width and height stay
    // inside the block.
    if (g.width != width || g.height != height) return nullptr;
    return layer.get() + LAYER_HEADER_SIZE;
}

RgbBuffer* NewRgbBuffer(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    // Worked stride: width 5 gives (120 + 31) / 8 = 18, masked down to 16, which still holds the
    // 15 pixel bytes.
    auto* buffer = new (std::nothrow) RgbBuffer{nullptr, int32_t(((int64_t(width) * 24 + 31) / 8) & ~int64_t(3)), width, height};
    if (!buffer) return nullptr;
    buffer->data = new (std::nothrow) uint8_t[size_t(buffer->stride) * size_t(height)];
    // If the pixels cannot be allocated, the record is freed as well, so the caller never receives
    // a half-built buffer.
    if (!buffer->data) {
        delete buffer;
        return nullptr;
    }
    return buffer;
}

void FreeRgbBuffer(RgbBuffer* buffer) {
    if (!buffer) return;
    delete[] buffer->data;
    delete buffer;
}

RgbBuffer* LayerToRgb(MemHandle image, const MemHandle* layers, const PluginToolRecord* record, bool invert) {
    dib::DibGeometry geo;
    PaletteEntry table[256];
    if (!record || !layers || !ReadIndexedImage(image, &geo, table)) return nullptr;
    MemHandle current = nullptr;
    // The walk stops at the first null entry or at 100, leaving `current` null when the edit layer
    // cannot be reached.
    for (int i = 0; i <= record->editLayer && i < 100 && layers[i]; ++i)
        if (i == record->editLayer) current = layers[i];
    MemLockGuard layer(current);
    const uint8_t* rows = LayerRows(layer, geo.width, geo.height);
    if (!rows) return nullptr;
    RgbBuffer* buffer = NewRgbBuffer(geo.width, geo.height);
    if (!buffer) return nullptr;
    // XOR with 0xff inverts each channel byte; XOR with 0 leaves it as is.
    uint8_t flip = invert ? 0xff : 0;
    size_t layerRow = dib::LayerRowBytes(geo.width);
    ToolRowSpan span = ToolRowSpanOf(record, geo.width, geo.height);
    for (int r = span.firstRow; r < span.endRow; ++r) {
        const uint8_t* in = rows + size_t(r) * layerRow;
        uint8_t* out = buffer->data + size_t(r) * size_t(buffer->stride);
        for (int x = span.left; x < span.right; ++x) {
            const PaletteEntry& e = table[in[x]];
            out[3 * x] = e.blue ^ flip;
            out[3 * x + 1] = e.green ^ flip;
            out[3 * x + 2] = e.red ^ flip;
        }
    }
    return buffer;
}

RgbBuffer* LayerToRgb(MemHandle image, const MemHandle* layers, const PluginToolRecord* record) {
    return LayerToRgb(image, layers, record, false);
}

int ToolWritableColors(const PluginToolRecord* record, int colors) {
    constexpr int kSixteen = 16;
    // Counts of 16 or fewer are returned unchanged.
    if (!record || !record->usedColors || colors <= kSixteen) return colors;
    const uint8_t* used = record->usedColors;
    // Only entries 16 to 255 of the used-colour table are searched for the 255 mark.
    return std::find(used + kSixteen, used + 256, 255) != used + 256 ? kSixteen : colors;
}

bool RgbToLayer(MemHandle image, MemHandle layer, const RgbBuffer* work, const uint8_t* protectMask,
                const uint8_t* selectionMask, const PluginToolRecord* record) {
    dib::DibGeometry geo;
    PaletteEntry table[256];
    if (!work || !ReadIndexedImage(image, &geo, table)) return false;
    if (work->width != geo.width || work->height != geo.height) return false;
    MemLockGuard lock(layer);
    uint8_t* rows = LayerRows(lock, geo.width, geo.height);
    if (!rows) return false;
    int count;
    {
        MemLockGuard header(image);
        // The header lock is scoped so that it ends before the row loop.
        count = DibNumColors(header.get(), false);
    }
    PaletteSearch search(table, ToolWritableColors(record, std::min(count, 256)));
    size_t layerRow = dib::LayerRowBytes(geo.width);
    ToolRowSpan span = ToolRowSpanOf(record, geo.width, geo.height);
    for (int r = span.firstRow; r < span.endRow; ++r) {
        // Mask rows run top-down, so bottom-up row r is top row height - 1 - r.
        int topRow = geo.height - 1 - r;
        uint8_t* out = rows + size_t(r) * layerRow;
        const uint8_t* in = work->data + size_t(r) * size_t(work->stride);
        for (int x = span.left; x < span.right; ++x) {
            if (selectionMask && !MaskBit(selectionMask, x, topRow, geo.width)) continue;
            if (protectMask && MaskBit(protectMask, x, topRow, geo.width)) continue;
            // The buffer stores blue, green, red, which is the order Find takes.
            out[x] = search.Find(in[3 * x], in[3 * x + 1], in[3 * x + 2]);
        }
    }
    return true;
}

int NearestPaletteIndex(const PaletteEntry* palette, int count, uint8_t blue, uint8_t green, uint8_t red) {
    // A negative result from the colour match is raised to 0.
    return std::max(dib::NearestColorIndex(palette, count, blue, green, red), 0);
}
