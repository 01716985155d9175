// A scanner library with one device that misbehaves on request, for the
// tests of what the editor does when a backend crashes, never comes back or
// answers with sizes that make no sense.
//
// KVT_FAKE_SCANNER_FAULT, read at sane_init:
//   crash-in-read           the first read kills the process
//   hang-in-read            reads never come back, not even after a cancel
//   hang-in-cancel          sane_cancel never comes back
//   hang-at-eof             the read after the last byte never comes back
//   hang-before-last-line   the read that would bring the last line never
//                           comes back (reads bring a line each)
//   hang-in-init, hang-in-devices, hang-in-open, hang-in-option-count,
//   hang-in-set-mode        that call never comes back
//   wide-option-count       option 0 declares a value of 4096 bytes and
//                           fills them
//   huge-option-count       the device has 2^31 - 1 options
//   huge-line               16 x 16 grey with 2^31 - 1 bytes per line
//   endless-huge-lines      2^30 bytes per line, lines unknown, data that
//                           never ends
//   endless-frame           4 pixels a line, lines unknown, data that never
//                           ends
//   huge-device-name        the device's name is longer than any message
// Without it the device scans a 4 x 4 grey ramp. Its options: the count and
// "mode" (only "Gray").
#include <sane/sane.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string fault;
int handle;  // the one device
int sent = 0;
constexpr int kSide = 4;
constexpr int kOptions = 2;

std::string deviceName = "fake:0";
SANE_Device device{"fake:0", "Kavolt", "Faulty", "virtual device"};
const SANE_Device* devices[] = {&device, nullptr};
SANE_Option_Descriptor count{"", "Number of options", "", SANE_TYPE_INT, SANE_UNIT_NONE,
                             sizeof(SANE_Word), SANE_CAP_SOFT_DETECT, SANE_CONSTRAINT_NONE, {}};
SANE_String_Const modes[] = {"Gray", nullptr};
SANE_Option_Descriptor mode{"mode", "Scan mode", "", SANE_TYPE_STRING, SANE_UNIT_NONE, 8,
                            SANE_CAP_SOFT_SELECT | SANE_CAP_SOFT_DETECT, SANE_CONSTRAINT_STRING_LIST, {}};

[[noreturn]] void Hang() {
    for (;;) pause();
}

void HangOn(const char* name) {
    if (fault == name) Hang();
}

}  // namespace

extern "C" {

SANE_Status sane_init(SANE_Int* version, SANE_Auth_Callback) {
    const char* f = std::getenv("KVT_FAKE_SCANNER_FAULT");
    fault = f ? f : "";
    HangOn("hang-in-init");
    count.size = fault == "wide-option-count" ? 4096 : sizeof(SANE_Word);
    mode.constraint.string_list = modes;
    // Four bytes more than the largest message the editor takes.
    deviceName = fault == "huge-device-name" ? std::string((64u << 20) + 4, 'f') : "fake:0";
    device.name = deviceName.c_str();
    if (version) *version = SANE_VERSION_CODE(1, 0, 0);
    return SANE_STATUS_GOOD;
}

void sane_exit() {}

SANE_Status sane_get_devices(const SANE_Device*** list, SANE_Bool) {
    HangOn("hang-in-devices");
    *list = devices;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_open(SANE_String_Const name, SANE_Handle* h) {
    HangOn("hang-in-open");
    if (!name || (*name && deviceName != name)) return SANE_STATUS_INVAL;
    *h = &handle;
    return SANE_STATUS_GOOD;
}

void sane_close(SANE_Handle) {}

const SANE_Option_Descriptor* sane_get_option_descriptor(SANE_Handle, SANE_Int option) {
    return option == 0 ? &count : option == 1 ? &mode : nullptr;
}

SANE_Status sane_control_option(SANE_Handle, SANE_Int option, SANE_Action action, void* value, SANE_Int* info) {
    if (info) *info = 0;
    if (!value) return SANE_STATUS_INVAL;
    if (option == 0 && action == SANE_ACTION_GET_VALUE) {
        HangOn("hang-in-option-count");
        // As large as the descriptor says, the count first.
        std::memset(value, 0x41, size_t(count.size));
        const SANE_Word options = fault == "huge-option-count" ? INT_MAX : kOptions;
        std::memcpy(value, &options, sizeof options);
        return SANE_STATUS_GOOD;
    }
    if (option == 1 && action == SANE_ACTION_GET_VALUE) {
        std::strcpy(static_cast<char*>(value), "Gray");
        return SANE_STATUS_GOOD;
    }
    if (option == 1 && action == SANE_ACTION_SET_VALUE) {
        HangOn("hang-in-set-mode");
        return std::strcmp(static_cast<const char*>(value), "Gray") == 0 ? SANE_STATUS_GOOD : SANE_STATUS_INVAL;
    }
    return SANE_STATUS_INVAL;
}

SANE_Status sane_get_parameters(SANE_Handle, SANE_Parameters* p) {
    *p = {SANE_FRAME_GRAY, SANE_TRUE, kSide, kSide, kSide, 8};
    if (fault == "huge-line") *p = {SANE_FRAME_GRAY, SANE_TRUE, INT_MAX, 16, 16, 8};
    if (fault == "endless-huge-lines") *p = {SANE_FRAME_GRAY, SANE_TRUE, 1 << 30, 16, -1, 8};
    if (fault == "endless-frame") p->lines = -1;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_start(SANE_Handle) {
    sent = 0;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_read(SANE_Handle, SANE_Byte* data, SANE_Int max, SANE_Int* length) {
    *length = 0;
    if (fault == "crash-in-read") std::abort();
    HangOn("hang-in-read");
    if (fault == "endless-huge-lines" || fault == "endless-frame") {
        std::memset(data, 0x80, size_t(max));
        *length = max;
        return SANE_STATUS_GOOD;
    }
    if (sent == kSide * kSide) {
        HangOn("hang-at-eof");
        return SANE_STATUS_EOF;
    }
    if (fault == "hang-before-last-line") {
        if (sent == kSide * (kSide - 1)) Hang();
        max = std::min(max, kSide);
    }
    while (*length < max && sent < kSide * kSide) data[(*length)++] = SANE_Byte(sent++ * 16);
    return SANE_STATUS_GOOD;
}

void sane_cancel(SANE_Handle) { HangOn("hang-in-cancel"); }

SANE_Status sane_set_io_mode(SANE_Handle, SANE_Bool) { return SANE_STATUS_UNSUPPORTED; }
SANE_Status sane_get_select_fd(SANE_Handle, SANE_Int*) { return SANE_STATUS_UNSUPPORTED; }
SANE_String_Const sane_strstatus(SANE_Status) { return "fake"; }

}  // extern "C"
