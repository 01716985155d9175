/*
 * Builds the program, settings and cache directory paths as strings ending in '/', without
 * touching or creating any directory.
 */
#include "platform/paths.h"

#include <QDir>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {

std::string ProgramDirectory() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !exe.has_parent_path()) return "./";
    std::string dir = exe.parent_path().string();
    // The parent of a file at the root is "/", which already ends in a slash, so none is added
    // twice.
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

namespace {

// "$<variable>/kavolt/", or "$HOME/<fallback>/kavolt/" when the variable is
// unset, empty or not absolute.
std::string XdgDirectory(const char* variable, const char* fallback) {
    const char* xdg = std::getenv(variable);
    std::string base;
    // Only an absolute value counts: with XDG_CONFIG_HOME=cfg and HOME=/home/u the result is
    // "/home/u/.config/kavolt/".
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        // An unset or empty HOME falls back to Qt's home path.
        base = home && *home ? std::string(home) : QDir::homePath().toStdString();
        if (base.empty() || base.back() != '/') base += '/';
        base += fallback;
    }
    if (base.back() != '/') base += '/';
    return base + "kavolt/";
}

}  // namespace

std::string SettingsFallbackDirectory() { return XdgDirectory("XDG_CONFIG_HOME", ".config"); }

std::string CacheDirectory() { return XdgDirectory("XDG_CACHE_HOME", ".cache"); }

}  // namespace platform
