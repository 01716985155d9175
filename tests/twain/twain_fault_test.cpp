// A backend that crashes or never comes back, in a library of our own: the
// editor goes on, and the next scan works.
#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include "platform/message_box_recorder.h"
#include "twain_test_fixture.h"

namespace kvtest {
namespace {

using twain::CSourceDialog;

class FaultyScannerTest : public TwainSourceTest {
protected:
    void SetUp() override {
        source.SetLibraryName(KVT_FAKE_SCANNER);
        source.SetEndLimitMs(1000);
        TwainSourceTest::SetUp();
        recorder.guardTestBackend = false;
    }
    void TearDown() override {
        qunsetenv("KVT_FAKE_SCANNER_FAULT");
        TwainSourceTest::TearDown();
    }
};

struct FaultCase {
    const char* fault;
    bool cancelDuringTheScan;  // the user's 取消 once the transfer runs
    bool pictureArrives;
    const char* box;
};

// crash-in-read: the host dies in the middle of the scan.
// hang-in-read: the 取消 of a scan whose read never comes back.
// hang-in-cancel: the end of a finished scan never comes back.
// hang-at-eof: the read that should end the frame, after its last byte,
// never comes back.
const FaultCase kFaults[] = {
    {"crash-in-read", false, false, "Transfer failure"},
    {"hang-in-read", true, false, nullptr},
    {"hang-in-cancel", false, true, nullptr},
    {"hang-at-eof", false, true, nullptr},
};

TEST_F(FaultyScannerTest, TheEditorGoesOnAndTheNextScanWorks) {
    for (const FaultCase& c : kFaults) {
        SCOPED_TRACE(c.fault);
        platform::MessageBoxRecorder boxes;
        received.clear();
        qputenv("KVT_FAKE_SCANNER_FAULT", c.fault);
        ASSERT_EQ(Acquire(), twain::TWRC_SUCCESS);
        ASSERT_NE(Dialog(), nullptr);
        QTimer cancel;
        if (c.cancelDuringTheScan) {
            QObject::connect(&cancel, &QTimer::timeout, [&] {
                if (!source.IsTransferring()) return;
                cancel.stop();
                Dialog()->ClickButton(framework::IDCANCEL);
            });
            cancel.start(5);
        }
        Press(CSourceDialog::kScanId);
        EXPECT_FALSE(source.IsSourceEnabled());
        EXPECT_TRUE(window->isEnabled());
        EXPECT_EQ(received.size(), c.pictureArrives ? 1u : 0u);
        ASSERT_EQ(boxes.Count(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(boxes.Requests()[0].text, c.box);
        }

        // The next connection has a host of its own.
        qunsetenv("KVT_FAKE_SCANNER_FAULT");
        const size_t before = received.size();
        ASSERT_EQ(Acquire(), twain::TWRC_SUCCESS);
        Press(CSourceDialog::kScanId);
        ASSERT_EQ(received.size(), before + 1);
        Picture picture = DibPicture(received.back());
        ASSERT_EQ(picture.width, 4);
        EXPECT_EQ(picture.pixels[5], (Rgb{80, 80, 80}));
    }
}

}  // namespace
}  // namespace kvtest
