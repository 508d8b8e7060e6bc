#pragma once
#include <atomic>
#include <mutex>
#include <vector>

#include <wx/event.h>
#include <wx/thread.h>

#include "receiver/lesen.h"

// Reads the receiver for as long as the link is open: every report read is
// kept in order and `ziel` is told with one event `id` for all reports that
// wait for it. Ends when asked to or on a failed read, which it reports too.
class MyThread : public wxThread {
public:
    MyThread(wxEvtHandler* ziel, int id) : wxThread(wxTHREAD_JOINABLE), ziel_(ziel), id_(id) {}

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
    wxEvtHandler* ziel_;
    const int id_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Lesung> lesungen_;
    bool verloren_ = false;
};
