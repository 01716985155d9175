/*
 * Waits on the window's thread for a descriptor or a predicate. A quick poll comes first, then a
 * nested Qt event loop that ends on readability, on a predicate polled by a timer, on the time
 * limit, on application quit, or when the user gives up. While the loop runs, an application-wide
 * event filter swallows input and close events for every window except the source's window and the
 * wait box. The source window's other controls are disabled until the loop returns. loop_ marks a
 * running wait and is what GiveUp quits.
 */
#include "twain/window_wait.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace twain {

CScanWaitBox::CScanWaitBox(std::function<void()> giveUp)
    : framework::Dialog(kTemplateId, nullptr), giveUp_(std::move(giveUp)) {
    setWindowTitle(QStringLiteral("Kavolt"));
    CreateControls({
        {kTextId, framework::ControlKind::Label, QStringLiteral("正在等待扫描仪……"), {12, 12, 260, 20}},
        {framework::IDCANCEL, framework::ControlKind::PushButton, QStringLiteral("取消"), {194, 44, 78, 26}},
    });
    setFixedSize(284, 82);
}

// The box is not closed here: GiveUp quits the loop, and Wait destroys the box's window after the
// loop returns.
void CScanWaitBox::OnCancel() { giveUp_(); }

namespace {

// What a wait holds back from the windows the user may not use meanwhile.
bool HeldBack(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    // A close is held back too, so no window can be closed under a running wait; moves, hovers and
    // paints still pass.
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

class InputGuard : public QObject {
public:
    explicit InputGuard(std::function<bool(QWidget*)> usable) : usable_(std::move(usable)) {}
    bool eventFilter(QObject* receiver, QEvent* event) override {
        // A held-back event is swallowed unless it goes to a widget whose top-level window is
        // usable, so events sent to non-widget receivers are swallowed as well.
        if (!HeldBack(event->type())) return false;
        auto* widget = qobject_cast<QWidget*>(receiver);
        return !(widget && usable_(widget->window()));
    }

private:
    std::function<bool(QWidget*)> usable_;
};

// The source's window with every control but 取消 disabled, as long as it
// lives.
class SourceWindowHold {
public:
    explicit SourceWindowHold(framework::Dialog* window) {
        if (!window) return;
        QWidget* cancel = window->GetDlgItem(framework::IDCANCEL);
        // Only enabled direct children are disabled and remembered, so a control the dialog had
        // disabled itself stays disabled on restore; QPointer skips controls destroyed meanwhile.
        for (QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (control == cancel || !control->isEnabled()) continue;
            control->setEnabled(false);
            disabled_.emplace_back(control);
        }
    }
    ~SourceWindowHold() {
        for (const QPointer<QWidget>& control : disabled_)
            if (control) control->setEnabled(true);
    }

private:
    std::vector<QPointer<QWidget>> disabled_;
};

}  // namespace

CWindowWait::~CWindowWait() = default;

CScanWaitBox* CWindowWait::Box() const { return box_ && box_->isVisible() ? box_.get() : nullptr; }

void CWindowWait::GiveUp() {
    // Without a running wait this does nothing; result_ is set before the quit so that end() in
    // Wait keeps GivenUp.
    if (!loop_) return;
    result_ = Result::GivenUp;
    loop_->quit();
}

void CWindowWait::showBox() {
    if (!box_) {
        // The box is created once and reused; winId makes its native window now, so windowHandle
        // is non-null for setTransientParent below.
        box_ = std::make_unique<CScanWaitBox>([this] { GiveUp(); });
        box_->winId();
    }
    if (!box_->Create(nullptr, false)) return;
    // In front of its owner each time, as the source's window is.
    if (owner_)
        if (QWindow* owner = owner_->window()->windowHandle()) box_->windowHandle()->setTransientParent(owner);
    box_->show();
    box_->raise();
    box_->activateWindow();
    // A test answers the box as it would a modal one.
    if (framework::Dialog::ModalDriver driver = framework::Dialog::CurrentModalDriver()) driver(*box_);
}

CWindowWait::Result CWindowWait::Wait(int fd, int timeoutMs, const std::function<bool()>& ready) {
    // A nested call returns at once and leaves the running wait untouched.
    if (loop_) return Result::GivenUp;
    if (ready && ready()) return Result::Ready;
    const auto started = std::chrono::steady_clock::now();
    if (fd >= 0) {
        pollfd watched{fd, POLLIN, 0};
        // Example: timeoutMs 20 polls 20 ms and times out below; 2000 or -1 polls 50 ms, then goes
        // into the loop.
        const int quick = timeoutMs < 0 ? kQuickMs : std::min(timeoutMs, kQuickMs);
        int n = 0;
        // Retried when a signal interrupts the poll.
        while ((n = poll(&watched, 1, quick)) < 0 && errno == EINTR) {}
        if (n != 0) return Result::Ready;  // readable (or broken: the read tells)
        if (timeoutMs >= 0 && timeoutMs <= kQuickMs) return Result::TimedOut;
    }
    auto remaining = [&](int ms) {
        const auto spent =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        // Clamped at 0. Example: the box delay of 500 after a 50 ms poll leaves 450.
        return int(std::max<int64_t>(0, ms - spent.count()));
    };

    QEventLoop loop;
    loop_ = &loop;
    // Reset because end() never overwrites GivenUp, so a give-up from an earlier wait would
    // otherwise stick.
    result_ = Result::Ready;
    auto end = [&](Result result) {
        if (result_ != Result::GivenUp) result_ = result;  // a user who gave up stays so
        loop.quit();
    };
    std::optional<QSocketNotifier> readable;
    if (fd >= 0) {
        readable.emplace(fd, QSocketNotifier::Read);
        QObject::connect(&*readable, &QSocketNotifier::activated, &loop, [&] { end(Result::Ready); });
    }
    // Nothing announces the end of a thread: it is looked for.
    QTimer look;
    if (ready) {
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            if (ready()) end(Result::Ready);
        });
        // The predicate is checked every 10 ms.
        look.start(10);
    }
    QTimer limit;
    limit.setSingleShot(true);
    if (timeoutMs >= 0) {
        QObject::connect(&limit, &QTimer::timeout, &loop, [&] { end(Result::TimedOut); });
        limit.start(remaining(timeoutMs));
    }
    framework::Dialog* source = sourceWindow_ ? sourceWindow_() : nullptr;
    // A hidden source window counts as none: the box comes up instead, and that window is not kept
    // usable.
    if (source && !source->isVisible()) source = nullptr;
    // Guarded, so a source window destroyed during the wait stops counting as usable.
    QPointer<framework::Dialog> usable = source;
    QTimer boxDelay;
    boxDelay.setSingleShot(true);
    if (!source) {
        QObject::connect(&boxDelay, &QTimer::timeout, &loop, [this] { showBox(); });
        boxDelay.start(remaining(kBoxDelayMs));
    }
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &loop,
                     [&] { end(Result::GivenUp); });
    InputGuard guard([&](QWidget* window) {
        return window && ((usable && window == usable.data()) || (box_ && window == box_.get()));
    });
    {
        // The controls are disabled before the filter goes in, and they are re-enabled at scope
        // end, after the filter is removed.
        SourceWindowHold hold(source);
        QCoreApplication::instance()->installEventFilter(&guard);
        loop.exec();
        QCoreApplication::instance()->removeEventFilter(&guard);
    }
    // The box is taken down after every wait; showBox calls Create again next time.
    if (box_) box_->DestroyWindow();
    loop_ = nullptr;
    return result_;
}

}  // namespace twain
