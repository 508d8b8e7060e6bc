#include "receiver/reader_thread.h"

#include <chrono>
#include <cstring>

#include "app/frame.h"
#include "app/ids.h"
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
    // Quick looks left after a report: the receiver holds only 63 reports,
    // 63 ms at its full rate, so while reports flow it is read every 5 ms.
    int schnell = 0;
    while (!stop_) {
        const int n = hid_read(connected_device, rxBuff, REPORT_LAENGE);
        time_t ankunft = 0;
        uint16_t ms = 0;
        if (n > 0) {
            const auto jetzt = std::chrono::system_clock::now();
            ankunft = std::chrono::system_clock::to_time_t(jetzt);
            ms = uint16_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                              jetzt - std::chrono::system_clock::from_time_t(ankunft))
                              .count());
        }
        if (n == 0) {
            wxMilliSleep(schnell > 0 ? 5 : 50);
            if (schnell > 0)
                --schnell;
            continue;
        }
        // Only the bytes this read returned count, up to a zero byte among
        // them: a short report must not pick up what a longer one left behind.
        size_t laenge = 0;
        if (n > 0) {
            const void* null = std::memchr(rxBuff, 0, size_t(n));
            laenge = null ? size_t(static_cast<const unsigned char*>(null) - rxBuff) : size_t(n);
        }
        bool melden;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // One event for all reports that pile up until the window takes them.
            melden = lesungen_.empty() || n < 0;
            if (n > 0)
                lesungen_.push_back({std::string(reinterpret_cast<const char*>(rxBuff), laenge), ankunft, ms});
            else
                verloren_ = true;
        }
        if (melden) {
            wxCommandEvent event(wxEVT_COMMAND_TEXT_UPDATED, READER_EVENT_ID);
            event.SetInt(n);
            frame_->GetEventHandler()->AddPendingEvent(event);
        }
        // The handle belongs to the user-interface thread once a read has failed.
        if (n < 0)
            return 0;
        schnell = 10;
    }
    return 0;
}
