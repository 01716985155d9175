// The guide lines in the canvas view and the guide palette driven by its
// control ids: the palette's length, angle and mode edits and their limits,
// the key it reads and writes, the lines and rays on the back buffer at
// several zooms, the handle drag by mouse events, the focus handed back, and the
// image left untouched.
#include <cmath>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include "document/display_toggles.h"
#include "framework/application.h"
#include "framework/dialog.h"
#include "framework/program_globals.h"
#include "palettes/guide_palette.h"
#include "platform/memory.h"
#include "tools/drag_state.h"
#include "view/guide_settings.h"
#include "view/view_geometry.h"
#include "view_fixture.h"

namespace viewtest {
namespace {

using Palette = CGuidePalette;
// The pen colour of the tests; no colour of the test image.
constexpr int kPen[3] = {1, 2, 3};
constexpr QRgb kPenRgb = 0xff010203u;

// Fixture that loads the frame's palettes from a temporary program directory, resets the global
// guide settings and display toggles around each test, and adds helpers to open a zoomed image,
// set the guide, paint the back buffer and drag with the mouse.
class GuideViewTest : public ViewTest {
public:
    void SetUp() override {
        ViewTest::SetUp();
        // The palettes, the guide palette among them (with an empty colour
        // dictionary in the program directory).
        programDir = GetProgramDirectory();
        // The program directory points at the fixture's directory so that LoadFrame finds the
        // dictionary written there; TearDown restores the saved path.
        SetProgramDirectory(dir.path() + '/');
        QFile dictionary(dir.filePath(QStringLiteral("COLOR.DIC")));
        ASSERT_TRUE(dictionary.open(QIODevice::WriteOnly));
        dictionary.write("\x1a");
        dictionary.close();
        ASSERT_TRUE(frame->LoadFrame());
        ASSERT_NE(frame->GuidePalette(), nullptr);
        // The guide settings and display toggles are process-wide and assigned by reference, so
        // they are reset here and in TearDown to keep one test's guide from reaching the next.
        GetGuideSettings() = {};
        GetViewDisplayToggles() = {};
    }
    void TearDown() override {
        // The global drag state is cleared before the base teardown so that a drag left open by a
        // test does not carry over.
        tools::ProgramDragState() = {};
        ViewTest::TearDown();
        SetProgramDirectory(programDir);
        GetGuideSettings() = {};
        GetViewDisplayToggles() = {};
    }

    // Unchecked dereference; SetUp has already asserted that the palette exists.
    Palette& P() { return *frame->GuidePalette(); }

    // A w x h image at `zoom` in a view of 400 x 300, guides shown in the
    // test colour.
    void Start(int w, int h, int zoomFactor) {
        view = OpenImage(w, h);
        ASSERT_NE(view, nullptr);
        // Stored before zooming because Client converts image pixels with this factor.
        zoom = zoomFactor;
        view->SetZoom(view::ZoomCommandOf(zoom));
        SetViewSize(view, 400, 300);
        view->ScrollTo(0, 0);
        GetGuideSettings().color = {kPen[0], kPen[1], kPen[2], 0};
        // The command toggles the flag, so it turns guides on only because SetUp reset the toggles
        // to off; the assertion below checks this.
        ASSERT_TRUE(frame->SendCommand(CPelmarkView::kGuideShownId));
        ASSERT_TRUE(GetViewDisplayToggles().guidesShown);
    }
    void SetGuide(int mode, int sx, int sy, int ex, int ey) {
        GuideSettings& g = GetGuideSettings();
        g.mode = mode;
        g.startX = sx;
        g.startY = sy;
        g.endX = ex;
        g.endY = ey;
        // Tests write the settings directly, so Refresh is needed for the palette's controls to
        // show the new values.
        P().Refresh();
    }
    QImage Painted() {
        view->repaint();
        // Copied so that a later repaint cannot change the image that was returned.
        return view->BackBuffer().copy();
    }
    // Looks for the pen colour in the 3 x 3 pixels around the rounded point, which allows for
    // rounding when rays are rasterised; points outside the image are skipped.
    static bool PenNear(const QImage& img, double x, double y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                QPoint q(int(std::lround(x)) + dx, int(std::lround(y)) + dy);
                if (img.rect().contains(q) && img.pixel(q) == kPenRgb) return true;
            }
        return false;
    }

    // Maps an image pixel to the centre of its zoomed cell, assuming the view is scrolled to the
    // origin; for example, zoom 8 and x 20 give 164.
    QPoint Client(int x, int y) const { return {x * zoom + zoom / 2, y * zoom + zoom / 2}; }
    // Pressing, moving to the midpoint and then to the end before releasing makes the view see at
    // least one move in between.
    void Drag(QPoint from, QPoint to) {
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        QTest::mouseMove(view, (from + to) / 2);
        QTest::mouseMove(view, to);
        QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    }

    CPelmarkView* view = nullptr;
    int zoom = 1;
    QString programDir;
};

TEST_F(GuideViewTest, AngleShownByTheDirectionOfTheEnd) {
    struct Case {
        int dx, dy, shown;
    } cases[] = {{100, 0, 360}, {0, -100, 90}, {-100, 0, 180}, {0, 100, 270}, {100, -1, 1}, {100, 1, 359}};
    for (const Case& c : cases) {
        SetGuide(0, 50, 50, 50 + c.dx, 50 + c.dy);
        EXPECT_EQ(P().GetDlgItemInt(Palette::kAngleEditId), c.shown) << c.dx << "," << c.dy;
    }
    // The last case left the start at (50, 50) and the end at (150, 51); each number is padded to
    // five places.
    EXPECT_EQ(P().GetDlgItemText(Palette::kStartTextId), QString::fromUtf8("始：   50,   50"));
    EXPECT_EQ(P().GetDlgItemText(Palette::kEndTextId), QString::fromUtf8("终：  150,   51"));
}

TEST_F(GuideViewTest, LengthAndAngleEditsMoveTheEnd) {
    SetGuide(0, 10, 10, 30, 10);
    // The angle stays at 0, so the end moves to 100 along x from the start: (110, 10).
    P().SetDlgItemText(Palette::kLengthEditId, "100");
    EXPECT_EQ(GetGuideSettings().endX, 110);
    EXPECT_EQ(GetGuideSettings().endY, 10);
    EXPECT_EQ(GetGuideSettings().length, 100);
    P().SetDlgItemText(Palette::kAngleEditId, "90");
    EXPECT_EQ(GetGuideSettings().endX, 10);
    // With length 100 at 90 degrees the end points up, so y falls to 10 - 100 = -90.
    EXPECT_EQ(GetGuideSettings().endY, -90);
    EXPECT_EQ(P().GetDlgItemText(Palette::kEndTextId), QString::fromUtf8("终：   10,  -90"));

    // Out of range: shown and stored clamped.
    P().SetDlgItemText(Palette::kLengthEditId, "40000");
    // 40000 is clamped to 32767 and the angle is still 90, so the end's y becomes 10 - 32767.
    EXPECT_EQ(P().GetDlgItemInt(Palette::kLengthEditId), 32767);
    EXPECT_EQ(GetGuideSettings().endY, 10 - 32767);
    P().SetDlgItemText(Palette::kLengthEditId, "-5");
    EXPECT_EQ(P().GetDlgItemInt(Palette::kLengthEditId), 0);
    EXPECT_EQ(GetGuideSettings().length, 0);
    P().SetDlgItemText(Palette::kLengthEditId, "50");
    // A negative angle is clamped to 0, so the line of length 50 runs right from (10, 10) to (60,
    // 10).
    P().SetDlgItemText(Palette::kAngleEditId, "-30");
    EXPECT_EQ(P().GetDlgItemInt(Palette::kAngleEditId), 0);
    EXPECT_EQ(GetGuideSettings().endX, 60);
    EXPECT_EQ(GetGuideSettings().endY, 10);

    // Radial: the length edit rests, the angle follows its rule.
    auto* mode = P().Item<QComboBox>(Palette::kModeComboId);
    ASSERT_NE(mode, nullptr);
    mode->setCurrentIndex(1);
    // setCurrentIndex alone does not emit the activated signal in Qt, so the test emits it to
    // reach the palette's handler.
    emit mode->activated(1);
    EXPECT_EQ(GetGuideSettings().mode, 1);
    EXPECT_FALSE(P().GetDlgItem(Palette::kLengthEditId)->isEnabled());
    EXPECT_EQ(P().GetDlgItemText(Palette::kStartTextId), QString::fromUtf8("中心点：   10,   10"));
    EXPECT_TRUE(P().GetDlgItemText(Palette::kEndTextId).isEmpty());
    // In radial mode, 121 is stored as 180, 120 is kept, -4 becomes 0 and 45 is kept; the edit
    // shows the stored value.
    for (auto [typed, stored] : {std::pair{121, 180}, {120, 120}, {-4, 0}, {45, 45}}) {
        P().SetDlgItemText(Palette::kAngleEditId, QString::number(typed));
        EXPECT_EQ(GetGuideSettings().angle, stored) << typed;
        EXPECT_EQ(P().GetDlgItemInt(Palette::kAngleEditId), stored) << typed;
    }
}

TEST_F(GuideViewTest, EnterLeavesTheEditFlagAndReclampsWhileEditing) {
    Start(64, 48, 1);
    SetGuide(0, -5, 10, 100, 10);
    // Off: the palette flips it on, the command flips it back.
    P().NotifyControl(framework::IDOK, framework::Notify::Command);
    EXPECT_FALSE(GetViewDisplayToggles().guideEdit);
    EXPECT_EQ(GetGuideSettings().startX, -5);

    ASSERT_TRUE(frame->SendCommand(CPelmarkView::kGuideEditId));
    ASSERT_TRUE(GetViewDisplayToggles().guideEdit);
    // Editing came on: the points lie in the image, the length is theirs.
    EXPECT_EQ(GetGuideSettings().startX, 0);
    EXPECT_EQ(GetGuideSettings().endX, 63);
    EXPECT_EQ(P().GetDlgItemInt(Palette::kLengthEditId), 63);

    GetGuideSettings().endY = 500;
    // Enter while editing keeps editing on and clamps the end's y from 500 to the last row, 47.
    P().NotifyControl(framework::IDOK, framework::Notify::Command);
    EXPECT_TRUE(GetViewDisplayToggles().guideEdit);
    EXPECT_EQ(GetGuideSettings().endY, 47);
    EXPECT_EQ(P().GetDlgItemText(Palette::kEndTextId), QString::fromUtf8("终：   63,   47"));
}

TEST_F(GuideViewTest, RaysByTheirAngleAtZoomOneAndFour) {
    struct Case {
        int angle, rays;
    } cases[] = {{45, 8}, {0, 1}, {400, 1}, {180, 2}, {7, 51}, {30, 12}};
    for (int z : {1, 4}) {
        Start(200, 160, z);
        // At zoom 4 the centre (188, 140) in view pixels and a test distance of 120 keep every
        // checked point inside the 400 x 300 view.
        const int cx = z == 1 ? 100 : 47, cy = z == 1 ? 80 : 35;
        SetGuide(1, cx, cy, 0, 0);
        const double ox = cx * z, oy = cy * z, d = z == 1 ? 60 : 120;
        for (const Case& c : cases) {
            GetGuideSettings().angle = c.angle;
            QImage img = Painted();
            const double step = 2 * M_PI / c.rays;
            for (int i = 0; i < c.rays; ++i) {
                const double a = i * step;
                // Rays start pointing right and turn counter-clockwise, so y is the centre minus
                // the sine.
                EXPECT_TRUE(PenNear(img, ox + d * std::cos(a), oy - d * std::sin(a)))
                    << "zoom " << z << " angle " << c.angle << " ray " << i;
                // The point halfway to the next ray must be empty; with a single ray the opposite
                // direction is checked instead.
                const double mid = c.rays == 1 ? M_PI : a + step / 2;
                EXPECT_FALSE(PenNear(img, ox + d * std::cos(mid), oy - d * std::sin(mid)))
                    << "zoom " << z << " angle " << c.angle << " between " << i;
            }
        }
        // The window is closed and the toggles reset so that the next zoom's Start opens a new
        // view and its toggle turns guides on again.
        frame->MDIGetActive()->close();
        QApplication::processEvents();
        GetViewDisplayToggles() = {};
    }
}

TEST_F(GuideViewTest, StraightLineAtZoomFourWhileScrolledAndHandlesOnlyWhileEditing) {
    Start(256, 256, 4);
    view->ScrollTo(100, 120);
    ASSERT_EQ(view->ScrollPosition(), QPoint(100, 120));
    SetGuide(0, 30, 40, 60, 40);
    QImage img = Painted();
    // Row 40 x 4 - 120, columns 30 x 4 - 100 up to (not with) 60 x 4 - 100.
    for (int x = 20; x < 140; ++x) ASSERT_EQ(img.pixel(x, 40), kPenRgb) << x;
    EXPECT_NE(img.pixel(140, 40), kPenRgb);
    EXPECT_NE(img.pixel(19, 40), kPenRgb);
    // At zoom 4 the line is still one pixel thick, so the row below it is empty.
    for (int x = 20; x < 140; ++x) ASSERT_NE(img.pixel(x, 41), kPenRgb) << x;

    // Handle circles of radius zoom + 2 around both ends, inverted.
    const QImage without = img;
    ASSERT_TRUE(frame->SendCommand(CPelmarkView::kGuideEditId));
    img = Painted();
    for (QPoint c : {QPoint(20, 40), QPoint(140, 40)}) {
        // The point 6 above each end lies on the handle circle, whose radius is zoom + 2 = 6, and
        // must be the inverse of the plain image, ignoring alpha.
        const QPoint top = c - QPoint(0, 6);
        EXPECT_EQ(img.pixel(top) & 0xffffffu, ~without.pixel(top) & 0xffffffu);
        // A point inside the circle is unchanged, so the handle is drawn only as an outline.
        EXPECT_EQ(img.pixel(c + QPoint(0, 3)), without.pixel(c + QPoint(0, 3)));
    }
    // A second toggle turns editing off, and the painting then matches the image without handles
    // exactly.
    ASSERT_TRUE(frame->SendCommand(CPelmarkView::kGuideEditId));
    EXPECT_EQ(Painted(), without);
}

TEST_F(GuideViewTest, KeyReadWithElevenNumbersClampedAndWrittenFromTheControls) {
    const QString key = QStringLiteral("GaidPalettePos");
    auto create = [&](const char* value) {
        WriteSetting("Settings", "GaidPalettePos", value);
        GetGuideSettings() = {};
        auto* palette = new CGuidePalette;
        EXPECT_TRUE(palette->CreatePalette(frame, {0, 0}));
        return palette;
    };
    // Ten numbers are rejected and leave the settings at their defaults.
    delete create("10,20,200,160,1,2,3,4,1,50");
    EXPECT_EQ(GetGuideSettings(), GuideSettings{});

    CGuidePalette* p = create("10,20,200,160,1,2,3,4,1,50,30");
    EXPECT_EQ(GetGuideSettings().color, (std::array<int, 4>{1, 2, 3, 4}));
    EXPECT_EQ(GetGuideSettings().mode, 1);
    EXPECT_EQ(p->Item<QComboBox>(Palette::kModeComboId)->currentIndex(), 1);
    EXPECT_EQ(p->GetDlgItemInt(Palette::kAngleEditId), 30);
    EXPECT_GE(p->width(), 200);
    delete p;

    // Colour values are clamped to 0..255 (-9 to 0, 300 to 255), mode 7 falls back to 0, length
    // -50 to 0, and the 1 x 1 size grows to the template's.
    p = create("10,20,1,1,-9,300,128,0,7,-50,-3");
    EXPECT_EQ(GetGuideSettings().color, (std::array<int, 4>{0, 255, 128, 0}));
    EXPECT_EQ(GetGuideSettings().mode, 0);
    EXPECT_EQ(GetGuideSettings().length, 0);
    EXPECT_EQ(p->Item<QComboBox>(Palette::kModeComboId)->currentIndex(), 0);
    // Never smaller than the template.
    EXPECT_EQ(p->size(), QSize(180, 150));
    delete p;
    // An angle of 500 is stored as 180.
    p = create("10,20,200,160,1,2,3,4,1,50,500");
    EXPECT_EQ(GetGuideSettings().angle, 180);
    delete p;

    // Written when the palette goes: mode, length, angle from the controls.
    p = create("10,20,200,160,1,2,3,4,0,50,30");
    p->SetDlgItemText(Palette::kLengthEditId, "77");
    p->SetDlgItemText(Palette::kAngleEditId, "45");
    // The colour is taken from the settings and set after the edits, while mode, length and angle
    // are read from the controls when the palette is deleted.
    GetGuideSettings().color = {9, 8, 7, 6};
    delete p;
    const QStringList n = app->GetProfileString(QStringLiteral("Settings"), key).split(',');
    ASSERT_EQ(n.size(), 11);
    // After the four position numbers come the colour 9,8,7,6, mode 0, length 77 and angle 45.
    EXPECT_EQ(n.mid(4).join(','), QStringLiteral("9,8,7,6,0,77,45"));
}

TEST_F(GuideViewTest, HandleDragMovesTheEndAndThePaletteFollowsTheImageStays) {
    for (int z : {1, 8}) {
        Start(40, 30, z);
        CPelmarkDoc* doc = view->GetDocument();
        // Copies the whole locked memory block into a string so that images and layers can be
        // compared byte for byte.
        auto bytes = [](MemHandle h) {
            MemLockGuard lock(h);
            return std::string(reinterpret_cast<const char*>(lock.get()), MemSize(h));
        };
        const std::string composite = bytes(doc->m_hImage);
        std::vector<std::string> layers;
        for (int l = 0; l < doc->m_nLayerCount; ++l) layers.push_back(bytes(doc->m_hLayers[size_t(l)]));

        SetGuide(0, 5, 5, 20, 5);
        ASSERT_TRUE(frame->SendCommand(CPelmarkView::kGuideEditId));
        EXPECT_EQ(P().GetDlgItemInt(Palette::kLengthEditId), 15);
        // Client scales by the zoom, so the same drag of the end handle works at zoom 1 and at
        // zoom 8.
        Drag(Client(20, 5), Client(25, 17));
        EXPECT_EQ(GetGuideSettings().endX, 25) << z;
        EXPECT_EQ(GetGuideSettings().endY, 17) << z;
        EXPECT_EQ(GetGuideSettings().startX, 5);
        EXPECT_EQ(view->GuideDragHandle(), -1);
        EXPECT_EQ(P().GetDlgItemText(Palette::kEndTextId), QString::fromUtf8("终：   25,   17"));
        // The length follows the line, so an angle edit turns this line.
        EXPECT_EQ(P().GetDlgItemInt(Palette::kLengthEditId), 23);
        P().SetDlgItemText(Palette::kAngleEditId, "360");
        EXPECT_EQ(GetGuideSettings().endX, 28);
        EXPECT_EQ(GetGuideSettings().endY, 5);
        // The start moves too; far from both nothing is taken.
        Drag(Client(5, 5), Client(2, 3));
        EXPECT_EQ(GetGuideSettings().startX, 2);
        EXPECT_EQ(GetGuideSettings().startY, 3);
        // (15, 25) is far from both handles, at (2, 3) and (28, 5), so the drag moves neither.
        Drag(Client(15, 25), Client(30, 28));
        EXPECT_EQ(GetGuideSettings().startX, 2);
        EXPECT_EQ(GetGuideSettings().endX, 28);
        // Painting runs before the checks so that the drawing path is also shown to leave the
        // image bytes untouched.
        Painted();

        EXPECT_EQ(bytes(doc->m_hImage), composite);
        for (int l = 0; l < doc->m_nLayerCount; ++l) EXPECT_EQ(bytes(doc->m_hLayers[size_t(l)]), layers[size_t(l)]);
        EXPECT_FALSE(doc->IsModified());
        frame->MDIGetActive()->close();
        QApplication::processEvents();
        GetViewDisplayToggles() = {};
    }
}

TEST_F(GuideViewTest, FocusGoesBackOnlyFromThePalettesOwnWindow) {
    Start(40, 30, 1);
    P().show();
    P().activateWindow();
    QWidget* length = P().GetDlgItem(Palette::kLengthEditId);
    length->setFocus();
    // After the wait, focus on the palette's own edit control has stayed there.
    QTest::qWait(40);
    EXPECT_EQ(QApplication::focusWidget(), length);
    P().setFocus();
    ASSERT_EQ(QApplication::focusWidget(), &P());
    // Focus on the palette window itself is handed back to the view within 10 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == view; }, 10000));
}

TEST_F(GuideViewTest, CloseBoxClearsTheShownFlag) {
    Start(40, 30, 1);
    P().show();
    ASSERT_TRUE(frame->GuidePaletteFlag());
    // Closing only hides the palette, so P() stays valid, and the frame's shown flag is cleared.
    P().close();
    EXPECT_TRUE(P().isHidden());
    EXPECT_FALSE(frame->GuidePaletteFlag());
}

}  // namespace
}  // namespace viewtest
