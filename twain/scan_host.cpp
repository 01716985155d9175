#include "twain/scan_host.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>

extern char** environ;

namespace twain {

using Clock = std::chrono::steady_clock;
using wire::Op;
using wire::Reader;
using wire::Writer;

// One run of the host. It is ended and reaped when the last caller lets go,
// so that its process id is never signalled after it was reaped. Once ended,
// it is asked nothing more.
struct ScanHost::Process {
    pid_t pid = 0;
    int requests = -1;
    int cancels = -1;
    int wake = -1;  // rings when the scan calls' limit changes
    std::atomic<bool> ended{false};
    std::mutex requestMutex;
    std::mutex cancelMutex;
    std::mutex limitMutex;
    // Set by a cancel: every later scan call of this host (a connection
    // scans once) is bound by it.
    std::optional<Clock::time_point> readLimit;

    ~Process() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
        }
        for (int fd : {requests, cancels, wake})
            if (fd >= 0) close(fd);
    }
    void End() {
        ended = true;
        if (pid > 0) kill(pid, SIGKILL);
    }
    void SetReadLimit(std::optional<Clock::time_point> limit) {
        {
            std::lock_guard lock(limitMutex);
            readLimit = limit;
        }
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(wake, &one, sizeof one);
    }
};

namespace {

SANE_Handle HandleOf(uint32_t number) { return reinterpret_cast<SANE_Handle>(uintptr_t(number)); }
uint32_t NumberOf(SANE_Handle handle) { return uint32_t(reinterpret_cast<uintptr_t>(handle)); }

// A socket end for the host, above the descriptors it is given (3 and 4),
// so that placing one cannot overwrite the other.
bool MoveAboveFour(int* fd) {
    if (*fd > 4) return true;
    int moved = fcntl(*fd, F_DUPFD_CLOEXEC, 5);
    close(*fd);
    *fd = moved;
    return moved >= 0;
}

bool SocketPair(int ends[2]) {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
    if (MoveAboveFour(&ends[0]) && MoveAboveFour(&ends[1])) return true;
    for (int i = 0; i < 2; ++i)
        if (ends[i] >= 0) close(ends[i]);
    return false;
}

}  // namespace

std::shared_ptr<ScanHost> ScanHost::Create(std::string library, std::string program) {
    return std::shared_ptr<ScanHost>(new ScanHost(std::move(library), std::move(program)));
}

ScanHost::ScanHost(std::string library, std::string program)
    : library_(std::move(library)), program_(std::move(program)) {}

ScanHost::~ScanHost() = default;

std::shared_ptr<ScanHost::Process> ScanHost::Current() const {
    std::lock_guard lock(processMutex_);
    return process_;
}

int ScanHost::ProcessId() const {
    std::shared_ptr<Process> p = Current();
    return p ? p->pid : 0;
}

void ScanHost::SetProgram(std::string program) {
    std::lock_guard lock(processMutex_);
    program_ = std::move(program);
}

void ScanHost::Abandon() {
    if (std::shared_ptr<Process> p = Current()) p->End();
}

std::shared_ptr<ScanHost::Process> ScanHost::Spawn() {
    int requests[2], cancels[2];
    if (!SocketPair(requests)) return nullptr;
    if (!SocketPair(cancels)) {
        close(requests[0]);
        close(requests[1]);
        return nullptr;
    }
    auto p = std::make_shared<Process>();
    p->requests = requests[0];
    p->cancels = cancels[0];
    p->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, requests[1], 3);
    posix_spawn_file_actions_adddup2(&actions, cancels[1], 4);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::string program;
    {
        std::lock_guard lock(processMutex_);
        program = program_;
    }
    char* argv[] = {program.data(), const_cast<char*>(library_.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(requests[1]);
    close(cancels[1]);
    if (spawned != 0 || p->wake < 0) {
        if (spawned == 0) p->pid = pid;
        return nullptr;
    }
    p->pid = pid;
    // Its first answer: whether it holds the library.
    std::string answer;
    Reader r(answer);
    uint32_t bound = 1;
    if (!Exchange(*p, false, Writer(), &answer, kStartLimitMs) || !r.U32(&bound) || bound != 0) return nullptr;
    return p;
}

void ScanHost::SetWindowWait(WindowWait wait) {
    windowWait_ = std::move(wait);
    windowThread_ = std::this_thread::get_id();
}

bool ScanHost::Exchange(Process& p, bool cancelChannel, const Writer& request, std::string* answer,
                        int limitMs, bool scanCall) {
    const bool onWindow = windowWait_ && std::this_thread::get_id() == windowThread_;
    // A call made while the window waits for another (from an event the wait
    // let through) would wait for the lock its own thread holds.
    if (p.ended || (onWindow && windowCallWaiting_)) return false;
    const int fd = cancelChannel ? p.cancels : p.requests;
    std::lock_guard lock(cancelChannel ? p.cancelMutex : p.requestMutex);
    // An empty request sends nothing: the host's first message comes by itself.
    if (!request.Data().empty() && !wire::SendMessage(fd, request.Data())) {
        p.End();
        return false;
    }
    const Clock::time_point sent = Clock::now();
    auto timeoutMs = [&]() -> int {
        std::optional<Clock::time_point> limit;
        if (limitMs >= 0) limit = sent + std::chrono::milliseconds(limitMs);
        if (scanCall) {
            std::lock_guard limitLock(p.limitMutex);
            if (p.readLimit && (!limit || *p.readLimit < *limit)) limit = p.readLimit;
        }
        if (!limit) return -1;
        return int(std::clamp<int64_t>(
            std::chrono::ceil<std::chrono::milliseconds>(*limit - Clock::now()).count(), 0, INT32_MAX));
    };
    auto wait = [&](int socket) {
        if (onWindow) {
            // Scan calls never run here: no cancel can change the limit.
            windowCallWaiting_ = true;
            const bool readable = windowWait_(socket, timeoutMs());
            windowCallWaiting_ = false;
            return readable;
        }
        for (;;) {
            pollfd fds[2] = {{socket, POLLIN, 0}, {p.wake, POLLIN, 0}};
            const int n = poll(fds, scanCall ? 2 : 1, timeoutMs());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;  // it took too long
            if (fds[0].revents) return true;  // data, or the end that read() then sees
            uint64_t rings = 0;
            [[maybe_unused]] ssize_t drained = read(p.wake, &rings, sizeof rings);
        }
    };
    std::string ignored;
    if (wire::ReceiveMessage(fd, answer ? answer : &ignored, wait)) return true;
    // Too late, given up, gone, or a message refused: in each case the
    // stream is out of step, and the host goes.
    p.End();
    return false;
}

SaneFunctions ScanHost::Functions() {
    std::shared_ptr<ScanHost> self = shared_from_this();
    SaneFunctions f;
    f.init = [self](SANE_Int* version, SANE_Auth_Callback) { return self->Init(version); };
    f.exit = [self] { self->Exit(); };
    f.get_devices = [self](const SANE_Device*** list, SANE_Bool local) { return self->GetDevices(list, local); };
    f.open = [self](SANE_String_Const name, SANE_Handle* handle) { return self->Open(name, handle); };
    f.close = [self](SANE_Handle handle) { self->Close(handle); };
    f.get_option_descriptor = [self](SANE_Handle handle, SANE_Int option) { return self->GetOption(handle, option); };
    f.control_option = [self](SANE_Handle handle, SANE_Int option, SANE_Action action, void* value,
                              SANE_Int* info) { return self->Control(handle, option, action, value, info); };
    f.get_parameters = [self](SANE_Handle handle, SANE_Parameters* p) { return self->GetParameters(handle, p); };
    f.start = [self](SANE_Handle handle) { return self->Start(handle); };
    f.read = [self](SANE_Handle handle, SANE_Byte* data, SANE_Int max, SANE_Int* length) {
        return self->Read(handle, data, max, length);
    };
    f.cancel = [self](SANE_Handle handle) { self->Cancel(handle); };
    return f;
}

// An answer of the host: the status every answer starts with, then what the
// request returns.
struct ScanHost::Answer {
    std::shared_ptr<Process> process;  // the host that answered
    std::string data;
    Reader reader{data};
    uint32_t status = SANE_STATUS_IO_ERROR;
    // Only a status came: the host turned the request down.
    bool TurnedDown() const { return status == SANE_STATUS_INVAL && reader.AtEnd(); }
};

bool ScanHost::Ask(const Writer& request, int limitMs, Answer* answer, bool scanCall) {
    answer->process = Current();
    if (!answer->process || !Exchange(*answer->process, false, request, &answer->data, limitMs, scanCall))
        return false;
    if (answer->reader.U32(&answer->status)) return true;
    Refused(*answer);
    return false;
}

SANE_Status ScanHost::Refused(const Answer& answer) {
    if (answer.process) answer.process->End();
    return SANE_STATUS_IO_ERROR;
}

SANE_Status ScanHost::Init(SANE_Int* version) {
    // Every connection has a host of its own; one still running goes.
    std::shared_ptr<Process> previous;
    {
        std::lock_guard lock(processMutex_);
        previous = std::move(process_);
    }
    previous.reset();
    {
        std::lock_guard lock(listsMutex_);
        options_.clear();
    }
    std::shared_ptr<Process> p = Spawn();
    if (!p) return SANE_STATUS_IO_ERROR;
    {
        std::lock_guard lock(processMutex_);
        process_ = p;
    }
    Answer a;
    int32_t v = 0;
    if (!Ask(Writer(Op::Init), kCallLimitMs, &a)) return SANE_STATUS_IO_ERROR;
    if (!a.reader.I32(&v)) return Refused(a);
    if (version) *version = v;
    return SANE_Status(a.status);
}

void ScanHost::Exit() {
    std::shared_ptr<Process> p;
    {
        std::lock_guard lock(processMutex_);
        p = std::move(process_);
    }
    if (!p) return;
    Exchange(*p, false, Writer(Op::Exit), nullptr, endLimitMs_);
    // The host ends after its answer; releasing it reaps it.
}

SANE_Status ScanHost::GetDevices(const SANE_Device*** list, SANE_Bool local) {
    Answer a;
    uint32_t count = 0;
    if (!Ask(Writer(Op::GetDevices).U32(local ? 1 : 0), kCallLimitMs, &a)) return SANE_STATUS_IO_ERROR;
    if (!a.reader.U32(&count) || count > wire::kMaxList) return Refused(a);
    std::vector<wire::DeviceText> texts(count);
    for (wire::DeviceText& t : texts)
        if (!wire::GetDevice(a.reader, &t)) return Refused(a);
    std::lock_guard lock(listsMutex_);
    deviceTexts_ = std::move(texts);
    devices_.clear();
    for (const wire::DeviceText& t : deviceTexts_)
        devices_.push_back({t.name.c_str(), t.vendor.c_str(), t.model.c_str(), t.type.c_str()});
    deviceList_.clear();
    for (const SANE_Device& d : devices_) deviceList_.push_back(&d);
    deviceList_.push_back(nullptr);
    if (list) *list = deviceList_.data();
    return SANE_Status(a.status);
}

SANE_Status ScanHost::Open(SANE_String_Const name, SANE_Handle* handle) {
    Answer a;
    uint32_t number = 0;
    if (!Ask(Writer(Op::Open).Text(name), kCallLimitMs, &a)) return SANE_STATUS_IO_ERROR;
    if (!a.reader.U32(&number)) return Refused(a);
    if (handle) *handle = HandleOf(number);
    return SANE_Status(a.status);
}

void ScanHost::Close(SANE_Handle handle) {
    {
        std::lock_guard lock(listsMutex_);
        const uintptr_t key = uintptr_t(NumberOf(handle));
        std::erase_if(options_, [&](const auto& entry) { return entry.first.first == key; });
    }
    Answer a;
    Ask(Writer(Op::Close).U32(NumberOf(handle)), endLimitMs_, &a);
}

const SANE_Option_Descriptor* ScanHost::GetOption(SANE_Handle handle, SANE_Int option) {
    Answer a;
    if (!Ask(Writer(Op::GetOption).U32(NumberOf(handle)).I32(option), kCallLimitMs, &a) ||
        a.status != SANE_STATUS_GOOD)
        return nullptr;
    std::lock_guard lock(listsMutex_);
    // The same place each time: the caller's pointer stays good.
    std::unique_ptr<wire::OwnedOption>& owned = options_[{uintptr_t(NumberOf(handle)), option}];
    if (!owned) owned = std::make_unique<wire::OwnedOption>();
    if (!wire::GetOption(a.reader, owned.get())) {
        owned->descriptor = {};
        return nullptr;
    }
    return &owned->descriptor;
}

SANE_Status ScanHost::Control(SANE_Handle handle, SANE_Int option, SANE_Action action, void* value,
                              SANE_Int* info) {
    if (action != SANE_ACTION_GET_VALUE && action != SANE_ACTION_SET_VALUE && action != SANE_ACTION_SET_AUTO)
        return SANE_STATUS_INVAL;
    // The caller's value is as large as the option said when the caller
    // read it (the descriptor kept here, bounded by wire::kMaxValue); the
    // option count is one word whatever its descriptor says.
    std::optional<size_t> size;
    if (option == 0) size = sizeof(SANE_Word);
    if (!size) {
        std::lock_guard lock(listsMutex_);
        auto known = options_.find({uintptr_t(NumberOf(handle)), option});
        if (known != options_.end()) size = size_t(known->second->descriptor.size);
    }
    if (!size) {
        const SANE_Option_Descriptor* d = GetOption(handle, option);
        if (!d) return SANE_STATUS_INVAL;
        size = size_t(d->size);
    }
    const bool carriesValue = action != SANE_ACTION_SET_AUTO && value;
    Writer request(Op::Control);
    request.U32(NumberOf(handle)).I32(option).U32(action);
    request.Bytes(value, action == SANE_ACTION_SET_VALUE && carriesValue ? *size : 0);
    Answer a;
    std::string returned;
    int32_t gotInfo = 0;
    if (!Ask(request, kCallLimitMs, &a)) return SANE_STATUS_IO_ERROR;
    if (a.TurnedDown()) return SANE_STATUS_INVAL;
    if (!a.reader.I32(&gotInfo) || !a.reader.Bytes(&returned, wire::kMaxValue)) return Refused(a);
    if (carriesValue) std::memcpy(value, returned.data(), std::min(*size, returned.size()));
    if (info) *info = gotInfo;
    return SANE_Status(a.status);
}

SANE_Status ScanHost::GetParameters(SANE_Handle handle, SANE_Parameters* parameters) {
    Answer a;
    SANE_Parameters got{};
    if (!Ask(Writer(Op::GetParameters).U32(NumberOf(handle)), kCallLimitMs, &a)) return SANE_STATUS_IO_ERROR;
    if (a.TurnedDown()) return SANE_STATUS_INVAL;
    if (!wire::GetParameters(a.reader, &got)) return Refused(a);
    if (parameters) *parameters = got;
    if (a.status == SANE_STATUS_GOOD)
        frameBytes_ = got.lines > 0 && got.bytes_per_line > 0 ? int64_t(got.lines) * got.bytes_per_line : -1;
    return SANE_Status(a.status);
}

SANE_Status ScanHost::Start(SANE_Handle handle) {
    frameBytes_ = -1;
    bytesRead_ = 0;
    Answer a;
    const bool answered = Ask(Writer(Op::Start).U32(NumberOf(handle)), -1, &a, true);
    lastByte_ = Clock::now();  // the device is going: bytes are due from now on
    if (!answered) return SANE_STATUS_IO_ERROR;
    return SANE_Status(a.status);
}

SANE_Status ScanHost::Read(SANE_Handle handle, SANE_Byte* data, SANE_Int max, SANE_Int* length) {
    if (length) *length = 0;
    if (max < 0) return SANE_STATUS_IO_ERROR;
    const uint32_t asked = std::min<uint32_t>(uint32_t(max), wire::kMaxRead);
    // Once the frame has come whole, only its end is due: a backend that
    // does not say so within the limit (one that hangs ending its reader)
    // is ended, and the frame ends with what came. Before that, a backend
    // that brings no byte for the read limit is taken for dead the same way,
    // and the frame is lost.
    const bool frameWhole = frameBytes_ >= 0 && bytesRead_ >= frameBytes_;
    int limitMs = endLimitMs_;
    if (!frameWhole) {
        const auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastByte_.load());
        limitMs = int(std::max<int64_t>(0, readLimitMs_ - quiet.count()));
    }
    Answer a;
    std::string bytes;
    if (!Ask(Writer(Op::Read).U32(NumberOf(handle)).U32(asked), limitMs, &a, true))
        return frameWhole ? SANE_STATUS_EOF : SANE_STATUS_IO_ERROR;
    if (a.TurnedDown()) return SANE_STATUS_INVAL;
    if (!a.reader.Bytes(&bytes, asked)) return Refused(a);
    if (!bytes.empty()) lastByte_ = Clock::now();
    bytesRead_ += int64_t(bytes.size());
    if (data && !bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    if (length) *length = SANE_Int(bytes.size());
    return SANE_Status(a.status);
}

void ScanHost::Cancel(SANE_Handle handle) {
    std::shared_ptr<Process> p = Current();
    if (!p) return;
    Exchange(*p, true, Writer(Op::Cancel).U32(NumberOf(handle)), nullptr, endLimitMs_);
    // A read still waiting now has its limit too.
    p->SetReadLimit(Clock::now() + std::chrono::milliseconds(endLimitMs_));
}

}  // namespace twain
