// A backend that crashes, never comes back or answers with sizes that make
// no sense, in a library of our own: the editor goes on, and the next scan
// works.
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

// What the user does once the source's window is open.
enum class Act {
    Scan,
    // 取消 once the transfer runs.
    CancelTheScan,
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
    // Sizes: the option count's value larger than the word it is, a count
    // no device has, rows of 2 GB, unknown heights with data that never
    // ends.
    {"wide-option-count", Act::Scan, true, nullptr},
    {"huge-option-count", Act::Scan, true, nullptr},
    {"huge-line", Act::Scan, false, "Transfer failure"},
    {"endless-huge-lines", Act::Scan, false, "Transfer failure"},
    {"endless-frame", Act::Scan, false, "DIB 过大。"},
};

TEST_F(FaultyScannerTest, TheEditorGoesOnAndTheNextScanWorks) {
    for (const FaultCase& c : kFaults) {
        SCOPED_TRACE(c.fault);
        platform::MessageBoxRecorder boxes;
        received.clear();
        source.SetIdentity({});  // none chosen: the device list is asked for
        qputenv("KVT_FAKE_SCANNER_FAULT", c.fault);
        ASSERT_EQ(Acquire(), twain::TWRC_SUCCESS);
        ASSERT_NE(Dialog(), nullptr);
        QTimer cancel;
        if (c.act == Act::CancelTheScan) {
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
        ExpectTheNextScanWorks();
    }
}

}  // namespace
}  // namespace kvtest
