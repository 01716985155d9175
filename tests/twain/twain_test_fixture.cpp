/*
 * Implements the scanner-connection fixture. SetUp loads the library through the host program,
 * wraps it with the recorder, shows a main window and installs an application-wide filter that
 * hands events to the connection while its source is enabled; TearDown removes the filter, unloads
 * the source and frees every collected transfer. Acquire registers Collect, so each picture the
 * connection delivers is appended to the static received list. Choose, Type and Press drive the
 * source's dialog by control id, and Scan chains them into one acquisition that returns the newly
 * arrived picture.
 */
#include "twain_test_fixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QTest>

namespace kvtest {

// Static because Collect is passed as a plain function pointer with no object; SetUp and TearDown
// both clear it so a test never sees another test's pictures.
std::vector<MemHandle> TwainSourceTest::received;

namespace {

class ConnectionFilter : public QObject {
public:
    ConnectionFilter(twain::CTwainSource& source, QWidget* window) : source_(source), window_(window) {}
    // Returning true swallows the event, so an event stops before the window only when the source
    // is enabled and ProcessEvent claims it.
    bool eventFilter(QObject*, QEvent* event) override {
        return source_.IsSourceEnabled() && source_.ProcessEvent(window_, event);
    }

private:
    twain::CTwainSource& source_;
    QWidget* window_;
};

}  // namespace

void TwainSourceTest::SetUp() {
    ASSERT_TRUE(backend.ok());
    source.SetHostProgram(KVT_SCAN_HOST);
    ASSERT_EQ(source.Load(), 1);
    recorder.Wrap(source);
    window = std::make_unique<QMainWindow>();
    window->show();
    filter = std::make_unique<ConnectionFilter>(source, window.get());
    QCoreApplication::instance()->installEventFilter(filter.get());
    received.clear();
}

void TwainSourceTest::TearDown() {
    recorder.ReleaseCancel();
    // The filter goes before the source is unloaded, so no event is handed to a connection that is
    // being torn down.
    QCoreApplication::instance()->removeEventFilter(filter.get());
    source.Unload();
    // Objects scheduled with deleteLater are destroyed now rather than leaking into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The fixture owns every collected handle and frees each one here.
    for (MemHandle h : received) MemFree(h);
    received.clear();
}

void TwainSourceTest::Collect(MemHandle dib, intptr_t, intptr_t) { received.push_back(dib); }

int TwainSourceTest::Acquire() { return source.Acquire(window.get(), &TwainSourceTest::Collect, 0, 0); }

void TwainSourceTest::Choose(int id, const QString& text) {
    auto* combo = Dialog()->Item<QComboBox>(id);
    ASSERT_NE(combo, nullptr);
    int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    // Setting the index alone is not what the dialog reacts to; the selection-change notification
    // is delivered explicitly.
    Dialog()->NotifyControl(id, framework::Notify::SelChange);
}

void TwainSourceTest::Type(int id, const QString& text) { Dialog()->SetDlgItemText(id, text); }

void TwainSourceTest::Press(int id) {
    ScanLimit limit;
    Dialog()->ClickButton(id);
    QCoreApplication::sendPostedEvents();
    // The device and the library are ended behind the editor.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !source.IsEnding(); }, 60000));
}

Picture TwainSourceTest::Scan(const std::vector<std::pair<int, QString>>& controls,
                              const std::vector<std::pair<std::string, std::string>>& options) {
    size_t before = received.size();
    EXPECT_EQ(Acquire(), twain::TWRC_SUCCESS);
    // Without an open dialog there is nothing to drive, and an empty Picture is returned.
    if (!Dialog()) return {};
    for (const auto& [id, text] : controls) {
        // Mode and depth are combo boxes chosen by their entry text; every other id is treated as
        // a text field.
        if (twain::CSourceDialog::kModeId == id || twain::CSourceDialog::kDepthId == id)
            Choose(id, text);
        else
            Type(id, text);
    }
    for (const auto& [name, value] : options) EXPECT_EQ(source.SetOptionText(name, value), 0) << name;
    Press(twain::CSourceDialog::kScanId);
    EXPECT_FALSE(source.IsSourceEnabled());
    // Exactly one new picture must have arrived; none, or more than one, gives an empty Picture.
    if (received.size() != before + 1) return {};
    return DibPicture(received.back());
}

}  // namespace kvtest
