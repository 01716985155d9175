// Which window the user sees in front, under a real X server with a window
// manager: the scanner's source window over the disabled main window, the
// scanned document active afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QCoreApplication>

#include "document/pelmark_doc.h"
#include "framework/child_frame.h"
#include "framework/view.h"
#include "imaging/dib_create.h"
#include "palettes/color_palette_bar.h"
#include "palettes/guide_palette.h"
#include "palettes/layer_list_dlg.h"
#include "palettes/link_palette.h"
#include "palettes/pos_palette_dlg.h"
#include "platform/message_box_recorder.h"
#include "sane_backend.h"
#include "twain/source_dialog.h"
#include "view/pelmark_view.h"
#include "x_app_fixture.h"

namespace apptest {
namespace {

using twain::CSourceDialog;

class XScannerTest : public XAppTest {
protected:
    void SetUp() override {
        XAppTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(backend.ok());
        StartEditor();
        ASSERT_TRUE(app->m_twain.IsLoaded());
        sane.Wrap(app->m_twain);  // keeps the test backend clear of its fault
    }
    CSourceDialog* Dialog() const { return app->m_twain.SourceDialog(); }
    // The source window as the user finds it: shown, above the main window
    // and active.
    void ExpectSourceWindowInFront() {
        ASSERT_NE(Dialog(), nullptr);
        EXPECT_FALSE(app->Frame()->isEnabled());
        EXPECT_TRUE(kvtest::WaitUntil([&] { return kvtest::IsViewable(Dialog()); }));
        EXPECT_TRUE(kvtest::WaitUntil([&] { return StackedAbove(Dialog(), app->Frame()); }));
        EXPECT_TRUE(kvtest::WaitUntil([&] { return kvtest::ActiveXWindow() == Dialog()->winId(); }));
    }
    // A small grey scan through the source window's 扫描, within a limit
    // for the whole scan.
    void Scan() {
        ASSERT_NE(Dialog(), nullptr);
        kvtest::ScanLimit limit;
        auto* mode = Dialog()->Item<QComboBox>(CSourceDialog::kModeId);
        mode->setCurrentIndex(mode->findText(QStringLiteral("Gray")));
        Dialog()->NotifyControl(CSourceDialog::kModeId, framework::Notify::SelChange);
        Dialog()->SetDlgItemText(CSourceDialog::kResolutionId, QStringLiteral("50"));
        Dialog()->SetDlgItemText(CSourceDialog::kBottomRightXId, QStringLiteral("10"));
        Dialog()->SetDlgItemText(CSourceDialog::kBottomRightYId, QStringLiteral("8"));
        Dialog()->ClickButton(CSourceDialog::kScanId);
        QCoreApplication::sendPostedEvents();
        // The scan is over once the source's window has closed.
        ASSERT_TRUE(kvtest::WaitUntil([&] { return !app->m_twain.IsSourceEnabled(); }));
    }
    framework::ChildFrame* Active() const { return app->Frame()->MDIGetActive(); }

    kvtest::SaneTestBackend backend;
    kvtest::SaneRecorder sane;
};

TEST_F(XScannerTest, EverySourceWindowIsInFrontAndTheScanIsTheActiveDocument) {
    platform::MessageBoxRecorder boxes;
    ASSERT_NE(NewImage(), nullptr);  // a document open before the scans
    for (int scan = 1; scan <= 3; ++scan) {
        SCOPED_TRACE(scan);
        // The user worked in the first document last.
        app->Frame()->MDIActivate(app->Frame()->ChildFrames().front());
        app->Frame()->GetActiveView()->setFocus();
        ASSERT_TRUE(app->Frame()->ExecuteCommand(CPelmarkApp::kTwainAcquireId));
        ExpectSourceWindowInFront();
        Scan();
        ASSERT_EQ(app->Documents().size(), size_t(1 + scan));
        EXPECT_TRUE(app->Frame()->isEnabled());
        // The new document is the last window and the active one.
        EXPECT_EQ(Active(), app->Frame()->ChildFrames().back());
        EXPECT_TRUE(kvtest::WaitUntil([&] { return kvtest::ActiveXWindow() == app->Frame()->winId(); }));
        // ... and stays so once what the activation brought has arrived.
        kvtest::SyncWithX();
        EXPECT_EQ(Active(), app->Frame()->ChildFrames().back());
    }
}

TEST_F(XScannerTest, AnUnderlayScanLeavesItsDocumentActive) {
    platform::MessageBoxRecorder boxes;
    ASSERT_NE(NewImage(64, 48), nullptr);
    ASSERT_NE(NewImage(64, 48), nullptr);
    framework::ChildFrame* target = Active();
    target->GetActiveView()->setFocus();
    ASSERT_EQ(target, app->Frame()->ChildFrames().back());
    ASSERT_TRUE(app->Frame()->ExecuteCommand(CPelmarkApp::kUnderlayTwainId));
    ExpectSourceWindowInFront();
    Scan();
    auto* doc = dynamic_cast<CPelmarkDoc*>(target->GetActiveDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->m_bHasUnderlay);
    EXPECT_TRUE(kvtest::WaitUntil([&] { return kvtest::ActiveXWindow() == app->Frame()->winId(); }));
    kvtest::SyncWithX();
    EXPECT_EQ(Active(), target);
}

}  // namespace
}  // namespace apptest

namespace apptest {
namespace {

using XDialogsTest = XAppTest;

// The palette editor from the colour bar's 设定, opened again and again:
// each time shown, above the main window and the bar, and active.
TEST_F(XDialogsTest, ThePaletteEditorOpensInFront) {
    StartEditor();
    ASSERT_NE(NewImage(), nullptr);
    CColorPaletteBar* bar = app->Frame()->ColorPalette();
    QPushButton* button = PaletteEditorButton();
    ASSERT_NE(button, nullptr);
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        bool opened = false, seen = false, inFront = false, active = false;
        // Looks at the editor from inside its own loop.
        QTimer look;
        look.setInterval(20);
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* editor = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!editor) return;
            look.stop();
            opened = true;
            seen = kvtest::WaitUntil([&] { return kvtest::IsViewable(editor); });
            inFront = kvtest::WaitUntil(
                [&] { return StackedAbove(editor, app->Frame()) && StackedAbove(editor, bar); });
            active = kvtest::WaitUntil([&] { return kvtest::ActiveXWindow() == editor->winId(); });
            editor->reject();
        });
        look.start();
        ASSERT_TRUE(ClickAt(button->mapToGlobal(button->rect().center())));
        // The click opens the editor, which is looked at and closed again.
        ASSERT_TRUE(kvtest::WaitUntil([&] { return opened && !QApplication::activeModalWidget(); }, 40000));
        EXPECT_TRUE(seen);
        EXPECT_TRUE(inFront);
        EXPECT_TRUE(active);
        ASSERT_TRUE(Activate(app->Frame()));
    }
}

}  // namespace
}  // namespace apptest

namespace apptest {
namespace {

using XPalettesTest = XAppTest;

// Every floating palette stays in view above the main window: at start and
// after clicks into the main window (its canvas, the empty document area and
// its status bar), where the window manager raises the main window.
TEST_F(XPalettesTest, EveryPaletteStaysAboveTheMainWindow) {
    StartEditor();
    CPelmarkView* view = NewImage(64, 64);
    ASSERT_NE(view, nullptr);
    CMainFrame* frame = app->Frame();
    const std::vector<std::pair<const char*, QWidget*>> palettes = {
        {"色板", frame->ColorPalette()},   {"辅助线", frame->GuidePalette()},
        {"链接面板", frame->LinkPalette()}, {"图层", frame->LayerPalette()},
        {"位置", frame->PosPalette()},
    };
    // The test frame takes the start-up's commands for the link, layer and
    // position palettes without showing them.
    for (QWidget* palette : {(QWidget*)frame->LinkPalette(), (QWidget*)frame->LayerPalette(),
                             (QWidget*)frame->PosPalette()})
        palette->show();
    for (const auto& [name, palette] : palettes) {
        ASSERT_NE(palette, nullptr) << name;
        ASSERT_TRUE(kvtest::WaitUntil([&] { return kvtest::IsViewable(palette); })) << name << " not shown";
    }
    auto expectAllAbove = [&](const std::string& after) {
        for (const auto& [name, palette] : palettes)
            EXPECT_TRUE(kvtest::WaitUntil([&] { return StackedAbove(palette, frame); }))
                << name << " below the main window " << after;
    };
    expectAllAbove("at start");
    QWidget* area = frame->centralWidget();
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(kvtest::WaitUntil([&] { return kvtest::IsPlaced(frame); }))
        << "Qt does not know where the main window is";
    const QPoint clicks[] = {
        view->mapToGlobal(QPoint(8, 8)),
        area->mapToGlobal(QPoint(area->width() - 8, area->height() - 8)),
        frame->mapToGlobal(QPoint(frame->width() / 2, frame->height() - 4)),
    };
    for (const QPoint& click : clicks) {
        const std::string where = QStringLiteral("after a click at %1,%2").arg(click.x()).arg(click.y()).toStdString();
        ASSERT_TRUE(ClickAt(click)) << where;
        ASSERT_TRUE(kvtest::WaitUntil([&] { return kvtest::ActiveXWindow() == frame->winId(); }))
            << "the main window is not active " << where
            << (kvtest::IsPlaced(frame) ? "" : " (Qt took the point from where the main window is not)");
        expectAllAbove(where);
    }
}

}  // namespace
}  // namespace apptest
