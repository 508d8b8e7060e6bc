#pragma once
#include <wx/app.h>

class ZEV_DataLoggerFrmApp : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;
    int OnRun() override;

private:
    // The command line could not be used: said on stderr, the exit status 2.
    bool befehlszeile_falsch_ = false;
};
