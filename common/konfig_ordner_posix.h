#pragma once
// The user's configuration folder on Linux: $XDG_CONFIG_HOME when it is an
// absolute path, else ~/.config. The settings file and the broker password's
// fallback file live there (Windows keeps both in the registry).
#include <string>

std::string konfig_ordner();
