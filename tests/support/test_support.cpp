/*
 * Builds test-data paths and reads the X-test switch from the environment, and tells from /proc
 * whether a process still runs.
 */
#include "test_support.h"

#include <cstdlib>
#include <fstream>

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

bool ProcessEnded(int pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    // An unreadable stat file counts as an ended process.
    if (!std::getline(file, stat)) return true;
    // The state follows the name, which ends at the last ')'.
    const size_t name = stat.rfind(')');
    // The state letter sits two characters after the ')', as in "12 (x) Z".
    return name == std::string::npos || (name + 2 < stat.size() && stat[name + 2] == 'Z');
}

}  // namespace kvtest
