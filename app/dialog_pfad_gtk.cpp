#include "app/dialog_pfad.h"

#include <cerrno>
#include <sys/stat.h>

#include <gtk/gtk.h>

Pfad dialog_pfad(wxFileDialog* dialog)
{
    // The chooser's own bytes: the toolkit's GetPath() is empty for a name that
    // is not UTF-8 (a folder written by an old system), ours is the real file.
    gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog->GetHandle()));
    const Pfad pfad = name ? Pfad(name) : Pfad();
    g_free(name);
    return pfad;
}

namespace {

struct Wahl {
    wxFileDialog* dialog;
    Pfad zu_lang;
};

bool name_zu_lang(const Pfad& pfad)
{
    struct stat st;
    return !pfad.empty() && lstat(pfad.c_str(), &st) != 0 && errno == ENAMETOOLONG;
}

// The chooser answers a name longer than the file system allows with a box
// of its own and stays open, so the program never learns of it: the user
// sees no "Fehler", and the open dialog keeps the window from closing. Such a
// choice is taken before the chooser checks it and handed to the program,
// whose save then fails as any other; the chooser's name is emptied first,
// which it answers by doing nothing.
gboolean antwort_pruefen(GSignalInvocationHint*, guint, const GValue* werte, gpointer daten)
{
    auto* wahl = static_cast<Wahl*>(daten);
    GtkWidget* chooser = wahl->dialog->GetHandle();
    if (g_value_get_object(&werte[0]) != G_OBJECT(chooser))
        return TRUE;
    const gint antwort = g_value_get_int(&werte[1]);
    const Pfad pfad = dialog_pfad(wahl->dialog);
    if ((antwort == GTK_RESPONSE_ACCEPT || antwort == GTK_RESPONSE_OK) && name_zu_lang(pfad)) {
        wahl->zu_lang = pfad;
        gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), "");
        wahl->dialog->EndModal(wxID_OK);
    }
    return TRUE;
}

} // namespace

Pfad dialog_waehlen(wxFileDialog* dialog)
{
    Wahl wahl{dialog, Pfad()};
    const guint signal = g_signal_lookup("response", GTK_TYPE_DIALOG);
    const gulong haken = g_signal_add_emission_hook(signal, 0, antwort_pruefen, &wahl, nullptr);
    const int antwort = dialog->ShowModal();
    g_signal_remove_emission_hook(signal, haken);
    if (!wahl.zu_lang.empty())
        return wahl.zu_lang;
    return antwort == wxID_OK ? dialog_pfad(dialog) : Pfad();
}
