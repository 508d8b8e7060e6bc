#include "app/app.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/utils.h>

#include "app/ende.h"
#include "app/frame.h"
#include "broker/broker_dialog.h"
#include "broker/einstellungen.h"

wxIMPLEMENT_APP(ZEV_DataLoggerFrmApp);

bool ZEV_DataLoggerFrmApp::OnInit()
{
    // The base OnInit is not called: the toolkit's own options are none of ours.
    std::vector<std::string> argumente, rest;
    for (int i = 1; i < argc; ++i)
        argumente.push_back(argv[i].ToStdString(wxConvUTF8));
    // The stored settings, then what the command line says.
    BrokerEinstellungen& broker = broker_einstellungen();
    broker_einstellungen_laden(broker);
    std::string fehler;
    if (!befehlszeile_anwenden(argumente, std::getenv("ZEV_BROKER_PASSWORD"), broker, rest, fehler)) {
        std::fprintf(stderr, "zev-datalogger: %s\n", fehler.c_str());
        return false;
    }
    if (broker.empfaenger.empty())
        broker.empfaenger = wxGetHostName().ToStdString(wxConvUTF8);
    hauptfenster_zeigen();
    ende_abfangen();
    return true;
}

int ZEV_DataLoggerFrmApp::OnExit()
{
    return 0;
}
