/*
 * Hands out the settings as a fresh registry-backed object that the caller owns.
 */
#include "app/einstellungen.h"

#include <wx/msw/regconf.h>

#include "common/programm.h"

std::unique_ptr<wxConfigBase> einstellungen()
{
    // HKEY_CURRENT_USER\Software\ZEV DataLogger
    return std::make_unique<wxRegConfig>(ZEV_PRODUKT, "");
}
