// The canvas view's edit commands: the clipboard (copy, cut, paste, clear),
// select all, none and invert, the paste and conversion modes, the grid,
// snap and guide switches and the grid presets.
#include <algorithm>
#include <cstring>

#include "document/display_toggles.h"
#include "document/edit_state.h"
#include "document/floating_selection.h"
#include "document/floating_tool_ops.h"
#include "document/pelmark_doc.h"
#include "document/selection_mask_doc.h"
#include "document/undo_actions.h"
#include "framework/cmd_ui.h"
#include "framework/command.h"
#include "document/document_host.h"
#include "imaging/dib_clipboard.h"
#include "imaging/dib_create.h"
#include "imaging/dib_exchange.h"
#include "imaging/dib_geometry.h"
#include "plugin_api/plugin_api.h"
#include "plugin_api/plugin_messages.h"
#include "tools/tool_dispatch.h"
#include "view/copy_memory.h"
#include "view/grid_presets.h"
#include "view/paste_logic.h"
#include "view/pelmark_view.h"
#include "view/pointer_position.h"
#include "view/selection_tools.h"
#include "view/view_globals.h"
#include "view/view_host.h"

namespace {

using document::RectEmpty;

// Process-wide conversion mode shared by every view, kept in a function-local static so it starts
// at 0, the item with id kConvertMergeId. OnConversionMode stores id - kConvertMergeId, and
// OnEditPaste treats the value 1 as keeping the pasted indices.
int& ConversionMode() {
    static int mode = 0;
    return mode;
}

// Rects are half-open, so {2, 3, 10, 7} gives 8 x 4. An inverted rect gives a negative size, which
// OnInvertSelection clamps to 0.
int Width(const DibRect& r) { return r.right - r.left; }
int Height(const DibRect& r) { return r.bottom - r.top; }

// Passes when no host is installed; otherwise the host must grant work memory, and every caller
// stops on false.
bool Probe(view::ViewHost* host) { return !host || host->ProbeWorkMemory(1); }

// An 8-bit packed DIB of `width` x `height` with the document's 256 entries
// and the rows of a floating block (layer rows, bottom-up).
MemHandle FloatingBlockToDib(const CPelmarkDoc& doc, MemHandle block, int width, int height) {
    // Locks the floating block for its rows and the document image for its colour table. It
    // returns null on a failed lock, a non-positive size, or a block shorter than its header plus
    // height rows.
    MemLockGuard source(block);
    dib::LockedDib image(doc.m_hImage);
    if (!source || !image || width <= 0 || height <= 0) return nullptr;
    // The DIB reuses the layer row stride, so all rows go across in one memcpy and keep their
    // bottom-up order.
    const size_t rowBytes = dib::LayerRowBytes(width);
    const size_t pixels = rowBytes * size_t(height);
    if (source.size() < LAYER_HEADER_SIZE + pixels) return nullptr;
    // The 1024 bytes after the info header hold the colour table, copied there from a 256-entry
    // array.
    MemHandle out = MemAlloc(DIB_INFO_HEADER_SIZE + 1024 + pixels);
    MemLockGuard lock(out);
    // A failed allocation or lock frees whatever handle exists, so nothing leaks on the null
    // return.
    if (!lock) {
        if (out) MemFree(out);
        return nullptr;
    }
    // Zeroing leaves every header field that is not set below (compression, resolution, colour
    // counts) at 0.
    std::memset(lock.get(), 0, lock.size());
    auto* info = lock.as<DibInfoHeader>();
    info->size = DIB_INFO_HEADER_SIZE;
    info->width = width;
    info->height = height;
    info->planes = 1;
    info->bitCount = 8;
    info->sizeImage = uint32_t(pixels);
    PaletteEntry table[256];
    dib::ReadColorTable(image.data(), image.geo(), table);
    std::memcpy(lock.get() + DIB_INFO_HEADER_SIZE, table, sizeof table);
    std::memcpy(lock.get() + DIB_INFO_HEADER_SIZE + 1024, source.get() + LAYER_HEADER_SIZE, pixels);
    return out;
}

// Copies 16 entries for a 16-colour document and 256 otherwise; the rest stay zeroed. The whole
// array stays zeroed if the image cannot be locked.
std::array<RgbaEntry, 256> DocumentPalette(const CPelmarkDoc& doc) {
    std::array<RgbaEntry, 256> out{};
    dib::LockedDib image(doc.m_hImage);
    if (!image) return out;
    PaletteEntry table[256];
    dib::ReadColorTable(image.data(), image.geo(), table);
    const int count = doc.m_nColorMode ? 16 : 256;
    for (int i = 0; i < count; ++i) out[size_t(i)] = {table[i].red, table[i].green, table[i].blue, table[i].alpha};
    return out;
}

// What opening the clipboard as a new file takes from this copy: its size
// and the copying document's colours.
void NoteCopyForNewFile(const CPelmarkDoc& doc, MemHandle floating, int width, int height) {
    // Takes the block's layer header into the shared exchange header when the block locks, then
    // moves its rect to the origin: a 40 x 30 copy gives {0, 0, 40, 30}. If the lock fails, the
    // previous header's other fields remain.
    LayerHeader& header = GetExchangeHeader();
    {
        MemLockGuard lock(floating);
        if (lock && lock.size() >= LAYER_HEADER_SIZE) header = *lock.as<LayerHeader>();
    }
    header.left = header.top = 0;
    header.right = width;
    header.bottom = height;
    GetExchangePalette() = DocumentPalette(doc);
    NoteProgramClipboardCopy(doc.m_nColorMode != 0);
}

// Reports a width and height to the frame window as four ints, the last two zero. It does nothing
// when there is no host or frame.
void SendToolRect(view::ViewHost* host, int a, int b) {
    WinHandle main = host ? host->FrameWindow() : nullptr;
    if (!main) return;
    int values[4] = {a, b, 0, 0};
    WinSendMessage(main, WM_TOOLRECT_STATUS, 1, reinterpret_cast<WinLParam>(values));
}

}  // namespace

// Returns the shared mode by reference, so writes through it reach the paste logic.
int& CPelmarkView::PasteConversionMode() { return ConversionMode(); }

// Range handlers get the command id and turn its offset from the range's first id into a mode or
// preset index, so each range's ids must stay consecutive. The grids are registered as one-id
// ranges so OnToggleGrid receives the id it toggles.
void CPelmarkView::DeclareEditCommands(framework::CommandTable& t) {
    t.On(kCopyId, this, &CPelmarkView::OnEditCopy)
        .OnUpdate(kCopyId, this, &CPelmarkView::OnUpdateCopyCut)
        .On(kCutId, this, &CPelmarkView::OnEditCut)
        .OnUpdate(kCutId, this, &CPelmarkView::OnUpdateCopyCut)
        .On(kPasteId, this, &CPelmarkView::OnEditPaste)
        .OnUpdate(kPasteId, this, &CPelmarkView::OnUpdatePaste)
        .On(kClearId, this, &CPelmarkView::OnEditClear)
        .OnUpdate(kClearId, this, &CPelmarkView::OnUpdateFloating)
        .On(kClearMemoryId, this, &CPelmarkView::OnClearMemory)
        .OnUpdate(kClearMemoryId, this, &CPelmarkView::OnUpdateClearMemory)
        .On(kAddBorderId, this, &CPelmarkView::OnAddBorder)
        .OnUpdate(kAddBorderId, this, &CPelmarkView::OnUpdateLockOnly)
        .On(kSettingsId, this, &CPelmarkView::OnSettings)
        .On(kSelectAllId, this, &CPelmarkView::OnSelectAll)
        .OnUpdate(kSelectAllId, this, &CPelmarkView::OnUpdateLockOnly)
        .On(kSelectNoneId, this, &CPelmarkView::OnSelectNone)
        .OnUpdate(kSelectNoneId, this, &CPelmarkView::OnUpdateFloating)
        .On(kInvertSelectionId, this, &CPelmarkView::OnInvertSelection)
        .OnUpdate(kInvertSelectionId, this, &CPelmarkView::OnUpdateFloating)
        .OnRange(kPasteOpaqueId, kPasteMaskClearId, this, &CPelmarkView::OnPasteMode)
        .OnUpdateRange(kPasteOpaqueId, kPasteMaskClearId, this, &CPelmarkView::OnUpdatePasteMode)
        .OnRange(kConvertMergeId, kConvertNoneId, this, &CPelmarkView::OnConversionMode)
        .OnUpdateRange(kConvertMergeId, kConvertNoneId, this, &CPelmarkView::OnUpdateConversionMode)
        .OnRange(kMainGridId, kMainGridId, this, &CPelmarkView::OnToggleGrid)
        .OnRange(kSubGridId, kSubGridId, this, &CPelmarkView::OnToggleGrid)
        .OnUpdate(kMainGridId, this, &CPelmarkView::OnUpdateGrid)
        .OnUpdate(kSubGridId, this, &CPelmarkView::OnUpdateGrid)
        .OnRange(kMainSnapId, kSubSnapId, this, &CPelmarkView::OnToggleSnap)
        .OnUpdate(kMainSnapId, this, &CPelmarkView::OnUpdateSnap)
        .OnUpdate(kSubSnapId, this, &CPelmarkView::OnUpdateSnap)
        .On(kPointerPositionId, this, &CPelmarkView::OnTogglePointerPosition)
        .OnUpdate(kPointerPositionId, [](framework::CmdUI& ui) { ui.SetCheck(PointerPositionShown()); })
        .On(kGuideShownId, this, &CPelmarkView::OnToggleGuideShown)
        .OnUpdate(kGuideShownId, this, &CPelmarkView::OnUpdateGuide)
        .On(kGuideEditId, this, &CPelmarkView::OnToggleGuideEdit)
        .OnUpdate(kGuideEditId, this, &CPelmarkView::OnUpdateGuide)
        .OnRange(kFirstGridPresetId, kLastGridPresetId, this, &CPelmarkView::OnGridPreset)
        .OnUpdateRange(kFirstGridPresetId, kLastGridPresetId, this, &CPelmarkView::OnUpdateLockOnly);
}

// ---- Update rules ------------------------------------------------------------

void CPelmarkView::OnUpdateLockOnly(framework::CmdUI& ui) { ui.Enable(!CommandLocked()); }

// Enables only while a floating image exists. Copy, cut, clear, select none and invert all share
// this rule.
void CPelmarkView::OnUpdateFloating(framework::CmdUI& ui) {
    CPelmarkDoc* doc = GetDocument();
    ui.Enable(!CommandLocked() && doc && doc->m_hFloatImage);
}

void CPelmarkView::OnUpdateCopyCut(framework::CmdUI& ui) { OnUpdateFloating(ui); }

// Paste, and clearing memory below, are enabled only while the clipboard holds a DIB.
void CPelmarkView::OnUpdatePaste(framework::CmdUI& ui) { ui.Enable(!CommandLocked() && ClipboardHasDib()); }

void CPelmarkView::OnUpdateClearMemory(framework::CmdUI& ui) {
    ui.Enable(!CommandLocked() && ClipboardHasDib());
}

// Checks the item whose offset from kPasteOpaqueId equals the current paste mode.
void CPelmarkView::OnUpdatePasteMode(framework::CmdUI& ui) {
    ui.Enable(!CommandLocked());
    ui.SetCheck(document::GetPasteMode() == int(ui.id() - kPasteOpaqueId));
}

void CPelmarkView::OnUpdateConversionMode(framework::CmdUI& ui) {
    ui.Enable(!CommandLocked());
    ui.SetCheck(ConversionMode() == int(ui.id() - kConvertMergeId));
}

// Bit 1 is the main grid and bit 2 the sub grid; a value of 3 checks both items. Snap uses the
// same bits below.
void CPelmarkView::OnUpdateGrid(framework::CmdUI& ui) {
    ui.Enable(!CommandLocked());
    ui.SetCheck((m_nGridDisplay & (ui.id() == kMainGridId ? 1 : 2)) != 0);
}

void CPelmarkView::OnUpdateSnap(framework::CmdUI& ui) {
    ui.Enable(!CommandLocked());
    ui.SetCheck((m_nSnapFlags & (ui.id() == kMainSnapId ? 1 : 2)) != 0);
}

void CPelmarkView::OnUpdateGuide(framework::CmdUI& ui) {
    ui.Enable(!CommandLocked());
    const ViewDisplayToggles& guide = GetViewDisplayToggles();
    ui.SetCheck(ui.id() == kGuideShownId ? guide.guidesShown : guide.guideEdit);
}

// ---- Clipboard ---------------------------------------------------------------

bool CPelmarkView::CopySelection() {
    // Returns false, leaving the clipboard and copy memory as they were, when there is no floating
    // block, the selection is empty, the probe fails, nothing is visible or memory runs out.
    CPelmarkDoc* doc = GetDocument();
    if (!doc || !doc->m_hFloatImage || RectEmpty(doc->m_rcSelection)) return false;
    view::ViewHost* host = view::ViewHost::Installed();
    if (!Probe(host)) return false;
    // The block as the user sees it: scaled or turned, as the layer shows
    // it within the selection, in whatever tool. Nothing of it in the
    // picture: nothing to copy.
    const DibRect visible = document::MaskBoundingRect(*doc);
    if (RectEmpty(visible)) return false;
    DibRect sel = doc->m_rcSelection;
    MemHandle block = doc->m_hFloatImage;
    MemHandle shown = nullptr;
    // A transformed block is copied as the layer pixels cropped to its visible rect, not as its
    // raw untransformed rows. The crop is owned here through shown and freed on every later path.
    if (doc->m_Selection.transformed) {
        sel = visible;
        MemHandle layer = document::CurrentLayerOf(*doc);
        shown = layer ? CropDibRect(doc->m_hImage, &sel, layer) : nullptr;
        if (!shown) {
            document::Host().ReportOutOfMemory();
            return false;
        }
        block = shown;
    }
    const int width = Width(sel), height = Height(sel);
    MemHandle dib = FloatingBlockToDib(*doc, block, width, height);
    if (!dib) {
        if (shown) MemFree(shown);
        return false;
    }

    // The new copy memory is built fully before it replaces the old one, so a failed clipboard
    // write leaves the previous copy memory intact.
    view::CopyMemory next;
    next.filled = true;
    next.selection = sel;
    // For a cropped copy, the target and the mask rect are both sel, giving maskPixels {0, 0, w,
    // h}. Otherwise the mask rect is made relative to sel: a sel left of 10 and a mask left of 12
    // give 2.
    next.floatTarget = shown ? sel : doc->m_rcFloatTarget;
    const DibRect& m = shown ? sel : doc->m_rcFloatMaskPixels;
    next.maskPixels = {m.left - sel.left, m.top - sel.top, m.right - sel.left, m.bottom - sel.top};
    next.toolIndex = document::GetProgramEditState().toolIndex;
    next.selectMode = view::SelectionModeIndex();
    next.width = width;
    next.height = height;
    next.sixteenColor = doc->m_nColorMode != 0;
    next.view = this;
    next.palette = DocumentPalette(*doc);
    // One byte per pixel, row-major from sel's top-left, read from the document mask. A paste
    // later reads this mask to select the block's pixels.
    next.selected.assign(size_t(width) * size_t(height), 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            next.selected[size_t(y) * size_t(width) + size_t(x)] =
                uint8_t(document::TestMaskBit(*doc, doc->m_hMask, sel.left + x, sel.top + y));
    // The DIB goes out together with the packed copy mask. The new-file note is made only once the
    // write succeeded, from the block actually copied (the crop when transformed).
    const bool put = ClipboardPutDib(dib, view::PackCopyMask(next));
    if (put) NoteCopyForNewFile(*doc, block, width, height);
    if (shown) MemFree(shown);
    if (!put) return false;
    // A duplicate of the whole current layer is kept with the copy, taken only after a successful
    // write.
    if (MemHandle layer = document::CurrentLayerOf(*doc)) next.layerCopy = DuplicateGlobal(layer);
    // The old copy memory is released before the move replaces it.
    view::ClearCopyMemory();
    view::GetCopyMemory() = std::move(next);
    if (host) host->EditStateChanged();
    return true;
}

void CPelmarkView::OnEditCopy() { CopySelection(); }

void CPelmarkView::OnEditCut() {
    CPelmarkDoc* doc = GetDocument();
    // Nothing is cleared unless the picture reached the clipboard.
    if (!doc || !CopySelection()) return;
    // The undo entry is pushed only after the copy succeeds. If pushing fails, the layer is
    // untouched although the clipboard already holds the copy.
    if (!doc->PushUndo(document::kCutAction, QStringLiteral("剪切"), true)) return;
    // What Delete does: the layer keeps what lies under the selection.
    document::RemoveFloatingSelection(*doc);
    doc->SetModified(true);
    doc->UpdateAllViews(nullptr);
    RecomposeLayers();
    if (view::ViewHost* host = view::ViewHost::Installed()) {
        host->LayersChanged(doc);
        host->EditStateChanged();
        host->ImageDrawn();
    }
}

void CPelmarkView::OnEditPaste() {
    CPelmarkDoc* doc = GetDocument();
    MemHandle layer = doc ? document::CurrentLayerOf(*doc) : nullptr;
    // A paste needs both a current layer and the document image; without them nothing is read from
    // the clipboard.
    if (!doc || !layer || !doc->m_hImage) return;
    view::ViewHost* host = view::ViewHost::Installed();
    if (!Probe(host)) return;
    QByteArray extra;
    bool own = false;
    // own reports whether the clipboard holds the program's own data. extra receives the bytes
    // sent with it, later unpacked as the copy mask.
    MemHandle dib = ClipboardGetDib(&extra, &own);
    if (!dib) return;
    int pictureWidth = 0, pictureHeight = 0;
    {
        // A picture whose rows are not all there (damaged data) is none.
        dib::LockedDib picture(dib);
        if (picture && picture.geo().HoldsRows(picture.geo().PaddedRow())) {
            pictureWidth = picture.geo().width;
            pictureHeight = picture.geo().height;
        }
    }
    MemHandle converted = nullptr;
    // The converted buffer is sized as a layer header plus pictureHeight rows at the layer stride.
    // A zero-size picture skips conversion and the paste stops, and the clipboard DIB is freed
    // either way.
    if (pictureWidth > 0 && pictureHeight > 0)
        converted = ConvertDibForExchange(
            dib, doc->m_hImage, LAYER_HEADER_SIZE + dib::LayerRowBytes(pictureWidth) * size_t(pictureHeight));
    MemFree(dib);
    if (!converted) return;

    // The block, cut to the image, from the picture's top-left corner.
    const int width = std::min(pictureWidth, doc->m_nWidth);
    const int height = std::min(pictureHeight, doc->m_nHeight);
    const size_t rowBytes = dib::LayerRowBytes(width);
    MemHandle block = MemAlloc(LAYER_HEADER_SIZE + rowBytes * size_t(height));
    {
        MemLockGuard from(converted), to(block);
        if (from && to) {
            std::memset(to.get(), 0, to.size());
            auto* header = to.as<LayerHeader>();
            // In the block header, right holds the row byte count and bottom the height; every
            // other field stays 0.
            header->right = int32_t(rowBytes);
            header->bottom = height;
            const size_t pictureRow = dib::LayerRowBytes(pictureWidth);
            // With bottom-up rows, destination row height-1-y takes source row pictureHeight-1-y.
            // For heights 300 and 256, y = 0 copies source row 299 (the top) into row 255, so the
            // picture's top rows are kept. Only width bytes per row are copied, leaving the
            // padding zero.
            for (int y = 0; y < height; ++y)
                std::memcpy(to.get() + LAYER_HEADER_SIZE + size_t(height - 1 - y) * rowBytes,
                            from.get() + LAYER_HEADER_SIZE + size_t(pictureHeight - 1 - y) * pictureRow,
                            size_t(width));
        }
    }
    MemFree(converted);
    if (!block) return;
    // The undo entry is pushed before the document changes; if that fails, the block is freed and
    // nothing else happens.
    if (!doc->PushUndo(document::kPasteAction, QStringLiteral("粘贴"), true)) {
        MemFree(block);
        return;
    }

    // The place: the floating selection's origin (of a scaled or turned one
    // as it shows, where its copy came from), else the visible top-left.
    DibRect at = doc->m_rcSelection;
    if (doc->m_Selection.transformed) {
        const DibRect shows = document::MaskBoundingRect(*doc);
        if (!RectEmpty(shows)) at = shows;
    }
    int x, y;
    if (doc->m_hFloatImage && !RectEmpty(at)) {
        x = at.left;
        y = at.top;
    } else {
        // The view's scroll position in image pixels, never negative: a scroll of 130 at zoom 4
        // gives 32.
        const QPoint scroll = ScrollPosition();
        x = std::max(0, scroll.x() / m_nZoom);
        y = std::max(0, scroll.y() / m_nZoom);
    }
    // Bit 1 snaps to the main cell and bit 2 to the sub cell, each axis with its own cell size.
    x = view::SnapPasteCoordinate(x, m_nSnapFlags & 1, m_nMainCellWidth, m_nSnapFlags & 2, m_nSubCellWidth);
    y = view::SnapPasteCoordinate(y, m_nSnapFlags & 1, m_nMainCellHeight, m_nSnapFlags & 2, m_nSubCellHeight);
    const DibRect place{x, y, x + width, y + height};

    // The copy memory speaks for the program's own data only.
    view::CopyMemory& memory = view::GetCopyMemory();
    view::CopyMemory pasted;
    const bool ownMask = own && UnpackCopyMask(extra, &pasted);
    // Foreign data, or empty copy memory, rebuilds the copy memory for this paste: a full mask,
    // the exchange palette and, when the program's own mask unpacks, that mask and its size. Own
    // data pasted over filled memory keeps the copy's mask and palette.
    if (!own || !memory.filled) {
        view::ClearCopyMemory();
        memory.filled = true;
        memory.selection = memory.floatTarget = place;
        memory.maskPixels = {0, 0, width, height};
        memory.width = width;
        memory.height = height;
        memory.sixteenColor = doc->m_nColorMode != 0;
        memory.selected.assign(size_t(width) * size_t(height), 1);
        if (ownMask) memory.selected = pasted.selected, memory.width = pasted.width, memory.height = pasted.height;
        const ExchangePalette& colors = GetExchangePalette();
        std::copy(colors.begin(), colors.end(), memory.palette.begin());
    }

    // 不转换 keeps the indices; those a 16-colour document does not have
    // still become its colours, as 合并先前复制的调色板 gives them.
    const int colors = doc->m_nColorMode ? 16 : 256;
    // Remapping is skipped only for mode 1 on a 256-colour document. A 16-colour source has its
    // entries from 16 up zeroed before the map is built. Mode 1 on a 16-colour document keeps
    // indices 0–15 and maps the rest.
    if (ConversionMode() != 1 || colors < 256) {
        dib::LockedDib image(doc->m_hImage);
        PaletteEntry table[256];
        if (image) dib::ReadColorTable(image.data(), image.geo(), table);
        std::array<RgbaEntry, 256> from = memory.palette;
        if (memory.sixteenColor) std::fill(from.begin() + 16, from.end(), RgbaEntry{});
        auto map = view::PasteColorTable(from, table, colors);
        if (ConversionMode() == 1)
            for (int i = 0; i < colors; ++i) map[size_t(i)] = uint8_t(i);
        MemLockGuard lock(block);
        // Every byte after the header is remapped, row padding included.
        if (lock)
            for (size_t i = LAYER_HEADER_SIZE; i < lock.size(); ++i) lock.get()[i] = map[lock.get()[i]];
    }

    // The block floats at the place, its mask from the copy.
    doc->m_nToolId = tools::kSelectTool;
    document::GetProgramEditState().toolIndex = tools::kSelectTool - tools::kSelectTool;
    if (host) host->ShowCurrentTool(0);
    // The previous floating block is freed before the document takes ownership of the new one.
    document::FreeFloating(*doc);
    doc->m_hFloatImage = block;
    if (doc->m_hLayerBackup) MemFree(doc->m_hLayerBackup);
    // The backup is taken before compositing, so it holds the layer without the block.
    doc->m_hLayerBackup = DuplicateGlobal(layer);
    document::ClearMask(*doc);
    // The copy memory's mask is used only if it is at least as large as the block and its byte
    // count matches its size. Otherwise every block pixel is selected. A wider mask is read from
    // its top-left, with memory.width as the stride.
    const bool maskFits = memory.width >= width && memory.height >= height &&
                          memory.selected.size() == size_t(memory.width) * size_t(memory.height);
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px)
            if (!maskFits || memory.selected[size_t(py) * size_t(memory.width) + size_t(px)])
                document::SetMaskBit(*doc, doc->m_hMask, x + px, y + py, 1);
    document::LiftFloatingMask(*doc, place.left, place.top, place.right, place.bottom);
    DibMask mask;
    const bool masked = document::FloatingBlitMask(*doc, &mask);
    document::CompositeFloatingOffset(*doc, block, layer, place, masked ? &mask : nullptr);
    doc->m_rcSelection = place;
    doc->m_rcFloatTarget = place;
    // Marks the floating block as pasted; OnSelectNone resets this.
    doc->m_bPasted = 1;
    // The spare copy is the layer without the block: moving it clears nothing.
    document::BeginFloatingState(*doc, false);
    doc->SetModified(true);
    RecomposeLayers();
    doc->UpdateAllViews(nullptr);
    if (host) {
        host->LayersChanged(doc);
        host->EditStateChanged();
        host->ImageDrawn();
    }
}

void CPelmarkView::OnEditClear() {
    // Hands the deletion to the document's edit mode; no undo entry is pushed here.
    if (CPelmarkDoc* doc = GetDocument()) doc->SetEditMode(document::kDeleteSelectionAction);
}

void CPelmarkView::OnClearMemory() {
    CPelmarkDoc* doc = GetDocument();
    if (doc) {
        // Drops the floating block and the selection rect, then empties the clipboard even when no
        // document is open. No undo entry is pushed.
        document::FreeFloating(*doc);
        doc->m_rcSelection = {};
        doc->UpdateAllViews(nullptr);
    }
    ClipboardEmpty();
    if (view::ViewHost* host = view::ViewHost::Installed()) host->EditStateChanged();
}

// ---- Selection ---------------------------------------------------------------

void CPelmarkView::OnSelectAll() {
    CPelmarkDoc* doc = GetDocument();
    MemHandle layer = doc ? document::CurrentLayerOf(*doc) : nullptr;
    view::ViewHost* host = view::ViewHost::Installed();
    // Nothing changes unless there is a document, a current layer and, with a host installed, work
    // memory.
    if (!doc || !layer || !Probe(host)) return;
    if (!doc->PushUndo(document::kSelectAction, QStringLiteral("全选"), true)) return;
    doc->m_nToolId = tools::kSelectTool;
    document::GetProgramEditState().toolIndex = 0;
    if (host) host->ShowCurrentTool(0);
    const DibRect all{0, 0, doc->m_nWidth, doc->m_nHeight};
    // The order matters: free the old block, fill the mask over the whole image, back up the
    // layer, then lift the selection and its mask. The float target is set to the lifted
    // selection.
    document::FreeFloating(*doc);
    document::ClearMask(*doc);
    document::MaskFillRect(*doc, all.left, all.top, all.right, all.bottom);
    if (doc->m_hLayerBackup) MemFree(doc->m_hLayerBackup);
    doc->m_hLayerBackup = DuplicateGlobal(layer);
    document::LiftSelection(*doc, all);
    document::LiftFloatingMask(*doc, all.left, all.top, all.right, all.bottom);
    doc->m_rcFloatTarget = doc->m_rcSelection;
    document::BeginFloatingState(*doc, true);
    // A 640 x 480 image reports 640 and 480 to the frame.
    SendToolRect(host, doc->m_nWidth, doc->m_nHeight);
    doc->UpdateAllViews(nullptr);
    if (host) host->EditStateChanged();
}

void CPelmarkView::OnSelectNone() {
    CPelmarkDoc* doc = GetDocument();
    if (!doc || !doc->PushUndo(document::kSelectAction, QStringLiteral("取消选择"), true)) return;
    // Clears the floating block, both rects and the changed and pasted flags, then fills the mask.
    document::FreeFloating(*doc);
    doc->m_rcSelection = {};
    doc->m_rcFloatTarget = {};
    doc->m_bMaskChanged = 0;
    doc->m_bPasted = 0;
    document::FillMask(*doc);
    doc->UpdateAllViews(nullptr);
    if (view::ViewHost* host = view::ViewHost::Installed()) host->EditStateChanged();
}

void CPelmarkView::OnInvertSelection() {
    CPelmarkDoc* doc = GetDocument();
    if (!doc || !doc->PushUndo(document::kSelectAction, QStringLiteral("反选"), true)) return;
    // Inverts the mask and restarts the floating state from it. The reported size is clamped, so
    // an empty rect {} reports 0 x 0.
    document::InvertMask(*doc);
    document::BeginFloatingState(*doc, true);
    const DibRect& r = doc->m_rcSelection;
    view::ViewHost* host = view::ViewHost::Installed();
    SendToolRect(host, std::max(0, Width(r)), std::max(0, Height(r)));
    doc->UpdateAllViews(nullptr);
    if (host) host->EditStateChanged();
}

// ---- Modes, grids, snaps, guides -------------------------------------------------

void CPelmarkView::OnPasteMode(CommandId id) {
    // The mode is stored first so the redraw uses it. A redraw happens only when the transformed
    // block settles, and recomposing is limited to the selection rect.
    document::SetPasteMode(int(id - kPasteOpaqueId));
    CPelmarkDoc* doc = GetDocument();
    // The floating selection is drawn again over the layer under it by the
    // new mode (a scaled or turned one as it shows).
    if (doc && doc->m_hFloatImage && document::SettleTransformedFloating(*doc)) {
        document::RedrawFloating(*doc);
        const DibRect r = doc->m_rcSelection;
        RecomposeLayers(&r);
    }
    if (view::ViewHost* host = view::ViewHost::Installed()) {
        host->PaletteChanged();
        host->ShowPasteMode(id);
    }
}

void CPelmarkView::OnConversionMode(CommandId id) { ConversionMode() = int(id - kConvertMergeId); }

void CPelmarkView::OnToggleGrid(CommandId id) {
    // XOR flips only the toggled bit: flags of 1 with the sub grid toggled become 3. The flags are
    // stored globally and set on every canvas view of the document, or on this view alone without
    // a document.
    const int flags = m_nGridDisplay ^ (id == kMainGridId ? 1 : 2);
    grid::SetGridDisplayFlags(flags);
    CPelmarkDoc* doc = GetDocument();
    if (!doc) SetGridDisplayFlags(flags);
    else
        for (framework::View* v : doc->GetViews())
            if (auto* canvas = dynamic_cast<CPelmarkView*>(v)) canvas->SetGridDisplayFlags(flags);
    if (view::ViewHost* host = view::ViewHost::Installed()) host->ShowGridState(m_nSnapFlags, m_nGridDisplay);
}

void CPelmarkView::OnToggleSnap(CommandId id) {
    // Takes the flags that the global toggle returns as its new state, so this view follows the
    // shared snap setting.
    m_nSnapFlags = grid::ToggleCurrentSnap(id == kMainSnapId ? 1 : 2);
    if (view::ViewHost* host = view::ViewHost::Installed()) host->ShowGridState(m_nSnapFlags, m_nGridDisplay);
}

void CPelmarkView::OnTogglePointerPosition() {
    SetPointerPositionShown(!PointerPositionShown());
    // Hiding the pointer position also clears the recorded tool position.
    if (!PointerPositionShown()) view::ClearToolPosition();
}

void CPelmarkView::OnToggleGuideShown() {
    ViewDisplayToggles& guide = GetViewDisplayToggles();
    guide.guidesShown = !guide.guidesShown;
    update();
    if (view::ViewHost* host = view::ViewHost::Installed()) host->ShowGuideState(guide.guidesShown, guide.guideEdit);
}

void CPelmarkView::OnToggleGuideEdit() {
    ViewDisplayToggles& guide = GetViewDisplayToggles();
    guide.guideEdit = !guide.guideEdit;
    // Any guide drag in progress is dropped. Entering edit mode clamps the guide to the image.
    m_nGuideDrag = -1;
    if (guide.guideEdit) ClampGuideToImage();
    update();
    if (view::ViewHost* host = view::ViewHost::Installed()) host->ShowGuideState(guide.guidesShown, guide.guideEdit);
}

void CPelmarkView::OnGridPreset(CommandId id) {
    // Stores the preset index as current, loads it into this view, redraws, then sends the main
    // cell size to the tool windows.
    grid::StoreCurrentPreset(int(id - kFirstGridPresetId));
    LoadGridPreset();
    update();
    SendGridToToolWindows(nullptr);
}

void CPelmarkView::OnSettings() {
    view::ViewHost* host = view::ViewHost::Installed();
    // Unlike Probe, this requires an installed host; without one, no dialog runs.
    if (!host || !host->ProbeWorkMemory(1)) return;
    host->RunSettingsDialog();
}

void CPelmarkView::SendGridToToolWindows(WinHandle window) {
    CPelmarkDoc* doc = GetDocument();
    if (!doc) return;
    // Covers the tool and animation plugin slots, skipping a slot with neither a record nor a
    // window. The target is the slot's window, else the record's window, else the argument.
    for (PluginWindowSlot* slot : {&doc->m_ToolPlugin, &doc->m_AnimPlugin}) {
        if (!slot->record && !slot->window) continue;
        WinHandle target = slot->window ? slot->window : slot->record ? slot->record->window : nullptr;
        if (!target) target = window;
        if (!target) continue;
        // The chosen handle is cached in the slot, so a later call with nullptr still reaches it.
        slot->window = target;
        WinSendMessage(target, WM_TOOL_GRIDSIZE, WinWParam(m_nMainCellWidth), WinLParam(m_nMainCellHeight));
    }
}
