#include "app/app.h"

#include <wx/msgdlg.h>
#include <wx/event.h>
#include <wx/utils.h>

#include "app/befehlszeile.h"
#include "app/einstellungen.h"
#include "app/ende.h"
#include "app/frame.h"
#include "app/toolkit_texte.h"
#include "app/version.h"
#include "broker/broker_dialog.h"
#include "broker/broker_einstellungen.h"

// The entry (main or WinMain) is start_posix.cpp or start_win.cpp.
wxIMPLEMENT_APP_NO_MAIN(ZEV_DataLoggerFrmApp);

bool ZEV_DataLoggerFrmApp::OnInit()
{
    // The base OnInit is not called: the program's entry has read the command
    // line. The stored settings, then what it says.
    broker_einstellungen_laden(*einstellungen(), broker_einstellungen());
    befehlszeile_anwenden(befehlszeile(), broker_einstellungen());
    toolkit_texte_deutsch();
    // One window per working folder: a second start shows the first.
    sperre_ = std::make_unique<Standortsperre>("fenster");
    if (sperre_->belegt()) {
        if (!fenster_heben(sperre_->kanal()))
            wxMessageBox(wxString::FromUTF8("Das Programm l\xC3\xA4uft f\xC3\xBCr diesen Ordner schon."), ZEV_TITEL,
                         wxOK | wxICON_INFORMATION);
        CallAfter([this] { ExitMainLoop(); });
        return true;
    }
    // After every burst of events the toolkit would send an update-UI and an
    // idle event to every window (with three histories open, a fifth of a
    // telegram's cost at 1000/s); only the windows that ask for them get
    // them (wxWS_EX_PROCESS_UI_UPDATES). Menus are brought up to date when
    // they open, either way.
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
    wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
    hauptfenster_zeigen();
    ruf_ = std::make_unique<FensterRuf>(sperre_->kanal());
    ende_abfangen();
    return true;
}

int ZEV_DataLoggerFrmApp::OnExit()
{
    // The channel goes before the lock, so that a start after ours finds neither.
    ruf_.reset();
    sperre_.reset();
    return 0;
}
