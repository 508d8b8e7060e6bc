#include "app/ohne_fenster.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include <wx/utils.h>

#include "app/standortsperre.h"
#include "broker/ausgang.h"
#include "broker/broker_einstellungen.h"
#include "broker/veroeffentlicher.h"
#include "calllog/journal.h"
#include "directory/directory_file.h"
#include "notify/wache.h"
#include "receiver/link.h"
#include "common/programm.h"

namespace {

// How long the end waits for the broker to take what is left; the rest goes with the next start.
constexpr std::chrono::seconds BROKER_ENDE_WARTEN{5};

hid_device* empfaenger()
{
    hid_device_info* gefunden = hid_enumerate(EMPFAENGER_VID, EMPFAENGER_PID);
    if (!gefunden)
        return nullptr;
    hid_free_enumeration(gefunden);
    hid_device* d = hid_open(EMPFAENGER_VID, EMPFAENGER_PID, nullptr);
    if (d)
        hid_set_nonblocking(d, 1);
    return d;
}

} // namespace

bool befehlszeile_lesen(const std::vector<std::string>& argumente)
{
    BrokerEinstellungen& broker = broker_einstellungen();
    std::vector<std::string> rest;
    std::string fehler;
    if (!befehlszeile_anwenden(argumente, std::getenv("ZEV_BROKER_PASSWORD"), broker, rest, fehler)) {
        std::fprintf(stderr, ZEV_PROGRAMM ": %s\n", fehler.c_str());
        return false;
    }
    if (broker.empfaenger.empty())
        broker.empfaenger = wxGetHostName().ToStdString(wxConvUTF8);
    return true;
}

int ohne_fenster_laufen(const std::atomic<bool>& ende)
{
    // Two of them would read one receiver into two journals and publish each telegram twice.
    const Standortsperre sperre("ohne-fenster");
    if (sperre.belegt()) {
        std::fprintf(stderr, ZEV_PROGRAMM ": --ohne-fenster läuft für diesen Ordner schon; nicht zweimal gestartet\n");
        return 2;
    }
    eintraege_laden(KONFIG_DATEI);
    const BrokerEinstellungen& e = broker_einstellungen();
    // What is published goes through the journal's outbox: without it a
    // site box would publish nothing and say nothing.
    if (e.an && journal_abgeschaltet()) {
        std::fprintf(stderr, ZEV_PROGRAMM ": --ohne-fenster mit Broker braucht das Journal: ZEV_NO_JOURNAL "
                             "ist gesetzt, es würde nichts veröffentlicht\n");
        return 2;
    }
    std::unique_ptr<Journal> journal =
        journal_starten(e.an ? ausgang_beilage(e.empfaenger) : Journal::Beilage{}, ausgang_ungesendet);
    std::unique_ptr<Veroeffentlicher> broker;
    if (e.an) {
        std::string fehler;
        const std::optional<BrokerAdresse> adresse = broker_adresse(e, fehler);
        const Pfad daten = daten_ordner();
        if (!adresse || daten.empty()) {
            std::fprintf(stderr, ZEV_PROGRAMM ": %s\n", adresse ? "kein Datenordner" : fehler.c_str());
            return 2;
        }
        Journal* j = journal.get();
        broker = std::make_unique<Veroeffentlicher>(e, *adresse, daten / "journal",
                                                    [j] { return j ? j->beilage_datei() : Pfad(); });
    }
    const auto zeile = [&](const char* text) {
        if (journal)
            journal->eintragen(LogRecord{text, "", "", ""});
    };

    // What needs attention, one line each on stderr (the terminal or the journal).
    Standort standort;
    standort.verzeichnis_uebernehmen(verzeichnis_eintraege());
    Wache wache;
    standort.beobachten([&wache](const Aenderungen& a) { wache.aufnehmen(a); });
    auto takt = std::chrono::steady_clock::now();

    hid_device* d = empfaenger();
    if (d)
        zeile("verbunden");
    // Quick looks left after a report, as the window's reader does.
    int schnell = 0;
    while (!ende) {
        if (std::chrono::steady_clock::now() >= takt) {
            takt = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            const Zeit_ms jetzt = std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::system_clock::now().time_since_epoch()).count();
            standort.pruefen(jetzt);
            konsole_melden(wache, standort, d != nullptr, jetzt, stderr);
        }
        if (!d) {
            std::this_thread::sleep_for(std::chrono::milliseconds(RECONNECT_MS));
            if ((d = empfaenger()))
                zeile("Verbunden");
            continue;
        }
        unsigned char bericht[96] = {};
        const int n = hid_read(d, bericht, REPORT_LAENGE);
        if (n == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(schnell > 0 ? 5 : 50));
            if (schnell > 0)
                --schnell;
            continue;
        }
        if (n < 0) {
            hid_close(d);
            d = nullptr;
            zeile("Verbindung getrennt");
            continue;
        }
        schnell = 10;
        const auto jetzt = std::chrono::system_clock::now();
        const time_t sek = std::chrono::system_clock::to_time_t(jetzt);
        std::optional<Telegramm> t =
            telegramm_dekodieren(reinterpret_cast<const char*>(bericht), sizeof bericht, sek);
        if (!t || t->unterdrueckt() || !journal)
            continue;
        t->ms = uint16_t(
            std::chrono::duration_cast<std::chrono::milliseconds>(jetzt - std::chrono::system_clock::from_time_t(sek))
                .count());
        standort.empfangen(*t);
        journal->eintragen(*t);
    }
    if (d)
        hid_close(d);
    if (journal)
        journal->beenden();
    if (broker)
        broker->beenden(BROKER_ENDE_WARTEN);
    return 0;
}
