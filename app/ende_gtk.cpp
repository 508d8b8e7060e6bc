#include "app/ende.h"

#include <csignal>

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/timer.h>

#include "app/frame.h"

namespace {

const int SIGNALE[] = {SIGTERM, SIGINT, SIGHUP};

// The modal windows on screen: the toolkit's dialogs and GTK's own (the file
// chooser's question before it overwrites). Hidden dialogs wait for reuse.
template <class Tun>
void modale_fenster(Tun tun)
{
    GList* fenster = gtk_window_list_toplevels();
    for (GList* f = fenster; f; f = f->next) {
        GtkWindow* w = GTK_WINDOW(f->data);
        if (gtk_window_get_modal(w) && gtk_widget_get_visible(GTK_WIDGET(w)))
            tun(w);
    }
    g_list_free(fenster);
}

bool modal_offen()
{
    bool offen = false;
    modale_fenster([&](GtkWindow*) { offen = true; });
    return offen;
}

// Runs the close path once every dialog has returned to the code that showed
// it: closing inside a dialog's loop would pull the window from under it.
class NachDenDialogen : public wxTimer {
public:
    void Notify() override
    {
        if (modal_offen()) {
            StartOnce(10);
            return;
        }
        if (auto* frame = wxDynamicCast(wxTheApp->GetTopWindow(), ZEV_DataLoggerFrm))
            frame->beenden();
        // No window event is being handled, so nothing else would wake the
        // idle processing that deletes the window and ends the program.
        wxWakeUpIdle();
    }
};

// Runs in the event loop, not in the signal handler: the toolkit's own
// handler only notes the signal and wakes the loop through a pipe. That may
// be the loop of a dialog: it is answered with Cancel ("Nein" for the
// question about the directory) so that it returns first.
void signal_erhalten(int)
{
    // A second signal while closing ends the program at once.
    for (int s : SIGNALE)
        std::signal(s, SIG_DFL);
    modale_fenster([](GtkWindow* w) {
        if (GTK_IS_DIALOG(w))
            gtk_dialog_response(GTK_DIALOG(w), GTK_RESPONSE_CANCEL);
    });
    // Kept for the rest of the run: the program ends with it.
    static NachDenDialogen* nachher = new NachDenDialogen;
    nachher->StartOnce(1);
}

} // namespace

void ende_abfangen()
{
    for (int s : SIGNALE)
        wxTheApp->SetSignalHandler(s, signal_erhalten);
}
