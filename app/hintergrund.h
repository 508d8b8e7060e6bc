#pragma once
// A frame that handles no erase event.
#include <wx/window.h>

// On GTK the toolkit makes a DC for a frame's erase event at every paint of
// any of its children, and such a DC asks the theme for the frame's font and
// colours anew (about 600 000 instructions each time); the theme draws the
// frame's background all the same. Elsewhere nothing changes.
void ohne_loeschereignis(wxWindow* fenster);
