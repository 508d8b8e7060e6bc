#pragma once
#include <atomic>

#include <wx/thread.h>

class ZEV_DataLoggerFrm;

// Waits for one report (or one read failure), posts it to the window and ends.
class MyThread : public wxThread {
public:
    explicit MyThread(ZEV_DataLoggerFrm* frame) : wxThread(wxTHREAD_JOINABLE), frame_(frame) {}

    // Asks the reader to end; the owner then joins it with Wait(). Not Delete():
    // on Windows that already joins and closes the handle, so the Wait() after it fails.
    void anhalten() { stop_ = true; }

protected:
    ExitCode Entry() override;

private:
    ZEV_DataLoggerFrm* frame_;
    std::atomic<bool> stop_{false};
};
