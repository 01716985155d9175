// A scanner library with one device that misbehaves on request, for the
// tests of what the editor does when a backend crashes or never comes back.
//
// KVT_FAKE_SCANNER_FAULT, read at sane_init:
//   crash-in-read   the first read kills the process
//   hang-in-read    reads never come back, not even after a cancel
//   hang-in-cancel  sane_cancel never comes back
//   hang-at-eof     the read after the last byte never comes back
// Without it the device scans a 4 x 4 grey ramp.
#include <sane/sane.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string fault;
int handle;  // the one device
int sent = 0;
constexpr int kSide = 4;

const SANE_Device kDevice{"fake:0", "Kavolt", "Faulty", "virtual device"};
const SANE_Device* kDevices[] = {&kDevice, nullptr};
const SANE_Option_Descriptor kCount{"", "Number of options", "", SANE_TYPE_INT, SANE_UNIT_NONE,
                                    sizeof(SANE_Word), SANE_CAP_SOFT_DETECT, SANE_CONSTRAINT_NONE, {}};

[[noreturn]] void Hang() {
    for (;;) pause();
}

}  // namespace

extern "C" {

SANE_Status sane_init(SANE_Int* version, SANE_Auth_Callback) {
    const char* f = std::getenv("KVT_FAKE_SCANNER_FAULT");
    fault = f ? f : "";
    if (version) *version = SANE_VERSION_CODE(1, 0, 0);
    return SANE_STATUS_GOOD;
}

void sane_exit() {}

SANE_Status sane_get_devices(const SANE_Device*** list, SANE_Bool) {
    *list = kDevices;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_open(SANE_String_Const name, SANE_Handle* h) {
    if (!name || (*name && std::strcmp(name, kDevice.name) != 0)) return SANE_STATUS_INVAL;
    *h = &handle;
    return SANE_STATUS_GOOD;
}

void sane_close(SANE_Handle) {}

const SANE_Option_Descriptor* sane_get_option_descriptor(SANE_Handle, SANE_Int option) {
    return option == 0 ? &kCount : nullptr;
}

SANE_Status sane_control_option(SANE_Handle, SANE_Int option, SANE_Action action, void* value, SANE_Int* info) {
    if (option != 0 || action != SANE_ACTION_GET_VALUE || !value) return SANE_STATUS_INVAL;
    *static_cast<SANE_Word*>(value) = 1;
    if (info) *info = 0;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_get_parameters(SANE_Handle, SANE_Parameters* p) {
    *p = {SANE_FRAME_GRAY, SANE_TRUE, kSide, kSide, kSide, 8};
    return SANE_STATUS_GOOD;
}

SANE_Status sane_start(SANE_Handle) {
    sent = 0;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_read(SANE_Handle, SANE_Byte* data, SANE_Int max, SANE_Int* length) {
    *length = 0;
    if (fault == "crash-in-read") std::abort();
    if (fault == "hang-in-read") Hang();
    if (sent == kSide * kSide) {
        if (fault == "hang-at-eof") Hang();
        return SANE_STATUS_EOF;
    }
    while (*length < max && sent < kSide * kSide) data[(*length)++] = SANE_Byte(sent++ * 16);
    return SANE_STATUS_GOOD;
}

void sane_cancel(SANE_Handle) {
    if (fault == "hang-in-cancel") Hang();
}

SANE_Status sane_set_io_mode(SANE_Handle, SANE_Bool) { return SANE_STATUS_UNSUPPORTED; }
SANE_Status sane_get_select_fd(SANE_Handle, SANE_Int*) { return SANE_STATUS_UNSUPPORTED; }
SANE_String_Const sane_strstatus(SANE_Status) { return "fake"; }

}  // extern "C"
