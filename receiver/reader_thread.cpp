#include "receiver/reader_thread.h"

#include "receiver/link.h"

std::vector<Lesung> MyThread::lesungen_nehmen(bool& verloren)
{
    std::lock_guard<std::mutex> lock(mutex_);
    verloren = verloren_;
    std::vector<Lesung> lesungen;
    lesungen.swap(lesungen_);
    return lesungen;
}

wxThread::ExitCode MyThread::Entry()
{
    hid_set_nonblocking(connected_device, 1);
    Leser leser;
    while (!stop_) {
        Lesung lesung;
        const int n = leser.lesen(connected_device, rxBuff, lesung);
        if (n == 0)
            continue;
        bool melden;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // One event for all reports that pile up until the window takes them.
            melden = lesungen_.empty() || n < 0;
            if (n > 0)
                lesungen_.push_back(std::move(lesung));
            else
                verloren_ = true;
        }
        if (melden) {
            wxCommandEvent event(wxEVT_COMMAND_TEXT_UPDATED, id_);
            event.SetInt(n);
            ziel_->AddPendingEvent(event);
        }
        // The handle belongs to the user-interface thread once a read has failed.
        if (n < 0)
            return 0;
    }
    return 0;
}
