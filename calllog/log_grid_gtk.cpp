#include "calllog/log_grid.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#include <wx/dcclient.h>
#include <wx/graphics.h>
#include <wx/toplevel.h>

namespace {

constexpr const char UNVERDECKT[] = "zev-unverdeckt";

gboolean sichtbarkeit(GtkWidget* widget, GdkEventVisibility* event, gpointer)
{
    g_object_set_data(G_OBJECT(widget), UNVERDECKT,
                      GINT_TO_POINTER(event->state == GDK_VISIBILITY_UNOBSCURED));
    return FALSE;
}

GtkWidget* oberstes(wxWindow& fenster)
{
    wxWindow* oben = wxGetTopLevelParent(&fenster);
    return oben ? oben->GetHandle() : nullptr;
}

} // namespace

void verdeckung_verfolgen(wxWindow& fenster)
{
#ifdef GDK_WINDOWING_X11
    GtkWidget* widget = oberstes(fenster);
    if (!widget || !GDK_IS_X11_DISPLAY(gtk_widget_get_display(widget)))
        return;
    gtk_widget_add_events(widget, GDK_VISIBILITY_NOTIFY_MASK);
    if (GdkWindow* w = gtk_widget_get_window(widget))
        gdk_window_set_events(w, GdkEventMask(gdk_window_get_events(w) | GDK_VISIBILITY_NOTIFY_MASK));
    g_signal_connect(widget, "visibility-notify-event", G_CALLBACK(sichtbarkeit), nullptr);
#else
    (void)fenster;
#endif
}


bool pixel_schieben(wxWindow& fenster, int dy)
{
    // X11 keeps what a window shows while nothing covers it (a compositor
    // keeps it always), so copying it moves it exactly; else, and elsewhere,
    // nothing is known.
    GtkWidget* widget = oberstes(fenster);
    if (!fenster.IsShownOnScreen() || !widget || !g_object_get_data(G_OBJECT(widget), UNVERDECKT))
        return false;
    // What is still to be drawn goes to the screen first: it moves with the rest.
    fenster.Update();
    wxClientDC dc(&fenster);
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    cairo_t* cr = gc ? static_cast<cairo_t*>(gc->GetNativeContext()) : nullptr;
    if (!cr)
        return false;
    const wxSize groesse = fenster.GetClientSize();
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, 0, 0, groesse.x, groesse.y);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, cairo_get_target(cr), 0, dy);
    cairo_paint(cr);
    cairo_restore(cr);
    return true;
}
