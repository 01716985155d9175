#include "document/floating_tool_ops.h"

#include <algorithm>
#include <cstring>

#include "document/floating_selection.h"
#include "document/floating_selection_transform.h"
#include "document/pelmark_doc.h"
#include "document/selection_mask_doc.h"
#include "imaging/dib_blit.h"
#include "imaging/dib_create.h"
#include "imaging/dib_geometry.h"

namespace document {

namespace {

bool SpareFits(const CPelmarkDoc& doc, MemHandle layer) {
    return layer && doc.m_hLayerBackup && MemSize(layer) == MemSize(doc.m_hLayerBackup);
}

DibRect Cut(const CPelmarkDoc& doc, const DibRect& r) {
    return {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, doc.m_nWidth),
            std::min(r.bottom, doc.m_nHeight)};
}

void Release(MemHandle& h) {
    if (h) MemFree(h);
    h = nullptr;
}

// Calls f(x, y) for every pixel of the image inside `at` whose bit of the
// mask block (laid out for `layout`, of the same size, placed at `at`) is set.
template <typename F>
void ForEachMasked(const CPelmarkDoc& doc, MemHandle block, const DibRect& layout, const DibRect& at, F f) {
    MemLockGuard lock(block);
    const MaskRectBits bits = MaskBlockBits(lock, layout);
    if (!bits.data) return;
    const DibRect c = Cut(doc, at);
    for (int y = c.top; y < c.bottom; ++y)
        for (int x = c.left; x < c.right; ++x)
            if (bits.Get(x - at.left, y - at.top)) f(x, y);
}

// Whether the floating mask has the size of `rect`.
bool FloatingMaskFits(const CPelmarkDoc& doc, const DibRect& rect) {
    const DibRect& m = doc.m_rcFloatMaskPixels;
    return m.right - m.left == rect.right - rect.left && m.bottom - m.top == rect.bottom - rect.top;
}

// The floating image into `destination` at `rect` (its size) by the paste
// mode, through the floating mask when it fits.
void DrawFloatingInto(CPelmarkDoc& doc, MemHandle destination, const DibRect& rect) {
    DibMask mask;
    const bool fits = FloatingMaskFits(doc, rect) && FloatingBlitMask(doc, &mask);
    CompositeFloatingOffset(doc, doc.m_hFloatImage, destination, rect, fits ? &mask : nullptr);
}

void Renumber(MemHandle block, const std::array<uint8_t, 256>& map) {
    MemLockGuard lock(block);
    if (!lock || lock.size() <= LAYER_HEADER_SIZE) return;
    for (uint8_t* p = lock.get() + LAYER_HEADER_SIZE; p < lock.get() + lock.size(); ++p) *p = map[*p];
}

}  // namespace

void RenewSpareCopy(CPelmarkDoc& doc) {
    if (doc.m_hLayerBackup) doc.m_hLayerBackup = MemFree(doc.m_hLayerBackup);
    if (MemHandle layer = CurrentLayerOf(doc)) doc.m_hLayerBackup = DuplicateGlobal(layer);
}

bool RestoreLayerRect(CPelmarkDoc& doc, const DibRect& rect) {
    MemHandle layer = CurrentLayerOf(doc);
    if (!SpareFits(doc, layer) || !doc.m_hImage) return false;
    const DibRect r = Cut(doc, rect);
    if (RectEmpty(r)) return true;
    return BlitDibRect(doc.m_hImage, doc.m_hLayerBackup, r.left, r.top, r.right - r.left, r.bottom - r.top,
                       r.left, r.top, layer, true);
}

bool RestoreWholeLayer(CPelmarkDoc& doc) {
    MemHandle layer = CurrentLayerOf(doc);
    if (!SpareFits(doc, layer)) return false;
    MemLockGuard to(layer), from(doc.m_hLayerBackup);
    if (!to || !from || to.size() < LAYER_HEADER_SIZE) return false;
    std::memcpy(to.get() + LAYER_HEADER_SIZE, from.get() + LAYER_HEADER_SIZE, to.size() - LAYER_HEADER_SIZE);
    return true;
}

void DrawFloatingAt(CPelmarkDoc& doc, const DibRect& rect) {
    MemHandle layer = CurrentLayerOf(doc);
    if (!doc.m_hFloatImage || !layer) return;
    DrawFloatingInto(doc, layer, rect);
}

bool SettleTransformedFloating(CPelmarkDoc& doc) {
    if (!doc.m_Selection.transformed) return true;
    const DibRect r = MaskBoundingRect(doc);
    if (RectEmpty(r)) {
        // Scaled or turned out of the picture, it shows nothing: nothing
        // floats, the layer stays as it shows.
        DropFloating(doc);
        doc.m_bPasted = 0;
        return false;
    }
    LiftSelection(doc, r);
    LiftFloatingMask(doc, r.left, r.top, r.right, r.bottom);
    doc.m_rcFloatTarget = doc.m_rcSelection;
    doc.m_rcScaleFrame = {r.left, r.top, r.right - 1, r.bottom - 1};
    doc.m_Selection.floatOffsetX = doc.m_Selection.floatOffsetY = 0;
    doc.m_Selection.angle = 0;
    return true;
}

DibRect MoveFloatingBy(CPelmarkDoc& doc, int dx, int dy, bool withLasso) {
    const DibRect old = doc.m_rcSelection;
    RestoreLayerRect(doc, old);
    const DibRect moved{old.left + dx, old.top + dy, old.right + dx, old.bottom + dy};
    DrawFloatingAt(doc, moved);
    OffsetFloating(doc, dx, dy);
    if (withLasso) OffsetLasso(doc, dx, dy);
    doc.m_Selection.floatOffsetX = doc.m_rcSelection.left - doc.m_rcFloatTarget.left;
    doc.m_Selection.floatOffsetY = doc.m_rcSelection.top - doc.m_rcFloatTarget.top;
    return Cut(doc, {std::min(old.left, moved.left), std::min(old.top, moved.top),
                     std::max(old.right, moved.right), std::max(old.bottom, moved.bottom)});
}

void ClearSourceOnFirstMove(CPelmarkDoc& doc) {
    if (!doc.m_Selection.firstMovePending) return;
    doc.m_Selection.firstMovePending = 0;
    const DibRect source = doc.m_rcLiftSource;
    {
        MemLockGuard spare(doc.m_hLayerBackup);
        LayerPixels under;
        if (ImageLayerPixels(doc, spare, &under))
            ForEachMasked(doc, doc.m_hLiftSource, source, source, [&](int x, int y) { under.At(x, y) = 0; });
    }
    RestoreLayerRect(doc, source);
    Release(doc.m_hLiftSource);
    doc.m_rcLiftSource = {};
}

void RemoveFloatingSelection(CPelmarkDoc& doc) {
    ClearSourceOnFirstMove(doc);
    RestoreWholeLayer(doc);
    ClearMask(doc);
    ClearSecondMask(doc);
    FreeFloating(doc);
    doc.m_rcSelection = {};
    doc.m_rcFloatTarget = {};
    doc.m_bPasted = 0;
}

void BeginFloatingState(CPelmarkDoc& doc, bool liftedFromLayer) {
    SelectionState& st = doc.m_Selection;
    Release(doc.m_hLiftSource);
    doc.m_rcLiftSource = {};
    if (liftedFromLayer && doc.m_hFloatMask) {
        doc.m_hLiftSource = DuplicateGlobal(doc.m_hFloatMask);
        doc.m_rcLiftSource = doc.m_rcFloatMaskPixels;
    }
    st.firstMovePending = doc.m_hLiftSource ? 1 : 0;
    if (liftedFromLayer) doc.m_bPasted = 0;
    st.movedSinceLift = 0;
    st.floatOffsetX = st.floatOffsetY = 0;
    st.angle = st.dragStartAngle = 0;
    st.transformed = 0;
    const DibRect& r = doc.m_rcSelection;
    if (!RectEmpty(r)) doc.m_rcScaleFrame = {r.left, r.top, r.right - 1, r.bottom - 1};
}

void ShowFloatingMask(CPelmarkDoc& doc) {
    ClearMask(doc);
    const DibRect& m = doc.m_rcFloatMaskPixels;
    const DibRect& place = doc.m_rcSelection;
    const int dx = place.left - m.left, dy = place.top - m.top;
    const DibRect at{m.left + dx, m.top + dy, m.right + dx, m.bottom + dy};
    LockedMask mask(doc, doc.m_hMask);
    if (!mask) return;
    ForEachMasked(doc, doc.m_hFloatMask, m, at, [&](int x, int y) { mask.bits().Put(x, y); });
}

void RedrawFloating(CPelmarkDoc& doc) {
    if (!doc.m_hFloatImage || doc.m_Selection.transformed) return;
    RestoreLayerRect(doc, doc.m_rcSelection);
    DrawFloatingAt(doc, doc.m_rcSelection);
}

void KeepDrawingWithFloating(CPelmarkDoc& doc) {
    MemHandle layer = CurrentLayerOf(doc);
    if (!doc.m_hFloatImage || !SpareFits(doc, layer)) return;
    // A scaled or turned selection shows over the whole of its mask, whatever
    // the paste mode; it is taken as it is shown, the drawing within it
    // included.
    const bool shownWhole = doc.m_Selection.transformed != 0;
    if (shownWhole && !SettleTransformedFloating(doc)) return;
    const DibRect place = doc.m_rcSelection;
    const DibRect& m = doc.m_rcFloatMaskPixels;
    const bool maskFits = FloatingMaskFits(doc, place);
    // What the layer showed before the drawing: the layer under the
    // selection with the selection drawn over it by the paste mode.
    MemHandle before = DuplicateGlobal(doc.m_hLayerBackup);
    if (!before) return;
    DrawFloatingInto(doc, before, place);
    const PasteModeTables drawn = shownWhole ? PasteModeTables{} : CurrentPasteTables(doc);
    {
        MemLockGuard shownLock(layer), beforeLock(before), underLock(doc.m_hLayerBackup), blockLock(doc.m_hFloatImage);
        MemLockGuard maskLock(doc.m_hFloatMask);
        LayerPixels shown, was, under, block;
        if (ImageLayerPixels(doc, shownLock, &shown) && ImageLayerPixels(doc, beforeLock, &was) &&
            ImageLayerPixels(doc, underLock, &under) && LayerPixelsOf(blockLock, &block)) {
            const MaskRectBits bits = MaskBlockBits(maskLock, m);
            for (int y = 0; y < doc.m_nHeight; ++y)
                for (int x = 0; x < doc.m_nWidth; ++x) {
                    if (shown.At(x, y) == was.At(x, y)) continue;
                    // The selection shows where it was drawn: within its mask,
                    // by the paste mode. Elsewhere, and where the paste mode
                    // lets the layer through, the layer under it shows.
                    const int bx = x - place.left, by = y - place.top;
                    const bool selectionShows = bx >= 0 && by >= 0 && bx < place.right - place.left &&
                                                by < place.bottom - place.top && (maskFits ? bits.Get(bx, by) : true) &&
                                                block.Inside(bx, by) && drawn.Draws(block.At(bx, by), under.At(x, y));
                    (selectionShows ? block.At(bx, by) : under.At(x, y)) = shown.At(x, y);
                }
        }
    }
    MemFree(before);
    // The layer shows the selection over the layer under it as the rule has
    // it, also where the paste mode lets the layer through.
    RedrawFloating(doc);
}

void RenumberFloating(CPelmarkDoc& doc, const std::array<uint8_t, 256>& map, bool underToo) {
    if (!doc.m_hFloatImage) return;
    Renumber(doc.m_hFloatImage, map);
    if (underToo) Renumber(doc.m_hLayerBackup, map);
    // Which indices the paste mode lets through may have changed.
    RedrawFloating(doc);
}

void LiftFloatingFromCurrentLayer(CPelmarkDoc& doc) {
    if (!CurrentLayerOf(doc) || RectEmpty(doc.m_rcSelection)) return;
    // The selection as it shows, scaled, turned or partly beside the
    // picture, is lifted like a new one; nothing floats when none of it
    // lies in the picture.
    const DibRect r = MaskBoundingRect(doc);
    if (RectEmpty(r)) {
        FreeFloating(doc);
        doc.m_rcSelection = {};
        doc.m_rcFloatTarget = {};
        return;
    }
    LiftSelection(doc, r);
    LiftFloatingMask(doc, r.left, r.top, r.right, r.bottom);
    doc.m_rcFloatTarget = doc.m_rcSelection;
    BeginFloatingState(doc, true);
}

}  // namespace document
