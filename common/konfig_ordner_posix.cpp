#include "common/konfig_ordner_posix.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

std::string konfig_ordner()
{
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG rules say.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.config";
    // No usable HOME (a service started bare): the account's own home.
    const passwd* pw = getpwuid(getuid());
    return std::string(pw && pw->pw_dir ? pw->pw_dir : "") + "/.config";
}
