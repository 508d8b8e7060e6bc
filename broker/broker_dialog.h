#pragma once
// Ansicht > Broker...: the publishing settings, kept in the toolkit's
// configuration store (a file of the user's on Linux, the registry on Windows)
// that the caller hands in.
#include <wx/confbase.h>
#include <wx/window.h>

#include "broker/broker_einstellungen.h"

void broker_einstellungen_laden(wxConfigBase& speicher, BrokerEinstellungen& e);
void broker_einstellungen_speichern(wxConfigBase& speicher, const BrokerEinstellungen& e);

// Shows the dialog with `e`; true with the user's settings in `e` after OK.
// Settings that cannot work are told and the dialog stays open.
bool broker_dialog(wxWindow* parent, BrokerEinstellungen& e);
