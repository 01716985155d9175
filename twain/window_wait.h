// Waiting on the window's thread for the scanner host, or for the end of the
// last connection, without stopping the window.
//
// An answer that comes at once (kQuickMs) is taken without more. Past that
// the window goes on while the wait lasts: it paints, its timers run, and
// the user can give up. Meanwhile the keys and clicks of every other window
// are held back (a scan window could otherwise start another connection
// inside this one), and so is a window's close. With the source's window
// open, its controls but 取消 are disabled, and its 取消 gives up; without
// it, a box with 取消 (CScanWaitBox) comes up once the wait has lasted
// kBoxDelayMs. Giving up ends the wait at once.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QPointer>

#include "framework/dialog.h"

class QEventLoop;

namespace twain {

class CScanWaitBox : public framework::Dialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 3502;
    static constexpr int kTextId = 1000;

    explicit CScanWaitBox(std::function<void()> giveUp);

protected:
    void OnCancel() override;

private:
    std::function<void()> giveUp_;
};

class CWindowWait {
public:
    static constexpr int kQuickMs = 50;
    static constexpr int kBoxDelayMs = 500;

    enum class Result { Ready, TimedOut, GivenUp };

    // The window the user still works in while waiting (the source's
    // window), null when none is open.
    using SourceWindow = std::function<framework::Dialog*()>;

    explicit CWindowWait(SourceWindow sourceWindow) : sourceWindow_(std::move(sourceWindow)) {}
    ~CWindowWait();
    CWindowWait(const CWindowWait&) = delete;
    CWindowWait& operator=(const CWindowWait&) = delete;

    // The window the box belongs to.
    void SetOwner(QWidget* owner) { owner_ = owner; }

    // Until `fd` (when >= 0) can be read or `ready` (when given) holds:
    // Ready; TimedOut once `timeoutMs` (-1: no limit) passed; GivenUp when
    // the user gave up, or at once when another wait is running.
    Result Wait(int fd, int timeoutMs, const std::function<bool()>& ready = {});
    bool Waiting() const { return loop_ != nullptr; }
    // Ends the running wait as given up.
    void GiveUp();
    // The box while it is shown, else null.
    CScanWaitBox* Box() const;

private:
    void showBox();

    SourceWindow sourceWindow_;
    QPointer<QWidget> owner_;
    QEventLoop* loop_ = nullptr;
    Result result_ = Result::Ready;
    std::unique_ptr<CScanWaitBox> box_;
};

}  // namespace twain
