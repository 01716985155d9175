/*
 * Implements the fixture's helpers for driving the editor under a real X server with a window
 * manager. StartEditor launches the editor and waits until its main window is shown, placed and
 * active. NewImage answers the File New dialog from inside the command and returns the new view.
 * Activate, ClickAt and StackedAbove act and check through X, so tests see the windows as a user
 * would. PaletteEditorButton shows the colour bar and hides the guide palette before it returns
 * the bar's button.
 */
#include "x_app_fixture.h"

#include <algorithm>

#include <QPushButton>
#include <QWidget>

#include "dialogs/new_image_dlg.h"
#include "framework/command_ids.h"
#include "framework/dialog.h"
#include "palettes/color_palette_bar.h"
#include "palettes/guide_palette.h"
#include "platform/message_box_recorder.h"
#include "view/pelmark_view.h"

namespace apptest {

void XAppTest::SetUp() {
    KVT_REQUIRE_X();
    AppTest::SetUp();
}

void XAppTest::StartEditor() {
    ASSERT_TRUE(Start({QStringLiteral("-e")}));
    CMainFrame* frame = app->Frame();
    ASSERT_TRUE(kvtest::WaitUntil([&] { return kvtest::IsViewable(frame); }));
    // Screen points are taken from the main window: Qt must know where the
    // window manager put it (until it does, a click meant for the canvas
    // may land on the desktop).
    ASSERT_TRUE(kvtest::WaitUntil([&] { return kvtest::IsPlaced(frame); }))
        << "the main window was not placed, or Qt does not know where";
    ASSERT_TRUE(Activate(frame));
}

CPelmarkView* XAppTest::NewImage(int width, int height) {
    platform::MessageBoxRecorder boxes;
    // The driver lives for the whole call, so it answers the dialog that ID_FILE_NEW opens while
    // the command is still running.
    framework::ScopedModalDriver answer([&](framework::Dialog& d) {
        d.SetDlgItemInt(CNewImageDlg::kWidthId, width);
        d.SetDlgItemInt(CNewImageDlg::kHeightId, height);
        d.ClickButton(CNewImageDlg::kMode256Id);
        d.ClickButton(framework::IDOK);
    });
    if (!app->ExecuteCommand(framework::ID_FILE_NEW)) return nullptr;
    Flush();
    // Null when the command fails or when the active view is not a CPelmarkView.
    return dynamic_cast<CPelmarkView*>(app->GetMainFrame()->GetActiveView());
}

bool XAppTest::Activate(QWidget* window) {
    window->raise();
    window->activateWindow();
    // Waits on the active window as X reports it, compared by window id.
    return kvtest::WaitUntil([&] { return kvtest::ActiveXWindow() == window->winId(); });
}

bool XAppTest::ClickAt(const QPoint& global) {
    // Success only means the tool gave a non-null result; the caller waits for the click's effect.
    return !kvtest::RunXTool(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QString::number(global.x()),
                              QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")})
                .isNull();
}

bool XAppTest::StackedAbove(QWidget* top, QWidget* below) {
    const std::vector<unsigned long> order = kvtest::StackingOrder();
    auto a = std::find(order.begin(), order.end(), top->winId());
    auto b = std::find(order.begin(), order.end(), below->winId());
    // A later position in the order counts as higher; if either window is missing from the order,
    // the result is false.
    return a != order.end() && b != order.end() && a > b;
}

QPushButton* XAppTest::PaletteEditorButton() {
    CMainFrame* frame = app->Frame();
    CColorPaletteBar* bar = frame->ColorPalette();
    if (!bar) {
        ADD_FAILURE() << "no colour bar";
        return nullptr;
    }
    // Each command is sent only when it would change a visibility, so the bar ends up shown and
    // the guide palette hidden.
    if (!bar->isVisible()) frame->SendCommand(CMainFrame::kColorPaletteId);
    QWidget* guide = frame->GuidePalette();
    if (guide->isVisible()) frame->SendCommand(CMainFrame::kGuidePaletteId);
    // The guide palette counts as gone only once its window id has left the stacking order, not
    // merely once Qt hides it.
    const bool guideGone = kvtest::WaitUntil([&] {
        const std::vector<unsigned long> managed = kvtest::StackingOrder();
        return std::find(managed.begin(), managed.end(), guide->winId()) == managed.end();
    });
    if (!guideGone || !kvtest::WaitUntil([&] { return kvtest::IsPlaced(bar); })) {
        // When guideGone is false, the first wait timed out and the placement wait never ran.
        ADD_FAILURE() << (guideGone ? "the colour bar was not placed" : "the guide palette's frame stayed");
        return nullptr;
    }
    // The first push button in the bar whose text matches is returned.
    for (QPushButton* b : bar->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("设定")) return b;
    ADD_FAILURE() << "the colour bar has no 设定";
    return nullptr;
}

}  // namespace apptest
