/*
 * Runs the main window's side of the broker connection. Starting builds the publisher, which works
 * on the outgoing files beside the journal, and two timers: a fast one moves the followed
 * receivers' telegrams from a queue into the overview, a slow one sends the rows of participants
 * heard since its last tick. Ending takes all of this down again in a fixed order. Changed
 * settings take effect by ending and starting anew.
 */
#include <chrono>
#include <cstdio>

#include "app/frame.h"
#include "broker/ausgang.h"
#include "broker/broker_dialog.h"
#include "broker/empfang.h"
#include "broker/folgen.h"
#include "broker/broker_einstellungen.h"
#include "broker/nachricht.h"
#include "overview/uebersicht.h"
#include "broker/veroeffentlicher.h"
#include "calllog/journal.h"
#include "common/cp1252.h"
#include "common/programm.h"

namespace {

// A participant's retained row follows its telegrams this much later at most:
// at a thousand telegrams a second from as many participants, a row per
// telegram would double what goes to the broker.
constexpr std::chrono::milliseconds TEILNEHMER_ABSTAND{10000};
// The followed receivers' telegrams reach the overview this often.
constexpr std::chrono::milliseconds FOLGEN_ABSTAND{100};

} // namespace

void ZEV_DataLoggerFrm::broker_starten()
{
    BrokerEinstellungen& e = broker_einstellungen();
    // The overview names our own receiver with or without a broker.
    uebersicht_->empfaenger_benennen(e.empfaenger);
    // With the broker off, broker_, gefolgt_ and both timers stay empty; sending rows and ending
    // allow for that.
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
    Journal* j = journal.get();
    // Made afresh at each start, because the supplement keeps its own copy of the receiver's name:
    // a name changed in the dialog reaches the messages this way.
    if (j)
        j->beilage_setzen(ausgang_beilage(e.empfaenger));
    const std::vector<std::string> gefolgte = gefolgte_empfaenger(e);
    Veroeffentlicher::Nachricht nachricht;
    if (!gefolgte.empty()) {
        gefolgt_ = std::make_shared<Empfangsschlange>(e.standort, gefolgte);
        // The callback holds its own share of the queue, so the queue lives as long as the
        // publisher can still call it.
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
    // Sets the first text at once. The callback above only queues its update; when that runs, it
    // looks at broker_ again and shows an empty text if the publisher has gone meanwhile.
    uebersicht_->verbindung_setzen(broker_->zustand_text());
    broker_zeilen_takt_ = std::make_unique<wxTimer>();
    broker_zeilen_takt_->Bind(wxEVT_TIMER, [this](wxTimerEvent&) { broker_teilnehmer_senden(); });
    broker_zeilen_takt_->Start(int(TEILNEHMER_ABSTAND.count()));
}

void ZEV_DataLoggerFrm::Mnubroker1015Click(wxCommandEvent&)
{
    BrokerEinstellungen& e = broker_einstellungen();
    if (!broker_dialog(this, e))
        return;
    broker_einstellungen_speichern(e);
    // What the old connection has not sent goes with the new one.
    broker_beenden(std::chrono::milliseconds(500));
    broker_starten();
}

void ZEV_DataLoggerFrm::broker_teilnehmer_senden()
{
    if (!broker_)
        return;
    for (const auto& [adresse, t] : teilnehmer_neu_) {
        const std::vector<std::string> texte = uebersicht_->texte_von(t);
        // An entry without texts or address gives no row, and the clear at the end drops it as
        // well.
        if (texte.empty() || texte[Uebersicht::ADRESSE].empty())
            continue;
        // An empty cell becomes -1, which keeps "no value" apart from a signal of 0.
        const auto zahl = [&](int spalte) { return texte[size_t(spalte)].empty() ? -1 : std::stoi(texte[size_t(spalte)]); };
        TeilnehmerWerte w;
        w.name = texte[Uebersicht::NAME];
        w.adresse = adresse;
        w.telegramme = std::stoull(texte[Uebersicht::TELEGRAMME]);
        w.gehoert = w.telegramme > 0;
        // Widened to 64 bits before multiplying, so the product cannot overflow a 32-bit time_t:
        // second 1765000000 with ms 500 gives 1765000000500.
        w.zuletzt_ms = int64_t(t.zeit) * 1000 + t.ms;
        w.signal = zahl(Uebersicht::SIGNAL);
        w.signal_min = zahl(Uebersicht::SIGNAL_MIN);
        w.signal_max = zahl(Uebersicht::SIGNAL_MAX);
        w.zustand_text = texte[Uebersicht::ZUSTAND];
        broker_->teilnehmer(std::move(w));
    }
    teilnehmer_neu_.clear();
}

void ZEV_DataLoggerFrm::gefolgte_aufnehmen()
{
    // gefolgt_ is set whenever the timer calls this: it is made before the timer starts, and
    // broker_beenden drops the timer first.
    gefolgte_uebernehmen(*gefolgt_, *uebersicht_, gefolgte_);
}

void ZEV_DataLoggerFrm::broker_beenden(std::chrono::milliseconds grenze)
{
    // The timers go first, so that no tick meets a connection half taken down. The last rows must
    // be handed over while broker_ still exists, as broker_teilnehmer_senden does nothing without
    // it.
    broker_zeilen_takt_.reset();
    broker_folgen_takt_.reset();
    broker_teilnehmer_senden();
    if (broker_)
        broker_->beenden(grenze);
    broker_.reset();
    gefolgt_.reset();
    uebersicht_->verbindung_setzen("");
}
