#include "app/uebersicht_fenster.h"

// The system's list view draws its rows itself.
void UebersichtListe::selbst_zeichnen() {}
