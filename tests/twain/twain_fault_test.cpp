// A backend that crashes, never comes back or answers with sizes that make
// no sense, in a library of our own: the editor goes on, and the next scan
// works.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include "platform/message_box_recorder.h"
#include "test_support.h"
#include "twain/sane_wire.h"
#include "twain/window_wait.h"
#include "twain_test_fixture.h"

namespace kvtest {
namespace {

using twain::CSourceDialog;

class FaultyScannerTest : public TwainSourceTest {
protected:
    void SetUp() override {
        source.SetLibraryName(KVT_FAKE_SCANNER);
        source.SetEndLimitMs(1000);
        source.SetReadLimitMs(1000);
        TwainSourceTest::SetUp();
        recorder.guardTestBackend = false;
    }
    void TearDown() override {
        qunsetenv("KVT_FAKE_SCANNER_FAULT");
        TwainSourceTest::TearDown();
    }
    // The next connection has a host of its own and scans the 4 x 4 ramp.
    void ExpectTheNextScanWorks() {
        qunsetenv("KVT_FAKE_SCANNER_FAULT");
        const size_t before = received.size();
        ASSERT_EQ(Acquire(), twain::TWRC_SUCCESS);
        Press(CSourceDialog::kScanId);
        ASSERT_EQ(received.size(), before + 1);
        Picture picture = DibPicture(received.back());
        ASSERT_EQ(picture.width, 4);
        EXPECT_EQ(picture.pixels[5], (Rgb{80, 80, 80}));
    }
};

// What the user does once the source's window is open, or while it opens.
enum class Act {
    Scan,
    // 取消 once the transfer runs.
    CancelTheScan,
    // 取消 of the wait's box: the connection is not made.
    GiveUpTheWait,
    // A choice of mode whose setting never comes back, then the source
    // window's 取消.
    CancelTheChoice,
};

struct FaultCase {
    const char* fault;
    Act act;
    bool pictureArrives;
    const char* box;
};

const FaultCase kFaults[] = {
    // The host dies in the middle of the scan.
    {"crash-in-read", Act::Scan, false, "Transfer failure"},
    // The 取消 of a scan whose read never comes back.
    {"hang-in-read", Act::CancelTheScan, false, nullptr},
    // The end of a finished scan never comes back.
    {"hang-in-cancel", Act::Scan, true, nullptr},
    // The read that should end the frame, after its last byte, never comes
    // back: the frame is whole and kept.
    {"hang-at-eof", Act::Scan, true, nullptr},
    // The read that would bring the last line never comes back: no byte
    // for the read limit, and the frame is not whole.
    {"hang-before-last-line", Act::Scan, false, "Transfer failure"},
    // Sizes: the option count's value larger than the word it is, a count
    // no device has, rows of 2 GB, unknown heights with data that never
    // ends.
    {"wide-option-count", Act::Scan, true, nullptr},
    {"huge-option-count", Act::Scan, true, nullptr},
    {"huge-line", Act::Scan, false, "Transfer failure"},
    {"endless-huge-lines", Act::Scan, false, "Transfer failure"},
    {"endless-frame", Act::Scan, false, "DIB 过大。"},
    // Calls made on the window's behalf that never come back.
    {"hang-in-init", Act::GiveUpTheWait, false, nullptr},
    {"hang-in-devices", Act::GiveUpTheWait, false, nullptr},
    {"hang-in-open", Act::GiveUpTheWait, false, nullptr},
    {"hang-in-option-count", Act::GiveUpTheWait, false, nullptr},
    {"hang-in-set-mode", Act::CancelTheChoice, false, nullptr},
};

TEST_F(FaultyScannerTest, TheEditorGoesOnAndTheNextScanWorks) {
    for (const FaultCase& c : kFaults) {
        SCOPED_TRACE(c.fault);
        platform::MessageBoxRecorder boxes;
        received.clear();
        source.SetIdentity({});  // none chosen: the device list is asked for
        qputenv("KVT_FAKE_SCANNER_FAULT", c.fault);
        if (c.act == Act::GiveUpTheWait) {
            // The window goes on meanwhile: its timers run, and its box is
            // there to be answered.
            int ticks = 0;
            QTimer tick;
            QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
            tick.start(10);
            bool boxShown = false;
            framework::ScopedModalDriver giveUp([&](framework::Dialog& d) {
                if (d.TemplateId() != twain::CScanWaitBox::kTemplateId) return;
                boxShown = true;
                EXPECT_GT(ticks, 0);
                d.ClickButton(framework::IDCANCEL);
            });
            EXPECT_EQ(Acquire(), twain::TWRC_FAILURE);
            EXPECT_TRUE(boxShown);
            EXPECT_EQ(source.WaitBox(), nullptr);
            EXPECT_FALSE(source.IsManagerOpen() || source.IsSourceOpen());
        } else {
            ASSERT_EQ(Acquire(), twain::TWRC_SUCCESS);
            ASSERT_NE(Dialog(), nullptr);
            QTimer cancel;
            if (c.act == Act::CancelTheScan || c.act == Act::CancelTheChoice) {
                QObject::connect(&cancel, &QTimer::timeout, [&] {
                    if (!(c.act == Act::CancelTheScan ? source.IsTransferring() : source.IsWaiting())) return;
                    cancel.stop();
                    Dialog()->ClickButton(framework::IDCANCEL);
                });
                cancel.start(5);
            }
            if (c.act == Act::CancelTheChoice) {
                Choose(CSourceDialog::kModeId, "Gray");
                QCoreApplication::sendPostedEvents();
                EXPECT_TRUE(QTest::qWaitFor([&] { return !source.IsEnding(); }, 60000));
            } else {
                Press(CSourceDialog::kScanId);
            }
        }
        EXPECT_FALSE(source.IsSourceEnabled());
        EXPECT_TRUE(window->isEnabled());
        EXPECT_EQ(received.size(), c.pictureArrives ? 1u : 0u);
        ASSERT_EQ(boxes.Count(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(boxes.Requests()[0].text, c.box);
        }
        ExpectTheNextScanWorks();
    }
}

// An answer larger than any message the editor takes leaves the rest of it
// in the host's stream: the host goes at once instead of answering the next
// request with what is left.
TEST_F(FaultyScannerTest, ARefusedAnswerEndsItsHost) {
    qputenv("KVT_FAKE_SCANNER_FAULT", "huge-device-name");
    ASSERT_EQ(source.OpenManager(window.get()), twain::TWRC_SUCCESS);
    const int host = source.HostProcessId();
    ASSERT_GT(host, 0);
    const SANE_Device** devices = nullptr;
    EXPECT_EQ(source.Functions().get_devices(&devices, SANE_FALSE), SANE_STATUS_IO_ERROR);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ProcessEnded(host); }, 60000));
    EXPECT_EQ(source.CloseManager(window.get()), twain::TWRC_SUCCESS);
    ExpectTheNextScanWorks();
}

// The host is started by whichever thread makes the connection, and lives
// on when that thread ends.
TEST_F(FaultyScannerTest, AHostStartedFromAThreadThatEndsLivesOn) {
    int opened = -1;
    std::thread([&] { opened = source.OpenManager(nullptr); }).join();
    ASSERT_EQ(opened, twain::TWRC_SUCCESS);
    EXPECT_EQ(source.OpenSource(), twain::TWRC_SUCCESS);
    EXPECT_EQ(source.CloseSource(), twain::TWRC_SUCCESS);
    EXPECT_EQ(source.CloseManager(nullptr), twain::TWRC_SUCCESS);
}

// The host program on its own, its library stuck in a call: once the
// editor's end of its sockets closes (the editor ended, however), it goes
// too.
TEST(ScanHostProcess, EndsWithTheEditorEvenInsideALibraryCall) {
    int requests[2], cancels[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, requests), 0);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, cancels), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, requests[1], 3);
    posix_spawn_file_actions_adddup2(&actions, cancels[1], 4);
    char* argv[] = {const_cast<char*>(KVT_SCAN_HOST), const_cast<char*>(KVT_FAKE_SCANNER), nullptr};
    qputenv("KVT_FAKE_SCANNER_FAULT", "hang-in-init");
    pid_t host = 0;
    const int spawned = posix_spawn(&host, KVT_SCAN_HOST, &actions, nullptr, argv, environ);
    qunsetenv("KVT_FAKE_SCANNER_FAULT");
    posix_spawn_file_actions_destroy(&actions);
    close(requests[1]);
    close(cancels[1]);
    ASSERT_EQ(spawned, 0);
    std::string bound;
    EXPECT_TRUE(twain::wire::ReceiveMessage(requests[0], &bound));
    EXPECT_EQ(bound, std::string(4, '\0'));
    EXPECT_TRUE(twain::wire::SendMessage(requests[0], twain::wire::Writer(twain::wire::Op::Init).Data()));
    close(requests[0]);
    close(cancels[0]);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ProcessEnded(host); }, 60000));
    kill(host, SIGKILL);
    waitpid(host, nullptr, 0);
}

}  // namespace
}  // namespace kvtest
