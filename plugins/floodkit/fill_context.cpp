/*
 * Builds the state for one fill click. The constructor copies and clamps the fill colour, tone
 * mask, edge width and seed from the tool record. Prepare then checks that the composite is an
 * 8-bit DIB with 256 colours, locks it along with the current layer, the selection mask and any
 * pattern, and wraps them in planes. ReleaseAll drops the planes before unlocking the blocks. It
 * runs at the start of Prepare, on every failure path and in the destructor, so a failed Prepare
 * holds nothing.
 */
#include "plugins/floodkit/fill_context.h"

#include <algorithm>

#include "imaging/dib_geometry.h"
#include "plugins/kit/kit_filter_masks.h"
#include "plugins/kit/kit_layer_rgb.h"

namespace {

constexpr uint16_t kToneMasks[16] = {0xFFFF, 0xEFFF, 0xEFBF, 0xAFBF, 0xAFAF, 0xADAF, 0xADA7, 0xA5A7,
                                     0xA5A5, 0x85A5, 0x8525, 0x0525, 0x0505, 0x0405, 0x0401, 0x0001};

// The widest edge the tool palette offers.
constexpr int kMaxEdgeWidth = 50;

// Locks a block; null (nothing held) when it cannot be locked or is
// smaller than `needed`.
uint8_t* LockAtLeast(MemHandle block, size_t needed, MemHandle* held) {
    // A null or too-short block fails before any lock is taken, so `held` is left untouched and
    // nothing needs unlocking.
    if (!block || MemSize(block) < needed) return nullptr;
    auto* bytes = static_cast<uint8_t*>(MemLock(block));
    // `held` is set only after a successful lock, so UnlockHeld unlocks only blocks that were
    // really locked.
    if (bytes) *held = block;
    return bytes;
}

// The handle is cleared after unlocking, so calling ReleaseAll again, as Prepare and then the
// destructor do, never unlocks twice.
void UnlockHeld(MemHandle* held) {
    if (*held) MemUnlock(*held);
    *held = nullptr;
}

}  // namespace

// Densities outside 0..15 take the nearest end: -3 picks entry 0 and 20 picks entry 15.
uint16_t ToneMaskOf(int density) { return kToneMasks[std::clamp(density, 0, 15)]; }

FillContext::FillContext(const PluginToolRecord* record, const PluginToolInfo* info)
    : m_pRecord(record), m_pInfo(info) {
    if (!record) return;
    // The colour is clamped so it can index the 256-entry palette; a missing current colour gives
    // index 0.
    m_nFillColor = record->currentColor ? std::clamp(*record->currentColor, 0, 255) : 0;
    m_wToneMask = ToneMaskOf(record->toneIndex);
    // An option wider than the palette's limit is cut to it, for example 80 becomes 50.
    m_nEdgeWidth = std::clamp(record->toolOption, 0, kMaxEdgeWidth);
    if (record->clickX && record->clickY) {
        m_nSeedX = *record->clickX;
        m_nSeedY = *record->clickY;
    } else {
        // When either coordinate is missing, both become -1, and Prepare then tests this seed
        // against the rectangle.
        m_nSeedX = m_nSeedY = -1;
    }
}

FillContext::~FillContext() { ReleaseAll(); }

// The planes point into locked bytes, so they are reset before their blocks are unlocked.
void FillContext::ReleaseAll() {
    m_pWeights.reset();
    m_pWork.reset();
    m_pMask.reset();
    m_pPattern.reset();
    m_pLayer.reset();
    m_pImage.reset();
    UnlockHeld(&m_hLockedPattern);
    UnlockHeld(&m_hLockedLayer);
    UnlockHeld(&m_hLockedMask);
    UnlockHeld(&m_hLockedImage);
}

// Releasing first lets a repeated Prepare start with nothing held.
bool FillContext::Prepare() {
    ReleaseAll();
    if (!m_pRecord || !m_pInfo || !m_pInfo->image) return false;
    // The composite: a whole 8-bit DIB with an information header and all
    // 256 table entries (its description and colours are read that way).
    {
        // The checking lock is scoped so that it ends before the lasting lock below is taken.
        dib::LockedDib check(m_pInfo->image);
        const dib::DibGeometry& g = check.geo();
        if (!check || g.core || g.headerSize != DIB_INFO_HEADER_SIZE || g.bitCount != 8 || g.entries != 256 ||
            g.width <= 0 || g.height <= 0)
            return false;
    }
    if (!MemLock(m_pInfo->image)) return false;
    // Recording the handle is what lets ReleaseAll unlock the image later.
    m_hLockedImage = m_pInfo->image;
    m_pImage = std::make_unique<PaletteDibInfo>(m_pInfo->image);
    m_nWidth = m_pImage->GetRowInfo(false);
    m_nHeight = m_pImage->GetHeight();
    const PaletteEntry* palette = m_pImage->m_pColorTable;
    // The comma expression releases everything and then returns false; this pattern repeats on
    // each later failure.
    if (m_nWidth <= 0 || m_nHeight <= 0 || !palette) return ReleaseAll(), false;

    // The rectangle and the seed.
    const ToolRowSpan span = ToolRowSpanOf(m_pRecord, m_nWidth, m_nHeight);
    if (span.empty()) return ReleaseAll(), false;
    // Converts bottom-up rows to top-down. With height 100, firstRow 10 and endRow 30, top becomes
    // 70 and bottom 90.
    m_rcFill = {span.left, m_nHeight - span.endRow, span.right, m_nHeight - span.firstRow};
    // The seed must lie inside the rectangle, whose right and bottom edges are exclusive.
    if (m_nSeedX < m_rcFill.left || m_nSeedX >= m_rcFill.right || m_nSeedY < m_rcFill.top ||
        m_nSeedY >= m_rcFill.bottom)
        return ReleaseAll(), false;

    // The current layer, 8 bits of the image's size.
    const int edit = m_pRecord->editLayer;
    // An edit index outside 0..99, or a null layer table, gives null, which the check below
    // rejects.
    MemHandle layer = (m_pRecord->layers && edit >= 0 && edit < 100) ? m_pRecord->layers[edit] : nullptr;
    {
        MemLockGuard check(layer);
        dib::LayerGeometry g;
        // The layer must be exactly the image's size, or the plane built from it would misread its
        // rows.
        if (!check || !dib::ReadLayerGeometry(check.get(), check.size(), &g) || g.width != m_nWidth ||
            g.height != m_nHeight)
            return ReleaseAll(), false;
    }
    const size_t layerStride = BitPlane::StrideOf(m_nWidth, 8);
    uint8_t* layerBytes =
        LockAtLeast(layer, LAYER_HEADER_SIZE + layerStride * size_t(m_nHeight), &m_hLockedLayer);
    if (!layerBytes) return ReleaseAll(), false;
    m_pLayer = std::make_unique<BitPlane>(m_nWidth, m_nHeight, 8, layerBytes + LAYER_HEADER_SIZE, palette);

    // The selection: the host's mask when it holds a set bit, else an own
    // cleared plane and the whole image.
    const size_t maskBytes = BitPlane::StrideOf(m_nWidth, 1) * size_t(m_nHeight);
    // The host mask is used only when it is lockable and large enough. It limits the fill only if
    // it has a set bit inside the image, so an all-clear mask means the whole image.
    if (uint8_t* bits = LockAtLeast(m_pRecord->selectionMask, maskBytes, &m_hLockedMask)) {
        m_pMask = std::make_unique<BitPlane>(m_nWidth, m_nHeight, 1, bits, nullptr);
        m_bMaskInUse = MaskHasBitInside(bits, m_nWidth, m_nHeight);
    } else {
        m_pMask = std::make_unique<BitPlane>(m_nWidth, m_nHeight, 1, nullptr, nullptr);
        m_bMaskInUse = false;
    }
    m_pWork = std::make_unique<BitPlane>(m_nWidth, m_nHeight, 1, nullptr, nullptr);
    // The planes made without host bytes are checked here; a plane that could not allocate fails
    // Prepare.
    if (!m_pMask->Valid() || !m_pWork->Valid()) return ReleaseAll(), false;

    // The pattern, only when its block holds all its rows.
    const int pw = m_pRecord->patternWidth, ph = m_pRecord->patternHeight;
    // A missing or short pattern block is not an error: m_pPattern stays null and PaintRegion
    // paints the fill colour instead.
    if (m_pRecord->pattern && pw > 0 && ph > 0) {
        const size_t needed = LAYER_HEADER_SIZE + BitPlane::StrideOf(pw, 8) * size_t(ph);
        if (uint8_t* bits = LockAtLeast(m_pRecord->pattern, needed, &m_hLockedPattern))
            m_pPattern = std::make_unique<BitPlane>(pw, ph, 8, bits + LAYER_HEADER_SIZE, palette);
    }
    return true;
}

bool FillContext::Selected(int x, int y) const {
    // Without a mask in use, every pixel counts as selected.
    if (!m_bMaskInUse) return true;
    // Pixel x is bit 7 - (x mod 8) of byte x / 8; for example, x = 10 reads bit 5 of byte 1.
    return (m_pMask->Row(y)[x >> 3] >> (7 - (x & 7))) & 1;
}

int FillContext::NearestIndex(int red, int green, int blue) const {
    if (!m_pImage || !m_pImage->m_pColorTable) return 0;
    // The channels are passed blue, green, red. The count is the table size capped at 256 and then
    // limited by ToolWritableColors.
    return NearestPaletteIndex(m_pImage->m_pColorTable,
                               ToolWritableColors(m_pRecord, std::min(m_pImage->GetColorInfo(false), 256)),
                               uint8_t(blue), uint8_t(green), uint8_t(red));
}
