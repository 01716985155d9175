/*
 * Keeps the document's floating selection: pixels lifted from the current layer into
 * m_hFloatImage, with the matching mask bits lifted into m_hFloatMask. LiftSelection and
 * LiftFloatingMask fill these handles. OffsetFloating, ApplyFloatingCommand and TransformFloating
 * change them, and DropFloating composites the image back into the layer before FreeFloating
 * releases the handles. The paste mode, the paste flag tables and the selection pattern are
 * file-level state shared by all documents, and the flag tables are filled on first access. Opaque
 * mode copies the pixels as they are; the other modes pass per-index source and destination tables
 * to the blitters.
 */
#include "document/floating_selection.h"

#include <algorithm>
#include <vector>

#include "document/document_host.h"
#include "document/floating_selection_transform.h"
#include "document/floating_tool_ops.h"
#include "document/pelmark_doc.h"
#include "document/selection_mask_doc.h"
#include "imaging/dib_create.h"
#include "imaging/dib_geometry.h"
#include "imaging/layer_transform.h"

namespace document {

namespace {

// CanDefinePattern allows a pattern only while this tool is current.
constexpr int32_t kSelectToolId = 551;

// These values live for the whole process and every document shares them; pasteTablesReady stays
// false until ResetPasteFlagTables first fills pasteTables.
int pasteMode = kPasteOpaque;
PasteFlagTables pasteTables;
bool pasteTablesReady = false;
SelectionPattern pattern;

// Does nothing on a null handle, and always leaves the handle null, so the floating-state checks
// elsewhere see it as gone.
void Release(MemHandle& h) {
    if (h) MemFree(h);
    h = nullptr;
}

// These are plain differences of the edges, so a reversed rectangle gives a negative size, which
// callers reject.
int Width(const DibRect& r) { return r.right - r.left; }
int Height(const DibRect& r) { return r.bottom - r.top; }

}  // namespace

// Describes where the rectangle's bits sit in the locked mask block: rowBytes comes from the
// layout, and firstBit is the offset of rect.left within its first byte (if layout.firstByte is 1
// for left 13, firstBit is 5).
MaskRectBits MaskBlockBits(const MemLockGuard& lock, const DibRect& rect) {
    MaskRectLayout layout = MaskRectLayoutOf(rect.left, rect.top, rect.right, rect.bottom);
    MaskRectBits bits;
    // When the lock failed or the rectangle has no rows, the result keeps a null data pointer, and
    // callers test for that.
    if (!lock || layout.rows == 0) return bits;
    bits.data = lock.get();
    bits.size = lock.size();
    bits.rowBytes = layout.rowBytes;
    bits.firstBit = rect.left - layout.firstByte * 8;
    bits.width = Width(rect);
    bits.height = Height(rect);
    return bits;
}

namespace {

// Mirrors, flips or turns by one pixel the floating mask's bits within its
// pixel rectangle, the way the floating image is changed.
void ChangeFloatingMask(CPelmarkDoc& doc, int command) {
    // The old bits are copied out first, so reads and writes on the same block cannot interfere
    // with each other.
    const DibRect& r = doc.m_rcFloatMaskPixels;
    int w = Width(r), h = Height(r);
    MemLockGuard lock(doc.m_hFloatMask);
    MaskRectBits bits = MaskBlockBits(lock, r);
    if (!bits.data || w <= 0 || h <= 0) return;
    std::vector<uint8_t> old(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) old[size_t(y) * size_t(w) + size_t(x)] = bits.Get(x, y);
    // Gives, for each destination bit, the old bit it takes. The one-pixel moves wrap around: with
    // h = 4, kFloatUp fills row 0 from old row 1 and row 3 from old row 0.
    auto from = [&](int x, int y) -> int {
        switch (command) {
        case kFloatMirror: return old[size_t(y) * size_t(w) + size_t(w - 1 - x)];
        case kFloatFlip: return old[size_t(h - 1 - y) * size_t(w) + size_t(x)];
        case kFloatUp: return old[size_t((y + 1) % h) * size_t(w) + size_t(x)];
        case kFloatDown: return old[size_t((y + h - 1) % h) * size_t(w) + size_t(x)];
        case kFloatLeft: return old[size_t(y) * size_t(w) + size_t((x + 1) % w)];
        case kFloatRight: return old[size_t(y) * size_t(w) + size_t((x + w - 1) % w)];
        default: return old[size_t(y) * size_t(w) + size_t(x)];
        }
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Bits are stored most significant first: with firstBit 5 and x 4, bit 9 lands in row
            // byte 1 under mask 0x80 >> 1 = 0x40.
            int bit = bits.firstBit + x;
            size_t at = size_t(y) * size_t(bits.rowBytes) + size_t(bit / 8);
            // Bits that would fall past the end of the block are skipped and left unwritten.
            if (at >= bits.size) continue;
            uint8_t m = uint8_t(0x80 >> (bit & 7));
            uint8_t* byte = lock.get() + at;
            *byte = from(x, y) ? uint8_t(*byte | m) : uint8_t(*byte & ~m);
        }
}

}  // namespace

int GetPasteMode() { return pasteMode; }
void SetPasteMode(int mode) { pasteMode = mode; }

// Opaque mode returns the default tables untouched. Background-clear uses the shared flag tables.
// Any other mode builds 0/1 tables from the document's enabled and writable colours.
PasteModeTables CurrentPasteTables(const CPelmarkDoc& doc) {
    PasteModeTables t;
    const int mode = GetPasteMode();
    if (mode == kPasteOpaque) return t;
    t.opaque = false;
    if (mode == kPasteBackgroundClear) {
        const PasteFlagTables& p = GetPasteFlagTables();
        t.source = p.copiedSource;
        t.destination = p.writableDestination;
    } else {
        for (size_t i = 0; i < 256; ++i) {
            t.source[i] = doc.m_EnabledColors[i] ? 1 : 0;
            t.destination[i] = doc.m_WritableColors[i] ? 1 : 0;
        }
    }
    return t;
}

PasteFlagTables& GetPasteFlagTables() {
    if (!pasteTablesReady) ResetPasteFlagTables();
    return pasteTables;
}

// Every source index except 0 is copied, so index 0 stays behind when pasting, and every
// destination index is writable.
void ResetPasteFlagTables() {
    pasteTables.copiedSource.fill(1);
    pasteTables.copiedSource[0] = 0;
    pasteTables.writableDestination.fill(1);
    pasteTablesReady = true;
}

SelectionPattern& GetSelectionPattern() { return pattern; }

void ReleaseSelectionPattern() { Release(pattern.image); }

// Reads the geometry from the block's own header; the pixels start after LAYER_HEADER_SIZE.
bool LayerPixelsOf(const MemLockGuard& lock, LayerPixels* out) {
    dib::LayerGeometry g;
    if (!lock || !dib::ReadLayerGeometry(lock.get(), lock.size(), &g)) return false;
    *out = {lock.get() + LAYER_HEADER_SIZE, g.rowBytes, g.height, g.width};
    return true;
}

// Uses the document's own size rather than the block header, and fails when the block is too small
// for that size.
bool ImageLayerPixels(const CPelmarkDoc& doc, const MemLockGuard& lock, LayerPixels* out) {
    if (!lock || !dib::LayerFits(lock.size(), doc.m_nWidth, doc.m_nHeight)) return false;
    *out = {lock.get() + LAYER_HEADER_SIZE, dib::LayerRowBytes(doc.m_nWidth), doc.m_nHeight,
            doc.m_nWidth};
    return true;
}

// Returns null for an edit-layer index outside the slots.
MemHandle CurrentLayerOf(const CPelmarkDoc& doc) {
    if (doc.m_nEditLayer < 0 || doc.m_nEditLayer >= kLayerSlots) return nullptr;
    return doc.m_hLayers[size_t(doc.m_nEditLayer)];
}

// Any earlier floating image is released first. The selection takes the rectangle even when
// nothing can be lifted, and afterwards takes whatever CropDibRect leaves in cut.
void LiftSelection(CPelmarkDoc& doc, const DibRect& rect) {
    Release(doc.m_hFloatImage);
    doc.m_Selection.transformed = 0;
    doc.m_rcSelection = rect;
    MemHandle layer = CurrentLayerOf(doc);
    if (RectEmpty(rect) || !layer || !doc.m_hImage) return;
    DibRect cut = rect;
    doc.m_hFloatImage = CropDibRect(doc.m_hImage, &cut, layer);
    doc.m_rcSelection = cut;
}

void LiftFloatingMask(CPelmarkDoc& doc, int left, int top, int right, int bottom) {
    Release(doc.m_hFloatMask);
    doc.m_hFloatMask = CopyMaskRect(doc, left, top, right, bottom);
    // The byte rectangle rounds the right edge up to a whole byte: left 13 and right 30 give bytes
    // 1 to 4.
    doc.m_rcFloatMaskBytes = {FloorDiv8(left), top, FloorDiv8(int64_t(right) + 7), bottom};
    doc.m_rcFloatMaskPixels = {left, top, right, bottom};
}

MemHandle GetFloatingMask(const CPelmarkDoc& doc) { return doc.m_hFloatMask; }

// The mask's stride is the byte rectangle's width, and its bit offset is where the pixel left edge
// falls within the first byte, e.g. 13 - 8 = 5.
bool FloatingBlitMask(const CPelmarkDoc& doc, DibMask* out) {
    if (!doc.m_hFloatMask || !out) return false;
    const DibRect& bytes = doc.m_rcFloatMaskBytes;
    *out = {doc.m_hFloatMask, bytes.right - bytes.left, 0,
            doc.m_rcFloatMaskPixels.left - bytes.left * 8};
    return true;
}

// The selection rectangles are left as they are; DropFloating clears them afterwards.
void FreeFloating(CPelmarkDoc& doc) {
    Release(doc.m_hFloatImage);
    Release(doc.m_hFloatMask);
    Release(doc.m_hLiftSource);
    doc.m_rcLiftSource = {};
    doc.m_Selection.firstMovePending = 0;
    doc.m_Selection.movedSinceLift = 0;
}

void InvertMask(CPelmarkDoc& doc) {
    {
        // The inner scope releases the mask lock before lifting the selection from the inverted
        // mask.
        LockedMask mask(doc, doc.m_hMask);
        if (!mask) return;
        InvertMaskBits(mask.bits());
    }
    doc.m_bMaskChanged = 1;
    Release(doc.m_hFloatImage);
    doc.m_rcSelection = {};
    DibRect r = MaskBoundingRect(doc);
    LiftSelection(doc, r);
    LiftFloatingMask(doc, r.left, r.top, r.right, r.bottom);
    // The whole current layer is backed up as it stood at the time of the inversion.
    if (MemHandle layer = CurrentLayerOf(doc)) {
        Release(doc.m_hLayerBackup);
        doc.m_hLayerBackup = DuplicateGlobal(layer);
    }
    doc.m_rcFloatTarget = doc.m_rcSelection;
}

void RestoreSelectionRect(CPelmarkDoc& doc) {
    const DibRect& r = doc.m_rcSelection;
    LiftFloatingMask(doc, r.left, r.top, r.right, r.bottom);
}

// Returns 0 when a handle is missing or the mode is outside 0 to 2, and 1 otherwise. With a mask,
// the Ex blitter is used; sourceX and sourceY offset the read position in the source.
int CompositeFloatingOffset(CPelmarkDoc& doc, MemHandle source, MemHandle destination,
                            const DibRect& rect, const DibMask* mask, int sourceX, int sourceY) {
    int mode = GetPasteMode();
    if (!source || !destination || !doc.m_hImage || mode < 0 || mode > 2) return 0;
    int w = Width(rect), h = Height(rect);
    if (mode == kPasteOpaque) {
        if (mask)
            BlitDibRectEx(doc.m_hImage, source, rect.left, rect.top, w, h, sourceX, sourceY,
                          nullptr, nullptr, destination, true, mask);
        else
            BlitDibRect(doc.m_hImage, source, rect.left, rect.top, w, h, sourceX, sourceY,
                        destination, true);
        return 1;
    }
    const PasteModeTables t = CurrentPasteTables(doc);
    if (mask)
        BlitDibRectEx(doc.m_hImage, source, rect.left, rect.top, w, h, sourceX, sourceY,
                      t.destination.data(), t.source.data(), destination, true, mask);
    else
        BlitDibRectGuarded(doc.m_hImage, source, rect.left, rect.top, w, h, sourceX, sourceY,
                           t.destination.data(), t.source.data(), destination, true);
    return 1;
}

int CompositeFloating(CPelmarkDoc& doc, MemHandle source, MemHandle destination,
                      const DibRect& rect) {
    return CompositeFloatingOffset(doc, source, destination, rect, nullptr);
}

void OffsetFloating(CPelmarkDoc& doc, int dx, int dy) {
    DibRect& r = doc.m_rcSelection;
    r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    // The floating mask keeps the pixels moved beside the image, so that
    // they show again when they come back; the selection shows them there.
    const DibRect& m = doc.m_rcFloatMaskPixels;
    // When the floating mask matches the selection's size it is shown at the new place; otherwise
    // the second mask is shifted, exchanged and cleared.
    if (doc.m_hFloatMask && Width(m) == Width(r) && Height(m) == Height(r)) {
        ShowFloatingMask(doc);
        return;
    }
    ShiftMaskIntoSecond(doc, dx, dy);
    ExchangeSecondMask(doc, 2);
    ClearSecondMask(doc);
}

void DropFloating(CPelmarkDoc& doc) {
    MemHandle layer = CurrentLayerOf(doc);
    // A scaled or turned selection is in the layer as it is to stay; the
    // floating image is still the one lifted.
    if (doc.m_hFloatImage && layer && !doc.m_Selection.transformed) {
        const DibRect& r = doc.m_rcSelection;
        const DibRect& m = doc.m_rcFloatMaskPixels;
        DibMask mask;
        bool fits = Width(m) == Width(r) && Height(m) == Height(r) && FloatingBlitMask(doc, &mask);
        // The mask is used only when its pixel rectangle matches the selection's size; otherwise
        // the whole rectangle is composited.
        CompositeFloatingOffset(doc, doc.m_hFloatImage, layer, r, fits ? &mask : nullptr);
    }
    // All floating state is cleared whether or not anything was composited.
    FreeFloating(doc);
    doc.m_rcSelection = {};
    doc.m_rcFloatTarget = {};
    doc.m_Selection.transformed = 0;
    doc.m_Selection.angle = 0;
}

void TransformFloatingSimple(CPelmarkDoc& doc, const DibRect& source, const DibRect& destination,
                             MemHandle sourceBlock, MemHandle destinationBlock, int withPixels) {
    if (!sourceBlock || !destinationBlock) return;
    // With withPixels 0 only the mask bits are scaled; otherwise the layer pixels under the
    // selection mask are scaled, which needs the second mask.
    if (withPixels == 0) {
        LockedMask from(doc, sourceBlock), to(doc, destinationBlock);
        if (from && to) ScaleMaskBits(from.bits(), source, to.bits(), destination);
        return;
    }
    if (!doc.m_hMask || !SecondMask(doc)) return;
    LockedMask selection(doc, doc.m_hMask);
    MemLockGuard from(sourceBlock), to(destinationBlock);
    LayerPixels s, d;
    if (!selection || !ImageLayerPixels(doc, from, &s) || !ImageLayerPixels(doc, to, &d)) return;
    ScaleLayerPixels(source, destination, s, d, selection.bits(), doc.m_Selection.pasteOffsetX,
                     doc.m_Selection.pasteOffsetY);
}

void TransformFloating(CPelmarkDoc& doc, const DibRect& source, const DibRect& destination,
                       double angle, MemHandle sourceBlock, MemHandle destinationBlock,
                       double scale, int mode) {
    FloatGeometry g{OrderedRect(source), OrderedRect(destination), angle, scale};
    // Mode 2 only stores the four corners of the turned frame; modes 0 and 3 transform mask bits;
    // mode 1 transforms the pixels.
    switch (mode) {
    case 2: {
        FloatFrame frame = TransformedFrame(g);
        for (size_t i = 0; i < 4; ++i) doc.m_Selection.rotationFrame[i] = {frame[i][0], frame[i][1]};
        return;
    }
    case 0:
    case 3: {
        MemLockGuard from(sourceBlock);
        LockedMask to(doc, destinationBlock);
        if (!from || !to) return;
        TransformMaskBits(g, MaskBlockBits(from, g.source), to.bits());
        return;
    }
    case 1: {
        MemLockGuard from(sourceBlock), to(destinationBlock), maskLock(doc.m_hFloatMask);
        LayerPixels s, d;
        if (!LayerPixelsOf(from, &s) || !ImageLayerPixels(doc, to, &d)) return;
        // The floating image may be wider than the rectangle (rows rounded
        // up to 4 pixels): only the rectangle's pixels count.
        s.width = std::min(s.width, Width(g.source));
        MaskRectBits bits = MaskBlockBits(maskLock, doc.m_rcFloatMaskPixels);
        // The floating mask is used only when its size matches the source rectangle.
        bool maskFits = bits.data && bits.width == Width(g.source) && bits.height == Height(g.source);
        TransformPixels(g, s, maskFits ? &bits : nullptr, d);
        return;
    }
    default:
        return;
    }
}

// Every id in this closed range counts as a floating command.
bool IsFloatingCommand(int id) { return id >= kFloatMirror && id <= kFloatDown; }

bool ApplyFloatingCommand(CPelmarkDoc& doc, int id) {
    MemHandle layer = CurrentLayerOf(doc);
    if (!IsFloatingCommand(id) || !doc.m_hFloatImage || !layer) return false;
    // A scaled or turned selection changes as it is shown.
    if (!SettleTransformedFloating(doc)) return false;
    const DibRect& r = doc.m_rcSelection;
    if (RectEmpty(r)) return false;
    bool (*change)(MemHandle, int, int, int, int) = nullptr;
    switch (id) {
    case kFloatMirror: change = MirrorLayerRect; break;
    case kFloatFlip: change = FlipLayerRect; break;
    case kFloatUp: change = ShiftLayerVerticalWrapA; break;
    case kFloatLeft: change = ShiftLayerLeftWrap; break;
    case kFloatRight: change = ShiftLayerRightWrap; break;
    case kFloatDown: change = ShiftLayerVerticalWrapB; break;
    }
    // Each change works on the floating image from its own origin, over the selection's size.
    if (!change(doc.m_hFloatImage, 0, 0, Width(r), Height(r))) return false;
    const DibRect& m = doc.m_rcFloatMaskPixels;
    if (Width(m) == Width(r) && Height(m) == Height(r)) ChangeFloatingMask(doc, id);
    // The layer under the selection shows where the changed mask leaves it.
    ShowFloatingMask(doc);
    RedrawFloating(doc);
    Host().LayersChanged(&doc);
    Host().ImageChanged(&doc);
    return true;
}

bool CanDefinePattern(const CPelmarkDoc& doc) {
    return doc.m_nToolId == kSelectToolId && !Host().CommandsLocked() &&
           doc.m_hFloatImage != nullptr;
}

bool DefinePattern(CPelmarkDoc& doc) {
    // The table is cleared first, so any cell the sampling skips stays 0.
    if (!CanDefinePattern(doc)) return false;
    SelectionPattern& p = GetSelectionPattern();
    p.table.fill(0);
    // The copy is made before the old image is released, so a failed copy leaves the earlier
    // pattern image in place.
    MemHandle copy = DuplicateGlobal(doc.m_hFloatImage);
    if (!copy) return false;
    Release(p.image);
    p.image = copy;
    p.rect = doc.m_rcSelection;
    MemLockGuard lock(doc.m_hFloatImage);
    LayerPixels s;
    if (!LayerPixelsOf(lock, &s)) return false;
    int64_t w = Width(doc.m_rcSelection), h = Height(doc.m_rcSelection);
    if (w <= 0 || h <= 0) return false;
    constexpr int n = SelectionPattern::kSize;
    for (int r = 0; r < n; ++r) {
        int64_t row = r * h / n;  // memory row, bottom-up
        if (row >= s.rows) continue;
        for (int c = 0; c < n; ++c) {
            // Cells sample at even steps: for a selection three times kSize wide, columns 0, 3, 6
            // and so on are read, one byte per pixel.
            int64_t col = c * w / n;
            if (col >= int64_t(s.rowBytes)) continue;
            p.table[size_t(r * n + c)] = s.data[size_t(row) * s.rowBytes + size_t(col)];
        }
    }
    return true;
}

}  // namespace document
