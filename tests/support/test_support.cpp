#include "test_support.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace kvtest {

std::string TestDataPath(const std::string& name) {
    const char* dir = std::getenv("KAVOLT_TESTDATA");
    std::string path = dir && *dir ? dir : ".";
    if (path.back() != '/') path += '/';
    return path + name;
}

bool XTestsOptional() {
    const char* value = std::getenv("KAVOLT_X_TESTS");
    return value && std::string(value) == "optional";
}

bool PollUntil(const std::function<bool()>& done, int ms) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace kvtest
