// Helpers shared by the tests of every area.
#pragma once

#include <functional>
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

// Looks at `done` every millisecond until it holds or `ms` have passed;
// whether it holds. For conditions that no event announces (another
// process's or thread's end) and for threads without an event loop; where
// the Qt event loop must turn meanwhile, use the loop's own waits.
bool PollUntil(const std::function<bool()>& done, int ms);

// The recorder that the Qt test main installs for the whole run; it answers
// every message box nobody else records (see message_box_recorder.h for the
// answers). Defined by the Qt test main only (kavolt_test with QT).
platform::MessageBoxRecorder& RunRecorder();

}  // namespace kvtest
