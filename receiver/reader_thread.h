#pragma once
#include <atomic>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include <wx/thread.h>

class ZEV_DataLoggerFrm;

// One report as the reader took it from the receiver: a reading (Lesung),
// not to be confused with the overview's inspection report (Bericht).
struct Lesung {
    std::string text;
    // When it was read: its row's time stamp, however long it waits for the window.
    time_t ankunft;
    uint16_t ms;
};

// Reads the receiver for as long as the link is open: every report read is
// kept in order and the window is told with one event for all reports that
// wait for it. Ends when asked to or on a failed read, which it reports too.
class MyThread : public wxThread {
public:
    explicit MyThread(ZEV_DataLoggerFrm* frame) : wxThread(wxTHREAD_JOINABLE), frame_(frame) {}

    // Asks the reader to end; the owner then joins it with Wait(). Not Delete():
    // on Windows that already joins and closes the handle, so the Wait() after it fails.
    void anhalten() { stop_ = true; }

    // The reports read since the last call, oldest first, each text as if
    // followed by a zero byte. `verloren` is set when a read failed after
    // them: the reader has then ended.
    std::vector<Lesung> lesungen_nehmen(bool& verloren);

protected:
    ExitCode Entry() override;

private:
    ZEV_DataLoggerFrm* frame_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Lesung> lesungen_;
    bool verloren_ = false;
};
