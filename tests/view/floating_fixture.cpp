/*
 * Drives a document's canvas view the way a user would, and reads back what the document holds,
 * for the floating-selection tests. Dialogs are answered by a ScopedModalDriver callback installed
 * before the command that opens them, and several helpers catch message boxes with a
 * MessageBoxRecorder while they run. Open resets the tool-option controls and paste settings, then
 * calls OpenAnother, which creates the document through File New and sets its palette, zoom, view
 * size and tool. Activate switches view and doc between documents. State gathers layers, palette,
 * floating data, mask and selection fields into a DocState, which FirstDifference compares item by
 * item.
 */
#include "floating_fixture.h"

#include <optional>

#include <QAbstractButton>
#include <QFile>
#include <QTest>

#include "dialogs/border_line_dlg.h"
#include "dialogs/new_image_dlg.h"
#include "dialogs/reduce_colors_dlg.h"
#include "document/floating_selection.h"
#include "document/selection_mask_doc.h"
#include "framework/cmd_ui.h"
#include "framework/dialog.h"
#include "framework/program_globals.h"
#include "imaging/dib_access.h"
#include "imaging/dib_geometry.h"
#include "palettes/color_palette_bar.h"
#include "platform/message_box_recorder.h"
#include "plugin_host/filter_plugins.h"
#include "tools/drag_state.h"
#include "tools/tool_dispatch.h"
#include "view/copy_memory.h"
#include "view/selection_tools.h"
#include "view/view_geometry.h"
#include "view/view_globals.h"

namespace viewtest {

namespace {

// Tool-option control ids that Open seeds in controls.values: the first at 0, the other two at 1.
constexpr int kConstraintControl = 421;
constexpr int kWidthControl = 423;
constexpr int kHeightControl = 425;

// Copies the whole locked block; a handle that does not lock gives an empty vector, so State
// records an absent floating image, mask or backup as empty.
std::vector<uint8_t> Bytes(MemHandle h) {
    MemLockGuard lock(h);
    if (!lock) return {};
    return {lock.get(), lock.get() + lock.size()};
}

// Answers the New Image dialog with the size and mode. Returns null unless File New added exactly
// one document whose first view is a CPelmarkView.
CPelmarkView* NewView(framework::Application& app, int width, int height, bool sixteen) {
    platform::MessageBoxRecorder boxes;
    framework::ScopedModalDriver answer([&](framework::Dialog& d) {
        d.SetDlgItemText(CNewImageDlg::kWidthId, QString::number(width));
        d.SetDlgItemText(CNewImageDlg::kHeightId, QString::number(height));
        d.ClickButton(sixteen ? CNewImageDlg::kMode16Id : CNewImageDlg::kMode256Id);
        d.ClickButton(framework::IDOK);
    });
    // The count is taken first so that a dialog that made no document shows as an unchanged size.
    const size_t before = app.Documents().size();
    app.OnFileNew();
    if (app.Documents().size() != before + 1) return nullptr;
    auto* doc = dynamic_cast<CPelmarkDoc*>(app.Documents().back());
    if (!doc || doc->GetViews().empty()) return nullptr;
    return dynamic_cast<CPelmarkView*>(doc->GetViews().front());
}

}  // namespace

// Compares layers first, then palette, floating image and mask, the backup, the selection mask and
// finally values. Returns an empty string when all are equal. For 2 layers against 3, "layer
// count" comes at l = 2 unless layer 0 or 1 already differs.
std::string DocState::FirstDifference(const DocState& o) const {
    for (size_t l = 0; l < std::max(layers.size(), o.layers.size()); ++l) {
        if (l >= layers.size() || l >= o.layers.size()) return "layer count";
        if (layers[l] != o.layers[l]) return "layer " + std::to_string(l);
    }
    if (palette != o.palette) return "palette";
    if (floating != o.floating) return "floating image";
    if (floatingMask != o.floatingMask) return "floating mask";
    if (hidden != o.hidden) return "layer under the selection";
    if (mask != o.mask) return "selection mask";
    // Only the common prefix is compared here; a difference in length alone falls through to
    // "values".
    for (size_t i = 0; i < values.size() && i < o.values.size(); ++i)
        if (values[i] != o.values[i]) return "value " + std::to_string(i);
    return values == o.values ? "" : "values";
}

// TearDown deletes the bar before ViewTest::TearDown runs.
void FloatingFixture::SetUp() {
    ViewTest::SetUp();
    bar = new CColorPaletteBar(frame);
    bar->show();
}

// Resets the process-wide state the helpers change: the filter menu, the program directory, drag
// states, copy memory and the edit-mode hook.
void FloatingFixture::TearDown() {
    plugin_host::ResetFilterMenuForTests();
    SetProgramDirectory({});
    delete bar;
    bar = nullptr;
    // controls is a member of the fixture, so the frame is detached from it here; frame may
    // already be null.
    if (frame) frame->ToolOptionValues().SetControls(nullptr);
    tools::ProgramDragState() = {};
    view::ProgramSelectionDrag() = {};
    view::ClearCopyMemory();
    CPelmarkView::EditModeDialog() = nullptr;
    ViewTest::TearDown();
}

CPelmarkView* FloatingFixture::OpenAnother(int width, int height, bool sixteen) {
    view = NewView(*app, width, height, sixteen);
    if (!view) return nullptr;
    doc = view->GetDocument();
    // Entry i gets red i, green (37i+11) mod 256, blue (101i+7) mod 256 and alpha 255−i; for i = 1
    // that is 1, 48, 108, 254.
    if (!sixteen)
        for (int i = 0; i < 256; ++i)
            SetDibPaletteEntry(doc->m_hImage, i, uint8_t(i), uint8_t((i * 37 + 11) & 255),
                               uint8_t((i * 101 + 7) & 255), uint8_t(255 - i));
    doc->InitDib();
    // Zoom 4 in a 400 × 300 view scrolled to the origin fixes the mapping that Client computes.
    view->SetZoom(view::ZoomCommandOf(4));
    SetViewSize(view, 400, 300);
    view->ScrollTo(0, 0);
    doc->SetEditMode(tools::kSelectTool);
    // Cleared so that the set-up itself does not count as an edit.
    doc->SetModified(false);
    return view;
}

// The anti-aliasing setting is written to the profile and then reloaded, so the view sees 0 before
// the document opens.
CPelmarkView* FloatingFixture::Open(int width, int height, bool sixteen) {
    app->WriteProfileInt("Settings", "AntiCheckBox", 0);
    LoadGeneralSettings();
    frame->ToolOptionValues().SetControls(&controls);
    controls.values = {{kConstraintControl, 0}, {kWidthControl, 1}, {kHeightControl, 1}};
    view::SelectionModeIndex() = tools::kShapeRect;
    CPelmarkView::PasteConversionMode() = 0;
    document::SetPasteMode(document::kPasteOpaque);
    return OpenAnother(width, height, sixteen);
}

void FloatingFixture::Activate(CPelmarkView* v) {
    v->GetParentFrame()->ActivateFrame();
    view = v;
    doc = v->GetDocument();
}

// Returns a reference into layer memory. Rows follow LAYER_HEADER_SIZE bottom-up with a stride of
// LayerRowBytes(Width()), so y is flipped: in a 12-row layer, y = 0 is stored row 11.
uint8_t& FloatingFixture::Px(int layer, int x, int y) const {
    MemLockGuard lock(doc->m_hLayers[size_t(layer)]);
    return lock.get()[LAYER_HEADER_SIZE + size_t(Height() - 1 - y) * dib::LayerRowBytes(Width()) + size_t(x)];
}

Pixels FloatingFixture::Layer(int layer) const {
    Pixels out;
    for (int y = 0; y < Height(); ++y)
        for (int x = 0; x < Width(); ++x) out.push_back(Px(layer, x, y));
    return out;
}

// want must hold Width() × Height() entries in At order. Every mismatch is counted, and only the
// first in row order is described.
testing::AssertionResult FloatingFixture::LayerIs(const Pixels& want, int layer) const {
    const Pixels got = Layer(layer);
    int wrong = 0;
    testing::Message first;
    for (int y = 0; y < Height(); ++y)
        for (int x = 0; x < Width(); ++x) {
            const size_t i = At(x, y);
            if (got[i] == want[i]) continue;
            if (wrong++ == 0)
                first << " first at (" << x << ", " << y << "): " << int(got[i]) << " instead of " << int(want[i]);
        }
    if (wrong == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << wrong << " of " << got.size() << " pixels differ," << first;
}

// pixels is read in At order. RefreshAfterEdit runs after the writes so the view shows them.
void FloatingFixture::SetLayer(const Pixels& pixels, int layer) {
    for (int y = 0; y < Height(); ++y)
        for (int x = 0; x < Width(); ++x) Px(layer, x, y) = pixels[size_t(y * Width() + x)];
    view->RefreshAfterEdit(1);
}

uint32_t FloatingFixture::Entry(int i) const {
    uint8_t r, g, b, a;
    GetDibPaletteEntry(doc->m_hImage, i, &r, &g, &b, &a);
    // For a = 254, r = 1, g = 48, b = 108 this gives 0xFE01306C.
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

// All 256 entries are read, whatever the document's colour mode.
std::array<uint32_t, 256> FloatingFixture::Palette() const {
    std::array<uint32_t, 256> out{};
    for (int i = 0; i < 256; ++i) out[size_t(i)] = Entry(i);
    return out;
}

bool FloatingFixture::Selected(int x, int y) const { return document::TestMaskBit(*doc, doc->m_hMask, x, y); }

// Maps a pixel to the centre of its zoomed cell. At zoom 4 with zero offsets, pixel (3, 2) goes to
// (14, 10).
QPoint FloatingFixture::Client(tools::ImagePoint p) const {
    const int zoom = view->Zoom();
    const view::Offsets centre = view->CentreOffsets();
    return {p.x * zoom + zoom / 2 + centre.x, p.y * zoom + zoom / 2 + centre.y};
}

void FloatingFixture::Press(tools::ImagePoint p, Qt::KeyboardModifiers m) { view->OnLButtonDown(Client(p), m); }
void FloatingFixture::Move(tools::ImagePoint p, Qt::KeyboardModifiers m) { view->OnMouseMove(Client(p), m); }
void FloatingFixture::Release(tools::ImagePoint p, Qt::KeyboardModifiers m) { view->OnLButtonUp(Client(p), m); }

// The pointer first moves to the start so the view sees it hover there before the press, then
// makes one move to the end.
void FloatingFixture::Drag(tools::ImagePoint from, tools::ImagePoint to, Qt::KeyboardModifiers m) {
    Move(from, m);
    Press(from, m);
    Move(to, m);
    Release(to, m);
}

void FloatingFixture::Key(int key, Qt::KeyboardModifiers m) { QTest::keyClick(view, Qt::Key(key), m); }

bool FloatingFixture::Send(framework::CommandId id) { return frame->SendCommand(id); }

bool FloatingFixture::Enabled(framework::CommandId id) { return frame->QueryCommandState(id).IsEnabled(); }

void FloatingFixture::Tool(int id) { frame->SendCommand(framework::CommandId(id)); }

// mode indexes the four radio buttons. The target count is typed only for modes 0 and 1.
void FloatingFixture::Reduce(int mode, int colors) {
    static constexpr int radios[] = {CReduceColorsDlg::kOptimiseId, CReduceColorsDlg::kKeepReservedId,
                                     CReduceColorsDlg::kGrey256Id, CReduceColorsDlg::kGrey2Id};
    platform::MessageBoxRecorder boxes;
    framework::ScopedModalDriver driver([&](framework::Dialog& d) {
        d.ClickButton(radios[mode]);
        if (mode < 2) d.SetDlgItemInt(CReduceColorsDlg::kTargetId, colors);
        d.ClickButton(framework::IDOK);
    });
    QTest::mouseClick(bar->Control(CColorPaletteBar::kReduceId), Qt::LeftButton);
}

// position indexes the inside, centre and outside radio buttons.
void FloatingFixture::Border(int width, int position) {
    static constexpr int radios[] = {CBorderLineDlg::kInsideId, CBorderLineDlg::kCentreId, CBorderLineDlg::kOutsideId};
    framework::ScopedModalDriver driver([&](framework::Dialog& d) {
        d.SetDlgItemText(CBorderLineDlg::kWidthId, QString::number(width));
        d.ClickButton(radios[position]);
        d.ClickButton(framework::IDOK);
    });
    Send(CPelmarkView::kAddBorderId);
}

void FloatingFixture::DeleteUnused() {
    framework::ScopedModalDriver driver([](framework::Dialog& d) { d.ClickButton(framework::IDOK); });
    Send(CPelmarkView::kDeleteUnusedId);
}

// The hook answers the edit-mode dialog with mode and is cleared again once the command returns.
void FloatingFixture::EditMode(int mode) {
    platform::MessageBoxRecorder boxes;
    CPelmarkView::EditModeDialog() = [mode](int) { return std::optional<int>(mode); };
    Send(CPelmarkView::kEditModeId);
    CPelmarkView::EditModeDialog() = nullptr;
}

// The same bar button is clicked before and after the drag, which runs from the centre of cell
// from to the centre of cell to.
void FloatingFixture::DragColour(int from, int to, bool pixels) {
    const int button = pixels ? CColorPaletteBar::kDragMoveId : CColorPaletteBar::kDragExchangeId;
    QTest::mouseClick(bar->Control(button), Qt::LeftButton);
    const QPoint a = bar->CellRect(from).center(), b = bar->CellRect(to).center();
    QTest::mousePress(bar, Qt::LeftButton, {}, a);
    QTest::mouseMove(bar, b);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, b);
    QTest::mouseClick(bar->Control(button), Qt::LeftButton);
}

// A failed ASSERT returns from here early. The directory is set with a trailing slash, and the
// plug-in is linked into it under name before the filter menu is reset to rescan it.
void FloatingFixture::UsePlugin(const QString& builtPath, const QString& name) {
    ASSERT_TRUE(programDir.isValid());
    SetProgramDirectory(programDir.path() + '/');
    ASSERT_TRUE(QFile::link(builtPath, programDir.filePath(name))) << name.toStdString();
    plugin_host::ResetFilterMenuForTests();
}

// Within the filter command range, exactly one plug-in must be found. A dialog driver is installed
// only when edit is nonzero.
bool FloatingFixture::RunPluginCommand(framework::CommandId id, int edit, const QString& value) {
    platform::MessageBoxRecorder boxes;
    if (id >= plugin_host::kFirstFilterCommand && id <= plugin_host::kLastFilterCommand)
        EXPECT_EQ(plugin_host::FindFilterPlugins(), 1);
    std::optional<framework::ScopedModalDriver> driver;
    if (edit)
        driver.emplace([edit, value](framework::Dialog& d) {
            d.SetDlgItemText(edit, value);
            d.ClickButton(framework::IDOK);
        });
    const bool ran = Send(id);
    // Any message box shown while the command runs fails the test.
    EXPECT_TRUE(boxes.Requests().empty());
    return ran;
}

DocState FloatingFixture::State() const {
    DocState s;
    // Only the first m_nLayerCount layer handles are read.
    for (int l = 0; l < doc->m_nLayerCount; ++l) s.layers.push_back(Bytes(doc->m_hLayers[size_t(l)]));
    for (int i = 0; i < 256; ++i) {
        const uint32_t e = Entry(i);
        // Each entry is stored low byte first: blue, green, red, alpha.
        for (int k = 0; k < 4; ++k) s.palette.push_back(uint8_t(e >> (8 * k)));
    }
    s.floating = Bytes(doc->m_hFloatImage);
    s.floatingMask = Bytes(doc->m_hFloatMask);
    s.hidden = Bytes(doc->m_hLayerBackup);
    for (int y = 0; y < Height(); ++y)
        for (int x = 0; x < Width(); ++x) s.mask.push_back(Selected(x, y) ? 1 : 0);
    // values gets 12 rectangle coordinates here, then 12 document and selection fields below, 24
    // in all.
    for (const DibRect* r : {&doc->m_rcSelection, &doc->m_rcFloatTarget, &doc->m_rcFloatMaskPixels})
        s.values.insert(s.values.end(), {r->left, r->top, r->right, r->bottom});
    const document::SelectionState& st = doc->m_Selection;
    s.values.insert(s.values.end(),
                    {doc->m_nToolId, doc->m_nEditLayer, doc->m_nLayerCount, doc->m_nColorMode, doc->m_wPaletteLock,
                     doc->m_bPasted, st.firstMovePending, st.movedSinceLift, st.transformed, st.angle,
                     st.floatOffsetX, st.floatOffsetY});
    return s;
}

}  // namespace viewtest
