/*
 * Builds a 256-entry table marking the palette indices found in a document's pixels, plus a count
 * of the marked entries. ScanDocumentColors starts from ScanLayerColors and adds, while a
 * selection floats, the pixels of the layer under it and the selection's pixels inside its mask.
 * UsedColorCache keys its stored result on the document pointer and its content generation.
 */
#include "document/used_colors.h"

#include <algorithm>

#include "document/floating_selection.h"
#include "document/floating_selection_transform.h"
#include "document/pelmark_doc.h"
#include "imaging/dib_geometry.h"
#include "imaging/dib_layout.h"

namespace document {

UsedColors ScanLayerColors(const CPelmarkDoc& doc) {
    UsedColors result;
    if (doc.m_nWidth <= 0 || doc.m_nHeight <= 0) return result;
    std::array<uint8_t, 256>& used = result.flags;
    // Only the pixels of each row count: the padding at a row's end is no
    // colour of the picture.
    const size_t rowBytes = dib::LayerRowBytes(doc.m_nWidth);
    const size_t width = size_t(doc.m_nWidth);
    const size_t n = rowBytes * size_t(doc.m_nHeight);
    // Once every index is seen the rest cannot change anything.
    bool all = false;
    for (MemHandle layer : doc.m_hLayers) {
        if (all) break;
        MemLockGuard lock(layer);
        // A layer that cannot be locked, or whose block is shorter than the header plus all rows,
        // adds nothing; this keeps the row reads below inside the block.
        if (!lock || lock.size() < LAYER_HEADER_SIZE + n) continue;
        const uint8_t* p = lock.get() + LAYER_HEADER_SIZE;
        for (int y = 0; y < doc.m_nHeight && !all; ++y) {
            const uint8_t* row = p + size_t(y) * rowBytes;
            for (size_t x = 0; x < width; ++x) used[row[x]] = 1;
            // The full-table search runs only after every 64th row (y = 63, 127, …), so a layer
            // may be read up to 63 rows past the point where all 256 entries were set.
            if ((y & 63) == 63) all = std::find(used.begin(), used.end(), uint8_t(0)) == used.end();
        }
    }
    // The count is taken from the flags, so an index seen in several layers counts once.
    result.count = int(std::count(used.begin(), used.end(), uint8_t(1)));
    return result;
}

UsedColors ScanDocumentColors(const CPelmarkDoc& doc) {
    UsedColors result = ScanLayerColors(doc);
    std::array<uint8_t, 256>& used = result.flags;
    if (doc.m_hFloatImage) {
        {
            MemLockGuard lock(doc.m_hLayerBackup);
            LayerPixels under;
            if (ImageLayerPixels(doc, lock, &under))
                for (int y = 0; y < under.rows; ++y)
                    for (int x = 0; x < under.width; ++x) used[under.At(x, y)] = 1;
        }
        MemLockGuard blockLock(doc.m_hFloatImage), maskLock(doc.m_hFloatMask);
        LayerPixels block;
        const MaskRectBits bits = MaskBlockBits(maskLock, doc.m_rcFloatMaskPixels);
        if (LayerPixelsOf(blockLock, &block))
            for (int y = 0; y < block.rows; ++y)
                for (int x = 0; x < block.width; ++x)
                    if (!bits.data || bits.Get(x, y)) used[block.At(x, y)] = 1;
    }
    result.count = int(std::count(used.begin(), used.end(), uint8_t(1)));
    return result;
}

const UsedColors& UsedColorCache::Of(const CPelmarkDoc* doc) {
    // Clearing doc_ also makes the next call with a document scan it, even if it is the one cached
    // before.
    if (!doc) {
        doc_ = nullptr;
        colors_ = {};
        return colors_;
    }
    // Either a different document or a changed generation forces a new scan; otherwise the stored
    // flags come back without reading any pixels.
    if (doc != doc_ || doc->ContentGeneration() != generation_) {
        colors_ = ScanLayerColors(*doc);
        doc_ = doc;
        generation_ = doc->ContentGeneration();
        ++scans_;
    }
    return colors_;
}

}  // namespace document
