// Scanning through the real scanner library with its "test" backend.
//
// SaneTestBackend gives the library a private configuration holding that
// backend alone (devices test:0 and test:1); ScanImage runs the library's own
// front end, scanimage, with the same options as the yardstick; SaneRecorder
// logs the library calls of a connection and can fail one of them.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QStringList>

#include "platform/memory.h"
#include "twain/twain_source.h"

namespace kvtest {

// The library reads its configuration folder once per process: one folder
// serves the whole test run (SANE_CONFIG_DIR stays set).
class SaneTestBackend {
public:
    SaneTestBackend();
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// A picture as rows of colours, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
    bool operator==(const Picture&) const = default;
};

// scanimage's PNM output (16-bit samples by their high byte) for device
// test:0 with these options; an empty picture when it failed. scanimage
// writes the lines as the device sends them: with pixels lost at the end of
// each line (`lostPixels`) its rows are that much longer than its header
// says.
Picture ScanImage(const QStringList& options, int lostPixels = 0);
// A DIB's pixels through its colour table; empty when the block is refused.
Picture DibPicture(MemHandle dib);
// The picture's top-left width x height part.
Picture Crop(const Picture& picture, int width, int height);

// A limit for a whole scan: when it passes before the scan is over, every
// thread's stack of this process and of its scanner hosts is printed (gdb)
// and the run ends there (abort), instead of waiting for ever.
class ScanLimit {
public:
    static constexpr int kLimitMs = 120000;
    explicit ScanLimit(int ms = kLimitMs);
    ~ScanLimit();
    ScanLimit(const ScanLimit&) = delete;
    ScanLimit& operator=(const ScanLimit&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable over_;
    bool done_ = false;
    std::thread watch_;
};

// Logs each call ("sane_start", ...; a read that ends the frame as "EOF";
// reads in a row once; from any thread) and fails the call named `failName` with
// `failStatus` (the next `failCount` times).
//
// It also keeps the test backend clear of its own fault: the backend ends a
// scan (in the read that brings the frame's last byte, or in sane_cancel) by
// killing its reader thread asynchronously, and a reader killed while it
// allocates or frees memory (as it starts and as it ends) keeps a lock of
// the C library for ever, so that the join after it never returns and the
// scanner host is ended after its limit. Before passing a read or
// sane_cancel on, the recorder waits until each reader of the scan is over
// or asleep writing into its pipe (the pipe full: more data is to come, so
// the read cannot end the frame). The program's own side of that fault is
// tested with HoldCancel and with a backend whose calls never come back
// (fake_scanner.cpp).
class SaneRecorder {
public:
    // Wraps the connection's functions; the connection's host is the one
    // built with the tests.
    void Wrap(twain::CTwainSource& source);
    std::vector<std::string> calls;
    std::string failName;
    SANE_Status failStatus = SANE_STATUS_IO_ERROR;
    int failCount = 1;
    // A failing sane_read finds no memory instead (std::bad_alloc on the
    // thread that reads).
    bool readFindsNoMemory = false;
    // A pause before each read: a slow device.
    int readPauseMs = 0;
    // Whether the test backend's fault is kept clear of (off for another
    // backend).
    bool guardTestBackend = true;
    // A backend whose sane_cancel does not come back (its reader never
    // ends): from HoldCancel on, sane_cancel waits until ReleaseCancel, or
    // a minute at most so that a run that waits for it ends (and fails).
    void HoldCancel();
    void ReleaseCancel();
    // Whether a sane_cancel is waiting in the hold now.
    bool CancelHeld();

private:
    void log(const std::string& name);
    std::mutex mutex_;
    bool fails(const std::string& name);
    // Waits until the backend's reader threads are quiet (see above).
    void letTheReadersBe();
    // The scan started last: the backend's threads it started.
    std::vector<int> readers_;
    int readersProcess_ = 0;  // the host they run in
    std::condition_variable released_;
    bool hold_ = false;
    int held_ = 0;
};

std::string Joined(const std::vector<std::string>& calls);

}  // namespace kvtest
