/*
 * The application object holds the working folder's lock and the window-raising channel until
 * OnExit releases them.
 */
#pragma once
#include <wx/app.h>

#include <memory>

#include "app/fenster_heben.h"
#include "app/standortsperre.h"

class ZEV_DataLoggerFrmApp : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;

private:
    std::unique_ptr<Standortsperre> sperre_;
    std::unique_ptr<FensterRuf> ruf_;
};
