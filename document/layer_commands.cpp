// The document's layer menu: new, copy, delete, step up and down, merges,
// draw modes and the layer sheet; the layer selection and colour-index
// helpers.
#include <algorithm>
#include <cstring>

#include "document/document_host.h"
#include "document/floating_selection.h"
#include "document/floating_tool_ops.h"
#include "document/image_limits.h"
#include "document/layer_factory.h"
#include "document/layer_operations.h"
#include "document/layer_sheet_grid.h"
#include "document/pelmark_doc.h"
#include "document/undo_actions.h"
#include "framework/cmd_ui.h"
#include "framework/view.h"
#include "imaging/dib_create.h"
#include "imaging/dib_geometry.h"

namespace {

using document::kLayerAction;

// Right and bottom are exclusive, so a rectangle with zero or negative width or height counts as
// empty.
bool IsEmptyRect(const DibRect& r) { return r.right <= r.left || r.bottom <= r.top; }

// A handle that does not lock, or a block shorter than the layer header, counts as hidden.
bool IsVisibleLayer(MemHandle layer) {
    MemLockGuard lock(layer);
    return lock && lock.size() >= LAYER_HEADER_SIZE && lock.as<LayerHeader>()->visible;
}

void EnableActiveView() {
    if (framework::View* view = document::Host().ActiveView()) view->setEnabled(true);
}

void ClearCommandLocks() { document::Host().ReleaseCommandLocks(); }

bool CommandsLocked() { return document::Host().CommandsLocked(); }

}  // namespace

// Each layer command gets its handler and one update rule. The rule disables the command while
// commands are locked, or when IsLayerCommandAvailable refuses it for the current layer count and
// current layer. Save needs a modified document, and revert also needs a titled one.
void CPelmarkDoc::DeclareLayerCommands(framework::CommandTable& table) {
    struct Entry {
        framework::CommandId id;
        void (CPelmarkDoc::*handler)();
    };
    const Entry entries[] = {
        {kLayerNewId, &CPelmarkDoc::OnLayerNew},
        {kLayerDuplicateId, &CPelmarkDoc::OnLayerDuplicate},
        {kLayerDeleteId, &CPelmarkDoc::OnLayerDelete},
        {kLayerUpId, &CPelmarkDoc::OnLayerUp},
        {kLayerDownId, &CPelmarkDoc::OnLayerDown},
        {kLayerMergeDownId, &CPelmarkDoc::OnLayerMergeDown},
        {kLayerMergeAllId, &CPelmarkDoc::OnLayerMergeAll},
        {kLayerUnifyAllId, &CPelmarkDoc::OnLayerUnifyAll},
        {kLayerAllTransparentId, &CPelmarkDoc::OnLayerAllTransparent},
        {kLayerExpandId, &CPelmarkDoc::OnLayerExpand},
        {kLayerMergeVisibleId, &CPelmarkDoc::OnLayerMergeVisible},
    };
    for (const Entry& e : entries) {
        table.On(e.id, this, e.handler);
        // One lambda serves every entry; ui.id() tells it which command is asked about.
        table.OnUpdate(e.id, [this](framework::CmdUI& ui) {
            ui.Enable(!CommandsLocked() && IsLayerCommandAvailable(ui.id()));
        });
    }
    table.OnUpdate(framework::ID_FILE_SAVE, [this](framework::CmdUI& ui) {
        ui.Enable(IsModified() && !CommandsLocked());
    });
    table.OnUpdate(kFileRevertId, [this](framework::CmdUI& ui) {
        ui.Enable(IsModified() && !CommandsLocked() && !m_bUntitled);
    });
}

// m_nEditLayer may be negative while the underlay row is current. For example, with 3 layers and
// layer 2 current, up is refused (2 is not below 2) and down is allowed. With an underlay present,
// duplicate needs a real layer to be current.
bool CPelmarkDoc::IsLayerCommandAvailable(framework::CommandId id) const {
    const int count = m_nLayerCount, current = m_nEditLayer;
    switch (id) {
    case kLayerNewId: return true;
    case kLayerDuplicateId: return count > 0 && (!m_bHasUnderlay || current >= 0);
    case kLayerDeleteId:
    case kLayerUnifyAllId:
    case kLayerAllTransparentId: return count > 0;
    case kLayerUpId: return count > 0 && current < count - 1;
    case kLayerDownId: return count >= 2 && current > 0;
    case kLayerMergeDownId: return current > 0;
    case kLayerMergeAllId:
    case kLayerExpandId:
    case kLayerMergeVisibleId: return count > 1;
    default: return false;
    }
}

// Besides the framework flag, a new content generation is drawn and the host updates the save
// state.
void CPelmarkDoc::SetModified(bool flag) {
    SetModifiedFlag(flag);
    NoteContentChange();
    document::Host().EditStateChanged(this);
}

// Only a selection rectangle needs the spare copy. It is renewed before the floating selection is
// lifted again from the now-current layer.
void CPelmarkDoc::RefreshSavedLayerCopy() {
    if (IsEmptyRect(m_rcSelection)) return;
    document::RenewSpareCopy(*this);
    document::LiftFloatingFromCurrentLayer(*this);
}

void CPelmarkDoc::RefreshAfterLayerChange() {
    SetModified(true);
    document::Host().LayersChanged(this);
    RefreshSavedLayerCopy();
}

void CPelmarkDoc::OnLayerNew() {
    document::DocumentHost& host = document::Host();
    if (!host.HasWorkMemory(1)) return;
    const int slot = m_nLayerCount;
    // The new layer must land in the first free slot; an occupied slot there refuses the command.
    if (slot >= document::kLayerLimit || m_hLayers[size_t(slot)]) return;
    // The dialog makes the layer at the top, in its own undo step.
    if (!host.RunNewLayerDialog(this, slot) || !m_hLayers[size_t(slot)]) return;
    // The new layer goes just above the current one; the layers above move
    // up one slot.
    const int above = std::clamp(m_nEditLayer + 1, 0, slot);
    // Moves the new block from `slot` down to `above` and shifts the blocks between up one. For
    // example, with 3 layers and layer 1 current, slot 3 goes to 2 and the old layer 2 goes to 3.
    // With the underlay row current (-1), `above` clamps to 0 and the new layer goes to the
    // bottom. When `above` equals `slot`, nothing moves.
    std::rotate(m_hLayers.begin() + above, m_hLayers.begin() + slot, m_hLayers.begin() + slot + 1);
    m_nEditLayer = above;
    RefreshAfterLayerChange();
}

void CPelmarkDoc::OnLayerDuplicate() {
    document::DocumentHost& host = document::Host();
    if (!host.HasWorkMemory(1)) return;
    if (m_nLayerCount >= document::kLayerLimit) return;
    if (!document::CurrentLayerOf(*this)) return;
    // The dialog appends the copy at the top, in its own undo step.
    if (!host.RunCopyLayerDialog(this)) return;
    SetModified(true);
    // The copy sits in the top slot, so that slot becomes current.
    m_nEditLayer = m_nLayerCount - 1;
    host.LayersChanged(this);
    RefreshSavedLayerCopy();
}

void CPelmarkDoc::OnLayerDelete() {
    // Layer 0 is never deleted here; a negative current layer means the underlay row.
    if (m_nLayerCount <= 0 || m_nEditLayer == 0) return;
    if (m_nEditLayer < 0) {
        if (!m_bHasUnderlay) return;
        DeleteUnderlay();
        // After the underlay is gone, the bottom layer is current and the command locks are
        // released.
        m_nEditLayer = 0;
        ClearCommandLocks();
        RefreshAfterLayerChange();
        EnableActiveView();
        return;
    }
    if (document::DeleteCurrentLayer(*this)) RefreshAfterLayerChange();
}

void CPelmarkDoc::DeleteUnderlay() {
    // Runs when either a block or the flag remains, and resets the block, its palette and all
    // three underlay flags together.
    if (!m_hUnderlay && !m_bHasUnderlay) return;
    m_pUnderlayPalette.reset();
    if (m_hUnderlay) MemFree(m_hUnderlay);
    m_hUnderlay = nullptr;
    m_bHasUnderlay = 0;
    m_bUnderlayCheck = 0;
    m_bUnderlayState = 0;
    document::Host().ImageChanged(this);
    document::Host().LayersChanged(this);
    EnableActiveView();
}

void CPelmarkDoc::StepLayer(bool up) {
    // m_bLayerStep stays set for the whole step, including the PushUndo call, and is cleared on
    // every path.
    m_bLayerStep = 1;
    const int previous = m_nEditLayer;
    const bool moved = up ? SelectUpperLayer() : SelectLowerLayer();
    // Locks are released and the view enabled even when the current layer could not move.
    ClearCommandLocks();
    EnableActiveView();
    if (moved) {
        const int selected = m_nEditLayer;
        // The step keeps the layer that was current with its own spare and
        // floating copies, so that undo selects it as it was.
        m_nEditLayer = previous;
        // The snapshot is taken while `previous` is current again; the moved-to layer is restored
        // right after.
        PushUndo(kLayerAction, up ? QStringLiteral("所选层前移") : QStringLiteral("所选层后移"), true);
        m_nEditLayer = selected;
        RefreshSavedLayerCopy();
        SetModified(true);
    }
    m_bLayerStep = 0;
}

void CPelmarkDoc::OnLayerUp() { StepLayer(true); }
void CPelmarkDoc::OnLayerDown() { StepLayer(false); }

int CPelmarkDoc::SelectUpperLayer() {
    if (m_nLayerCount <= 0 || m_nEditLayer >= m_nLayerCount - 1) return 0;
    ++m_nEditLayer;
    // The host's row counts from the top layer. For example, with 4 layers and layer 2 now
    // current, the row is 4 - 1 - 2 = 1.
    document::Host().CurrentLayerChanged(this, m_nLayerCount - 1 - m_nEditLayer);
    return 1;
}

int CPelmarkDoc::SelectLowerLayer() {
    if (m_nLayerCount <= 0 || m_nEditLayer <= 0) return 0;
    --m_nEditLayer;
    document::Host().CurrentLayerChanged(this, m_nLayerCount - 1 - m_nEditLayer);
    return 1;
}

void CPelmarkDoc::OnLayerMergeDown() {
    const int current = m_nEditLayer;
    // Layer 0 has nothing below it; the slot bound keeps the indexing inside m_hLayers.
    if (m_nLayerCount < 2 || current <= 0 || current >= document::kLayerSlots) return;
    if (!m_hLayers[size_t(current)] || !m_hLayers[size_t(current - 1)]) return;
    // The step must open before anything changes; if it fails, the layers stay as they were.
    if (!PushUndo(kLayerAction, QStringLiteral("与下方的层合并"), true)) return;
    PutDownBeforeMerge();
    document::MergeIntoCurrent(*this, current - 1);
    MemFree(m_hLayers[size_t(current - 1)]);
    // The surviving block of `current` and the blocks above it slide down one slot. For example,
    // A,B,C with B current become B,C,null; B's slot becomes current and the count drops from 3 to
    // 2.
    std::move(m_hLayers.begin() + current, m_hLayers.end(), m_hLayers.begin() + current - 1);
    m_hLayers.back() = nullptr;
    m_nEditLayer = current - 1;
    --m_nLayerCount;
    FinishMerge();
}

// A floating selection is dropped onto its layer before the layer blocks change. Afterwards
// m_bPasted is cleared.
void CPelmarkDoc::PutDownBeforeMerge() {
    if (!m_hFloatImage) return;
    document::DropFloating(*this);
    m_bPasted = 0;
}

void CPelmarkDoc::FinishMerge() {
    document::Host().LayersChanged(this);
    EndEditMode();
    SetModified(true);
    RefreshSavedLayerCopy();
    EnableActiveView();
}

void CPelmarkDoc::OnLayerMergeAll() {
    if (m_nLayerCount < 2) return;
    // The underlay row may be current: the merge goes into the bottom layer.
    const int current = std::clamp(m_nEditLayer, 0, m_nLayerCount - 1);
    if (!m_hLayers[size_t(current)]) return;
    if (!PushUndo(kLayerAction, QStringLiteral("合并所有层"), true)) return;
    PutDownBeforeMerge();
    m_nEditLayer = current;
    document::FlattenIntoCurrent(*this);
    MemHandle kept = m_hLayers[size_t(current)];
    // Every slot is cleared, and every block but the kept one is freed. The kept block is then put
    // back in slot 0 as the only layer.
    for (MemHandle& layer : m_hLayers) {
        if (layer && layer != kept) MemFree(layer);
        layer = nullptr;
    }
    m_hLayers[0] = kept;
    m_nEditLayer = 0;
    m_nLayerCount = 1;
    FinishMerge();
}

void CPelmarkDoc::OnLayerMergeVisible() {
    if (m_nLayerCount < 2) return;
    // The search runs over all slots, and empty slots read as hidden.
    const auto firstVisible =
        std::find_if(m_hLayers.begin(), m_hLayers.end(), [](MemHandle h) { return IsVisibleLayer(h); });
    // Nothing visible: nothing to merge.
    if (firstVisible == m_hLayers.end()) return;
    if (!PushUndo(kLayerAction, QStringLiteral("合并可见图层"), true)) return;
    PutDownBeforeMerge();
    document::FlattenIntoFirstVisible(*this);
    // The first visible block holds the merge result and stays. Only the visible blocks above it
    // are freed.
    for (auto it = firstVisible + 1; it != m_hLayers.end(); ++it) {
        if (*it && IsVisibleLayer(*it)) {
            MemFree(*it);
            *it = nullptr;
        }
    }
    // Packs the remaining blocks to the front in their old order. For example, hidden H0, visible
    // V1, hidden H2 and visible V3 become H0, V1, H2, and the count becomes 3.
    auto end = std::stable_partition(m_hLayers.begin(), m_hLayers.end(),
                                     [](MemHandle h) { return h != nullptr; });
    m_nLayerCount = int(end - m_hLayers.begin());
    m_nEditLayer = 0;
    FinishMerge();
}

void CPelmarkDoc::SetDrawModesCommand(int mode) {
    // Without layers the command does nothing. Otherwise every layer takes `mode`, the layer
    // palette is updated, and any edit under way is ended.
    if (m_nLayerCount <= 0) return;
    document::SetAllDrawModes(*this, mode);
    document::Host().LayersChanged(this);
    EndEditMode();
    SetModified(true);
}

void CPelmarkDoc::OnLayerUnifyAll() { SetDrawModesCommand(LAYER_DRAW_NORMAL); }
void CPelmarkDoc::OnLayerAllTransparent() { SetDrawModesCommand(LAYER_DRAW_INDEX0_CLEAR); }

void CPelmarkDoc::OnLayerExpand() {
    if (m_nLayerCount < 2) return;
    document::DocumentHost& host = document::Host();
    if (!host.HasWorkMemory(1)) return;
    document::LayerSheetGrid grid = document::ProposeLayerSheetGrid(this);
    // The dialog has asked before a part of the sheet or a layer is lost.
    if (host.AskLayerSheetGrid(this, &grid) && host.HasWorkMemory(1)) {
        // The sheet size is bounded by the maximum image size handed in.
        const MaxImageSize size = document::LayerSheetSize(grid, m_nWidth, m_nHeight, GetMaxImageSize());
        if (host.ResizeActiveCanvas(this, size.width, size.height, grid.columns, grid.rows, true)) {
            InvalidateOtherViews(nullptr);
            host.LayersChanged(this);
            host.ImageChanged(this);
            host.EditStateChanged(this);
        }
    }
    // Reached whether or not the dialog was accepted, but not after the first memory check fails.
    EnableActiveView();
}

int CPelmarkDoc::ScanUsedColors() {
    std::array<uint8_t, 256>& used = document::UsedColorTable();
    // Cleared first, so an image that is missing, not 8 bit or too short leaves every flag at 0
    // and returns 0.
    used.fill(0);
    dib::LockedDib image(m_hImage);
    if (!image || image.geo().bitCount != 8) return 0;
    const dib::DibGeometry& g = image.geo();
    const size_t rowBytes = g.PaddedRow();
    // Reading stops unless the block holds `height` padded rows. Only the first `width` bytes of
    // each row are pixels.
    if (!g.HoldsRows(rowBytes)) return 0;
    for (int y = 0; y < g.height; ++y) {
        const uint8_t* row = image.Row(y, rowBytes);
        for (int x = 0; x < g.width; ++x) used[row[x]] = 1;
    }
    // Counts distinct indices. For example, an image using only indices 0 and 5 returns 2.
    return int(std::count(used.begin(), used.end(), uint8_t(1)));
}

void CPelmarkDoc::SwapLayerColorIndices(int a, int b) {
    if (a == b || a < 0 || a > 255 || b < 0 || b > 255) return;
    if (m_nWidth <= 0 || m_nHeight <= 0) return;
    // Every layer is taken to hold n pixel bytes after its header; a shorter block is skipped
    // untouched.
    const size_t n = dib::LayerRowBytes(m_nWidth) * size_t(m_nHeight);
    for (MemHandle layer : m_hLayers) {
        MemLockGuard lock(layer);
        if (!lock || lock.size() < LAYER_HEADER_SIZE + n) continue;
        uint8_t* p = lock.get() + LAYER_HEADER_SIZE;
        for (size_t i = 0; i < n; ++i) {
            // The else keeps a pixel just turned from a into b from being turned back into a.
            if (p[i] == a) p[i] = uint8_t(b);
            else if (p[i] == b) p[i] = uint8_t(a);
        }
    }
    // An identity map with a and b exchanged renumbers the floating selection and the layer under
    // it alike.
    std::array<uint8_t, 256> map;
    for (size_t i = 0; i < 256; ++i) map[i] = uint8_t(i);
    std::swap(map[size_t(a)], map[size_t(b)]);
    document::RenumberFloating(*this, map);
    // The pixels changed without any call that draws a new generation, so one is drawn here.
    NoteContentChange();
}
