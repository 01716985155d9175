// The canvas view's edit commands through the frame's command routing: the
// clipboard with the program's own data and other programs' pictures,
// select all, none and invert, snapping of a paste, and their undo.
#include <algorithm>
#include <cstring>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "document/display_toggles.h"
#include "document/floating_selection.h"
#include "document/floating_tool_ops.h"
#include "framework/cmd_ui.h"
#include "document/layer_factory.h"
#include "document/selection_mask_doc.h"
#include "imaging/dib_clipboard.h"
#include "imaging/color_reducer.h"
#include "imaging/dib_geometry.h"
#include "platform/memory.h"
#include "platform/message_box_recorder.h"
#include "view/copy_memory.h"
#include "view/paste_logic.h"
#include "view_fixture.h"

namespace viewtest {
namespace {

// Fixture for the edit commands: every pixel of the single edit layer holds PatternIndex(x, y), so
// any pixel's expected index follows from its coordinates alone.
class EditViewTest : public ViewTest {
public:
    CPelmarkView* Open(int w, int h) {
        CPelmarkView* view = OpenImage(w, h);
        doc = view->GetDocument();
        width = w;
        height = h;
        // One normal-mode layer is made and chosen as the edit layer; Px reads and writes only
        // this layer.
        document::LayerOptions normal;
        normal.drawMode = LAYER_DRAW_NORMAL;
        EXPECT_TRUE(document::CreateLayer(*doc, 0, 1, normal));
        doc->m_nEditLayer = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) Px(x, y) = uint8_t(PatternIndex(x, y));
        // Copy memory and the paste conversion mode are held outside the document, so they are
        // reset here to keep earlier tests from leaking in.
        view::ClearCopyMemory();
        CPelmarkView::PasteConversionMode() = 0;
        InstallExchangeColorReducer();
        return view;
    }
    // Lifted from the layer as the selection tool lifts it.
    void Select(const DibRect& r) {
        document::ClearMask(*doc);
        document::MaskFillRect(*doc, r.left, r.top, r.right, r.bottom);
        document::LiftSelection(*doc, r);
        document::LiftFloatingMask(*doc, r.left, r.top, r.right, r.bottom);
        doc->m_rcFloatTarget = doc->m_rcSelection;
        document::RenewSpareCopy(*doc);
        document::BeginFloatingState(*doc, true);
        doc->m_nToolId = 551;
    }
    // The memory limit is lifted first, so clearing the clipboard and the base teardown can
    // allocate even after a test that failed with a limit in force.
    void TearDown() override {
        MemSetLimit(MEM_NO_LIMIT);
        ClipboardEmpty();
        view::ClearCopyMemory();
        ViewTest::TearDown();
    }
    uint8_t& Px(int x, int y) const {
        auto* p = static_cast<uint8_t*>(MemLock(doc->m_hLayers[0]));
        MemUnlock(doc->m_hLayers[0]);
        // Returns a reference, so tests can write pixels as well as read them. Rows are stored
        // bottom-up after the layer header: in a 16-high image, (2, 0) lies at LAYER_HEADER_SIZE +
        // 15 * LayerRowBytes(16) + 2.
        return p[LAYER_HEADER_SIZE + size_t(height - 1 - y) * dib::LayerRowBytes(width) + size_t(x)];
    }
    bool Send(framework::CommandId id) { return frame->SendCommand(id); }
    bool Enabled(framework::CommandId id) { return frame->QueryCommandState(id).IsEnabled(); }

    CPelmarkDoc* doc = nullptr;
    int width = 0, height = 0;
};

TEST(PasteLogic, SnapsBackByTheSmallerRemainder) {
    struct Case {
        int v;
        bool main;
        int mainCell;
        bool sub;
        int subCell;
        int expected;
    };
    // Worked cases: 37 with 16-cells snaps to 32 (remainder 5); with 12-sub-cells the remainder is
    // 1, smaller than 5, giving 36; with 10-sub-cells it is 7, larger, so 32 again; with the main
    // grid off, 37 is kept.
    for (const Case& c : {Case{37, true, 16, false, 8, 32}, Case{21, true, 16, false, 8, 16},
                          Case{37, false, 16, false, 8, 37}, Case{37, true, 16, true, 12, 36}, Case{37, true, 16, true, 10, 32},
                          Case{0, true, 16, true, 16, 0}}) {
        EXPECT_EQ(view::SnapPasteCoordinate(c.v, c.main, c.mainCell, c.sub, c.subCell), c.expected) << c.v;
    }
}

TEST(PasteLogic, NearestColourFirstIndexOnTies) {
    std::array<RgbaEntry, 256> from{};
    from[1] = {200, 10, 10, 0};
    from[2] = {0, 0, 0, 0};
    // Entries 0 and 1 of the target are the same colour, so the nearer-colour search must keep the
    // lower index on a tie; the black source entry matches entry 2 exactly.
    PaletteEntry to[3] = {{0, 0, 255, 0}, {0, 0, 255, 0}, {0, 0, 0, 0}};  // red, red, black
    auto table = view::PasteColorTable(from, to, 3);
    EXPECT_EQ(table[1], 0);
    EXPECT_EQ(table[2], 2);
}

TEST_F(EditViewTest, CopyOffersOwnBytesPngAndBmp) {
    Open(48, 32);
    Select({3, 4, 40, 25});  // 37 x 21
    ASSERT_TRUE(Enabled(CPelmarkView::kCopyId));
    ASSERT_TRUE(Send(CPelmarkView::kCopyId));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    for (const char* f : {"image/png", "image/bmp", kKavoltDibMime})
        EXPECT_TRUE(data->formats().contains(QString::fromLatin1(f))) << f;
    QByteArray dib;
    // The program's own clipboard format wraps a packed DIB; only the DIB is pulled out here.
    ASSERT_TRUE(UnpackOwnClipboardData(data->data(QString::fromLatin1(kKavoltDibMime)), &dib, nullptr));
    // The packed DIB: 37 x 21, the document's 256 entries with their fourth
    // byte, the block's rows.
    const auto* info = reinterpret_cast<const DibInfoHeader*>(dib.constData());
    EXPECT_EQ(info->width, 37);
    EXPECT_EQ(info->height, 21);
    EXPECT_EQ(info->bitCount, 8);
    // The fourth byte of palette entry 5 (after the 40-byte header, 4 bytes per entry) is expected
    // to be 255 - 5 = 250.
    EXPECT_EQ(uint8_t(dib[40 + 4 * 5 + 3]), 255 - 5);
    // Rows start after the 40-byte header and the 1024-byte table; a 37-pixel row is padded to a
    // multiple of 4, so the stride is 40, and row y of the block sits at (20 - y) * 40.
    const uint8_t* rows = reinterpret_cast<const uint8_t*>(dib.constData()) + 40 + 1024;
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(rows[size_t(20 - y) * 40 + size_t(x)], PatternIndex(3 + x, 4 + y));
    QImage png = QImage::fromData(data->data(QStringLiteral("image/png")), "PNG");
    ASSERT_EQ(png.size(), QSize(37, 21));
    // Alpha is forced on in both values so only the colour is compared; block pixel (5, 6) is
    // image pixel (8, 10) because the block starts at (3, 4).
    EXPECT_EQ(png.pixel(5, 6) | 0xff000000u, EntryColor(PatternIndex(8, 10)) | 0xff000000u);
    QImage bmp = QImage::fromData(data->data(QStringLiteral("image/bmp")), "BMP");
    EXPECT_EQ(bmp.size(), QSize(37, 21));
}

TEST_F(EditViewTest, CopyPasteKeepsEveryColourAndUndoes) {
    CPelmarkView* view = Open(32, 32);
    Select({0, 0, 16, 16});
    ASSERT_TRUE(Send(CPelmarkView::kCopyId));
    // Paste lands at the floating selection's origin; move it first.
    doc->m_rcSelection = {16, 16, 32, 32};
    ASSERT_TRUE(Enabled(CPelmarkView::kPasteId));
    ASSERT_TRUE(Send(CPelmarkView::kPasteId));
    EXPECT_EQ(doc->m_rcSelection.left, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(Px(16 + x, 16 + y), PatternIndex(x, y));
    Send(framework::ID_EDIT_UNDO);
    // After undo the lower-right quarter holds its own original pattern again.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(Px(16 + x, 16 + y), PatternIndex(16 + x, 16 + y));
    (void)view;
}

TEST_F(EditViewTest, PasteLargerThanTheImageIsCutAtTheVisibleTopLeft) {
    Open(8, 6);
    QImage picture(20, 20, QImage::Format_RGB32);
    // Another program's RGB picture carries no indices, so each pixel is matched to the nearest
    // document colour, here entry 9.
    picture.fill(EntryColor(9));
    QGuiApplication::clipboard()->setImage(picture);
    ASSERT_TRUE(Send(CPelmarkView::kPasteId));
    // A 20 x 20 picture on an 8 x 6 image is cut to the image: the selection becomes 0, 0, 8, 6.
    EXPECT_EQ(doc->m_rcSelection.left, 0);
    EXPECT_EQ(doc->m_rcSelection.top, 0);
    EXPECT_EQ(doc->m_rcSelection.right, 8);
    EXPECT_EQ(doc->m_rcSelection.bottom, 6);
    // Another program's picture takes the nearest document colour.
    EXPECT_EQ(Px(7, 5), 9);
}

TEST_F(EditViewTest, OtherProgramsIndexedPictureMapsToNearestColours) {
    Open(8, 8);
    QImage picture(2, 1, QImage::Format_Indexed8);
    // The picture's table is in the opposite order from the document's: picture index 1 is the
    // colour of document entry 3, so its pixel 0 must map to 3 and pixel 1 to 200.
    picture.setColorTable({EntryColor(200), EntryColor(3)});
    picture.setPixel(0, 0, 1);
    picture.setPixel(1, 0, 0);
    QGuiApplication::clipboard()->setImage(picture);
    ASSERT_TRUE(Send(CPelmarkView::kPasteId));
    EXPECT_EQ(Px(0, 0), 3);
    EXPECT_EQ(Px(1, 0), 200);
}

TEST_F(EditViewTest, PasteIntoSixteenColoursKeepsEveryIndexBelowSixteen) {
    Open(8, 8);
    // A 16-colour document, and a picture whose table holds the document's
    // 16 colours and nothing beyond them, with pixels of indices 16 and more.
    doc->m_nColorMode = 1;
    auto* colors = reinterpret_cast<PaletteEntry*>(static_cast<uint8_t*>(MemLock(doc->m_hImage)) +
                                                   DIB_INFO_HEADER_SIZE);
    std::fill(colors + 16, colors + 256, PaletteEntry{});
    // Header, 256 table entries and one 4-pixel row; 4 bytes is already a multiple of 4, so no
    // padding is needed.
    QByteArray dib(DIB_INFO_HEADER_SIZE + 256 * sizeof(PaletteEntry) + 4, '\0');
    auto* info = reinterpret_cast<DibInfoHeader*>(dib.data());
    info->size = DIB_INFO_HEADER_SIZE;
    info->width = 4;
    info->height = 1;
    info->planes = 1;
    info->bitCount = 8;
    // The table is copied while the document image is still locked; it is unlocked just after.
    std::memcpy(dib.data() + DIB_INFO_HEADER_SIZE, colors, 256 * sizeof(PaletteEntry));
    MemUnlock(doc->m_hImage);
    const uint8_t pixels[4] = {3, 100, 15, 16};
    std::memcpy(dib.data() + DIB_INFO_HEADER_SIZE + 256 * sizeof(PaletteEntry), pixels, 4);
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kKavoltDibMime), PackOwnClipboardData(dib, {}));
    QGuiApplication::clipboard()->setMimeData(data);
    ASSERT_TRUE(Send(CPelmarkView::kPasteId));
    // Indices 3 and 15 lie inside the 16 shared colours and are kept as they are; 100 and 16 lie
    // beyond them, and whatever they become must still be below 16.
    EXPECT_EQ(Px(0, 0), 3);
    EXPECT_EQ(Px(2, 0), 15);
    EXPECT_LT(Px(1, 0), 16);
    EXPECT_LT(Px(3, 0), 16);
}

TEST_F(EditViewTest, CutAfterARefusedCopyChangesNothing) {
    Open(16, 16);
    Select({2, 2, 10, 10});
    // The clipboard is emptied first, so the ClipboardHasDib check below cannot pass on leftovers
    // from before.
    ClipboardEmpty();
    const int32_t undo = doc->m_nUndoIndex;
    // A limit of 0 refuses every allocation; the copy that Cut needs fails, and the clear must not
    // happen without it.
    MemSetLimit(0);  // the picture cannot be made
    Send(CPelmarkView::kCutId);
    MemSetLimit(MEM_NO_LIMIT);
    EXPECT_EQ(doc->m_nUndoIndex, undo);
    EXPECT_FALSE(ClipboardHasDib());
    for (int y = 2; y < 10; ++y)
        for (int x = 2; x < 10; ++x) ASSERT_EQ(Px(x, y), PatternIndex(x, y));
}

TEST_F(EditViewTest, CutClearsTheSelectionAndUndoBringsItBack) {
    Open(16, 16);
    Select({2, 2, 10, 10});
    ASSERT_TRUE(Send(CPelmarkView::kCutId));
    EXPECT_TRUE(ClipboardHasOwnDib());
    // The cut area is cleared to index 0, while pixels outside the selection keep their pattern.
    EXPECT_EQ(Px(5, 5), 0);
    EXPECT_EQ(Px(12, 12), PatternIndex(12, 12));
    Send(framework::ID_EDIT_UNDO);
    EXPECT_EQ(Px(5, 5), PatternIndex(5, 5));
}

TEST_F(EditViewTest, PasteWithoutPictureOpensNoStep) {
    Open(8, 8);
    QGuiApplication::clipboard()->setText(QStringLiteral("words"));
    const int32_t undo = doc->m_nUndoIndex;
    // Text alone makes paste disabled; the handler is then called directly, past the disabled
    // state, and must still open no undo step.
    EXPECT_FALSE(Enabled(CPelmarkView::kPasteId));
    CPelmarkView* view = static_cast<CPelmarkView*>(doc->GetViews().front());
    view->OnEditPaste();
    EXPECT_EQ(doc->m_nUndoIndex, undo);
}

TEST_F(EditViewTest, PasteWhoseConversionFailsOpensNoStep) {
    Open(8, 8);
    // An 8-bit header for 4 x 4 with its table but only some of its rows, a
    // header of an impossible depth, and one that claims a huge picture.
    auto header = [](int width, int height, int bits, int bytes) {
        QByteArray dib(bytes, '\0');
        auto* info = reinterpret_cast<DibInfoHeader*>(dib.data());
        info->size = DIB_INFO_HEADER_SIZE;
        info->width = width;
        info->height = height;
        info->planes = 1;
        info->bitCount = uint16_t(bits);
        return dib;
    };
    // For a 4 x 4 8-bit picture, 40 + 1024 + 16 bytes is exactly enough; the second entry gives
    // only 4 row bytes, the third an impossible depth of 3, the fourth an enormous size with 16
    // row bytes, the fifth a width of 0.
    const QByteArray damaged[] = {
        QByteArray("not a picture"),
        PackOwnClipboardData(header(4, 4, 8, 40 + 1024 + 4), {}),
        PackOwnClipboardData(header(4, 4, 3, 40 + 64), {}),
        PackOwnClipboardData(header(100000, 100000, 8, 40 + 1024 + 16), {}),
        PackOwnClipboardData(header(0, 4, 8, 40 + 1024 + 16), {}),
    };
    CPelmarkView* view = static_cast<CPelmarkView*>(doc->GetViews().front());
    const int32_t undo = doc->m_nUndoIndex;
    for (const QByteArray& bytes : damaged) {
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(kKavoltDibMime), bytes);
        QGuiApplication::clipboard()->setMimeData(data);
        view->OnEditPaste();
        // Each damaged input must leave the undo index and the floating image as they were.
        EXPECT_EQ(doc->m_nUndoIndex, undo) << bytes.size();
        EXPECT_FALSE(doc->m_hFloatImage);
    }
    // A picture that cannot be converted for want of memory.
    QImage picture(6, 6, QImage::Format_RGB32);
    picture.fill(EntryColor(4));
    QGuiApplication::clipboard()->setImage(picture);
    // The limit is set to what is already in use, so the conversion's first new allocation is
    // refused.
    MemSetLimit(MemBytesInUse());
    view->OnEditPaste();
    MemSetLimit(MEM_NO_LIMIT);
    EXPECT_EQ(doc->m_nUndoIndex, undo);
    EXPECT_FALSE(doc->m_hFloatImage);
    EXPECT_EQ(Px(2, 2), PatternIndex(2, 2));
}

TEST_F(EditViewTest, SelectAllNoneInvert) {
    Open(12, 10);
    ASSERT_TRUE(Send(CPelmarkView::kSelectAllId));
    ASSERT_TRUE(doc->m_hFloatImage);
    EXPECT_EQ(doc->m_rcSelection.right, 12);
    EXPECT_EQ(doc->m_rcSelection.bottom, 10);
    ASSERT_TRUE(Send(CPelmarkView::kSelectNoneId));
    // Select none drops the floating image and leaves every mask bit set, so the whole image is
    // selectable again.
    EXPECT_FALSE(doc->m_hFloatImage);
    // Everything is selectable afterwards.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) ASSERT_EQ(document::TestMaskBit(*doc, doc->m_hMask, x, y), 1);
    // Undo brings back the floating selection that select all had made.
    Send(framework::ID_EDIT_UNDO);
    EXPECT_TRUE(doc->m_hFloatImage);

    Select({0, 0, 4, 10});
    ASSERT_TRUE(Send(CPelmarkView::kInvertSelectionId));
    // Inverting columns 0..3 of a 12-wide image leaves columns 4..11, whose bounds run from 4 to
    // 12.
    EXPECT_EQ(doc->m_rcSelection.left, 4);
    EXPECT_EQ(doc->m_rcSelection.right, 12);
}

TEST_F(EditViewTest, SnappedPasteAtTheScrolledPosition) {
    CPelmarkView* view = Open(64, 64);
    // Turns main-grid snapping on; bit 1 of the snap flags reports it.
    view->ExecuteCommand(CPelmarkView::kMainSnapId);
    ASSERT_EQ(view->SnapFlags() & 1, 1);
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(EntryColor(1));
    QGuiApplication::clipboard()->setImage(picture);
    // A floating selection at (37, 21) gives the place.
    Select({37, 21, 40, 24});
    ASSERT_TRUE(Send(CPelmarkView::kPasteId));
    EXPECT_EQ(view->SnapFlags() & 1, 1) << (frame->GetActiveView() == view);
    // Exact values are checked only for 16-pixel cells: 37 snaps to 32 and 21 to 16 (remainder 5
    // each); otherwise only alignment of the left edge to the cell width is checked.
    if (view->MainCellWidth() == 16 && view->MainCellHeight() == 16) {
        EXPECT_EQ(doc->m_rcSelection.left, 32);
        EXPECT_EQ(doc->m_rcSelection.top, 16);
    }
    EXPECT_EQ(doc->m_rcSelection.left % view->MainCellWidth(), 0);
    // Toggles snapping off again so the setting does not carry into other tests.
    view->ExecuteCommand(CPelmarkView::kMainSnapId);
}

TEST_F(EditViewTest, ModesAndGridsToggleTheirChecks) {
    CPelmarkView* view = Open(8, 8);
    // The id after the opaque one selects paste mode 1; sending the opaque id returns to mode 0.
    Send(CPelmarkView::kPasteOpaqueId + 1);
    EXPECT_EQ(document::GetPasteMode(), 1);
    Send(CPelmarkView::kPasteOpaqueId);
    EXPECT_EQ(document::GetPasteMode(), 0);
    Send(CPelmarkView::kConvertNoneId);
    EXPECT_EQ(CPelmarkView::PasteConversionMode(), 1);
    Send(CPelmarkView::kConvertMergeId);
    const int grid = view->GridDisplayFlags();
    Send(CPelmarkView::kSubGridId);
    // The sub-grid command toggles bit 2 of the grid flags and stores the new state in the profile
    // as 1 or 0; the second send restores the old flags.
    EXPECT_EQ(view->GridDisplayFlags(), grid ^ 2);
    EXPECT_EQ(app->GetProfileInt(QStringLiteral("Settings"), QStringLiteral("Sub_Grid_Disp"), -1),
              (grid ^ 2) & 2 ? 1 : 0);
    Send(CPelmarkView::kSubGridId);
}

TEST_F(EditViewTest, GuideSwitchesAreOnePairThatANewDocumentSwitchesOff) {
    Open(8, 8);
    ASSERT_TRUE(Send(CPelmarkView::kGuideShownId));
    ASSERT_TRUE(Send(CPelmarkView::kGuideEditId));
    EXPECT_TRUE(GetViewDisplayToggles().guidesShown);
    EXPECT_TRUE(GetViewDisplayToggles().guideEdit);
    EXPECT_TRUE(frame->QueryCommandState(CPelmarkView::kGuideShownId).IsChecked().value_or(false));
    // Guide editing keeps the image size as it is.
    EXPECT_FALSE(Enabled(CPelmarkView::kImageSizeId));
    // A new document switches both guide toggles off and clears their checks, which enables image
    // size again.
    ASSERT_TRUE(NewDocument(8, 8));
    EXPECT_FALSE(GetViewDisplayToggles().guidesShown);
    EXPECT_FALSE(GetViewDisplayToggles().guideEdit);
    EXPECT_FALSE(frame->QueryCommandState(CPelmarkView::kGuideShownId).IsChecked().value_or(false));
    EXPECT_FALSE(frame->QueryCommandState(CPelmarkView::kGuideEditId).IsChecked().value_or(false));
    EXPECT_TRUE(Enabled(CPelmarkView::kImageSizeId));
}

}  // namespace
}  // namespace viewtest
