// Keys as the user's keyboard sends them, under a real X server with a
// window manager: the document window keys and typing into a tool window.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "framework/child_frame.h"
#include "document/pelmark_doc.h"
#include "framework/document.h"
#include "palettes/guide_palette.h"
#include "view/guide_settings.h"
#include "view/pelmark_view.h"
#include "x_app_fixture.h"

namespace apptest {
namespace {

using XKeysTest = XAppTest;

// Three documents, keys in the active (last) one.
TEST_F(XKeysTest, DocumentWindowKeys) {
    struct Case {
        const char* keys;
        size_t documentsLeft;
        int activeAfter;  // index of the document window active afterwards (-1: a left one)
    };
    const Case cases[] = {
        {"ctrl+w", 2, -1},  {"ctrl+F4", 2, -1},        {"F6", 3, 0},
        {"shift+F6", 3, 1}, {"ctrl+F6", 3, 0}, {"ctrl+shift+F6", 3, 1},
    };
    StartEditor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        for (int i = 0; i < 3; ++i) ASSERT_NE(NewImage(), nullptr);
        std::vector<framework::ChildFrame*> windows = app->Frame()->ChildFrames();
        ASSERT_EQ(windows.size(), 3u);
        ASSERT_EQ(app->Frame()->MDIGetActive(), windows[2]);
        ASSERT_TRUE(Activate(app->Frame()));
        ASSERT_TRUE(kvtest::XKeys(QString::fromLatin1(c.keys)));
        // The keys have done their work once the windows are as expected.
        const auto done = [&] {
            Flush();
            if (app->Documents().size() != c.documentsLeft) return false;
            return c.activeAfter >= 0 ? app->Frame()->MDIGetActive() == windows[size_t(c.activeAfter)]
                                      : app->Frame()->ChildFrames() == std::vector{windows[0], windows[1]};
        };
        EXPECT_TRUE(kvtest::WaitUntil(done));
        EXPECT_EQ(app->Documents().size(), c.documentsLeft);
        if (c.activeAfter >= 0)
            EXPECT_EQ(app->Frame()->MDIGetActive(), windows[size_t(c.activeAfter)]);
        else
            EXPECT_EQ(app->Frame()->ChildFrames(), (std::vector{windows[0], windows[1]}));
        app->CloseAllDocuments();
        Flush();
    }
}

// Typing into the guide palette's angle, coming from the canvas each time:
// the click gives the edit the keys, not the canvas behind it (Ctrl+A there
// would select the whole image). The click activates the palette and then
// presses the button, two events: on a busy machine the idle handling runs
// between them, and it must not give the activation back then.
TEST_F(XKeysTest, TypingIntoTheGuidePalette) {
    StartEditor();
    ASSERT_NE(NewImage(32, 32), nullptr);
    CGuidePalette* palette = app->Frame()->GuidePalette();
    ASSERT_NE(palette, nullptr);
    if (!palette->isVisible()) app->Frame()->SendCommand(CMainFrame::kGuidePaletteId);
    auto* angle = palette->Item<QLineEdit>(CGuidePalette::kAngleEditId);
    ASSERT_NE(angle, nullptr);
    // The palette as the user sees it: placed by the window manager.
    ASSERT_TRUE(kvtest::WaitUntil([&] { return kvtest::IsPlaced(palette); }));
    const QPoint click = angle->mapToGlobal(angle->rect().center());
    const struct {
        const char* keys;
        int angle;
    } rounds[] = {{"ctrl+a 4 5", 45}, {"ctrl+a 3 0", 30}, {"ctrl+a 6 0", 60}};
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.keys);
        ASSERT_TRUE(Activate(app->Frame()));  // the canvas has the keys
        ASSERT_TRUE(kvtest::WaitUntil([&] {
            return !app->Frame()->frameGeometry().contains(click) || StackedAbove(palette, app->Frame());
        })) << "the guide palette lies behind the main window";
        ASSERT_TRUE(ClickAt(click));
        ASSERT_TRUE(kvtest::WaitUntil([&] { return angle->hasFocus(); }));
        ASSERT_TRUE(kvtest::XKeys(QString::fromLatin1(round.keys)));
        const QString expected = QString::number(round.angle);
        EXPECT_TRUE(kvtest::WaitUntil([&] { return angle->text() == expected; }));
        EXPECT_EQ(angle->text(), expected);
        EXPECT_EQ(GetGuideSettings().angle, round.angle);
    }
    auto* view = dynamic_cast<CPelmarkView*>(app->Frame()->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->GetDocument()->CanUndo());  // no select-all step
}

}  // namespace
}  // namespace apptest
