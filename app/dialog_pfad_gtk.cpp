#include "app/dialog_pfad.h"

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
