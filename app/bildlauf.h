#pragma once
// Scroll bars that stay as they are while nothing changes.
#include <wx/window.h>

// GTK's overlay scroll bars fade in at the first scroll after a pause and
// out again two seconds after the last, and every frame of a fade repaints
// the whole scrolled window: on a quiet site that was most of the program's
// work. This gives `fenster` and its children classic scroll bars. Windows
// has none that fade: nothing changes there.
void ohne_ueberblendung(wxWindow* fenster);
