#pragma once
// The overview after a restart: rebuilt from the site's store, telegram by
// telegram since the last reset, as it was counted live.
#include "archiv/archiv.h"
#include "overview/uebersicht.h"

// Hands the walk to `uebersicht` and judges it at `jetzt`; false when the
// store broke on the way (the overview is reset then, the store begun anew).
bool uebersicht_wiederherstellen(Archiv& archiv, Uebersicht& uebersicht, time_t jetzt);
