// What the selection, scale and rotate tools and the commands that change
// the floating selection do with it and with the spare copy of the current
// layer (m_hLayerBackup), which holds the layer under the selection, so
// that the layer under a moved, scaled or turned selection can be put back
// before it is drawn again. The rule they keep is in
// floating_selection_state.h.
#pragma once

#include <array>
#include <cstdint>

#include "imaging/dib_layout.h"

class CPelmarkDoc;

namespace document {

// The spare copy becomes a copy of the current layer (none without one).
void RenewSpareCopy(CPelmarkDoc& doc);
// The current layer takes the spare copy's pixels of `rect` (cut to the
// image) / all of them (the layer keeps its own header: name, visibility,
// draw mode). False without a current layer or a spare copy that fits it.
bool RestoreLayerRect(CPelmarkDoc& doc, const DibRect& rect);
bool RestoreWholeLayer(CPelmarkDoc& doc);
// The floating image into the current layer at `rect` (its size) by the
// paste mode, through the floating mask when that fits.
void DrawFloatingAt(CPelmarkDoc& doc, const DibRect& rect);
// The floating selection becomes the pixels and the mask the layer shows
// (after a scale or a turn), lifted at the mask's bounding rectangle, which
// is also the new floating target; no change for a selection that is not
// transformed. The lift source stays what it was. One that shows nothing
// (scaled or turned out of the picture) ends: nothing floats, and false.
bool SettleTransformedFloating(CPelmarkDoc& doc);
// The floating selection and its outline move by (dx, dy) as the selection
// tool moves it: the layer is put back from the spare copy at the old
// rectangle and drawn at the new one; the selection rectangle, the mask and
// the lasso follow; the floating offsets become the distance from the
// floating target rectangle. Returns the changed area (cut to the image).
DibRect MoveFloatingBy(CPelmarkDoc& doc, int dx, int dy, bool withLasso);
// The first move after a lift: the lift source (the mask the selection was
// lifted with, where it was lifted from, whatever was scaled or turned
// since) becomes index 0 in the spare copy, and the current layer shows the
// spare copy there; the caller draws the selection again. Nothing for a
// pasted block or one that moved before.
void ClearSourceOnFirstMove(CPelmarkDoc& doc);
// The floating selection goes, with its mask (Delete, and cut after its
// copy): the layer shows what lies under it, the spare copy, where a
// selection lifted from the layer and not moved yet leaves its source
// cleared as a first move does; a pasted block came from no place of it.
void RemoveFloatingSelection(CPelmarkDoc& doc);
// A new floating selection starts at the selection rectangle, unmoved and
// unturned. `liftedFromLayer`: its pixels were taken from the current layer
// with the floating mask, which becomes the lift source that the first move
// clears; a pasted block floats above the layer and no move clears anything
// under it (the caller marks it pasted).
void BeginFloatingState(CPelmarkDoc& doc, bool liftedFromLayer);
// The selection mask becomes the floating mask at the selection rectangle
// (cut to the image).
void ShowFloatingMask(CPelmarkDoc& doc);
// The current layer shows the spare copy over the selection rectangle with
// the floating selection drawn there again (not for a scaled or turned one).
void RedrawFloating(CPelmarkDoc& doc);
// The current layer was drawn on while a selection floats (the border line,
// a tool or filter plug-in): what was drawn where the selection shows (within
// its mask, where the paste mode drew it) goes into the floating selection (a
// scaled or turned one is taken as it is shown), what was drawn elsewhere
// into the spare copy, so that the next move carries the one and leaves the
// other. Nothing without a floating selection.
void KeepDrawingWithFloating(CPelmarkDoc& doc);
// Every palette index i of the floating image and, with `underToo`, of the
// spare copy becomes map[i], as an edit that renumbers the layers' indices
// renumbers them. Nothing without a floating selection.
void RenumberFloating(CPelmarkDoc& doc, const std::array<uint8_t, 256>& map, bool underToo = true);
// Another layer became the current one: the selection as it shows is
// lifted again from that layer, as a new floating selection at the
// selection mask's bounding rectangle, so that no other layer's pixels are
// put down into it and the next move clears its place once; the pixels the
// old layer shows stay there, and nothing floats when none of the selection
// lies in the picture. Nothing without a selection rectangle or a current
// layer.
void LiftFloatingFromCurrentLayer(CPelmarkDoc& doc);

}  // namespace document
