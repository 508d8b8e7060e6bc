#include "receiver/reader_thread.h"

#include "app/frame.h"
#include "app/ids.h"
#include "receiver/link.h"

wxThread::ExitCode MyThread::Entry()
{
    hid_set_nonblocking(connected_device, 1);
    if (stop_)
        return 0;
    for (;;) {
        const int n = hid_read(connected_device, rxBuff, REPORT_LAENGE);
        if (n != 0) {
            wxCommandEvent event(wxEVT_COMMAND_TEXT_UPDATED, READER_EVENT_ID);
            event.SetInt(n);
            frame_->GetEventHandler()->AddPendingEvent(event);
            // Buffer, handle and window belong to the user-interface thread from here on.
            return 0;
        }
        wxMilliSleep(50);
        if (stop_)
            return 0;
    }
}
