// The whole editor idle: with documents open and every palette shown, no
// timer keeps waking it (none fires more than once a second) while nothing
// happens.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QTimerEvent>

#include "app_fixture.h"
#include "dialogs/new_image_dlg.h"
#include "framework/command_ids.h"
#include "framework/dialog.h"
#include "framework/view.h"
#include "palettes/color_palette_bar.h"
#include "palettes/guide_palette.h"
#include "palettes/layer_list_dlg.h"
#include "palettes/link_palette.h"
#include "palettes/pos_palette_dlg.h"
#include "palettes/tool_palette.h"
#include "platform/message_box_recorder.h"

namespace apptest {
namespace {

// Counts the timer events each object receives, by timer.
class TimerCounter : public QObject {
public:
    TimerCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~TimerCounter() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() == QEvent::Timer) {
            const int id = static_cast<QTimerEvent*>(event)->timerId();
            auto& entry = counts[{target, id}];
            ++entry.first;
            if (entry.second.empty())
                entry.second = std::string(target->metaObject()->className()) + " \"" +
                               target->objectName().toStdString() + "\" timer " + std::to_string(id);
        }
        return false;
    }

    std::map<std::pair<QObject*, int>, std::pair<int, std::string>> counts;
};

void RunLoop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

using IdleEditorTest = AppTest;

TEST_F(IdleEditorTest, NoTimerWakesTheEditorWithDocumentsAndEveryPaletteOpen) {
    ASSERT_TRUE(Start({QStringLiteral("-e")}));
    platform::MessageBoxRecorder boxes;  // the new-image dialog's missing size presets
    for (int i = 0; i < 2; ++i) {
        framework::ScopedModalDriver answer([](framework::Dialog& d) {
            d.SetDlgItemInt(CNewImageDlg::kWidthId, 64);
            d.SetDlgItemInt(CNewImageDlg::kHeightId, 48);
            d.ClickButton(CNewImageDlg::kMode256Id);
            d.ClickButton(framework::IDOK);
        });
        ASSERT_TRUE(app->ExecuteCommand(framework::ID_FILE_NEW));
        Flush();
    }
    ASSERT_EQ(app->Documents().size(), 2u);
    CMainFrame* frame = app->Frame();
    // The test frame takes the start-up's palette commands without showing
    // the palettes: shown here.
    const std::vector<QWidget*> palettes = {frame->ToolPalette(), frame->ColorPalette(), frame->LinkPalette(),
                                            frame->LayerPalette(), frame->PosPalette(), frame->GuidePalette()};
    for (QWidget* palette : palettes) palette->show();
    frame->GetActiveView()->setFocus();
    RunLoop(500);  // the start's own work and the palettes' first paint
    for (QWidget* palette : palettes) ASSERT_TRUE(palette->isVisible()) << palette->windowTitle().toStdString();

    TimerCounter timers;
    QElapsedTimer clock;
    clock.start();
    RunLoop(3000);
    // A timer of one tick a second, or slower, has fired once for each
    // second that passed, and once more at most.
    const int allowed = int(clock.elapsed() / 1000) + 1;
    for (const auto& [key, entry] : timers.counts)
        EXPECT_LE(entry.first, allowed) << entry.second << " fired " << entry.first << " times in "
                                        << clock.elapsed() << " ms";
}

}  // namespace
}  // namespace apptest
