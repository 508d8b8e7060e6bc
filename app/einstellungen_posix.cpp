#include "app/einstellungen.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

std::unique_ptr<wxConfigBase> einstellungen()
{
    // The desktop's configuration folder, not a dot file in the home folder.
    wxString ordner;
    if (!wxGetEnv("XDG_CONFIG_HOME", &ordner) || !wxIsAbsolutePath(ordner))
        ordner = wxGetHomeDir() + "/.config";
    wxLogNull still;
    wxFileName::Mkdir(ordner, 0700, wxPATH_MKDIR_FULL);
    auto datei = std::make_unique<wxFileConfig>("zev-datalogger", "", ordner + "/zev-datalogger.conf", "",
                                                wxCONFIG_USE_LOCAL_FILE);
    // The broker's password is in there: for the user alone.
    datei->SetUmask(0077);
    return datei;
}
