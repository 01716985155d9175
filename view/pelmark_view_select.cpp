// The selection tool of the canvas view: a rectangle, ellipse, freehand or
// polygon selection lifted into the floating selection, moved by the mouse
// or the cursor keys, and added to with Shift.
#include <algorithm>

#include <QString>

#include "document/document_host.h"
#include "document/floating_selection.h"
#include "document/floating_tool_ops.h"
#include "document/pelmark_doc.h"
#include "document/selection_mask_doc.h"
#include "document/undo_actions.h"
#include "framework/program_globals.h"
#include "tools/drag_state.h"
#include "tools/selection_geometry.h"
#include "tools/tool_options.h"
#include "view/pelmark_view.h"
#include "view/selection_tools.h"
#include "view/view_globals.h"
#include "view/view_host.h"

using tools::ImagePoint;

namespace {

// Step text for the undo entries of new selections and of releasing the floating selection.
constexpr const char* kSelectText = "选择区域";
// Step text for moves of the floating selection, by mouse or by cursor key.
constexpr const char* kMoveText = "选区移动";
// Base cursor index; the shape value 0 to 3 is added, so the four shapes use four consecutive
// cursors.
constexpr int kAddingCursor = 28;

// Out-of-range mode indexes clamp to the nearest shape, so every switch below sees 0 to 3.
int Shape() { return std::clamp(view::SelectionModeIndex(), 0, 3); }

bool IsLassoShape(int shape) { return shape == tools::kShapeFreehand || shape == tools::kShapePolygon; }

ImagePoint ClampToImage(const CPelmarkDoc& doc, ImagePoint p) {
    // Keeps a point inside the image; the max stops the bound from going negative for an empty
    // image.
    return {std::clamp(p.x, 0, std::max(doc.m_nWidth - 1, 0)), std::clamp(p.y, 0, std::max(doc.m_nHeight - 1, 0))};
}

tools::BandRule RuleOf(const CPelmarkDoc& doc) {
    // Collects the shape, the size constraint with its fixed width and height, and the image size
    // that SelectionBand needs to shape a rectangle from two points.
    tools::BandRule rule;
    rule.shape = Shape();
    rule.constraint = CPelmarkView::ToolOptionOf(kSelectionSizeMode);
    rule.width = CPelmarkView::ToolOptionOf(kSelectionWidth);
    rule.height = CPelmarkView::ToolOptionOf(kSelectionHeight);
    rule.imageWidth = doc.m_nWidth;
    rule.imageHeight = doc.m_nHeight;
    return rule;
}

// A line into the selection mask and into the byte map of the lasso fill.
void PlotBoth(CPelmarkDoc& doc, ImagePoint a, ImagePoint b) {
    // The same segment goes into both targets, so the outline in the selection mask and the one
    // the span fill reads stay identical.
    document::PlotMaskLine(doc, a.x, a.y, b.x, b.y, document::kTargetSelection);
    document::PlotMaskLine(doc, a.x, a.y, b.x, b.y, document::kTargetByteMap);
}

bool PolygonUnderWay(const CPelmarkDoc& doc) {
    // Only after an up has confirmed the first vertex, which makes polygonCount positive, and
    // while the lasso holds points.
    return Shape() == tools::kShapePolygon && doc.m_Selection.polygonCount > 0 &&
           doc.m_Selection.lasso.Count() > 0;
}

// rubberEnd, when given, is appended only to the shown outline, drawing a line from the last
// vertex to the pointer without storing it.
view::DragOutline LassoOutline(const CPelmarkDoc& doc, const ImagePoint* rubberEnd = nullptr) {
    view::DragOutline o;
    o.kind = view::DragOutline::kPolyline;
    for (const document::LassoPoint& p : document::GetLassoPoints(doc)) o.points.push_back({p.x, p.y});
    if (rubberEnd) o.points.push_back({rubberEnd->x, rubberEnd->y});
    return o;
}

view::DragOutline BandOutline(const DibRect& r) {
    view::DragOutline o;
    // The ellipse shape shows an ellipse; every other shape shows a frame.
    o.kind = Shape() == tools::kShapeEllipse ? view::DragOutline::kEllipse : view::DragOutline::kFrame;
    o.rect = r;
    return o;
}

DibRect Offset(const DibRect& r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

DibRect CutToImage(const CPelmarkDoc& doc, const DibRect& r) {
    // Clips to the image, so the area refreshed after a move never reaches outside it.
    return {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, doc.m_nWidth),
            std::min(r.bottom, doc.m_nHeight)};
}

DibRect Union(const DibRect& a, const DibRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

}  // namespace

bool CPelmarkView::IsInSelection(int x, int y) const {
    const CPelmarkDoc* doc = GetDocument();
    if (!doc) return false;
    const DibRect& r = doc->m_rcSelection;
    // Half-open, like the selection rectangle everywhere else: right and bottom are outside.
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

void CPelmarkView::EndRefusedDrag() {
    tools::DragState& d = tools::ProgramDragState();
    // Clears the left, selection and move bits together; capture ends only when no other drag bit
    // remains.
    d.bits &= ~(tools::kLeftToolDrag | tools::kSelectionDragA | tools::kSelectionMoveDrag);
    if (d.bits == 0) {
        d.capture = 0;
        ReleaseCapture();
    }
}

// ---- Button-down --------------------------------------------------------------------

void CPelmarkView::OnSelectToolDown(int x, int y, int rawX, int rawY) {
    CPelmarkDoc* doc = GetDocument();
    if (!doc || doc->m_bBusy || !doc->m_hImage) return;
    document::SelectionState& st = doc->m_Selection;
    view::SelectionDragState& g = view::ProgramSelectionDrag();
    tools::DragState& d = tools::ProgramDragState();
    // Both the start and the last point begin at the clamped press, so bands and strokes begin
    // inside the image.
    const ImagePoint p = ClampToImage(*doc, {x, y});
    g.start = g.last = p;
    AutoScrollCheck(p);
    d.bits |= tools::kSelectionDragA;
    const bool shift = d.shiftHeld != 0;

    // Adding is cleared on each press and set only with Shift, no move since the lift, and a
    // floating image present.
    st.adding = 0;
    if (shift && !st.movedSinceLift) {
        d.savedSelection = doc->m_rcSelection;
        if (doc->m_hFloatImage) {
            st.adding = 1;
            SetToolCursor(kAddingCursor + Shape());
        }
    }

    if (!doc->m_hFloatImage || st.adding) {
        // The clicks of one polygon are one step.
        if (!PolygonUnderWay(*doc) &&
            !doc->PushUndo(document::kSelectAction, QString::fromUtf8(kSelectText), true)) {
            // A refused undo step starts nothing: adding is cleared and the drag ends.
            st.adding = 0;
            EndRefusedDrag();
            return;
        }
        st.movedSinceLift = 0;
        // The selection so far waits in the second mask until the new part
        // is done.
        if (st.adding) document::ExchangeSecondMask(*doc, 0);
        // When adding, the masks are kept, since the earlier selection waits in the second mask.
        StartNewSelection(p, !st.adding);
        return;
    }
    // Tested with the unsnapped point, so snapping cannot turn a press on the selection into a new
    // selection.
    if (!shift && IsInSelection(rawX, rawY)) {
        // A move of the floating selection.
        BeginSelectionMove(kMoveText, false);
        return;
    }
    // Outside, or Shift after a move: the floating selection stays in the
    // layer as it is shown and a new selection begins.
    if (!doc->PushUndo(document::kReleaseFloatingAction, QString::fromUtf8(kSelectText), true)) {
        EndRefusedDrag();
        return;
    }
    document::FreeFloating(*doc);
    doc->m_rcSelection = {};
    doc->m_rcFloatTarget = {};
    st.transformed = 0;
    st.angle = 0;
    st.movedSinceLift = 0;
    document::BeginMaskEdit(*doc, 3);
    StartNewSelection(p, true);
    update();
}

void CPelmarkView::StartNewSelection(ImagePoint p, bool clearMasks) {
    CPelmarkDoc* doc = GetDocument();
    document::SelectionState& st = doc->m_Selection;
    view::SelectionDragState& g = view::ProgramSelectionDrag();
    const int shape = Shape();
    st.dragStarted = 1;
    // A further press of a polygon only adds a point and redraws; the masks are untouched, and the
    // edge is drawn at the release.
    if (PolygonUnderWay(*doc)) {
        document::AddLassoPoint(*doc, p.x, p.y);
        m_pSelectTools->ShowOutline(LassoOutline(*doc));
        return;
    }
    if (IsLassoShape(shape)) {
        // The byte map is the lasso fill's scratch: always cleared.
        document::BeginMaskEdit(*doc, clearMasks ? 3 : 2);
        document::ResetLasso(*doc);
        document::AddLassoPoint(*doc, p.x, p.y);
        document::AddLassoPoint(*doc, p.x, p.y);
        st.firstPoint = {p.x, p.y};
        // Zero, so the first release counts the first vertex instead of drawing an edge.
        st.polygonCount = 0;
        // Freehand marks the start pixel at once, so even a click leaves a dot in both targets.
        if (shape == tools::kShapeFreehand) PlotBoth(*doc, p, p);
        m_pSelectTools->ShowOutline(LassoOutline(*doc));
        update();
        view::ReportToolSize(1, 1);
        return;
    }
    // At the press start and p are equal, so the band shows its smallest size and the rule's fixed
    // sizes.
    if (clearMasks) document::BeginMaskEdit(*doc, 1);
    const DibRect band = tools::SelectionBand(RuleOf(*doc), g.start, p);
    m_pSelectTools->ShowOutline(BandOutline(band));
    view::ReportToolSize(band.right - band.left, band.bottom - band.top);
}

// ---- Moves --------------------------------------------------------------------------

void CPelmarkView::OnSelectToolMove(ImagePoint p) {
    CPelmarkDoc* doc = GetDocument();
    view::SelectionDragState& g = view::ProgramSelectionDrag();
    if (!doc || doc->m_bBusy || g.selectBlocked) return;
    const int bits = tools::ProgramDragState().bits;
    // A move of the floating selection takes precedence over drawing a new one.
    if (bits & tools::kSelectionMoveDrag) {
        MoveFloatingTo(p);
        return;
    }
    if (!(bits & tools::kSelectionDragA)) return;
    // The point is adjusted for any autoscroll first, then clamped, so strokes never leave the
    // image.
    p = ClampToImage(*doc, AutoScroll(p));
    switch (Shape()) {
    case tools::kShapeFreehand:
        // A repeated point adds nothing, keeping duplicate points out of the lasso.
        if (p == g.last) return;
        PlotBoth(*doc, g.last, p);
        document::AddLassoPoint(*doc, p.x, p.y);
        m_pSelectTools->ShowOutline(LassoOutline(*doc));
        break;
    case tools::kShapePolygon:
        // The polygon stores nothing while moving; only the rubber line follows the pointer.
        m_pSelectTools->ShowOutline(LassoOutline(*doc, &p));
        break;
    default: {
        const DibRect band = tools::SelectionBand(RuleOf(*doc), g.start, p);
        m_pSelectTools->ShowOutline(BandOutline(band));
        view::ReportToolSize(band.right - band.left, band.bottom - band.top);
        break;
    }
    }
    g.last = p;
}

void CPelmarkView::MoveFloatingTo(ImagePoint p) {
    CPelmarkDoc* doc = GetDocument();
    view::SelectionDragState& g = view::ProgramSelectionDrag();
    p = AutoScroll(p);
    // The delta is measured after autoscroll, from the last point of this drag; zero means no
    // work.
    const int dx = p.x - g.last.x, dy = p.y - g.last.y;
    g.last = p;
    if (dx == 0 && dy == 0) return;
    // Only on the first real move of the drag: a scaled or turned floating selection is settled
    // into plain pixels at the moving rectangle.
    if (!g.moved) {
        g.moved = true;
        if (doc->m_Selection.transformed) {
            // The scaled or turned pixels are what moves from now on.
            doc->m_rcSelection = g.moveRect;
            const bool shows = document::SettleTransformedFloating(*doc);
            g.moveFrom = g.moveRect = doc->m_rcSelection;
            doc->m_rcSelection = {};
            if (!shows) return;  // nothing of it showed: nothing moves
        }
    }
    if (!doc->m_hFloatImage) return;
    document::ClearSourceOnFirstMove(*doc);
    const DibRect old = g.moveRect;
    DibRect r = Offset(old, dx, dy);
    // Only the top-left corner snaps and the rectangle shifts by the same amount, keeping its
    // size; a left edge of 13 snapped to 12 shifts it by -1.
    const ImagePoint corner = tools::SnapPoint({r.left, r.top}, Snap(), tools::kSnapBoth);
    r = Offset(r, corner.x - r.left, corner.y - r.top);
    // The old area is restored before drawing at the new place, so no trail is left.
    document::RestoreLayerRect(*doc, old);
    document::DrawFloatingAt(*doc, r);
    g.moveRect = r;
    // The wand's selection has no shape of the selection mode: its frame moves.
    const bool wand = doc->m_nToolId == tools::kWandTool;
    // The lasso moves by the snapped offset actually applied, not by the raw delta.
    if (!wand && IsLassoShape(Shape())) document::OffsetLasso(*doc, r.left - old.left, r.top - old.top);
    // The old and new places together, clipped to the image, are all that needs redrawing.
    const DibRect dirty = CutToImage(*doc, Union(old, r));
    m_pSelectTools->ShowOutline(wand ? view::DragOutline{view::DragOutline::kFrame, r, {}}
                                      : m_pSelectTools->ModeOutline(r));
    RefreshAfterEdit(1, &dirty);
}

// ---- Button-up ----------------------------------------------------------------------

void CPelmarkView::OnSelectToolUp(int x, int y) {
    CPelmarkDoc* doc = GetDocument();
    view::SelectionDragState& g = view::ProgramSelectionDrag();
    tools::DragState& d = tools::ProgramDragState();
    // Busy or blocked: both drag bits are cleared so the next press starts clean.
    if (!doc || doc->m_bBusy || g.selectBlocked) {
        d.bits &= ~(tools::kSelectionDragA | tools::kSelectionMoveDrag);
        return;
    }
    if (d.bits & tools::kSelectionMoveDrag) {
        FinishSelectionMove({x, y});
        return;
    }
    if (!(d.bits & tools::kSelectionDragA)) return;
    // The select bit clears first, so nothing else in this release re-enters the band or stroke.
    d.bits &= ~tools::kSelectionDragA;
    document::SelectionState& st = doc->m_Selection;
    const ImagePoint p = ClampToImage(*doc, {x, y});
    const int shape = Shape();
    switch (shape) {
    case tools::kShapeRect:
    case tools::kShapeEllipse: {
        const DibRect r = tools::SelectionBand(RuleOf(*doc), g.start, p);
        document::ClearMask(*doc);
        if (shape == tools::kShapeRect) {
            document::MaskFillRect(*doc, r.left, r.top, r.right, r.bottom);
        } else {
            // Centre and half sizes come from the band: left 10, right 30 gives width 20, centre
            // 20 and radius 10; an empty band fills nothing.
            const int w = r.right - r.left, h = r.bottom - r.top;
            if (w > 0 && h > 0)
                document::RasterizeEllipse(*doc, r.left + w / 2, r.top + h / 2, w / 2, h / 2, w, h,
                                           document::kTargetSelection);
        }
        break;
    }
    case tools::kShapeFreehand: {
        const ImagePoint first{st.firstPoint.x, st.firstPoint.y};
        // Closes the stroke from the last point through the release point back to the first, then
        // fills between the outline spans.
        PlotBoth(*doc, g.last, p);
        PlotBoth(*doc, p, first);
        document::AddLassoPoint(*doc, p.x, p.y);
        document::AddLassoPoint(*doc, first.x, first.y);
        document::MaskFillSpans(*doc);
        break;
    }
    case tools::kShapePolygon:
        // Each release confirms a vertex: the first one only counts, later ones draw the edge from
        // the previous vertex. It returns without lifting; the double-click closes the polygon.
        if (st.polygonCount == 0) {
            st.polygonCount = 1;
        } else {
            const ImagePoint previous{st.previousVertex.x, st.previousVertex.y};
            PlotBoth(*doc, previous, p);
            ++st.polygonCount;
        }
        st.previousVertex = {p.x, p.y};
        m_pSelectTools->ShowOutline(LassoOutline(*doc));
        g.last = p;
        return;
    }
    // The earlier selection, kept in the second mask, joins the new part before the lift.
    if (st.adding) document::CombineMasks(doc->m_hMask, document::SecondMask(*doc));
    LiftNewSelection();
}

void CPelmarkView::OnSelectToolDoubleClick(int x, int y) {
    CPelmarkDoc* doc = GetDocument();
    // Only a polygon that has begun can be closed here.
    if (!doc || doc->m_bBusy || !PolygonUnderWay(*doc)) return;
    document::SelectionState& st = doc->m_Selection;
    const ImagePoint p = ClampToImage(*doc, {x, y});
    const document::LassoPoint first = document::GetLassoPoints(*doc).front();
    // The last edges run from the previous vertex to the click and back to the first point, then
    // the spans fill.
    PlotBoth(*doc, {st.previousVertex.x, st.previousVertex.y}, p);
    PlotBoth(*doc, p, {first.x, first.y});
    document::AddLassoPoint(*doc, p.x, p.y);
    document::AddLassoPoint(*doc, first.x, first.y);
    document::MaskFillSpans(*doc);
    if (st.adding) document::CombineMasks(doc->m_hMask, document::SecondMask(*doc));
    // Reset so the next press begins a new polygon rather than adding a vertex.
    st.polygonCount = 0;
    LiftNewSelection();
}

void CPelmarkView::LiftNewSelection() {
    CPelmarkDoc* doc = GetDocument();
    document::SelectionState& st = doc->m_Selection;
    m_pSelectTools->ShowOutline({});
    // The floating selection comes from the mask's bounding rectangle; an empty mask leaves no
    // floating image and reports a 0 by 0 size.
    const DibRect r = document::MaskBoundingRect(*doc);
    if (document::RectEmpty(r)) {
        document::FreeFloating(*doc);
        doc->m_rcSelection = {};
        doc->m_rcFloatTarget = {};
        view::ReportToolSize(0, 0);
    } else {
        document::LiftSelection(*doc, r);
        document::LiftFloatingMask(*doc, r.left, r.top, r.right, r.bottom);
        // The target is where the selection was lifted, so later offsets are measured from it.
        doc->m_rcFloatTarget = doc->m_rcSelection;
        view::ReportToolSize(r.right - r.left, r.bottom - r.top);
    }
    // Both outcomes continue here: spare copy, floating state, flags and refreshes.
    document::RenewSpareCopy(*doc);
    document::BeginFloatingState(*doc, true);
    st.dragStarted = 0;
    st.adding = 0;
    if (view::ViewHost* host = view::ViewHost::Installed()) {
        host->EditStateChanged();
        host->RefreshToolPalette();
    }
    RefreshAfterEdit(1);
    document::Host().LayersChanged(doc);
    SyncToolWindows();
}

void CPelmarkView::FinishSelectionMove(ImagePoint p) {
    CPelmarkDoc* doc = GetDocument();
    view::SelectionDragState& g = view::ProgramSelectionDrag();
    tools::DragState& d = tools::ProgramDragState();
    // The release point gets a last move before the move bit clears.
    MoveFloatingTo(p);
    d.bits &= ~tools::kSelectionMoveDrag;
    document::SelectionState& st = doc->m_Selection;
    st.moving = 0;
    m_pSelectTools->ShowOutline({});
    // The rectangle, emptied while moving, comes back at its start; OffsetFloating below then
    // applies the whole drag once.
    doc->m_rcSelection = g.moveFrom;
    if (!g.moved) {
        // A click without a move changed nothing.
        doc->DropUndoStep();
        doc->SetModified(g.wasModified);
        update();
        return;
    }
    if (!doc->m_hFloatImage) {
        // It showed nothing and is gone.
        update();
        document::Host().LayersChanged(doc);
        return;
    }
    // The rectangle and the mask move once, by this drag's distance.
    document::OffsetFloating(*doc, g.moveRect.left - g.moveFrom.left, g.moveRect.top - g.moveFrom.top);
    // The distance of the floating selection from where it was lifted.
    st.floatOffsetX = doc->m_rcSelection.left - doc->m_rcFloatTarget.left;
    st.floatOffsetY = doc->m_rcSelection.top - doc->m_rcFloatTarget.top;
    st.movedSinceLift = 1;
    update();
    document::Host().LayersChanged(doc);
    SyncToolWindows();
}

// ---- Cursor keys --------------------------------------------------------------------

bool CPelmarkView::MoveSelectionByKey(int key) {
    CPelmarkDoc* doc = GetDocument();
    // False means the key was not used: nothing to move, layer stepping on, or no current layer.
    if (!doc || doc->m_bBusy || !doc->m_hFloatImage || doc->m_bLayerStep) return false;
    if (!document::CurrentLayerOf(*doc) || document::RectEmpty(doc->m_rcSelection)) return false;
    // When either of the two low snap flags is set a key moves one grid cell; otherwise it moves
    // the move-step setting.
    const bool grid = (m_nSnapFlags & 3) != 0;
    const int stepX = grid ? m_nMainCellWidth : GetMoveStepSetting();
    const int stepY = grid ? m_nMainCellHeight : GetMoveStepSetting();
    int dx = 0, dy = 0;
    switch (key) {
    case Qt::Key_Left: dx = -stepX; break;
    case Qt::Key_Right: dx = stepX; break;
    case Qt::Key_Up: dy = -stepY; break;
    case Qt::Key_Down: dy = stepY; break;
    default: return false;
    }
    // A refused undo step still counts the key as handled, so it does nothing else.
    if (!doc->PushUndo(document::kSelectionKeyMoveAction, QString::fromUtf8(kMoveText), true)) return true;
    doc->SetModified(true);
    if (!document::SettleTransformedFloating(*doc)) {
        // Nothing of it showed: nothing is left to move.
        RefreshAfterEdit(1);
        document::Host().LayersChanged(doc);
        return true;
    }
    document::ClearSourceOnFirstMove(*doc);
    const DibRect& r = doc->m_rcSelection;
    // As with the mouse, only the top-left corner snaps and the offset is taken from it.
    const ImagePoint corner = tools::SnapPoint({r.left + dx, r.top + dy}, Snap(), tools::kSnapBoth);
    const DibRect dirty =
        document::MoveFloatingBy(*doc, corner.x - r.left, corner.y - r.top, IsLassoShape(Shape()));
    RefreshAfterEdit(1, &dirty);
    document::Host().LayersChanged(doc);
    SyncToolWindows();
    return true;
}

void CPelmarkView::BeginSelectionMove(const char* stepText, bool plainFrame) {
    CPelmarkDoc* doc = GetDocument();
    document::SelectionState& st = doc->m_Selection;
    view::SelectionDragState& g = view::ProgramSelectionDrag();
    tools::DragState& d = tools::ProgramDragState();
    // Saved before the undo step and SetModified, so a click without a move can restore it.
    g.wasModified = doc->IsModified();
    if (!doc->PushUndo(document::kSelectionMoveAction, QString::fromUtf8(stepText), true)) {
        EndRefusedDrag();
        return;
    }
    st.moving = 1;
    // The select bit is swapped for the move bit, so later moves go to MoveFloatingTo.
    d.bits = (d.bits & ~tools::kSelectionDragA) | tools::kSelectionMoveDrag;
    doc->SetModified(true);
    g.moveFrom = g.moveRect = doc->m_rcSelection;
    g.moved = false;
    // The saved rectangle is what moves; the document's is empty meanwhile.
    doc->m_rcSelection = {};
    // plainFrame shows a bare frame; otherwise the outline of the current selection mode follows
    // the rectangle.
    m_pSelectTools->ShowOutline(plainFrame ? view::DragOutline{view::DragOutline::kFrame, g.moveRect, {}}
                                           : m_pSelectTools->ModeOutline(g.moveRect));
    update();
}
