#include "app/einstellungen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "common/einstellungsdatei.h"
#include "common/konfig_ordner_posix.h"
#include "common/programm.h"

namespace {

// Larger than any file of ours: not read, set aside.
constexpr off_t DATEI_MAX = 1 << 20;

// Why the file at `pfad` cannot be used as it is; empty when it can (or is
// not there). Our own file is made the user's alone on the way, as one
// written by an earlier version or another program may be readable by all.
std::string unbrauchbar(const std::string& pfad)
{
    struct stat l {};
    if (lstat(pfad.c_str(), &l) != 0)
        return errno == ENOENT ? "" : "nicht lesbar";
    // A link is followed to a file of the user's own only (one kept with
    // other dotfiles), never to another user's, who could read what we write.
    struct stat z = l;
    if (S_ISLNK(l.st_mode) && stat(pfad.c_str(), &z) != 0)
        return "ein Verweis ins Leere";
    if (!S_ISREG(z.st_mode))
        return "keine Datei";
    if (z.st_uid != getuid())
        return S_ISLNK(l.st_mode) ? "ein Verweis auf die Datei eines anderen Benutzers"
                                  : "die Datei eines anderen Benutzers";
    const int fd = open(pfad.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "nicht lesbar";
    if ((z.st_mode & 077) != 0)
        fchmod(fd, z.st_mode & 0700);
    std::string inhalt;
    if (z.st_size <= DATEI_MAX) {
        inhalt.resize(size_t(z.st_size));
        const ssize_t n = read(fd, inhalt.data(), inhalt.size());
        inhalt.resize(n > 0 ? size_t(n) : 0);
    }
    close(fd);
    if (z.st_size > DATEI_MAX || !einstellungen_lesbar(inhalt))
        return "beschädigt";
    return "";
}

// Renames the file beside itself, so that it can be looked at, and says so.
void beiseite(const std::string& pfad, const std::string& grund)
{
    std::string neu = pfad + ".defekt";
    for (int i = 2; i < 100 && access(neu.c_str(), F_OK) == 0; ++i)
        neu = pfad + ".defekt-" + std::to_string(i);
    if (std::rename(pfad.c_str(), neu.c_str()) == 0)
        std::fprintf(stderr, ZEV_PROGRAMM ": Einstellungen %s: %s; beiseitegelegt als %s, es gelten die Voreinstellungen\n",
                     pfad.c_str(), grund.c_str(), neu.c_str());
    else
        std::fprintf(stderr, ZEV_PROGRAMM ": Einstellungen %s: %s und nicht beiseitezulegen\n", pfad.c_str(),
                     grund.c_str());
}

} // namespace

std::unique_ptr<wxConfigBase> einstellungen()
{
    // The desktop's configuration folder, not a dot file in the home folder.
    // Its bytes as UTF-8, whatever the locale: the toolkit's own reading of
    // the variable would lose a folder with an umlaut under LANG=C.
    const wxString ordner = wxString::FromUTF8(konfig_ordner());
    wxLogNull still;
    wxFileName::Mkdir(ordner, 0700, wxPATH_MKDIR_FULL);
    const wxString pfad = ordner + "/" ZEV_PROGRAMM ".conf";
    // Checked before the toolkit's reader sees it: a damaged file would stop
    // the start (an assertion, a message box before the window).
    const std::string datei_pfad = pfad.utf8_string();
    const std::string grund = unbrauchbar(datei_pfad);
    if (!grund.empty())
        beiseite(datei_pfad, grund);
    auto datei = std::make_unique<wxFileConfig>(ZEV_PROGRAMM, "", pfad, "", wxCONFIG_USE_LOCAL_FILE);
    // What the user does here is nobody else's business; a rewrite keeps the
    // mode made above.
    datei->SetUmask(0077);
    return datei;
}
