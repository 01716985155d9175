// The scanner library at arm's length: its functions run in a process of
// their own (kavolt-scan-host, scan_host_main.cpp), started by sane_init and
// ended after sane_exit.
//
// A backend may crash, kill its own threads in the middle of the C library
// or never come back from a call; in the host none of that can take the
// editor with it. A crashed host fails the calls that wait on it (and every
// later one) with SANE_STATUS_IO_ERROR, and so does a host that was ended:
// one that took too long, one whose answer the editor refused (cut off,
// larger than any message, or not the answer its request asks for: its
// stream can no longer be trusted to be in step) and one whose wait the user
// cancelled.
//
// Calls that end a scan or a connection (sane_cancel, sane_close,
// sane_exit), and a scan's start or read still waiting after its scan was
// cancelled, or a read after its frame's last promised byte came, get
// EndLimitMs; a host that takes longer is ended (a frame that came whole then
// ends as if the library had said so). A scan's start waits as long as the
// device takes (the lamp, the paper); its reads as long as bytes keep coming:
// one that brings no byte for ReadLimitMs after the start or the last byte
// ends the host. Every other call gets kCallLimitMs.
//
// Calls made on the window's thread (SetWindowWait) wait through the
// window's wait, which keeps the window going and can be cancelled.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "twain/sane_functions.h"
#include "twain/sane_wire.h"

namespace twain {

class ScanHost : public std::enable_shared_from_this<ScanHost> {
public:
    static constexpr const char* kProgramName = "kavolt-scan-host";
    static constexpr int kDefaultEndLimitMs = 10000;
    // How long a starting host may take to load the library, and any call
    // but a scan's start and reads.
    static constexpr int kStartLimitMs = 60000;
    static constexpr int kCallLimitMs = 60000;
    static constexpr int kDefaultReadLimitMs = 60000;

    // How a call made on the window's thread waits for its answer: until
    // `fd` can be read (true), or `timeoutMs` (-1: none) passed or the user
    // gave up (false; the host is then ended).
    using WindowWait = std::function<bool(int fd, int timeoutMs)>;

    // `library` as the dynamic loader finds it; `program` the host's path.
    static std::shared_ptr<ScanHost> Create(std::string library, std::string program);
    ~ScanHost();
    ScanHost(const ScanHost&) = delete;
    ScanHost& operator=(const ScanHost&) = delete;

    // The library's functions as requests to the host; each keeps the host
    // alive.
    SaneFunctions Functions();
    // Ends the running host at once.
    void Abandon();
    // The running host's process id; 0 when none runs.
    int ProcessId() const;
    void SetEndLimitMs(int ms) { endLimitMs_ = ms; }
    void SetReadLimitMs(int ms) { readLimitMs_ = ms; }
    // The wait of calls made from now on on the calling thread (the
    // window's); set once, before the first call.
    void SetWindowWait(WindowWait wait);
    // The host program the next connection starts.
    void SetProgram(std::string program);

private:
    struct Process;
    struct Answer;

    ScanHost(std::string library, std::string program);
    std::shared_ptr<Process> Spawn();
    std::shared_ptr<Process> Current() const;
    // Sends a request and waits for its answer; false when the host is gone
    // or was ended, or the answer was refused, or `limitMs` (>= 0) passed,
    // or the window's wait was given up (in each case the host is ended). A
    // scan's start and reads (`scanCall`) are also bound by the limit a
    // cancel of their scan set.
    bool Exchange(Process& p, bool cancelChannel, const wire::Writer& request, std::string* answer,
                  int limitMs, bool scanCall = false);
    // Exchange with the running host on the requests' socket, the answer's
    // status read; false when none runs or the exchange failed.
    bool Ask(const wire::Writer& request, int limitMs, Answer* answer, bool scanCall = false);
    // An answer that is not what its request asks for: its host is ended.
    static SANE_Status Refused(const Answer& answer);

    SANE_Status Init(SANE_Int* version);
    void Exit();
    SANE_Status GetDevices(const SANE_Device*** list, SANE_Bool local);
    SANE_Status Open(SANE_String_Const name, SANE_Handle* handle);
    void Close(SANE_Handle handle);
    const SANE_Option_Descriptor* GetOption(SANE_Handle handle, SANE_Int option);
    SANE_Status Control(SANE_Handle handle, SANE_Int option, SANE_Action action, void* value, SANE_Int* info);
    SANE_Status GetParameters(SANE_Handle handle, SANE_Parameters* parameters);
    SANE_Status Start(SANE_Handle handle);
    SANE_Status Read(SANE_Handle handle, SANE_Byte* data, SANE_Int max, SANE_Int* length);
    void Cancel(SANE_Handle handle);

    const std::string library_;
    std::string program_;  // under processMutex_
    std::atomic<int> endLimitMs_{kDefaultEndLimitMs};
    std::atomic<int> readLimitMs_{kDefaultReadLimitMs};
    WindowWait windowWait_;
    std::thread::id windowThread_;
    bool windowCallWaiting_ = false;  // on the window's thread only
    // The frame being read: the bytes its parameters promise (-1 when not
    // known) and those read so far.
    std::atomic<int64_t> frameBytes_{-1};
    std::atomic<int64_t> bytesRead_{0};
    // When the scan started or its last byte came.
    std::atomic<std::chrono::steady_clock::time_point> lastByte_{};

    mutable std::mutex processMutex_;
    std::shared_ptr<Process> process_;

    // What the library's pointers point to, kept as the library keeps them:
    // the device list until the next listing, a descriptor until its
    // device is closed.
    std::mutex listsMutex_;
    std::vector<wire::DeviceText> deviceTexts_;
    std::vector<SANE_Device> devices_;
    std::vector<const SANE_Device*> deviceList_;
    std::map<std::pair<uintptr_t, SANE_Int>, std::unique_ptr<wire::OwnedOption>> options_;
};

}  // namespace twain
