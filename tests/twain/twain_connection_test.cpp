// The connection's steps, result codes and library calls.
#include <QCoreApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include "platform/message_box_recorder.h"
#include "twain/device_list_dlg.h"
#include "twain/message_catalog.h"
#include "twain/scan_dib.h"
#include "twain_test_fixture.h"

namespace kvtest {
namespace {

using twain::CSourceDialog;
using twain::CTwainSource;

// Load returns 1 only when it binds the library there and then. A missing library, one without the
// scanner functions, and a second load all return 0. Until binding succeeds, manager and acquire
// calls give kManagerNotBound.
TEST(TwainLoad, MissingLibraryOrFunctionsOrSecondLoadFail) {
    CTwainSource source;
    source.SetLibraryName("libkavolt-no-such-scanner.so.1");
    EXPECT_EQ(source.Load(), 0);
    EXPECT_FALSE(source.IsLoaded());
    source.SetLibraryName("libc.so.6");  // there, but without the scanner functions
    EXPECT_EQ(source.Load(), 0);
    EXPECT_FALSE(source.IsLoaded());
    EXPECT_EQ(source.OpenManager(nullptr), twain::kManagerNotBound);
    EXPECT_EQ(source.Acquire(nullptr, nullptr, 0, 0), twain::kManagerNotBound);
    source.SetLibraryName(CTwainSource::kLibraryName);
    EXPECT_EQ(source.Load(), 1);
    // The second Load returns 0 while IsLoaded stays true.
    EXPECT_EQ(source.Load(), 0);
    EXPECT_TRUE(source.IsLoaded());
}

// Repeated opens and closes return their own codes and never reach the library: just one sane_init
// and one sane_exit are logged.
TEST_F(TwainSourceTest, OpeningTheManagerTwiceGivesItsCodeWithoutACall) {
    EXPECT_EQ(source.OpenManager(window.get()), twain::TWRC_SUCCESS);
    EXPECT_EQ(source.OpenManager(window.get()), twain::kManagerAlreadyOpen);
    EXPECT_EQ(Joined(recorder.calls), "sane_init");
    EXPECT_EQ(source.CloseManager(window.get()), twain::TWRC_SUCCESS);
    EXPECT_EQ(source.CloseManager(window.get()), twain::kManagerNotOpen);
    EXPECT_EQ(Joined(recorder.calls), "sane_init, sane_exit");
}

TEST_F(TwainSourceTest, AFailingCallKeepsItsConditionAndSuccessClearsIt) {
    // Uses the default failCount of 1.
    recorder.failName = "sane_init";
    recorder.failStatus = SANE_STATUS_NO_MEM;
    EXPECT_EQ(source.OpenManager(window.get()), twain::TWRC_FAILURE);
    EXPECT_EQ(source.LastCondition(), SANE_STATUS_NO_MEM);
    EXPECT_FALSE(source.IsManagerOpen());
    recorder.failName = "sane_init";
    // Reset because fails counted it down to 0.
    recorder.failCount = 1;
    recorder.failStatus = SANE_STATUS_CANCELLED;
    // SANE_STATUS_CANCELLED maps to TWRC_CANCEL, not TWRC_FAILURE. That used up the count, so the
    // next open succeeds and LastCondition returns to 0.
    EXPECT_EQ(source.OpenManager(window.get()), twain::TWRC_CANCEL);
    EXPECT_EQ(source.OpenManager(window.get()), twain::TWRC_SUCCESS);
    EXPECT_EQ(source.LastCondition(), 0);
    source.CloseManager(window.get());
}

TEST_F(TwainSourceTest, AScanEndsTheTransferBeforeClosing) {
    EXPECT_EQ(Acquire(), twain::TWRC_SUCCESS);
    EXPECT_TRUE(source.IsSourceEnabled());
    EXPECT_FALSE(window->isEnabled());
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_EQ(Dialog()->windowTitle(), "Noname frontend-tester (test:0)");
    EXPECT_EQ(Dialog()->GetDlgItemText(CSourceDialog::kModeId), "Gray");
    recorder.calls.clear();
    // The order matters: cancel comes after EOF, and only then close and exit.
    Press(CSourceDialog::kScanId);
    EXPECT_EQ(Joined(recorder.calls),
              "sane_start, sane_get_parameters, sane_read, EOF, sane_cancel, sane_close, sane_exit");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(window->isEnabled());
    EXPECT_FALSE(source.IsSourceOpen() || source.IsManagerOpen());
    // A completed scan does not ask for the front, unlike cancelling in the test below.
    EXPECT_FALSE(source.TakeBringToFront());
}

// The source window speaks the program's language: the backend's option
// titles and descriptions through the scanner library's own Chinese
// translations; a title the library has no translation for stays as it is.
TEST_F(TwainSourceTest, TheSourceWindowShowsTheOptionsInChinese) {
    ASSERT_EQ(Acquire(), twain::TWRC_SUCCESS);
    ASSERT_NE(Dialog(), nullptr);
    struct Case {
        int id;
        const char* title;
    };
    const Case cases[] = {
        {CSourceDialog::kModeId, "扫描模式"},          {CSourceDialog::kDepthId, "色彩位深"},
        {CSourceDialog::kResolutionId, "扫描分辨率 dpi"}, {CSourceDialog::kTopLeftXId, "左上角 X mm"},
        {CSourceDialog::kTopLeftYId, "左上角 Y mm"},      {CSourceDialog::kBottomRightXId, "右下角 X mm"},
        {CSourceDialog::kBottomRightYId, "右下角 Y mm"},
    };
    // Each option's title label has the id kTitleIdBase plus the id of the option's control.
    for (const Case& c : cases)
        EXPECT_EQ(Dialog()->GetDlgItemText(CSourceDialog::kTitleIdBase + c.id), QString::fromUtf8(c.title));
    EXPECT_EQ(Dialog()->GetDlgItem(CSourceDialog::kModeId)->toolTip(),
              QStringLiteral("选择扫描模式 (例如线稿、单色、彩色)。"));
    EXPECT_EQ(Dialog()->GetDlgItem(CSourceDialog::kTitleIdBase + CSourceDialog::kResolutionId)->toolTip(),
              QStringLiteral("设置扫描图像的分辨率。"));
    // SaneText gives an untranslated string back unchanged.
    EXPECT_EQ(twain::SaneText("A text of no backend"), QStringLiteral("A text of no backend"));
    Press(framework::IDCANCEL);
}

TEST_F(TwainSourceTest, TwoScansInARowBothArrive) {
    // The same 10 x 8 mm area scanned twice must give equal, non-empty pictures, so the second
    // connection starts as cleanly as the first.
    Picture first = Scan(
        {{CSourceDialog::kBottomRightXId, "10"}, {CSourceDialog::kBottomRightYId, "8"}});
    Picture second = Scan(
        {{CSourceDialog::kBottomRightXId, "10"}, {CSourceDialog::kBottomRightYId, "8"}});
    EXPECT_EQ(received.size(), 2u);
    EXPECT_GT(first.width, 0);
    EXPECT_TRUE(first == second);
}

TEST_F(TwainSourceTest, AReadErrorIsATransferFailure) {
    platform::MessageBoxRecorder boxes;
    EXPECT_EQ(Acquire(), twain::TWRC_SUCCESS);
    recorder.failName = "sane_read";  // SANE_STATUS_IO_ERROR
    // Taken while the source window exists, before the scan closes it.
    WinHandle owner = source.MessageOwner();
    recorder.calls.clear();
    Press(CSourceDialog::kScanId);
    // No EOF appears: the failed read is logged as sane_read and the scan goes straight to cancel.
    EXPECT_EQ(Joined(recorder.calls),
              "sane_start, sane_get_parameters, sane_read, sane_cancel, sane_close, sane_exit");
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, "Transfer failure");
    // The main window is disabled then: the box belongs to the source's window.
    EXPECT_EQ(boxes.Requests()[0].owner, owner);
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(window->isEnabled());
}

// Memory refused on the thread that reads: a failed transfer like any other,
// and the next scan works.
TEST_F(TwainSourceTest, NoMemoryWhileReadingIsATransferFailure) {
    platform::MessageBoxRecorder boxes;
    EXPECT_EQ(Acquire(), twain::TWRC_SUCCESS);
    recorder.failName = "sane_read";
    // Together with failName, this makes the next read throw std::bad_alloc instead of returning
    // an error.
    recorder.readFindsNoMemory = true;
    Press(CSourceDialog::kScanId);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, "Transfer failure");
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(window->isEnabled());
    // The failure is used up, so a fresh scan must give a non-empty picture.
    EXPECT_GT(Scan({{CSourceDialog::kBottomRightXId, "10"}, {CSourceDialog::kBottomRightYId, "8"}}).width, 0);
}

// A backend that never comes back from ending its scan (its reader thread
// is stuck): the editor goes on with the picture, and only a new connection
// waits, is refused, and works once the backend has come back.
TEST_F(TwainSourceTest, TheEditorGoesOnWhileTheBackendHangsInEndingTheScan) {
    platform::MessageBoxRecorder boxes;
    EXPECT_EQ(Acquire(), twain::TWRC_SUCCESS);
    recorder.calls.clear();
    // From here on, sane_cancel waits in the recorder until ReleaseCancel.
    recorder.HoldCancel();
    Dialog()->ClickButton(CSourceDialog::kScanId);
    // Runs the events the click posted, which starts the scan.
    QCoreApplication::sendPostedEvents();
    // The editor did not wait for the hanging sane_cancel.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.CancelHeld(); }, 10000));
    EXPECT_EQ(received.size(), 1u);
    EXPECT_TRUE(window->isEnabled());
    EXPECT_FALSE(source.IsSourceEnabled() || source.IsSourceOpen() || source.IsManagerOpen());
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_TRUE(source.IsEnding());
    // While the previous scan is still ending, a new Acquire is refused with
    // SANE_STATUS_DEVICE_BUSY as its condition.
    EXPECT_EQ(Acquire(), twain::TWRC_FAILURE);
    EXPECT_EQ(source.LastCondition(), SANE_STATUS_DEVICE_BUSY);
    recorder.ReleaseCancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !source.IsEnding(); }, 10000));
    // After the release, the log is complete: close and exit ran after the held cancel.
    EXPECT_EQ(Joined(recorder.calls), "sane_start, sane_get_parameters, sane_read, EOF, sane_cancel, sane_close, sane_exit");
    EXPECT_EQ(Acquire(), twain::TWRC_SUCCESS);
    Press(framework::IDCANCEL);
}

TEST_F(TwainSourceTest, CancelClosesTheConnectionAndAsksForTheFront) {
    EXPECT_EQ(Acquire(), twain::TWRC_SUCCESS);
    recorder.calls.clear();
    Press(framework::IDCANCEL);
    EXPECT_EQ(Joined(recorder.calls), "sane_cancel, sane_close, sane_exit");
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_FALSE(source.IsSourceEnabled() || source.IsSourceOpen() || source.IsManagerOpen());
    EXPECT_TRUE(source.TakeBringToFront());
    EXPECT_FALSE(source.TakeBringToFront());
}

TEST_F(TwainSourceTest, CancelDuringTheScanEndsItAndGivesNothing) {
    platform::MessageBoxRecorder boxes;
    EXPECT_EQ(Acquire(), twain::TWRC_SUCCESS);
    // A slow device: small blocks, each after a pause.
    ASSERT_EQ(source.SetOptionText("read-limit", "yes"), 0);
    ASSERT_EQ(source.SetOptionText("read-limit-size", "256"), 0);
    recorder.readPauseMs = 10;
    // 取消 once the first lines have arrived.
    bool cancelled = false;
    QTimer look;
    look.setInterval(5);
    // Polls every 5 ms and clicks cancel only while the transfer runs and some lines have arrived.
    // It records whether fewer than 196 lines had been read at that moment.
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!source.IsTransferring() || source.LinesRead() == 0) return;
        look.stop();
        cancelled = source.LinesRead() < 196;
        Dialog()->ClickButton(framework::IDCANCEL);
    });
    look.start();
    recorder.calls.clear();
    Press(CSourceDialog::kScanId);
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(boxes.Count(), 0u);
    // The number of reads depends on timing, so only the first call, the last two, and the
    // presence of sane_cancel are checked.
    ASSERT_GE(recorder.calls.size(), 5u);
    EXPECT_EQ(recorder.calls.front(), "sane_start");
    EXPECT_EQ(Joined({recorder.calls.end() - 2, recorder.calls.end()}), "sane_close, sane_exit");
    EXPECT_NE(std::find(recorder.calls.begin(), recorder.calls.end(), "sane_cancel"), recorder.calls.end());
    EXPECT_TRUE(window->isEnabled());
}

// 取消 pressed so soon after 扫描 that the reading has not begun yet still
// cancels the scan.
TEST_F(TwainSourceTest, CancelPressedRightAfterScanEndsTheScan) {
    platform::MessageBoxRecorder boxes;
    EXPECT_EQ(Acquire(), twain::TWRC_SUCCESS);
    {
        // A hang inside this block aborts with every thread's stack instead of stalling the run.
        ScanLimit limit;
        Dialog()->ClickButton(CSourceDialog::kScanId);
        // The cancel click follows the scan click at once, before the posted events are run.
        Dialog()->ClickButton(framework::IDCANCEL);
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !source.IsEnding(); }, 60000));
    }
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_TRUE(window->isEnabled());
    EXPECT_FALSE(source.IsSourceEnabled() || source.IsSourceOpen() || source.IsManagerOpen());
}

TEST_F(TwainSourceTest, AFailingEnableClosesTheSourceAndTheNextAcquireWorks) {
    // Option calls are not logged, so the log shows only that the device was opened, then closed,
    // and the manager exited.
    recorder.failName = "sane_control_option";
    EXPECT_EQ(Acquire(), twain::TWRC_FAILURE);
    EXPECT_FALSE(source.IsSourceOpen() || source.IsManagerOpen() || source.IsSourceEnabled());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(Joined(recorder.calls), "sane_init, sane_get_devices, sane_open test:0, sane_close, sane_exit");
    EXPECT_EQ(Acquire(), twain::TWRC_SUCCESS);
    EXPECT_TRUE(source.IsSourceEnabled());
    Press(framework::IDCANCEL);
}

TEST_F(TwainSourceTest, AFailedOpenClosesTheManager) {
    recorder.failName = "sane_open";
    EXPECT_EQ(Acquire(), twain::TWRC_FAILURE);
    EXPECT_FALSE(source.IsSourceOpen() || source.IsManagerOpen());
    EXPECT_EQ(Acquire(), twain::TWRC_SUCCESS);
    // A second Acquire while the first connection is open gives kManagerAlreadyOpen.
    EXPECT_EQ(Acquire(), twain::kManagerAlreadyOpen);
    Press(framework::IDCANCEL);
}

TEST_F(TwainSourceTest, TransferWithoutCallbackOrWhileNotEnabled) {
    // Before any Acquire there is neither a transfer callback nor an enabled source, and each case
    // has its own code.
    EXPECT_EQ(source.TransferNative(), twain::kNoTransferCallback);
    EXPECT_EQ(source.DisableSource(window.get()), twain::kSourceNotEnabled);
    EXPECT_EQ(Acquire(), twain::TWRC_SUCCESS);
    EXPECT_EQ(source.EnableSource(window.get()), twain::kSourceAlreadyEnabled);
    EXPECT_EQ(source.OpenSource(), twain::kSourceAlreadyOpen);
    Press(framework::IDCANCEL);
}

TEST_F(TwainSourceTest, RefusedPictureBlockIsATransferFailure) {
    platform::MessageBoxRecorder boxes;
    EXPECT_EQ(Acquire(), twain::TWRC_SUCCESS);
    size_t saved = MemLimit();
    // A limit equal to the bytes already in use makes the picture block's allocation fail. The
    // limit is restored right after the scan.
    MemSetLimit(MemBytesInUse());
    Press(CSourceDialog::kScanId);
    MemSetLimit(saved);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, "Transfer failure");
    EXPECT_TRUE(received.empty());
}

TEST_F(TwainSourceTest, AFrameLargerThanTheLargestImageIsCancelled) {
    platform::MessageBoxRecorder boxes;
    EXPECT_EQ(Acquire(), twain::TWRC_SUCCESS);
    // 200 mm at 300 dpi: 2362 pixels wide, more than 2048.
    Type(CSourceDialog::kResolutionId, "300");
    Type(CSourceDialog::kBottomRightXId, "200");
    // At 2 mm the frame is only a few lines high, so its width alone is what is too large.
    Type(CSourceDialog::kBottomRightYId, "2");
    recorder.calls.clear();
    Press(CSourceDialog::kScanId);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, "DIB 过大。");
    // The frame is refused after sane_get_parameters, before any sane_read.
    EXPECT_EQ(Joined(recorder.calls), "sane_start, sane_get_parameters, sane_cancel, sane_close, sane_exit");
    EXPECT_TRUE(received.empty());
}

TEST_F(TwainSourceTest, SelectListsTheDevicesAndTheChoiceIsOpened) {
    std::vector<QString> rows;
    // Runs inside SelectSource's dialog: it records the rows, picks the second device and
    // confirms.
    framework::ScopedModalDriver driver([&](framework::Dialog& d) {
        EXPECT_EQ(d.windowTitle(), "选择 TWAIN32 源");
        auto* list = d.Item<QListWidget>(twain::CDeviceListDlg::kListId);
        for (int i = 0; i < list->count(); ++i) rows.push_back(list->item(i)->text());
        list->setCurrentRow(1);
        d.ClickButton(framework::IDOK);
    });
    EXPECT_EQ(source.SelectSource(window.get()), twain::TWRC_SUCCESS);
    EXPECT_EQ(rows, (std::vector<QString>{"Noname frontend-tester (test:0)", "Noname frontend-tester (test:1)"}));
    EXPECT_EQ(source.Identity().name, "test:1");
    EXPECT_EQ(source.Identity().vendor, "Noname");
    EXPECT_EQ(source.Identity().type, "virtual device");
    // Selecting leaves the manager closed.
    EXPECT_FALSE(source.IsManagerOpen());
    recorder.calls.clear();
    EXPECT_EQ(Acquire(), twain::TWRC_SUCCESS);
    // With a device already chosen, the open comes right after sane_init, without
    // sane_get_devices.
    EXPECT_EQ(recorder.calls.at(1), "sane_open test:1");
    Press(framework::IDCANCEL);
}

TEST(ScanDib, ColourDepthOneAndRefusedFrames) {
    twain::ScanFrame frame;
    frame.parameters = {SANE_FRAME_RGB, SANE_TRUE, 1, 3, 1, 1};  // 3 pixels, 9 bits in 1..2 bytes
    frame.parameters.bytes_per_line = 2;
    // Bits run R, G, B per pixel from the high bit: 100, 011, then 11 plus the next byte's top bit
    // gives white. The rest of that byte is padding.
    frame.data = {0b10001111, 0b10000000};  // red, green + blue, all three
    MemHandle dib = twain::ScanFramesToDib({frame});
    Picture p = DibPicture(dib);
    MemFree(dib);
    EXPECT_EQ(p, (Picture{3, 1, {{255, 0, 0}, {0, 255, 255}, {255, 255, 255}}}));

    twain::ScanFrame narrow = frame;
    narrow.parameters.bytes_per_line = 1;  // fewer bytes than its pixels need
    twain::ScanFrame deep = frame;
    deep.parameters.depth = 12;
    twain::ScanFrame empty = frame;
    empty.data.clear();
    twain::ScanFrame red = frame;
    red.parameters.format = SANE_FRAME_RED;
    // Each case must give a null handle: no frames, rows too short for 9 bits, depth 12, no data,
    // three red-format frames, and two RGB frames.
    for (const auto& frames : std::vector<std::vector<twain::ScanFrame>>{
             {}, {narrow}, {deep}, {empty}, {red, red, red}, {frame, frame}})
        EXPECT_EQ(twain::ScanFramesToDib(frames), nullptr);
}

}  // namespace
}  // namespace kvtest
