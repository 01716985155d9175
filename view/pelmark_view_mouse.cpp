// The canvas view between the mouse and keys and the current tool: point
// conversion, the capture of a drag, autoscroll, the Shift constraints, the
// Space hand, the selection menu, the keys and the cursors.
#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include "document/pelmark_doc.h"
#include "document/selection_mask_doc.h"
#include "tools/tool_options.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "plugin_api/plugin_messages.h"
#include "plugin_host/tool_commands.h"
#include "plugin_host/tool_runs.h"
#include "tools/dispatch_rules.h"
#include "tools/selection_geometry.h"
#include "view/pelmark_view.h"
#include "view/pointer_position.h"
#include "view/view_cursors.h"
#include "view/view_geometry.h"
#include "view/view_globals.h"
#include "view/view_host.h"

using tools::ImagePoint;
using tools::ProgramDragState;

namespace {

// True only for 0 <= x < width and 0 <= y < height; with a width of 100, x = 99 is inside and x =
// 100 is not.
bool InImage(const CPelmarkDoc& doc, ImagePoint p) {
    return p.x >= 0 && p.y >= 0 && p.x < doc.m_nWidth && p.y < doc.m_nHeight;
}

// Half-open test: right and bottom are excluded, so a rectangle {10, 10, 20, 20} holds x and y
// from 10 to 19.
bool InRect(const DibRect& r, ImagePoint p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// A selection rectangle alone is not enough; the point counts only while a floating image exists.
bool FloatingHolds(const CPelmarkDoc& doc, ImagePoint p) {
    return doc.m_hFloatImage && InRect(doc.m_rcSelection, p);
}

// The four values travel as the address of a local array, with the kind in the first parameter;
// nothing is sent when there is no main window.
void SendToolRectToMainFrame(WinHandle main, int type, int a, int b, int c, int d) {
    if (!main) return;
    int values[4] = {a, b, c, d};
    WinSendMessage(main, WM_TOOLRECT_STATUS, WinWParam(type), reinterpret_cast<WinLParam>(values));
}

// Sends the message with both parameters zero, and only when the slot has a window.
void TellPluginWindow(const PluginWindowSlot& slot, uint32_t message) {
    if (slot.window) WinSendMessage(slot.window, message, 0, 0);
}

// The tools that write into the image at their button-down; each runs the
// work-memory probe first.
bool ProbesAtDown(int tool) {
    switch (tool) {
    case tools::kSelectTool:
    case tools::kWandTool:
    case tools::kPenTool:
    case tools::kLineTool:
    case tools::kFillTool:
    case tools::kRectOutlineTool:
    case tools::kEllipseOutlineTool:
    case tools::kFilledRectTool:
    case tools::kFilledEllipseTool:
    case tools::kScaleTool:
    case tools::kRotateTool:
    case tools::kCircleTool:
    case tools::kFilledCircleTool: return true;
    default: return false;
    }
}

// Maps a Qt key code to the key kinds the dispatch rules know; every other key becomes kOther.
tools::KeyKind KindOf(int key) {
    switch (key) {
    case Qt::Key_Shift: return tools::KeyKind::kShift;
    case Qt::Key_Control: return tools::KeyKind::kControl;
    case Qt::Key_Space: return tools::KeyKind::kSpace;
    case Qt::Key_PageUp: return tools::KeyKind::kPageUp;
    case Qt::Key_PageDown: return tools::KeyKind::kPageDown;
    default: return tools::KeyKind::kOther;
    }
}

// Reads the live keyboard state rather than an event's modifiers, for the autoscroll timer, which
// has no event.
bool ShiftHeld() { return QGuiApplication::keyboardModifiers() & Qt::ShiftModifier; }

// Adapts the view's member to the plain function signature the guide hook stores.
bool TrackGuideHandles(CPelmarkView* view, ImagePoint p, int mode) { return view->TrackGuideHandle(p, mode); }

}  // namespace

// The hook is a function-local static, so it is shared by every view, and assigning through the
// returned reference replaces it for all of them.
CPelmarkView::GuideHook& CPelmarkView::GuideHandles() {
    static GuideHook hook = &TrackGuideHandles;
    return hook;
}

// ---- Points -----------------------------------------------------------------------

ImagePoint CPelmarkView::ClientToImagePoint(QPoint client, int mode) {
    // Snapping is switched off when SkipsSnap says so for this tool and event kind, given whether
    // the outline and filled size modes are 1.
    CPelmarkDoc* doc = GetDocument();
    const int tool = doc ? doc->m_nToolId : 0;
    const bool snap = !tools::SkipsSnap(tool, mode, ToolOptionOf(kOutlineSizeMode) == 1,
                                        ToolOptionOf(kFilledSizeMode) == 1);
    QPoint s = ScrollPosition();
    ImagePoint p = tools::ClientToImage(client.x(), client.y(), s.x(), s.y(), m_nZoom, Snap(), snap);
    // The position goes to the status bar only for points inside the image while the pointer
    // position is shown; the returned point may still lie outside the image.
    if (doc && InImage(*doc, p) && PointerPositionShown())
        if (view::ViewHost* host = view::ViewHost::Installed())
            SendToolRectToMainFrame(host->FrameWindow(), TOOLRECT_POSITION, p.x, p.y, 0, 0);
    return p;
}

// Tests the point against the image area covered by the client rectangle at the current scroll
// position and zoom.
bool CPelmarkView::IsImagePointVisible(ImagePoint p) const {
    QRect c = ClientRect();
    QPoint s = ScrollPosition();
    return tools::InArea(tools::VisibleImageArea(s.x(), s.y(), c.width(), c.height(), m_nZoom), p);
}

// ---- Left button --------------------------------------------------------------------

bool CPelmarkView::RunDownProbe(int tool) {
    // Tools outside ProbesAtDown always pass; with no host installed the probe also passes;
    // otherwise a zero result from ProbeWorkMemory refuses the press.
    if (!ProbesAtDown(tool)) return true;
    view::ViewHost* host = view::ViewHost::Installed();
    return !host || host->ProbeWorkMemory(0) != 0;
}

void CPelmarkView::DispatchDown(int tool, ImagePoint p, Qt::KeyboardModifiers) {
    tools::DragState& d = ProgramDragState();
    // On refusal the tool gets OnDownRefused instead of OnDown, and capture ends only when no
    // other drag bit is left, so a right-button drag keeps it.
    if (!RunDownProbe(tool)) {
        m_Tools.Get(tool).OnDownRefused();
        // No drag without its button-down.
        d.bits &= ~tools::kLeftToolDrag;
        if (d.bits == 0) {
            d.capture = 0;
            ReleaseCapture();
        }
        return;
    }
    m_Tools.Get(tool).OnDown(p);
}

void CPelmarkView::OnLButtonDown(QPoint client, Qt::KeyboardModifiers modifiers) {
    CPelmarkDoc* doc = GetDocument();
    if (!doc || !doc->m_hImage) return;
    // Every handler subtracts the centring offset before converting, so the same client point
    // gives the same image point everywhere.
    const QPoint c = client - QPoint(m_nCentreX, m_nCentreY);
    const int tool = doc->m_nToolId;
    // Two conversions: p may be snapped and reports the position, while raw is unsnapped and
    // decides whether the press lies in the image and in the selection, since snapping can move a
    // point across an edge.
    ImagePoint p = ClientToImagePoint(c, tools::kPointDown);
    QPoint s = ScrollPosition();
    ImagePoint raw = tools::ClientToImage(c.x(), c.y(), s.x(), s.y(), m_nZoom, Snap(), false);
    // Presses outside the image are dropped whole: no capture, no plug-in notice and no change to
    // lastDown.
    if (!InImage(*doc, raw)) return;
    tools::DragState& d = ProgramDragState();
    const bool shift = modifiers & Qt::ShiftModifier;

    // While Space is held the press belongs to the hand, so the put-down rules for the floating
    // selection are skipped.
    if (!d.spaceKey) {
        if (tool == tools::kSelectTool || tool == tools::kWandTool) {
            // With Shift (and the first outline) the tool's down adds to
            // the floating selection wherever the press lies.
            if (!shift || doc->m_ViewState.secondOutline) {
                d.savedSelection = doc->m_rcSelection;
                // A plain press outside the floating selection starts no drag; it only calls
                // SetEditMode with the current tool.
                if (doc->m_hFloatImage && !InRect(doc->m_rcSelection, raw)) {
                    doc->SetEditMode(tool);
                    return;
                }
            }
        } else if (tool == tools::kScaleTool || tool == tools::kRotateTool) {
            d.savedSelection = doc->m_rcSelection;
            if (doc->m_hFloatImage && !InRect(doc->m_rcSelection, raw) &&
                !(d.cursorIndex >= 1 && d.cursorIndex <= 4)) {
                // Put down in this tool, then the selection tool.
                if (doc->PutDownFloating()) doc->SetEditMode(tools::kSelectTool);
                return;
            }
        }
    }

    // Capture is set before any dispatch so the following moves and the release reach the tool,
    // and autoscroll starts from the press point.
    m_bCapture = true;
    m_ptAutoScroll = p;
    d.toolClick = p;
    d.rawDown = raw;
    d.shiftHeld = shift;
    TellPluginWindow(doc->m_ToolPlugin, WM_TOOL_CANVASCLICK);
    TellPluginWindow(doc->m_AnimPlugin, WM_TOOL_CANVASCLICK);

    // When BeginLeft refuses, no tool hears the press, yet capture, the plug-in notices and
    // lastDown still take effect.
    const bool runs = d.BeginLeft(tool, shift);
    // Shift with the kAsDown rule sends the press straight to the tool, past the guide handles,
    // the hand, zoom and text branches.
    if (runs && shift && tools::ShiftDownRule(tool) == tools::ShiftDown::kAsDown) {
        DispatchDown(tool, p, modifiers);
    } else if (runs) {
        // A hit on a guide handle, or guide editing, takes the press and the tool hears nothing.
        if (!GuideHandles()(this, p, tools::kPointDown) && !GuideEditing()) {
            d.spaceHand = 0;
            // Except for the text tool, a held Space turns the press into a hand drag; spaceHand
            // routes the later moves and the release to the hand tool as well.
            if (tool != tools::kTextTool && d.spaceKey) {
                d.spaceHand = 1;
                setCursor(view::ViewCursor(tools::kHandCursor));
                DispatchDown(tools::kHandTool, p, modifiers);
            } else if (tool == tools::kZoomTool) {
                // A zero command id means there is no zoom-in step from this zoom, and nothing
                // happens.
                if (uint32_t id = view::ZoomInCommand(m_nZoom)) ZoomAtPoint(id, p.x, p.y);
            } else if (tool == tools::kTextTool) {
                // With the plug-in window already open only the tool windows are synced; otherwise
                // a short timer runs the text tool later, and m_bTextPending stops a second press
                // from scheduling it twice.
                if (plugin_host::SlotWindow(doc->m_ToolPlugin)) {
                    SyncToolWindows();
                } else if (!m_bTextPending && !plugin_host::TextToolRunning()) {
                    if (view::ViewHost* host = view::ViewHost::Installed()) {
                        host->RefreshToolPalette();
                        host->LayersChanged(doc);
                    }
                    m_bTextPending = true;
                    SetTimer(kTextToolTimer, 1);
                }
            } else {
                DispatchDown(tool, p, modifiers);
            }
        }
    }
    // Kept as the anchor for the Shift constraint on the moves and the release of this drag.
    d.lastDown = p;
}

void CPelmarkView::OnLButtonUp(QPoint client, Qt::KeyboardModifiers modifiers) {
    CPelmarkDoc* doc = GetDocument();
    // The point is converted, and its position reported, even when no drag holds capture.
    ImagePoint p = ClientToImagePoint(client - QPoint(m_nCentreX, m_nCentreY), tools::kPointUp);
    if (!m_bCapture) return;
    // Autoscroll stops and its point and step are reset before the tool's release runs.
    EndAutoScroll();
    m_ptAutoScroll = {};
    m_AutoScrollStep = {};
    tools::DragState& d = ProgramDragState();
    d.shiftHeld = (modifiers & Qt::ShiftModifier) ? 1 : 0;
    if (d.bits & tools::kLeftToolDrag) {
        const int tool = doc ? doc->m_nToolId : 0;
        // A guide handle, or guide editing, consumes the release; the tool gets no OnUp.
        if (GuideHandles()(this, p, tools::kPointUp) || GuideEditing()) {
        } else if (d.spaceHand) {
            m_Tools.Get(tools::kHandTool).OnUp(p);
            d.spaceHand = 0;
        } else {
            // With Shift held at release the point is constrained against lastDown; tools marked
            // DownOnly get no OnUp at all.
            if (d.shiftHeld) p = tools::ConstrainShift(tool, d.lastDown, p);
            if (!tools::DownOnly(tool)) m_Tools.Get(tool).OnUp(p);
        }
    }
    d.EndLeft();
    // EndLeft may leave capture set for the other button, and then the view keeps it.
    if (!d.capture) ReleaseCapture();
}

// Only clears the view's flag; the drag state's capture is handled by the callers.
void CPelmarkView::ReleaseCapture() { m_bCapture = false; }

// ---- Moves and autoscroll ---------------------------------------------------------

void CPelmarkView::OnMouseMove(QPoint client, Qt::KeyboardModifiers modifiers) {
    // The cursor is updated on every move, whether or not a drag holds capture.
    UpdateCursorFeedback(client);
    ImagePoint p = ClientToImagePoint(client - QPoint(m_nCentreX, m_nCentreY), tools::kPointMove);
    CPelmarkDoc* doc = GetDocument();
    // Without capture only the line tool, with its line-type option nonzero, hears the pointer, as
    // hover.
    if (!m_bCapture) {
        if (doc && doc->m_nToolId == tools::kLineTool && ToolOptionOf(kLineType))
            m_Tools.Get(tools::kLineTool).OnHover(p);
        return;
    }
    QRect c = ClientRect();
    QPoint s = ScrollPosition();
    DibRect visible = tools::VisibleImageArea(s.x(), s.y(), c.width(), c.height(), m_nZoom);
    // Inside the visible area the move goes straight to the tool, and any running autoscroll
    // stops.
    if (tools::InArea(visible, p)) {
        DispatchToolMove(p, modifiers & Qt::ShiftModifier);
        m_ptAutoScroll = p;
        m_AutoScrollStep = {};
        EndAutoScroll();
        return;
    }
    // Outside, no move is sent from here: the step grows with the distance outside, the first such
    // move starts the timer, and later ones set the point the timer steps from.
    m_AutoScrollStep = tools::AutoScrollStep(p, visible, m_nZoom);
    if (!m_bAutoScroll) {
        m_bAutoScroll = true;
        SetTimer(kAutoScrollTimer, 1);
    } else {
        m_ptAutoScroll = p;
    }
}

// Shared by mouse moves and autoscroll ticks; it routes like the release does: guides first, then
// the hand, then the Shift constraint and DownOnly.
void CPelmarkView::DispatchToolMove(ImagePoint p, bool shift) {
    CPelmarkDoc* doc = GetDocument();
    const int tool = doc ? doc->m_nToolId : 0;
    tools::DragState& d = ProgramDragState();
    d.shiftHeld = shift ? 1 : 0;
    if (d.bits & tools::kLeftToolDrag) {
        if (GuideHandles()(this, p, tools::kPointMove) || GuideEditing()) return;
        if (d.spaceHand) {
            m_Tools.Get(tools::kHandTool).OnMove(p);
            return;
        }
        if (shift) p = tools::ConstrainShift(tool, d.lastDown, p);
        if (!tools::DownOnly(tool)) m_Tools.Get(tool).OnMove(p);
    } else if (tool == tools::kMapMoveTool) {
        m_Tools.Get(tool).OnHover(p);
    }
}

// Safe to call repeatedly; the timer is killed only while it runs.
void CPelmarkView::EndAutoScroll() {
    if (m_bAutoScroll) KillTimer(kAutoScrollTimer);
    m_bAutoScroll = false;
}

void CPelmarkView::OnAutoScrollTimer() {
    CPelmarkDoc* doc = GetDocument();
    // The tick stops itself once the drag has ended or the document is gone.
    if (!m_bAutoScroll || !m_bCapture || !doc) {
        EndAutoScroll();
        return;
    }
    // The point stays within the image, however long the drag waits outside.
    m_ptAutoScroll.x = std::clamp(m_ptAutoScroll.x + m_AutoScrollStep.x, 0, std::max(doc->m_nWidth - 1, 0));
    m_ptAutoScroll.y = std::clamp(m_ptAutoScroll.y + m_AutoScrollStep.y, 0, std::max(doc->m_nHeight - 1, 0));
    // The timer has no event, so Shift comes from the live keyboard state.
    DispatchToolMove(m_ptAutoScroll, ShiftHeld());
}

void CPelmarkView::AutoScrollCheck(ImagePoint p) {
    CPelmarkDoc* doc = GetDocument();
    if (!doc) return;
    // Stored in zoomed pixels, clamped to the zoomed image; at zoom 4 with width 100, x = 120
    // gives 480, clamped to 399.
    m_ptScrollAnchor = {std::clamp(p.x * m_nZoom, 0, std::max(doc->m_nWidth * m_nZoom - 1, 0)),
                        std::clamp(p.y * m_nZoom, 0, std::max(doc->m_nHeight * m_nZoom - 1, 0))};
    m_ptScrollStart = ScrollPosition();
}

ImagePoint CPelmarkView::AutoScroll(ImagePoint p) {
    QRect c = ClientRect();
    QPoint s = ScrollPosition();
    // Gives the smallest scroll that shows the whole zoomed pixel: at zoom 4, client width 200 and
    // scroll 0, x = 60 spans 240 to 244 and the target is 244 - 200 = 44.
    auto target = [this](int v, int scroll, int size) {
        int left = v * m_nZoom, right = left + m_nZoom;
        if (left < scroll) return left;
        if (right > scroll + size) return right - size;
        return scroll;
    };
    ScrollTo(target(p.x, s.x(), c.width()), target(p.y, s.y(), c.height()));
    // ScrollTo may clamp, so the real distance is measured; a move of 44 at zoom 4 shifts the
    // point by 11 pixels, and integer division drops any remainder.
    QPoint moved = ScrollPosition() - s;
    // Nothing scrolled: the point is returned unchanged and no one is notified.
    if (moved.isNull()) return p;
    if (view::ViewHost* host = view::ViewHost::Installed()) host->FollowPosition(GetDocument());
    NotifyViewport();
    // The mouse stays where it is: the point under it moved by the scrolled
    // distance in whole image pixels.
    return {p.x + moved.x() / m_nZoom, p.y + moved.y() / m_nZoom};
}

// ---- Right button and double-click ------------------------------------------------

QMenu* CPelmarkView::CreateSelectionMenu(QWidget* parent) {
    // The menu deletes itself on close, and each action sends its id to the frame through the host
    // when triggered, or does nothing without a host.
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    struct Item {
        const char* text;
        uint32_t id;
    };
    // An entry with no text becomes a separator.
    const Item items[] = {{"剪切(&T)", 57635}, {"复制(&C)", 57634}, {"粘贴(&P)", 57637}, {"清除", 32853},
                          {nullptr, 0},        {"取消选择(&F)", 34015}, {"反向选择", 32888}};
    for (const Item& item : items) {
        if (!item.text) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromUtf8(item.text));
        action->setData(item.id);
        // The id is captured by value, so each action keeps its own after the loop.
        QObject::connect(action, &QAction::triggered, menu, [id = item.id] {
            if (view::ViewHost* host = view::ViewHost::Installed()) host->SendFrameCommand(id);
        });
    }
    return menu;
}

bool CPelmarkView::ShowSelectionMenu(QPoint client, ImagePoint p) {
    CPelmarkDoc* doc = GetDocument();
    // Only the selection and wand tools have the menu, and only when the press lies on the
    // floating selection.
    if (!doc || (doc->m_nToolId != tools::kSelectTool && doc->m_nToolId != tools::kWandTool)) return false;
    if (!FloatingHolds(*doc, p)) return false;
    view::ViewHost* host = view::ViewHost::Installed();
    QWidget* owner = host ? host->MenuOwner() : this;
    QMenu* menu = CreateSelectionMenu(owner);
    // Opens two pixels right of and below the pointer; a true result tells the caller that no
    // right drag begins.
    menu->popup(mapToGlobal(client + QPoint(2, 2)));
    return true;
}

void CPelmarkView::OnRButtonDown(QPoint client) {
    tools::DragState& d = ProgramDragState();
    // Cleared first so that the release is ignored when no right drag starts, as when there is no
    // document or the menu opened.
    d.rightDown = 0;
    CPelmarkDoc* doc = GetDocument();
    if (!doc) return;
    ImagePoint p = ClientToImagePoint(client - QPoint(m_nCentreX, m_nCentreY), tools::kPointDown);
    if (ShowSelectionMenu(client, p)) return;
    // The right drag and capture begin before the action, so the release can end them.
    d.BeginRight();
    m_bCapture = true;
    const int tool = doc->m_nToolId;
    switch (tools::RightButtonAction(tool)) {
    case tools::RightAction::kZoomOut:
        if (uint32_t id = view::ZoomOutCommand(m_nZoom)) ZoomAtPoint(id, p.x, p.y);
        break;
    case tools::RightAction::kCloseRegion:
    case tools::RightAction::kMoveRegion: m_Tools.Get(tool).OnRightDown(p); break;
    case tools::RightAction::kNothing: break;
    // Reached only when the menu did not open, so these tools fall back to the colour pick.
    case tools::RightAction::kSelectionMenuOrPick:
    case tools::RightAction::kPick: m_Tools.ColorPick().OnDown(p); break;
    }
}

void CPelmarkView::OnRButtonUp(QPoint client) {
    tools::DragState& d = ProgramDragState();
    if (!d.rightDown) return;
    // The result is discarded; the call keeps the status-bar position current.
    ClientToImagePoint(client - QPoint(m_nCentreX, m_nCentreY), tools::kPointUp);
    if (!m_bCapture) return;
    d.EndRight();
    if (!d.capture) ReleaseCapture();
}

void CPelmarkView::OnLButtonDblClk(QPoint client) {
    CPelmarkDoc* doc = GetDocument();
    // Ignored while the document is busy or the point lies outside the image.
    if (!doc || doc->m_bBusy) return;
    ImagePoint p = ClientToImagePoint(client - QPoint(m_nCentreX, m_nCentreY), tools::kPointDown);
    if (!InImage(*doc, p)) return;
    const int tool = doc->m_nToolId;
    if (tool == tools::kSelectTool) {
        int mode = view::SelectionModeIndex();
        // Only the freehand and polygon modes close a lasso by double-click.
        if (mode != view::kSelectFreehand && mode != view::kSelectPolygon) return;
        // Fewer than three points make no area: the lasso is reset, the message shown, and the
        // tool never hears the click.
        if (document::GetLassoPoints(*doc).size() < 3) {
            document::ResetLasso(*doc);
            ShowMessageBox(nullptr, "没有像素被选择。", "Kavolt", MB_BTN_OK | MB_ICON_INFORMATION);
            return;
        }
        m_Tools.Get(tool).OnDoubleClick(p);
    } else if (tool == tools::kMapMoveTool) {
        m_Tools.Get(tool).OnDoubleClick(p);
    }
}

// ---- Keys ---------------------------------------------------------------------------

void CPelmarkView::OnKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    CPelmarkDoc* doc = GetDocument();
    if (!doc) return;
    tools::DragState& d = ProgramDragState();
    const int tool = doc->m_nToolId;
    // PlanKeyDown decides everything from the tool, the key kind, Shift, Control, the layer-step
    // flag and whether a selection move drag runs; the steps below only carry out the plan.
    tools::KeyDownPlan plan =
        tools::PlanKeyDown(tool, KindOf(key), modifiers & Qt::ShiftModifier, modifiers & Qt::ControlModifier,
                           doc->m_bLayerStep != 0, d.bits & tools::kSelectionMoveDrag);
    if (plan.toTool) m_Tools.Get(tool).OnKey(key);
    if (plan.layerStepOn) {
        doc->m_bLayerStep = 1;
        RecomposeLayers();
    }
    // From here the next left press is a hand drag, as OnLButtonDown shows.
    if (plan.spaceKey) {
        d.spaceKey = 1;
        setCursor(view::ViewCursor(tools::kHandCursor));
    }
    if (plan.layerMove != 0) {
        // The sign chooses the direction, and the layer copy and composite are refreshed only when
        // the selection actually changed.
        int moved = plan.layerMove > 0 ? doc->SelectUpperLayer() : doc->SelectLowerLayer();
        if (moved) {
            doc->RefreshSavedLayerCopy();
            RecomposeLayers();
        }
    }
    // The accelerators are not in force while a plug-in runs its own loop.
    if (view::ViewHost* host = view::ViewHost::Installed()) host->PassShortcutKey(key, modifiers);
}

void CPelmarkView::OnKeyUp(int key) {
    CPelmarkDoc* doc = GetDocument();
    tools::DragState& d = ProgramDragState();
    // Works without a document; the layer-step part then does nothing.
    tools::KeyUpPlan plan = tools::PlanKeyUp(KindOf(key), d.spaceKey, doc && doc->m_bLayerStep);
    if (plan.restoreCursor) {
        d.spaceKey = 0;
        // The tool's cursor comes back from the index saved in the drag state.
        SetToolCursor(d.cursorIndex);
    }
    if (plan.layerStepOff && doc) {
        doc->m_bLayerStep = 0;
        RecomposeLayers();
    }
}

// ---- Cursors ------------------------------------------------------------------------

void CPelmarkView::SetToolCursor(int index) {
    // An out-of-range index falls back to 0, and the index is stored so the feedback pass starts
    // from it.
    if (index < 0 || index >= tools::kCursorCount) index = 0;
    ProgramDragState().cursorIndex = index;
    setCursor(view::ViewCursor(index));
}

void CPelmarkView::UpdateCursorFeedback(QPoint client) {
    tools::DragState& d = ProgramDragState();
    CPelmarkDoc* doc = GetDocument();
    if (!doc) return;
    tools::CursorQuery q;
    q.tool = doc->m_nToolId;
    q.capture = d.capture != 0;
    QPoint s = ScrollPosition();
    QPoint c = client - QPoint(m_nCentreX, m_nCentreY);
    // Unsnapped, like the raw point of a press, so the cursor matches where a press would be
    // tested.
    ImagePoint p = tools::ClientToImage(c.x(), c.y(), s.x(), s.y(), m_nZoom, Snap(), false);
    q.overImage = InImage(*doc, p);
    q.insideFloating = FloatingHolds(*doc, p);
    q.selectionMode = view::SelectionModeIndex();
    q.guideEditing = GuideEditing();
    if (q.tool == tools::kScaleTool) q.scaleHandle = tools::ScaleHandleCursor(HitTestScaleHandle(p.x, p.y));
    if (q.tool == tools::kRotateTool) {
        const DibRect& r = doc->m_rcSelection;
        double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
        // Image y grows downward, so it is flipped; atan2 gives -180 to 180 and negatives get 360
        // added, so the centre (50, 50) and the point (50, 40) give 90.
        double deg = std::atan2(cy - p.y, p.x - cx) * 180.0 / 3.14159265358979323846;
        q.rotateAngle = int(deg < 0 ? deg + 360 : deg);
    }
    // The index is stored even during capture, so the right cursor is ready when the drag ends.
    int index = tools::CursorIndexFor(q, d.cursorIndex);
    d.cursorIndex = index;
    // During a drag the cursor the drag set is left alone.
    if (q.capture) return;
    // Over a guide handle while editing guides the size-all cursor wins, unless Space is held.
    if (!d.spaceKey && q.guideEditing && HitTestGuideHandle(p) >= 0) return setCursor(Qt::SizeAllCursor);
    setCursor(d.spaceKey ? view::ViewCursor(tools::kHandCursor) : view::ViewCursor(index));
}

// ---- Timers -------------------------------------------------------------------------

void CPelmarkView::OnTextToolTimer() {
    // One-shot: the timer is killed and the pending flag cleared first, so a later press can
    // schedule the tool again even when there is no document.
    KillTimer(kTextToolTimer);
    m_bTextPending = false;
    CPelmarkDoc* doc = GetDocument();
    if (!doc) return;
    // The text tool's handler runs the text plug-in.
    m_Tools.Get(tools::kTextTool).OnDown(ProgramDragState().toolClick);
}

// ---- Qt events ----------------------------------------------------------------------

void CPelmarkView::mousePressEvent(QMouseEvent* event) {
    // Only the left and right buttons reach the handlers, yet every press is accepted.
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(event->position().toPoint(), event->modifiers());
    else if (event->button() == Qt::RightButton)
        OnRButtonDown(event->position().toPoint());
    event->accept();
}

void CPelmarkView::mouseMoveEvent(QMouseEvent* event) {
    OnMouseMove(event->position().toPoint(), event->modifiers());
    event->accept();
}

void CPelmarkView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(event->position().toPoint(), event->modifiers());
    else if (event->button() == Qt::RightButton)
        OnRButtonUp(event->position().toPoint());
    event->accept();
}

void CPelmarkView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) OnLButtonDblClk(event->position().toPoint());
    event->accept();
}

void CPelmarkView::keyPressEvent(QKeyEvent* event) {
    OnKeyDown(event->key(), event->modifiers());
    // The base class still sees every key after the view's handling.
    framework::View::keyPressEvent(event);
}

void CPelmarkView::keyReleaseEvent(QKeyEvent* event) {
    // Auto-repeated releases are ignored, so holding Space does not drop the hand between repeats.
    if (!event->isAutoRepeat()) OnKeyUp(event->key());
    framework::View::keyReleaseEvent(event);
}
