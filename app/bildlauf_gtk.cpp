#include "app/bildlauf.h"

#include <gtk/gtk.h>

void ohne_ueberblendung(wxWindow* fenster)
{
    // A window with scroll bars is a GtkScrolledWindow on GTK.
    GtkWidget* w = fenster->GetHandle();
    if (w && GTK_IS_SCROLLED_WINDOW(w))
        gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(w), FALSE);
    for (wxWindow* kind : fenster->GetChildren())
        ohne_ueberblendung(kind);
}
