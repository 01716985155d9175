// Helpers shared by the tests of every area.
#pragma once

#include <string>

namespace platform {
class MessageBoxRecorder;
}

namespace kvtest {

// A file of the shared test data (directory from KAVOLT_TESTDATA).
std::string TestDataPath(const std::string& name);

// Whether tests that need a real X server may skip when it cannot be had:
// only in a developer's own run (KAVOLT_X_TESTS=optional). The test command
// and CI never set it, so there they fail with the reason.
bool XTestsOptional();

// Ends an X test that cannot have what it needs: it fails with `why`, or is
// skipped where the X tests are optional.
#define KVT_X_UNAVAILABLE(why)                                                                \
    do {                                                                                      \
        if (::kvtest::XTestsOptional()) GTEST_SKIP() << (why);                                \
        GTEST_FAIL() << (why) << " (KAVOLT_X_TESTS=optional skips the X tests in your own run)"; \
    } while (0)

// Whether process `pid` has ended: gone, or a zombie nobody waits for
// (either way no longer running).
bool ProcessEnded(int pid);

// The recorder that the Qt test main installs for the whole run; it answers
// every message box nobody else records (see message_box_recorder.h for the
// answers). Defined by the Qt test main only (kavolt_test with QT).
platform::MessageBoxRecorder& RunRecorder();

}  // namespace kvtest
