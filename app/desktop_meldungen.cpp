/*
 * Shows desktop notifications for what the Wache finds worth telling. The model's changes reach
 * the Wache through an observer; each tick adds the link state, asks for new notifications and
 * shows them if the user's settings allow it.
 */
#include "app/desktop_meldungen.h"

#include <wx/log.h>
#include <wx/utils.h>

#include <chrono>
#include <ctime>

#include "app/einstellungen.h"
#include "app/mitteilung.h"
#include "notify/wache.h"
#include "overview/uebersicht.h"
#include "receiver/link.h"

namespace {

// A ninth notification drops the oldest object.
constexpr size_t GEZEIGT_MAX = 8;
const char AN_SCHLUESSEL[] = "Uebersicht/Benachrichtigungen";
const char TON_SCHLUESSEL[] = "Uebersicht/BenachrichtigungTon";

} // namespace

Meldeeinstellungen meldeeinstellungen_lesen()
{
    // Keeps the toolkit's log messages quiet while the settings are read; a missing key leaves the
    // default from Meldeeinstellungen.
    wxLogNull still;
    const std::unique_ptr<wxConfigBase> store = einstellungen();
    Meldeeinstellungen e;
    e.an = store->ReadBool(AN_SCHLUESSEL, e.an);
    e.ton = store->ReadBool(TON_SCHLUESSEL, e.ton);
    return e;
}

void meldeeinstellungen_schreiben(const Meldeeinstellungen& e)
{
    wxLogNull still;
    const std::unique_ptr<wxConfigBase> store = einstellungen();
    store->Write(AN_SCHLUESSEL, e.an);
    store->Write(TON_SCHLUESSEL, e.ton);
}

DesktopMeldungen::DesktopMeldungen(Uebersicht& modell) : modell_(modell), wache_(std::make_shared<Wache>())
{
    // The observer captures the shared Wache and not `this`, so it stays valid when this object
    // goes before the model.
    modell_.beobachten([w = wache_](const Aenderungen& a) { w->aufnehmen(a); });
}

DesktopMeldungen::~DesktopMeldungen()
{
    if (!gezeigt_.empty())
        mitteilung_beenden(*gezeigt_.back());
}

void DesktopMeldungen::takt(Zeit_ms jetzt)
{
    // Told before melden, so that this tick's judgement already knows the current link.
    wache_->verbindung(verbunden != 0, jetzt);
    const std::vector<Benachrichtigung> neu = wache_->melden(modell_.standort(), jetzt);
    if (neu.empty())
        return;
    // Read each time: the overview's checkboxes write them.
    const Meldeeinstellungen e = meldeeinstellungen_lesen();
    if (!e.an)
        return;
    for (const Benachrichtigung& b : neu) {
        auto m = std::make_unique<wxNotificationMessage>();
        mitteilung_zeigen(*m, b.titel(), b.text(),
                          b.anlass == Anlass::UEBERFAELLIG || b.anlass == Anlass::EMPFAENGER_WEG);
        gezeigt_.push_back(std::move(m));
        if (gezeigt_.size() > GEZEIGT_MAX)
            gezeigt_.pop_front();
    }
    // Once per tick, however many notifications it showed.
    if (e.ton)
        wxBell();
}
