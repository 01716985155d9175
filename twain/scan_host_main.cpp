// kavolt-scan-host: holds the scanner library for the editor.
//
//   kavolt-scan-host <library>
//
// The editor starts it for each scanner connection, with the requests on
// descriptor 3 and the cancels on descriptor 4 (a scan is cancelled while a
// read waits on descriptor 3). Whatever the library does, the editor's
// process is not touched: a backend that crashes, or leaves a lock of the C
// library held, or never comes back from a call, ends this process alone, and
// the editor ends it when it waits too long. The host ends as soon as the
// editor's end of the requests' socket closes (the editor let it go, or
// ended in any way), even in the middle of a library call; so it lives as
// long as the editor, whichever of the editor's threads started it.
//
// First it sends one message: 0 when the library and its functions are
// there, else 1. Every answer after that starts with a status. Device
// handles travel as small numbers from 1 on; a request for a number that is
// not an open device, or one that makes no sense, is answered with the
// status SANE_STATUS_INVAL alone.
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "twain/sane_functions.h"
#include "twain/sane_wire.h"

namespace {

using namespace twain;
using wire::Op;
using wire::Reader;
using wire::Writer;

constexpr int kRequests = 3;
constexpr int kCancels = 4;

SaneFunctions sane;

// The open devices by number (index + 1); null once closed.
std::mutex devicesMutex;
std::vector<SANE_Handle> devices;

SANE_Handle Device(uint32_t number) {
    std::lock_guard lock(devicesMutex);
    return number >= 1 && number <= devices.size() ? devices[number - 1] : nullptr;
}

uint32_t AddDevice(SANE_Handle handle) {
    std::lock_guard lock(devicesMutex);
    devices.push_back(handle);
    return uint32_t(devices.size());
}

void Reply(const Writer& w) {
    if (!wire::SendMessage(kRequests, w.Data())) _exit(0);
}

void Refuse() { Reply(Writer().U32(SANE_STATUS_INVAL)); }

// One request; false when the message makes no sense.
bool Serve(const std::string& message) {
    Reader r(message);
    uint32_t op = 0;
    if (!r.U32(&op)) return false;
    Writer w;
    switch (Op(op)) {
    case Op::Init: {
        SANE_Int version = 0;
        w.U32(sane.init(&version, nullptr)).I32(version);
        break;
    }
    case Op::Exit:
        sane.exit();
        Reply(w.U32(0));
        _exit(0);
    case Op::GetDevices: {
        uint32_t local = 0;
        if (!r.U32(&local)) return false;
        const SANE_Device** list = nullptr;
        SANE_Status status = sane.get_devices(&list, local ? SANE_TRUE : SANE_FALSE);
        uint32_t count = 0;
        if (status == SANE_STATUS_GOOD)
            while (list && list[count] && count < wire::kMaxList) ++count;
        w.U32(status).U32(count);
        for (uint32_t i = 0; i < count; ++i) wire::PutDevice(w, *list[i]);
        break;
    }
    case Op::Open: {
        std::string name;
        bool isNull = false;
        if (!r.Text(&name, &isNull)) return false;
        SANE_Handle handle = nullptr;
        SANE_Status status = sane.open(isNull ? nullptr : name.c_str(), &handle);
        w.U32(status).U32(status == SANE_STATUS_GOOD && handle ? AddDevice(handle) : 0);
        break;
    }
    case Op::Close: {
        uint32_t number = 0;
        if (!r.U32(&number)) return false;
        SANE_Handle handle = Device(number);
        if (handle) {
            sane.close(handle);
            std::lock_guard lock(devicesMutex);
            devices[number - 1] = nullptr;
        }
        w.U32(0);
        break;
    }
    case Op::GetOption: {
        uint32_t number = 0;
        int32_t option = 0;
        if (!r.U32(&number) || !r.I32(&option)) return false;
        SANE_Handle handle = Device(number);
        const SANE_Option_Descriptor* d = handle ? sane.get_option_descriptor(handle, option) : nullptr;
        w.U32(d ? SANE_STATUS_GOOD : SANE_STATUS_INVAL);
        if (d) wire::PutOption(w, *d);
        break;
    }
    case Op::Control: {
        uint32_t number = 0, action = 0;
        int32_t option = 0;
        std::string value;
        if (!r.U32(&number) || !r.I32(&option) || !r.U32(&action) || !r.Bytes(&value, wire::kMaxValue))
            return false;
        SANE_Handle handle = Device(number);
        const SANE_Option_Descriptor* d = handle ? sane.get_option_descriptor(handle, option) : nullptr;
        if (!d || d->size < 0 || uint32_t(d->size) > wire::kMaxValue) return Refuse(), true;
        // The value buffer is the size the option gives, whatever came.
        std::string buffer(size_t(std::max<SANE_Int>(d->size, sizeof(SANE_Word))), '\0');
        std::copy_n(value.begin(), std::min(value.size(), buffer.size()), buffer.begin());
        SANE_Int info = 0;
        SANE_Status status = sane.control_option(handle, option, SANE_Action(action),
                                                 action == SANE_ACTION_SET_AUTO ? nullptr : buffer.data(), &info);
        buffer.resize(size_t(d->size));
        w.U32(status).I32(info).Bytes(buffer.data(), buffer.size());
        break;
    }
    case Op::GetParameters: {
        uint32_t number = 0;
        if (!r.U32(&number)) return false;
        SANE_Handle handle = Device(number);
        if (!handle) return Refuse(), true;
        SANE_Parameters p{};
        w.U32(sane.get_parameters(handle, &p));
        wire::PutParameters(w, p);
        break;
    }
    case Op::Start: {
        uint32_t number = 0;
        if (!r.U32(&number)) return false;
        SANE_Handle handle = Device(number);
        w.U32(handle ? sane.start(handle) : SANE_STATUS_INVAL);
        break;
    }
    case Op::Read: {
        uint32_t number = 0, max = 0;
        if (!r.U32(&number) || !r.U32(&max) || max > wire::kMaxRead) return false;
        SANE_Handle handle = Device(number);
        if (!handle) return Refuse(), true;
        std::string data(max, '\0');
        SANE_Int length = 0;
        SANE_Status status = sane.read(handle, reinterpret_cast<SANE_Byte*>(data.data()), SANE_Int(max), &length);
        if (status != SANE_STATUS_GOOD || length < 0 || uint32_t(length) > max) length = 0;
        w.U32(status).Bytes(data.data(), size_t(length));
        break;
    }
    default:
        return false;
    }
    Reply(w);
    return true;
}

// sane_cancel may come while a read waits: it has a socket and a thread of
// its own.
void ServeCancels() {
    std::string message;
    while (wire::ReceiveMessage(kCancels, &message)) {
        Reader r(message);
        uint32_t op = 0, number = 0;
        if (r.U32(&op) && Op(op) == Op::Cancel && r.U32(&number))
            if (SANE_Handle handle = Device(number)) sane.cancel(handle);
        if (!wire::SendMessage(kCancels, Writer().U32(0).Data())) break;
    }
}

// Ends the process once the editor's end of the requests' socket has closed
// (poll tells without taking any of the requests).
void WatchTheEditor() {
    pollfd watched{kRequests, POLLRDHUP, 0};
    while (poll(&watched, 1, -1) < 0 && errno == EINTR) {}
    _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::thread(WatchTheEditor).detach();
    signal(SIGPIPE, SIG_IGN);
    // What a backend prints goes with the editor's messages, not into the
    // requests.
    dup2(STDERR_FILENO, STDOUT_FILENO);

    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    const bool bound = library && sane.Bind([&](const char* name) { return dlsym(library, name); });
    if (!wire::SendMessage(kRequests, Writer().U32(bound ? 0 : 1).Data()) || !bound) _exit(0);

    std::thread(ServeCancels).detach();
    std::string message;
    while (wire::ReceiveMessage(kRequests, &message))
        if (!Serve(message)) Refuse();
    // The editor has gone: nothing is ended in the library, since it may be
    // the library that keeps the editor from ending it.
    _exit(0);
}
