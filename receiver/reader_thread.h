#pragma once
#include <wx/thread.h>

class ZEV_DataLoggerFrm;

// Waits for one report (or one read failure), posts it to the window and ends.
class MyThread : public wxThread {
public:
    explicit MyThread(ZEV_DataLoggerFrm* frame) : wxThread(wxTHREAD_JOINABLE), frame_(frame) {}

protected:
    ExitCode Entry() override;

private:
    ZEV_DataLoggerFrm* frame_;
};
