/*
 * Application object that loads settings, applies arguments, then shows the main window.
 */
#pragma once
#include <wx/app.h>

class ZEV_DataLoggerFrmApp : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;
};
