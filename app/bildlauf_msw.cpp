#include "app/bildlauf.h"

// The system's scroll bars do not fade.
void ohne_ueberblendung(wxWindow*) {}
