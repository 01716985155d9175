// Undo steps of the document: opening a step, undo, redo and repeat, and
// putting a step's state back into the document.
#include <algorithm>
#include <utility>

#include "framework/program_globals.h"
#include "document/edit_state.h"
#include "document/document_host.h"
#include "document/pelmark_doc.h"
#include "document/undo_actions.h"
#include "framework/cmd_ui.h"
#include "imaging/dib_access.h"
#include "imaging/dib_create.h"

namespace {

using document::kImageSizeAction;
using document::kScaleToolAction;

// Asks the host whether commands are locked; the three update handlers at the end disable their
// commands while it is true.
bool CommandsLocked() { return document::Host().CommandsLocked(); }

}  // namespace

// Highest slot index a step may take: the setting clamped so that slot depth always exists. For
// example, a setting of 0 gives 1, and kUndoSlots or more gives kUndoSlots - 1.
int CPelmarkDoc::UndoDepth() {
    return std::clamp(GetUndoDepth(), 1, document::kUndoSlots - 1);
}

// Fills slot with copies of every block and value an edit may change. Each block comes from
// SnapshotOf, which is offered the same block of up to two neighbour slots; neighbour indexes
// outside the array, such as -1, are dropped. Returns false as soon as a block cannot be made,
// leaving the plain values unset; PushUndo then throws the slot away.
bool CPelmarkDoc::TakeSnapshot(document::UndoSlot& slot, std::initializer_list<int> neighbours) {
    using document::SnapshotBlock;
    using document::SnapshotOf;
    std::vector<const document::UndoSlot*> near;
    for (int n : neighbours)
        if (n >= 0 && n < document::kUndoSlots) near.push_back(&m_UndoSlots[size_t(n)]);
    auto candidate = [&](size_t i, SnapshotBlock document::UndoSlot::*item) -> const SnapshotBlock* {
        return i < near.size() ? &(near[i]->*item) : nullptr;
    };
    auto take = [&](MemHandle live, SnapshotBlock document::UndoSlot::*item) {
        return SnapshotOf(live, {candidate(0, item), candidate(1, item)}, &(slot.*item));
    };

    // The colour table is copied out of the image and that copy is freed here after SnapshotOf
    // returns, whether or not it succeeded; without an image the snapshot is taken from null.
    MemHandle table = m_hImage ? CopyDibColorTable(m_hImage) : nullptr;
    bool ok = take(table, &document::UndoSlot::colorTable);
    if (table) MemFree(table);
    // The && chain stops at the first block that fails, so no later block is copied.
    ok = ok && take(m_hFloatImage, &document::UndoSlot::floatImage) &&
         take(m_hFloatPixels, &document::UndoSlot::floatPixels) &&
         take(m_hFloatMask, &document::UndoSlot::floatMask) &&
         take(m_hLiftSource, &document::UndoSlot::liftSource) &&
         take(m_hLayerBackup, &document::UndoSlot::layerBackup) &&
         take(m_hMask, &document::UndoSlot::mask) && take(m_hMask3, &document::UndoSlot::mask3);
    // Layers sit in an array rather than a member, so the neighbours' blocks are looked up
    // directly; slot.layers has kLayerSlots entries, so the loop counts on m_hLayers holding no
    // more.
    for (size_t i = 0; ok && i < m_hLayers.size(); ++i) {
        const SnapshotBlock* a = near.size() > 0 ? &near[0]->layers[i] : nullptr;
        const SnapshotBlock* b = near.size() > 1 ? &near[1]->layers[i] : nullptr;
        ok = SnapshotOf(m_hLayers[i], {a, b}, &slot.layers[i]);
    }
    if (!ok) return false;

    const document::ProgramEditState& edit = document::GetProgramEditState();
    // Restoring this slot brings back whether the document counted as modified at this moment.
    slot.modifiedMark = IsModified() ? 1 : 0;
    slot.toolIndex = edit.toolIndex;
    slot.toolFlag = edit.toolFlag;
    slot.toolId = m_nToolId;
    slot.prevToolId = m_nPrevToolId;
    slot.viewState = edit.selectionDisplay;
    slot.rcSelection = m_rcSelection;
    slot.rcFloatTarget = m_rcFloatTarget;
    slot.rcFloatMaskBytes = m_rcFloatMaskBytes;
    slot.rcFloatMaskPixels = m_rcFloatMaskPixels;
    slot.rcLiftSource = m_rcLiftSource;
    slot.floatAngle = m_Selection.angle;
    slot.floatTransformed = m_Selection.transformed;
    slot.lasso = m_Selection.lasso;
    slot.polygonCount = m_Selection.polygonCount;
    slot.previousVertex = m_Selection.previousVertex;
    slot.firstPoint = m_Selection.firstPoint;
    slot.firstMovePending = m_Selection.firstMovePending;
    slot.movedSinceLift = m_Selection.movedSinceLift;
    slot.floatOffsetX = m_Selection.floatOffsetX;
    slot.floatOffsetY = m_Selection.floatOffsetY;
    slot.editLayer = m_nEditLayer;
    slot.layerCount = m_nLayerCount;
    slot.maskMode = m_nMaskMode;
    slot.maskChanged = m_bMaskChanged;
    slot.pasted = m_bPasted;
    slot.paletteLock = m_wPaletteLock;
    slot.color = m_nColor;
    slot.colorMode = m_nColorMode;
    return true;
}

int32_t CPelmarkDoc::PushUndo(int32_t actionId, const QString& text, bool merge) {
    document::DocumentHost& host = document::Host();
    // Cleared first, so that after a failure or a merged move DropUndoStep finds no step of its
    // own to remove.
    m_nOpenedUndoStep = -1;
    // Returns 0 without touching the history when the host reports no work memory.
    if (!host.HasWorkMemory(0)) return 0;
    // The edit that follows changes the content.
    NoteContentChange();

    const int depth = UndoDepth();
    // After an image size change any other edit starts a new history.
    const bool forget = actionId != kImageSizeAction && m_nRedoLimit >= 0 &&
                        m_UndoSlots[0].actionId == kImageSizeAction;
    // Only the oldest slot, slot 0, decides forget, and only once the history holds a step. A
    // merged repeated move equal to the current step adds no slot: the redo limit falls to the
    // current step, so redo steps above become unreachable.
    if (!forget && merge && m_nUndoIndex >= 0 && document::IsRepeatedMove(actionId) &&
        m_UndoSlots[size_t(m_nUndoIndex)].actionId == actionId) {
        // Another press of the same move: its step already holds the state
        // before the first press. It is still a new edit.
        m_nRedoLimit = m_nUndoIndex;
        return 1;
    }

    // The state is copied before anything changes, so that a copy that
    // cannot be had leaves the history as it was.
    document::UndoSlot snapshot;
    // The neighbours are the current step and the slot the new step will take; with forget the
    // history is about to be emptied, so none are offered.
    bool taken = forget ? TakeSnapshot(snapshot, {})
                        : TakeSnapshot(snapshot, {m_nUndoIndex, m_nUndoIndex + 1});
    if (!taken) {
        // On failure the host is told memory is short; the history and the index are left
        // unchanged.
        host.ReportWorkMemoryShort();
        return 0;
    }
    if (forget) ForgetUndoHistory();

    int index;
    // Below full depth the step goes one slot higher. With merge every slot above is emptied too;
    // without merge, as from UndoStep, they stay for redo.
    if (m_nUndoIndex < depth) {
        index = ++m_nUndoIndex;
        document::ClearUndoSlot(m_UndoSlots[size_t(index)]);
        if (merge)
            for (int s = index + 1; s < document::kUndoSlots; ++s)
                document::ClearUndoSlot(m_UndoSlots[size_t(s)]);
    } else {
        // Every slot is in use: the oldest steps go.
        int drop = m_nUndoIndex - depth + 1;
        // Rotating slots 0..m_nUndoIndex left by drop moves the oldest to the end of that range,
        // and every slot from depth up is then emptied. For example, with depth 5 and index 10
        // (after the setting was lowered), drop is 6: old slots 6..10 become 0..4, and the new
        // step goes into slot 5.
        std::rotate(m_UndoSlots.begin(), m_UndoSlots.begin() + drop,
                    m_UndoSlots.begin() + m_nUndoIndex + 1);
        for (int s = depth; s < document::kUndoSlots; ++s)
            document::ClearUndoSlot(m_UndoSlots[size_t(s)]);
        // The redo limit moves down with the shifted slots but cannot pass depth.
        m_nRedoLimit = std::min(m_nRedoLimit - drop, depth);
        index = m_nUndoIndex = depth;
    }
    // A merged push ends the history at the new step. Otherwise the limit only rises, so redo
    // slots above survive an UndoStep push.
    if (merge || m_nRedoLimit < index) m_nRedoLimit = index;

    document::UndoSlot& slot = m_UndoSlots[size_t(index)];
    // m_nOpenedUndoStep lets DropUndoStep withdraw this step if the edit does not happen.
    slot = std::move(snapshot);
    slot.actionId = actionId;
    slot.label = text.toStdString();
    m_nOpenedUndoStep = index;
    host.EditStateChanged(this);
    return 1;
}

// Withdraws the step the last PushUndo opened, but only while it is still the current step. After
// an undo, a redo or an earlier drop, the opened index is -1 and nothing happens. A redo limit
// above the step is left as it is.
void CPelmarkDoc::DropUndoStep() {
    const int index = m_nOpenedUndoStep;
    m_nOpenedUndoStep = -1;
    if (index < 0 || index != m_nUndoIndex) return;
    document::ClearUndoSlot(m_UndoSlots[size_t(index)]);
    if (m_nRedoLimit == index) m_nRedoLimit = index - 1;
    m_nUndoIndex = index - 1;
    document::Host().EditStateChanged(this);
}

// Empties the steps above index from the top down, keeping the redo limit below each removed slot
// so neither undo nor redo reaches them. Nothing is notified when no step lies above index.
void CPelmarkDoc::DropUndoStepsAbove(int32_t index) {
    if (m_nUndoIndex <= index) return;
    while (m_nUndoIndex > index && m_nUndoIndex >= 0) {
        document::ClearUndoSlot(m_UndoSlots[size_t(m_nUndoIndex)]);
        if (m_nRedoLimit >= m_nUndoIndex) m_nRedoLimit = m_nUndoIndex - 1;
        --m_nUndoIndex;
    }
    m_nOpenedUndoStep = -1;
    document::Host().EditStateChanged(this);
}

void CPelmarkDoc::ResetUndoFlags() {
    // After this every restore sets the document's modified flag.
    for (document::UndoSlot& slot : m_UndoSlots) slot.modifiedMark = 1;
}

// Besides the slots, frees the pre-size image and layers kept for an image size step, so
// ExchangeWithPreSizeState afterwards has nothing to exchange.
void CPelmarkDoc::ForgetUndoHistory() {
    for (document::UndoSlot& slot : m_UndoSlots) document::ClearUndoSlot(slot);
    m_nUndoIndex = -1;
    m_nRedoLimit = -1;
    m_nOpenedUndoStep = -1;
    if (m_hPrevImage) MemFree(m_hPrevImage);
    m_hPrevImage = nullptr;
    for (MemHandle& layer : m_hPrevLayers) {
        if (layer) MemFree(layer);
        layer = nullptr;
    }
}

// Pushes the live state as a step, then restores the slot below it. Example: one step in slot 3
// (index 3, limit 3) is top, so the live state goes into slot 4 under step 3's text and the limit
// becomes 4; slot 3 is restored and the index ends at 2. A second undo rewrites slot 3 with the
// same text and restores slot 2.
bool CPelmarkDoc::UndoStep() {
    if (m_nUndoIndex < 0) return false;
    // The state now goes into the slot above the current step, under the
    // text of the step it undoes. At full depth that slot is made by
    // dropping the oldest step, so the text is held here, not in a slot.
    const int index = m_nUndoIndex;
    // At the redo limit no slot above carries the step's text, so the current slot gives it; the
    // same holds when index + 1 would lie past the array.
    const bool top = index == m_nRedoLimit || index + 1 >= document::kUndoSlots;
    const document::UndoSlot& above = m_UndoSlots[size_t(top ? index : index + 1)];
    const int32_t actionId = above.actionId;
    const QString text = QString::fromStdString(above.label);
    // The slot above keeps the alpha pairs of its step for a later redo.
    std::shared_ptr<const document::AlphaPairs> abovePairs = top ? nullptr : above.alphaPairs;
    if (!PushUndo(actionId, text, false)) return false;
    // PushUndo emptied that slot, so the pairs are put back onto the slot that now holds the step.
    if (m_nOpenedUndoStep >= 0) m_UndoSlots[size_t(m_nOpenedUndoStep)].alphaPairs = std::move(abovePairs);
    m_nOpenedUndoStep = -1;
    // Undo mode makes RestoreUndoSlot and ApplyAlphaTable use the alpha from before a step.
    m_bRedoMode = 0;
    // Down to the slot below the pushed one, restore it, then down once more, so the pushed slot
    // lies at index + 2 for RedoStep.
    --m_nUndoIndex;
    RestoreUndoSlot(m_nUndoIndex);
    --m_nUndoIndex;
    return true;
}

// Restores the slot two above the index, then steps back one. From the example above (index 2,
// limit 4), slot 4 is restored and the index becomes 3, so the next undo pushes into slot 4 again.
// CanRedo decides whether that slot may be reached.
bool CPelmarkDoc::RedoStep() {
    if (!CanRedo()) return false;
    m_nOpenedUndoStep = -1;
    m_nUndoIndex += 2;
    m_bRedoMode = 1;
    RestoreUndoSlot(m_nUndoIndex);
    --m_nUndoIndex;
    return true;
}

void CPelmarkDoc::OnEditUndo() {
    if (UndoStep()) RefreshAfterUndo();
}

void CPelmarkDoc::OnEditRedo() {
    if (RedoStep()) RefreshAfterUndo();
}

void CPelmarkDoc::OnEditRepeat() {
    // The first repeat undoes and the next redoes; the toggle flips even when the step did
    // nothing.
    bool moved = m_bRepeatToggle ? RedoStep() : UndoStep();
    m_bRepeatToggle = m_bRepeatToggle ? 0 : 1;
    if (moved) RefreshAfterUndo();
}

void CPelmarkDoc::RefreshAfterUndo() {
    document::DocumentHost& host = document::Host();
    host.ImageChanged(this);
    host.LayersChanged(this);
    host.ToolChanged(this, document::GetProgramEditState().toolIndex);
    host.EditStateChanged(this);
}

// Puts slot s back into the document; an s outside the array, such as -1, is ignored.
void CPelmarkDoc::RestoreUndoSlot(int s) {
    if (s < 0 || s >= document::kUndoSlots) return;
    document::UndoSlot& slot = m_UndoSlots[size_t(s)];
    document::DocumentHost& host = document::Host();
    NoteContentChange();

    // The mark taken with the slot decides the modified flag; after ResetUndoFlags it is always
    // set.
    SetModifiedFlag(slot.modifiedMark != 0);
    m_nToolId = slot.toolId;
    m_nPrevToolId = slot.prevToolId;
    document::ProgramEditState& edit = document::GetProgramEditState();
    edit.toolIndex = slot.toolIndex;
    edit.toolFlag = slot.toolFlag;
    edit.selectionDisplay = slot.viewState;
    host.ToolChanged(this, slot.toolIndex);
    // An image size step brings its layer count and current layer with the
    // kept image (below); the slot's would undo that exchange.
    if (slot.actionId != kImageSizeAction) {
        m_nEditLayer = slot.editLayer;
        m_nLayerCount = slot.layerCount;
    }
    m_rcSelection = slot.rcSelection;
    m_rcFloatTarget = slot.rcFloatTarget;
    m_rcFloatMaskBytes = slot.rcFloatMaskBytes;
    m_rcFloatMaskPixels = slot.rcFloatMaskPixels;
    m_rcLiftSource = slot.rcLiftSource;
    m_Selection.angle = slot.floatAngle;
    m_Selection.transformed = slot.floatTransformed;
    m_Selection.lasso = slot.lasso;
    m_Selection.polygonCount = slot.polygonCount;
    m_Selection.previousVertex = slot.previousVertex;
    m_Selection.firstPoint = slot.firstPoint;
    m_Selection.firstMovePending = slot.firstMovePending;
    m_Selection.movedSinceLift = slot.movedSinceLift;
    m_Selection.floatOffsetX = slot.floatOffsetX;
    m_Selection.floatOffsetY = slot.floatOffsetY;
    m_nMaskMode = slot.maskMode;
    m_bMaskChanged = slot.maskChanged;
    m_bPasted = slot.pasted;
    m_wPaletteLock = slot.paletteLock;
    m_nColor = slot.color;
    m_nColorMode = slot.colorMode;

    if (slot.colorTable && m_hImage) {
        StoreDibColorTable(m_hImage, slot.colorTable->handle());
        MemHandle renewed = CopyDibColorTable(m_hImage);
        // If the table read back after storing differs from the slot's bytes, the slot takes the
        // read-back copy, which is not freed here; otherwise that copy is freed.
        if (renewed && !slot.colorTable->SameBytes(renewed))
            slot.colorTable = std::make_shared<const document::FrozenBlock>(renewed);
        else if (renewed)
            MemFree(renewed);
    }
    // The float and backup blocks are restored even when the slot has none. The two masks are
    // restored only when the slot has one; otherwise the live mask stays.
    document::RestoreFromSnapshot(m_hFloatPixels, slot.floatPixels);
    document::RestoreFromSnapshot(m_hFloatImage, slot.floatImage);
    document::RestoreFromSnapshot(m_hLayerBackup, slot.layerBackup);
    document::RestoreFromSnapshot(m_hFloatMask, slot.floatMask);
    document::RestoreFromSnapshot(m_hLiftSource, slot.liftSource);
    if (slot.mask) document::RestoreFromSnapshot(m_hMask, slot.mask);
    if (slot.mask3) document::RestoreFromSnapshot(m_hMask3, slot.mask3);
    // For an image size step the layers come from the kept set instead.
    if (slot.actionId != kImageSizeAction)
        for (size_t i = 0; i < m_hLayers.size(); ++i)
            document::RestoreFromSnapshot(m_hLayers[i], slot.layers[i]);
    // The scale frame is the selection with inclusive right and bottom; for example, selection
    // 10,20,50,60 gives frame 10,20,49,59.
    if (slot.actionId == kScaleToolAction)
        m_rcScaleFrame = {m_rcSelection.left, m_rcSelection.top, m_rcSelection.right - 1,
                          m_rcSelection.bottom - 1};

    if (slot.actionId == kImageSizeAction) {
        // Swaps image, layers, size, layer count and current layer with the kept pre-size set, so
        // undo and redo of the step each swap back. The alpha and palette handling below is
        // skipped.
        ExchangeWithPreSizeState();
        InitDib();
        InvalidateOtherViews(nullptr);
        host.ImageChanged(this);
        host.LayersChanged(this);
        host.PositionChanged(this);
        host.ImageReplaced(this);
        return;
    }
    if (slot.actionId == document::kAlphaAction) {
        // After an undo the restored slot holds the state before its own
        // step; after a redo the state after the step of the slot below.
        const document::UndoSlot* step = m_bRedoMode ? (s > 0 ? &m_UndoSlots[size_t(s - 1)] : nullptr) : &slot;
        // In undo mode this slot's pairs give the alpha before its step. In redo mode the slot
        // below, which holds the state before the step being redone, gives its pairs, and the
        // after values are used. The alpha goes over the colour table stored above.
        if (step && step->alphaPairs) ApplyAlphaTable(*step->alphaPairs);
    }
    // Steps that change the palette rebuild the image from the restored table and tell the host;
    // all other steps only invalidate the views.
    if (document::RestoresPalette(slot.actionId)) {
        InitDib();
        InvalidateOtherViews(nullptr);
        host.PaletteChanged(this);
        return;
    }
    InvalidateOtherViews(nullptr);
}

// Sets only each entry's alpha and keeps its red, green and blue; entries GetDibPaletteEntry
// cannot read are skipped. The pair member is 0 in undo mode and 1 in redo mode, clamped to
// 0..255, so 300 becomes 255 and -4 becomes 0.
void CPelmarkDoc::ApplyAlphaTable(const document::AlphaPairs& pairs) {
    if (!m_hImage) return;
    const size_t member = m_bRedoMode ? 1 : 0;
    for (int i = 0; i < 256; ++i) {
        uint8_t red, green, blue, alpha;
        if (!GetDibPaletteEntry(m_hImage, i, &red, &green, &blue, &alpha)) continue;
        SetDibPaletteEntry(m_hImage, i, red, green, blue, uint8_t(std::clamp(pairs[size_t(i)][member], 0, 255)));
    }
    document::Host().PaletteChanged(this);
}

void CPelmarkDoc::ExchangeWithPreSizeState() {
    // Without a kept image there is nothing to exchange with.
    if (!m_hPrevImage) return;
    // Swapping instead of copying lets one call go back to the pre-size state and the next come
    // forward again; handles change place and nothing is freed.
    std::swap(m_hImage, m_hPrevImage);
    std::swap(m_hLayers, m_hPrevLayers);
    std::swap(m_nWidth, m_nPrevWidth);
    std::swap(m_nHeight, m_nPrevHeight);
    std::swap(m_nLayerCount, m_nPrevLayerCount);
    std::swap(m_nEditLayer, m_nPrevEditLayer);
}

void CPelmarkDoc::OnUpdateEditUndo(framework::CmdUI& ui) {
    const bool locked = CommandsLocked();
    // The current step's text follows the command name, and the shortcut follows a tab.
    QString text = QStringLiteral("还原(&U)");
    if (CanUndo())
        text += QStringLiteral(" ") +
                QString::fromStdString(m_UndoSlots[size_t(m_nUndoIndex)].label);
    ui.SetText(text + QStringLiteral("\tCtrl+Z"));
    ui.Enable(CanUndo() && !locked);
}

void CPelmarkDoc::OnUpdateEditRedo(framework::CmdUI& ui) {
    const bool locked = CommandsLocked();
    // The text shown is that of slot index + 1, the step redo replays.
    if (CanRedo())
        ui.SetText(QStringLiteral("撤消(&U) ") +
                   QString::fromStdString(m_UndoSlots[size_t(m_nUndoIndex + 1)].label) +
                   QStringLiteral("\tCtrl+R"));
    else
        ui.SetText(QStringLiteral("重做(&R)\tCtrl+R"));
    ui.Enable(CanRedo() && !locked);
}

void CPelmarkDoc::OnUpdateEditRepeat(framework::CmdUI& ui) {
    const bool locked = CommandsLocked();
    // Disabled when locked or when there is no current step and the redo limit is 0 or less. A
    // fresh history (both -1) disables it; after undoing the only step (index -1, limit 1) it
    // stays enabled.
    ui.Enable(!locked && !(m_nUndoIndex < 0 && m_nRedoLimit <= 0));
}
