#include "app/hintergrund.h"

// Windows erases a frame through its window class, as before.
void ohne_loeschereignis(wxWindow*) {}
