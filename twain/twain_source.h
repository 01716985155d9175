// The program's connection to scanners.
//
// The scanner library (SANE's "libsane.so.1") is looked for at start-up; its
// calls run in a host process of their own (ScanHost), one per connection,
// so that no backend can crash or lock up the editor. Every library call goes
// through Call, which turns the library's status into the connection's
// result codes. The steps of an acquisition:
//
//   OpenManager (sane_init) -> OpenSource (sane_open) -> EnableSource (the
//   source's window, parent disabled) -> the user scans (MSG_XFERREADY) or
//   closes (MSG_CLOSEDSREQ), which ProcessEvent receives through the parent's
//   event filter -> TransferNative -> DisableSource, CloseSource (sane_close),
//   CloseManager (sane_exit).
//
// The transfer reads on a worker thread while the source's window shows the
// lines read; its 取消 cancels the scan. After every scan, complete or not,
// the scan is ended with sane_cancel before the device is closed.
//
// Ending waits for the backend, and a backend may take long over it or
// never come back (one that kills its reader thread in the middle of the C
// library leaves its own process stuck). So once the source's window was
// shown, the end of the connection (sane_cancel, sane_close, sane_exit) runs
// in order on a thread of its own and the editor goes on at once; the host
// ends itself after sane_exit, and one that does not answer an ending call
// within its limit is ended. The next connection waits a moment for the
// last end (kEndingWaitMs), then ends that host and starts its own. The 取消
// of a running scan, and the end of a scan too large to keep, call
// sane_cancel off the user-interface thread as well.
//
// The other calls (the library's start, the device list, opening the
// device, its options, and the waits for the last connection's end) are made
// on the window's behalf; they wait through CWindowWait, so that the window
// goes on and the user can give up (the source window's 取消, or the wait's
// box): the host is then ended, and the next connection starts a new one.
// Events of the source window that arrive meanwhile are handled after the
// wait.
//
// Nothing the host or the library says about a size is taken on trust: an
// option's value is read into a buffer of the size the caller has, the
// option count is capped (kMaxOptions), and a frame's parameters are checked
// against the largest image before anything is allocated for it.
#pragma once

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QPointer>

#include "platform/memory.h"
#include "platform/module.h"
#include "platform/window.h"
#include "twain/sane_functions.h"
#include "twain/scan_host.h"
#include "twain/twain_codes.h"
#include "twain/window_wait.h"

class QEvent;
class QWidget;

namespace twain {

class CSourceDialog;

// One option of the open device as the library describes it.
struct SourceOption {
    int index = 0;
    std::string name;
    std::string title;
    std::string description;
    SANE_Value_Type type = SANE_TYPE_BOOL;
    SANE_Unit unit = SANE_UNIT_NONE;
    SANE_Int size = 0;
    SANE_Int capabilities = 0;
    SANE_Constraint_Type constraint = SANE_CONSTRAINT_NONE;
    std::vector<std::string> strings;  // a string list
    std::vector<double> words;         // a word list (fixed values unfixed)
    double min = 0, max = 0, quant = 0;  // a range

    bool Active() const { return SANE_OPTION_IS_ACTIVE(capabilities); }
    bool Settable() const { return SANE_OPTION_IS_SETTABLE(capabilities); }
};

class CTwainSource {
public:
    // The DIB handle (the callback owns it) and the two values of Acquire.
    using TransferCallback = void (*)(MemHandle dib, intptr_t value1, intptr_t value2);

    static constexpr const char* kLibraryName = "libsane.so.1";
    // How long a new connection waits for the end of the last one before it
    // ends that one's host.
    static constexpr int kEndingWaitMs = 5000;
    // The most options of a device looked at.
    static constexpr int kMaxOptions = 512;

    CTwainSource();
    ~CTwainSource();
    CTwainSource(const CTwainSource&) = delete;
    CTwainSource& operator=(const CTwainSource&) = delete;

    // The library Load looks for (the system's scanner library by default).
    void SetLibraryName(std::string name) { libraryName_ = std::move(name); }
    // The host program (ScanHost::kProgramName in the program's directory by
    // default).
    void SetHostProgram(std::string path) {
        hostProgram_ = std::move(path);
        if (host_) host_->SetProgram(hostProgram_);
    }
    // How long the host may take over a call that ends a scan or a
    // connection (ScanHost::kDefaultEndLimitMs by default).
    void SetEndLimitMs(int ms) {
        endLimitMs_ = ms;
        if (host_) host_->SetEndLimitMs(ms);
    }
    // How long a scan may bring no byte (ScanHost::kDefaultReadLimitMs by
    // default).
    void SetReadLimitMs(int ms) {
        readLimitMs_ = ms;
        if (host_) host_->SetReadLimitMs(ms);
    }

    // Checks that the library and each of its functions are there and
    // binds the functions to the host: 1, or 0 when already bound or when
    // the library or one of its functions is missing.
    int Load();
    void Unload();
    bool IsLoaded() const { return host_ != nullptr; }
    // The process id of the running host, 0 when none runs.
    int HostProcessId() const { return host_ ? host_->ProcessId() : 0; }
    // The bound functions (callers may wrap them).
    SaneFunctions& Functions() { return sane_; }

    // Runs one library call returning a status: 0x8000 when not bound; a
    // failing status is kept as the last condition code and gives
    // TWRC_FAILURE (TWRC_CANCEL for SANE_STATUS_CANCELLED); SANE_STATUS_EOF
    // gives TWRC_XFERDONE; success clears the condition code.
    template <class F>
    int Call(F&& call) {
        if (!IsLoaded()) return kManagerNotBound;
        return Result(call());
    }
    // The same for a call without a status.
    template <class F>
    int CallVoid(F&& call) {
        if (!IsLoaded()) return kManagerNotBound;
        call();
        return Result(SANE_STATUS_GOOD);
    }
    int LastCondition() const { return lastCondition_; }

    // TWRC_FAILURE (condition SANE_STATUS_DEVICE_BUSY) when the end of the
    // last connection is still running even after its host was ended.
    int OpenManager(QWidget* window);
    int CloseManager(QWidget* window);
    // Lists the devices in the device dialog; the choice becomes the source
    // identity. TWRC_CANCEL when the user cancels or none is listed.
    int UserSelect(QWidget* window);
    // Opens the chosen device (none chosen: the first one listed).
    int OpenSource();
    int CloseSource();
    // Shows the source's window (modeless) and disables `window`.
    int EnableSource(QWidget* window);
    int DisableSource(QWidget* window);
    // OpenManager, UserSelect, CloseManager.
    int SelectSource(QWidget* window);
    // Opens the manager and the source and enables it; the transfer later
    // calls `callback`. What it opened is closed again when a step fails.
    int Acquire(QWidget* window, TransferCallback callback, intptr_t value1, intptr_t value2);
    // An event for the parent while the source is enabled: 1 when it was
    // the source's (and was handled), else 0.
    int ProcessEvent(QWidget* window, QEvent* event);
    // Scans one image and gives it to the callback (TWRC_XFERDONE);
    // TWRC_FAILURE when reading failed or the picture could not be had,
    // TWRC_CANCEL when cancelled or too large ("DIB 过大。").
    int TransferNative();
    // Ends a running transfer (the source window's 取消).
    void CancelTransfer();
    // Whether a call made on the window's behalf is waiting, and giving it
    // up (the source window's 取消).
    bool IsWaiting() const { return wait_.Waiting(); }
    void CancelWait() { wait_.GiveUp(); }
    // The wait's box while it is shown, else null.
    CScanWaitBox* WaitBox() const { return wait_.Box(); }

    bool IsManagerOpen() const { return managerOpen_; }
    bool IsSourceOpen() const { return sourceOpen_; }
    bool IsSourceEnabled() const { return sourceEnabled_; }
    bool IsTransferring() const { return transferring_; }
    // Whether the end of the last connection is still running.
    bool IsEnding() const;
    // Lines read so far by the running transfer.
    int LinesRead() const { return linesRead_; }
    const SourceIdentity& Identity() const { return identity_; }
    void SetIdentity(SourceIdentity identity) { identity_ = std::move(identity); }
    // Set when the user closed the source's window: the parent goes to the
    // front. Reading clears it.
    bool TakeBringToFront();
    // The source's window while enabled, else null; message boxes shown
    // while the parent is disabled belong to it.
    CSourceDialog* SourceDialog() const;
    WinHandle MessageOwner() const;

    // Options of the open device.
    int OptionCount(int* count);
    std::optional<SourceOption> FindOption(const std::string& name);
    std::optional<SourceOption> Option(int index);
    // The option's value as text ("yes"/"no" for a switch); empty when it
    // cannot be read.
    std::string OptionText(const SourceOption& option);
    // Sets an option from text (numbers for numbers, "yes"/"no" or 1/0 for
    // a switch); a result code.
    int SetOptionText(const std::string& name, const std::string& text);

private:
    int Result(SANE_Status status);
    // The host's wait on the window's thread (ScanHost::WindowWait).
    bool WaitForHost(int fd, int timeoutMs);
    // Waits for the ending thread up to `ms` without stopping the window:
    // true (and joined) when it is over, false while it is still running or
    // when the user gave up.
    bool WaitForEnding(int ms);
    void CloseConnection();
    // Hands the open device and library to the ending thread (see above):
    // sane_cancel when `cancelScan`, sane_close, sane_exit.
    void EndConnection(bool cancelScan);
    // Waits for the ending thread up to `ms`: true (and joined) when it is
    // over, false while it is still running.
    bool EndingOver(int ms);
    // Ends the running scan (sane_cancel) on a thread of its own, once.
    void InterruptScan();
    int FirstDevice(SourceIdentity* identity);

    std::string libraryName_ = kLibraryName;
    std::string hostProgram_;
    int endLimitMs_ = ScanHost::kDefaultEndLimitMs;
    std::shared_ptr<ScanHost> host_;
    ModHandle library_ = nullptr;  // looked at by Load
    SaneFunctions sane_;
    SANE_Handle device_ = nullptr;
    int managerOpen_ = 0;
    int sourceOpen_ = 0;
    int sourceEnabled_ = 0;
    SourceIdentity identity_;
    int readLimitMs_ = ScanHost::kDefaultReadLimitMs;
    std::atomic<int> lastCondition_{0};
    TransferCallback callback_ = nullptr;
    intptr_t value1_ = 0;
    intptr_t value2_ = 0;
    bool bringToFront_ = false;
    bool transferring_ = false;
    std::atomic<int> linesRead_{0};
    std::atomic<bool> cancelRequested_{false};
    QPointer<QWidget> parent_;
    std::unique_ptr<CSourceDialog> dialog_;
    CWindowWait wait_;
    std::vector<int> deferredEvents_;  // of the source window, during a wait
    // The 取消 of a running scan (sane_cancel) and the end of the connection.
    std::thread interrupt_;
    std::thread ending_;
    std::future<void> endingDone_;  // ready when the ending thread is over
};

}  // namespace twain
