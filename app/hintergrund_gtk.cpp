/*
 * Leaves the frame's background to the theme through its background style.
 */
#include "app/hintergrund.h"

void ohne_loeschereignis(wxWindow* fenster)
{
    fenster->SetBackgroundStyle(wxBG_STYLE_SYSTEM);
}
