// A real X server (Xvfb) with a window manager (openbox) for the tests of
// what only shows under one: focus and activation, stacking of modal
// windows, frame geometry and captions, shortcuts that clash, real timers.
//
// The X test main (x11_main.cpp) starts one session for the whole test
// binary before the QApplication, on a display Xvfb picks itself, with the
// run's own HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR, and runs Qt on the
// xcb platform there. Without Xvfb, openbox or the X tools, or when the
// window manager does not come up, the run goes on offscreen and every test
// that needs the session fails with the reason (KVT_REQUIRE_X), or skips in
// a developer's own run: KAVOLT_X_TESTS=optional in the environment.
// The test command (scripts/test.sh) and CI never set it.
//
// Xvfb and openbox end with the test binary however it ends.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QPoint>
#include <QString>
#include <QStringList>

#include "test_support.h"

class QWidget;

namespace kvtest {

class XSession {
public:
    XSession() = default;
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Starts Xvfb and openbox and sets DISPLAY; false (with Why()) when a
    // program is missing or does not start in time.
    bool Start();
    // Waits (with the Qt event loop running) until the window manager has
    // taken the screen; call once the QApplication exists.
    bool WaitForWindowManager();
    void Stop();
    bool Ready() const { return ready_; }
    const std::string& Why() const { return why_; }
    pid_t ServerPid() const { return xvfb_; }
    pid_t WindowManagerPid() const { return openbox_; }

private:
    pid_t xvfb_ = -1;
    pid_t openbox_ = -1;
    bool ready_ = false;
    std::string why_;
};

// The session of the run; only the X test main makes one.
XSession& RunXSession();

// Keeps the event loop turning until `done` holds or `ms` pass. The limits
// are generous: a busy machine is slow, never wrong.
bool WaitUntil(const std::function<bool()>& done, int ms = 10000);
// Delivers what the X server holds for us (a round trip) and lets the idle
// work run once: before a check that something did NOT happen.
void SyncWithX();
// Runs a program of the session (xdotool, xprop) with the event loop
// turning, so that this process answers the X requests it causes; its
// standard output, or a null string when it failed or took too long.
QString RunXTool(const QString& program, const QStringList& arguments, int ms = 10000);
// Sends keys through the X server to the window that has the focus, as a
// user's keyboard would ("ctrl+w", "4 5", "Tab"). Returns once xdotool has
// sent them: the caller waits for what they should do.
bool XKeys(const QString& keys);
// The window manager's stacking order (bottom first) of the managed
// windows.
std::vector<unsigned long> StackingOrder();
// The window manager's active window.
unsigned long ActiveXWindow();
// Whether the X window of `widget` is mapped and viewable.
bool IsViewable(QWidget* widget);
// Whether the window manager has framed and placed the top-level `widget`
// and Qt knows where: its frame margins are known and its position on the
// screen is the X server's. Screen points taken from it are then right.
bool IsPlaced(QWidget* widget);
// The top left of the window manager's frame of `widget` as the X server
// has it (the client's place less the frame extents); null when unknown.
std::optional<QPoint> FrameTopLeftOnScreen(QWidget* widget);

}  // namespace kvtest

#define KVT_REQUIRE_X()                                                                        \
    do {                                                                                       \
        if (!::kvtest::RunXSession().Ready())                                                  \
            KVT_X_UNAVAILABLE("no X server with a window manager: " + ::kvtest::RunXSession().Why()); \
    } while (0)
