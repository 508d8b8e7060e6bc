/*
 * Connects the main window to the message broker. Starting checks the settings, the broker's
 * address and the data folder in turn, then builds the publisher and two timers. One timer passes
 * the participants' changes to the publisher, the other takes followed receivers' telegrams out of
 * a queue into the overview and the journal. The menu command saves edited settings, ends the old
 * connection and starts again, so starting and ending must both be repeatable within a run.
 */
#include <chrono>
#include <cstdio>
#include <ctime>

#include "app/einstellungen.h"
#include "app/frame.h"
#include "broker/ausgang.h"
#include "broker/broker_dialog.h"
#include "broker/empfang.h"
#include "broker/folgen.h"
#include "broker/broker_einstellungen.h"
#include "broker/nachricht.h"
#include "broker/teilnehmerzeilen.h"
#include "overview/uebersicht.h"
#include "broker/veroeffentlicher.h"
#include "calllog/journal.h"
#include "common/cp1252.h"
#include "common/programm.h"

namespace {

// The followed receivers' telegrams reach the overview this often.
constexpr std::chrono::milliseconds FOLGEN_ABSTAND{100};

} // namespace

void ZEV_DataLoggerFrm::broker_starten()
{
    BrokerEinstellungen& e = broker_einstellungen();
    // The overview names our own receiver with or without a broker.
    uebersicht_->empfaenger_benennen(e.empfaenger);
    // A broker that is turned off is no error: the window runs on with broker_ empty, which the
    // code below and broker_beenden allow for.
    if (!e.an)
        return;
    std::string fehler;
    const std::optional<BrokerAdresse> adresse = broker_adresse(e, fehler);
    if (!adresse) {
        std::fprintf(stderr, ZEV_PROGRAMM ": %s Es wird nichts veröffentlicht.\n", fehler.c_str());
        return;
    }
    const Pfad daten = daten_ordner();
    if (daten.empty()) {
        std::fprintf(stderr, ZEV_PROGRAMM ": kein Datenordner für das Journal; es wird nichts veröffentlicht\n");
        return;
    }
    if (!journal)
        std::fprintf(stderr, ZEV_PROGRAMM ": ohne Journal wird nur veröffentlicht, was frühere Läufe hinterließen\n");
    // The publisher's callback keeps this raw pointer, so the journal must outlive broker_;
    // beenden() keeps to that by calling broker_beenden before it resets the journal. It may be
    // null, and the callback then answers with an empty path.
    Journal* j = journal.get();
    if (j)
        j->beilage_setzen(ausgang_beilage(e.empfaenger));
    const std::vector<std::string> gefolgte = gefolgte_empfaenger(e);
    Veroeffentlicher::Nachricht nachricht;
    // With nobody to follow, neither queue nor timer is made and the publisher gets an empty
    // handler.
    if (!gefolgte.empty()) {
        gefolgt_ = std::make_shared<Empfangsschlange>(e.standort, gefolgte);
        // The handler shares ownership of the queue and does nothing but fill it; overview and
        // journal are touched only from the timer, in gefolgte_aufnehmen.
        nachricht = [s = gefolgt_](std::string_view thema, std::string_view nutzlast) { s->nachricht(thema, nutzlast); };
        broker_folgen_takt_ = std::make_unique<wxTimer>();
        broker_folgen_takt_->Bind(wxEVT_TIMER, [this](wxTimerEvent&) { gefolgte_aufnehmen(); });
        broker_folgen_takt_->Start(int(FOLGEN_ABSTAND.count()));
    }
    // The state reaches the overview's summary line on the user-interface thread.
    broker_ = std::make_unique<Veroeffentlicher>(
        e, *adresse, daten / "journal", [j] { return j ? j->beilage_datei() : Pfad(); },
        [this] { CallAfter([this] { uebersicht_->verbindung_setzen(broker_ ? broker_->zustand_text() : ""); }); },
        std::move(nachricht));
    // Shows the state at once, without waiting for the first callback. That callback tests broker_
    // because a call queued with CallAfter can run after broker_beenden has emptied it.
    uebersicht_->verbindung_setzen(broker_->zustand_text());
    // Every participant known so far, heard or not; then what the model changes.
    if (!broker_abgleich_) {
        // Made once and kept across reconnects, since the observer stays registered with the
        // overview. A second registration would note each change twice; while there is no broker
        // the observer drops the changes.
        broker_abgleich_ = std::make_shared<Teilnehmerabgleich>();
        uebersicht_->beobachten([this](const Aenderungen& a) {
            if (broker_)
                broker_abgleich_->notieren(a);
        });
    }
    // A new connection starts from the full list, which also makes up for changes dropped while no
    // broker was there.
    broker_abgleich_->alle(uebersicht_->standort(), *broker_);
    broker_zeilen_takt_ = std::make_unique<wxTimer>();
    broker_zeilen_takt_->Bind(wxEVT_TIMER,
                              [this](wxTimerEvent&) { broker_abgleich_->weitergeben(uebersicht_->standort(), *broker_); });
    broker_zeilen_takt_->Start(int(ABGLEICH_ABSTAND.count()));
}

void ZEV_DataLoggerFrm::Mnubroker1015Click(wxCommandEvent&)
{
    BrokerEinstellungen& e = broker_einstellungen();
    if (!broker_dialog(this, e))
        return;
    broker_einstellungen_speichern(*einstellungen(), e);
    // What the old connection has not sent goes with the new one.
    broker_beenden(std::chrono::milliseconds(500));
    broker_starten();
}

void ZEV_DataLoggerFrm::gefolgte_aufnehmen()
{
    // Needs gefolgt_, which is set before the timer that calls this starts and is reset only after
    // that timer is gone. The journal may be null.
    gefolgte_uebernehmen(*gefolgt_, *uebersicht_, journal.get());
}

void ZEV_DataLoggerFrm::broker_beenden(std::chrono::milliseconds grenze)
{
    // The timers go first because their handlers use broker_ and gefolgt_ without a test. Without
    // a running broker all the resets do nothing, so this may be called at any time.
    broker_zeilen_takt_.reset();
    broker_folgen_takt_.reset();
    if (broker_) {
        // The last changes go with what is left.
        broker_abgleich_->weitergeben(uebersicht_->standort(), *broker_);
        broker_->beenden(grenze);
    }
    broker_.reset();
    gefolgt_.reset();
    uebersicht_->verbindung_setzen("");
}
