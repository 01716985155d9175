// Where the program lives, where its settings go when the program directory
// cannot hold them, and where it keeps files of its own for a while.
#pragma once

#include <string>

namespace platform {

// The directory of the running executable, ending in '/' (from
// /proc/self/exe); "./" when that link cannot be read.
std::string ProgramDirectory();

// "$XDG_CONFIG_HOME/kavolt/", or "$HOME/.config/kavolt/" when XDG_CONFIG_HOME
// is unset, empty or not absolute; ends in '/'. The directory is not created.
std::string SettingsFallbackDirectory();

// "$XDG_CACHE_HOME/kavolt/", or "$HOME/.cache/kavolt/" under the same rule;
// ends in '/'. The directory is not created.
std::string CacheDirectory();

}  // namespace platform
