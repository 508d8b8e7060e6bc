#include "app/app.h"

#include "app/ende.h"
#include "app/frame.h"
#include "app/ids.h"

wxIMPLEMENT_APP(ZEV_DataLoggerFrmApp);

bool ZEV_DataLoggerFrmApp::OnInit()
{
    // The base OnInit is not called: the program takes no command-line arguments.
    ZEV_DataLoggerFrm* frame = new ZEV_DataLoggerFrm(
        nullptr, ID_ZEV_DATALOGGERFRM, "ZEV - DataLogger", wxDefaultPosition, wxDefaultSize,
        wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxMINIMIZE_BOX);
    SetTopWindow(frame);
    frame->Show(true);
    ende_abfangen();
    return true;
}

int ZEV_DataLoggerFrmApp::OnExit()
{
    return 0;
}
