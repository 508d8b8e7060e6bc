#include "app/app.h"

#include "app/ende.h"
#include "app/frame.h"

wxIMPLEMENT_APP(ZEV_DataLoggerFrmApp);

bool ZEV_DataLoggerFrmApp::OnInit()
{
    // The base OnInit is not called: the program takes no command-line arguments.
    hauptfenster_zeigen();
    ende_abfangen();
    return true;
}

int ZEV_DataLoggerFrmApp::OnExit()
{
    return 0;
}
