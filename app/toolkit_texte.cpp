/*
 * Adds a locale folder beside the executable to the catalogue search, then installs German as the
 * toolkit's language.
 */
#include "app/toolkit_texte.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/translation.h>

void toolkit_texte_deutsch()
{
    wxLogNull still;
    // Where the Windows installer puts the catalogue: locale\de\wxstd-3.2.mo.
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(
        wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath() + wxFILE_SEP_PATH + "locale");
    auto* texte = new wxTranslations;
    texte->SetLanguage(wxLANGUAGE_GERMAN);
    texte->AddStdCatalog();
    // Set takes ownership, so texte is not deleted here.
    wxTranslations::Set(texte);
}
