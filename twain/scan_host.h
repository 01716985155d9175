// The scanner library at arm's length: its functions run in a process of
// their own (kavolt-scan-host, scan_host_main.cpp), started by sane_init and
// ended after sane_exit.
//
// A backend may crash, kill its own threads in the middle of the C library
// or never come back from a call; in the host none of that can take the
// editor with it. A crashed host fails the calls that wait on it (and every
// later one) with SANE_STATUS_IO_ERROR. Calls that end a scan or a
// connection (sane_cancel, sane_close, sane_exit), and a read still waiting
// after its scan was cancelled, or after its frame's last promised byte came,
// get EndLimitMs; a host that takes longer is ended (a frame that came whole
// then ends as if the library had said so). A scan's start and its reads wait as long as the device takes;
// every other call gets kCallLimitMs.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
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
    // The host program the next connection starts.
    void SetProgram(std::string program);

private:
    struct Process;
    struct Answer;

    ScanHost(std::string library, std::string program);
    std::shared_ptr<Process> Spawn();
    std::shared_ptr<Process> Current() const;
    // Sends a request and waits for its answer; false when the host is gone,
    // the answer makes no sense, or `limitMs` (>= 0) passed (the host is then
    // ended). A read is also bound by the limit a cancel of its scan set.
    bool Exchange(Process& p, bool cancelChannel, const wire::Writer& request, std::string* answer,
                  int limitMs, bool isRead = false);
    // Exchange with the running host on the requests' socket, the answer's
    // status read; false when none runs or the exchange failed.
    bool Ask(const wire::Writer& request, int limitMs, Answer* answer, bool isRead = false);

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
    // The frame being read: the bytes its parameters promise (-1 when not
    // known) and those read so far.
    std::atomic<int64_t> frameBytes_{-1};
    std::atomic<int64_t> bytesRead_{0};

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
