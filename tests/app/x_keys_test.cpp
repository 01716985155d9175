// Keys as the user's keyboard sends them, under a real X server with a
// window manager: the document window keys, typing into a tool window and
// into the gradient dialog the palette editor lends, and the keys going
// back to the main window from a palette activated without a click.
#include <gtest/gtest.h>

#include <array>

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "activation_count.h"
#include "dialogs/gradient_dlg.h"
#include "dialogs/palette_edit_dlg.h"
#include "framework/child_frame.h"
#include "document/pelmark_doc.h"
#include "framework/document.h"
#include "imaging/dib_access.h"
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

// The palette editor blocks the main window and lends the gradient dialog
// (制作渐变): a click into the dialog's fields gives them the keys, and 确定
// writes the run that was typed.
TEST_F(XKeysTest, TypingIntoTheGradientDialogBesideThePaletteEditor) {
    StartEditor();
    CPelmarkView* view = NewImage(16, 16);
    ASSERT_NE(view, nullptr);
    auto* doc = dynamic_cast<CPelmarkDoc*>(view->GetDocument());
    ASSERT_NE(doc, nullptr);
    // Both ends of the ramp take entry 0; entries 9 to 14 differ from it.
    for (int i = 0; i < 16; ++i) SetDibPaletteEntry(doc->m_hImage, i, uint8_t(10 * i), 20, 30, 255);
    SetDibPaletteEntry(doc->m_hImage, 0, 200, 100, 50, 255);
    const auto entry = [&](int i) {
        std::array<uint8_t, 3> rgb{};
        uint8_t alpha = 0;
        GetDibPaletteEntry(doc->m_hImage, i, &rgb[0], &rgb[1], &rgb[2], &alpha);
        return rgb;
    };
    const std::array<uint8_t, 3> start = entry(0), before9 = entry(9), before14 = entry(14);
    CGradientDlg* gradient = app->Frame()->GradientDialog();
    ASSERT_NE(gradient, nullptr);

    // Inside the editor's own loop, as the user goes.
    bool ran = false;
    const auto drive = [&](CPaletteEditDlg* editor) {
        ASSERT_TRUE(kvtest::WaitUntil([&] { return kvtest::ActiveXWindow() == editor->winId(); }))
            << "the palette editor did not become active";
        // The click's point is taken from the editor once Qt knows where it is.
        ASSERT_TRUE(kvtest::WaitUntil([&] { return kvtest::IsPlaced(editor); }))
            << "Qt does not know where the palette editor is";
        auto* gradation = editor->Item<QPushButton>(CPaletteEditDlg::kGradationId);
        ASSERT_NE(gradation, nullptr);
        ASSERT_TRUE(ClickAt(gradation->mapToGlobal(gradation->rect().center())));
        ASSERT_TRUE(kvtest::WaitUntil([&] { return gradient->isVisible() && kvtest::IsPlaced(gradient); }))
            << (gradient->isVisible() ? "Qt does not know where the gradient dialog is"
                                      : "制作渐变 did not show the gradient dialog");
        // Each click into a field comes from the editor and activates the
        // dialog anew: three rounds over both fields, the last run the one
        // 确定 writes.
        const struct {
            int id;
            const char* name;
            const char* keys;
            const char* typed;
        } fields[] = {{CGradientDlg::kStartId, "开始位置", "ctrl+a 2 0", "20"},
                      {CGradientDlg::kCountId, "中间阶层数", "ctrl+a 3", "3"},
                      {CGradientDlg::kStartId, "开始位置", "ctrl+a 3 0", "30"},
                      {CGradientDlg::kCountId, "中间阶层数", "ctrl+a 5", "5"},
                      {CGradientDlg::kStartId, "开始位置", "ctrl+a 1 0", "10"},
                      {CGradientDlg::kCountId, "中间阶层数", "ctrl+a 4", "4"}};
        for (const auto& field : fields) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(QString::fromUtf8(field.name), QLatin1String(field.typed)).toStdString());
            auto* edit = gradient->Item<QLineEdit>(field.id);
            ASSERT_NE(edit, nullptr);
            // The editor has the keys (given straight through the X
            // server, whatever the time of the last click), the dialog is
            // still above it.
            ASSERT_FALSE(kvtest::RunXTool(QStringLiteral("xdotool"),
                                          {QStringLiteral("windowfocus"), QString::number(editor->winId())})
                             .isNull());
            ASSERT_TRUE(kvtest::WaitUntil([&] {
                return kvtest::ActiveXWindow() == editor->winId() && StackedAbove(gradient, editor);
            })) << "the editor did not take the keys back";
            ASSERT_TRUE(ClickAt(edit->mapToGlobal(edit->rect().center())));
            ASSERT_TRUE(kvtest::WaitUntil([&] {
                return edit->hasFocus() && kvtest::ActiveXWindow() == gradient->winId();
            })) << "the click did not give the field the keys";
            ASSERT_TRUE(kvtest::XKeys(QString::fromLatin1(field.keys)));
            ASSERT_TRUE(kvtest::WaitUntil([&] { return edit->text() == QLatin1String(field.typed); }))
                << "the field shows \"" << edit->text().toStdString() << "\" after typing";
        }
        auto* ok = gradient->Item<QPushButton>(framework::IDOK);
        ASSERT_NE(ok, nullptr);
        ASSERT_TRUE(ClickAt(ok->mapToGlobal(ok->rect().center())));
        ASSERT_TRUE(kvtest::WaitUntil([&] { return !gradient->isVisible(); })) << "确定 did not close the dialog";
        // 确定 wrote entry 0's colour into entries 10 to 13, and only there
        // (the editor's 取消 gives its palette back as it closes).
        EXPECT_EQ(entry(9), before9);
        for (int i = 10; i <= 13; ++i) EXPECT_EQ(entry(i), start) << "entry " << i;
        EXPECT_EQ(entry(14), before14);
        ran = true;
    };
    // The editor from the colour bar's 设定, as the user opens it.
    QPushButton* settings = PaletteEditorButton();
    ASSERT_NE(settings, nullptr);
    QTimer look;  // finds the editor from inside its own loop
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* editor = qobject_cast<CPaletteEditDlg*>(QApplication::activeModalWidget());
        if (!editor) return;
        look.stop();
        drive(editor);
        static_cast<QDialog*>(editor)->reject();
    });
    look.start();
    ASSERT_TRUE(ClickAt(settings->mapToGlobal(settings->rect().center())));
    EXPECT_TRUE(kvtest::WaitUntil([&] { return !look.isActive() && !QApplication::activeModalWidget(); }))
        << "the palette editor did not open and close";
    EXPECT_TRUE(ran);
}

// A palette the window manager or a script activates, without a click, with
// the pointer resting on it: the keys go back to the main window, without
// waiting for the pointer to leave.
TEST_F(XKeysTest, APaletteActivatedWithoutAClickGivesTheKeysBack) {
    StartEditor();
    ASSERT_NE(NewImage(32, 32), nullptr);
    CMainFrame* frame = app->Frame();
    CGuidePalette* palette = frame->GuidePalette();
    ASSERT_NE(palette, nullptr);
    if (!palette->isVisible()) frame->SendCommand(CMainFrame::kGuidePaletteId);
    ASSERT_TRUE(kvtest::WaitUntil([&] { return kvtest::IsPlaced(palette); }));
    const QPoint rest = palette->mapToGlobal(palette->rect().center());
    ASSERT_FALSE(kvtest::RunXTool(QStringLiteral("xdotool"),
                                  {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(rest.x()),
                                   QString::number(rest.y())})
                     .isNull());
    kvtest::ActivationCount activations(palette);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(Activate(frame));
        const int before = activations.count;
        ASSERT_FALSE(kvtest::RunXTool(QStringLiteral("xdotool"),
                                      {QStringLiteral("windowactivate"), QString::number(palette->winId())})
                         .isNull());
        ASSERT_TRUE(kvtest::WaitUntil([&] { return activations.count > before; }))
            << "the window manager did not activate the palette";
        EXPECT_TRUE(kvtest::WaitUntil([&] { return kvtest::ActiveXWindow() == frame->winId(); }))
            << "the palette kept the activation";
        EXPECT_TRUE(palette->frameGeometry().contains(QCursor::pos())) << "the pointer left the palette";
    }
}

}  // namespace
}  // namespace apptest
