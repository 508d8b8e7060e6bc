#include "app/ohne_fenster.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/archiv_start.h"
#include "app/standortsperre.h"
#include "broker/ausgang.h"
#include "broker/broker_einstellungen.h"
#include "broker/empfang.h"
#include "broker/folgen.h"
#include "broker/teilnehmerzeilen.h"
#include "broker/veroeffentlicher.h"
#include "calllog/journal.h"
#include "common/programm.h"
#include "directory/directory_file.h"
#include "directory/teilnehmer.h"
#include "notify/wache.h"
#include "overview/uebersicht.h"
#include "receiver/lesen.h"
#include "receiver/link.h"
#include "standort/worte.h"

namespace {

using Uhr = std::chrono::steady_clock;

// How long the end waits for the broker to take what is left; the rest goes with the next start.
constexpr std::chrono::seconds BROKER_ENDE_WARTEN{5};
// The window's paces: the followed receivers' telegrams, the supervision of the alive messages.
constexpr std::chrono::milliseconds FOLGEN_ABSTAND{100};
constexpr std::chrono::seconds PRUEFEN_ABSTAND{1};
// Participants named per finding in that line, and bytes per name: a line stays readable.
constexpr size_t NAMEN_JE_BEFUND = 10;
constexpr size_t NAME_BYTES = 40;

void melden(const std::string& text)
{
    std::fprintf(stderr, ZEV_PROGRAMM ": %s\n", text.c_str());
}

// A text from a file or another receiver as a terminal may show it: its
// control characters (C0, DEL and, in UTF-8, C1) become '?'.
std::string ohne_steuerzeichen(const std::string& text)
{
    std::string s;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0 &&
            static_cast<unsigned char>(text[i + 1]) >= 0x80) {
            s += '?';
            ++i;
        } else {
            s += (b < 0x20 || b == 0x7F) ? '?' : text[i];
        }
    }
    return s;
}

// A participant's name so, and not longer than NAME_BYTES (cut between UTF-8 characters).
std::string zeigbar(const std::string& name)
{
    std::string s = ohne_steuerzeichen(name);
    if (s.size() > NAME_BYTES) {
        size_t n = NAME_BYTES;
        while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
            --n;
        s = s.substr(0, n) + "…";
    }
    return s;
}

void verzeichnis_lesen(Uebersicht& uebersicht)
{
    std::error_code fehler;
    const std::string datei = ohne_steuerzeichen((std::filesystem::current_path(fehler) / KONFIG_DATEI).u8string());
    unsigned nicht_uebernommen = 0, gekuerzt = 0;
    if (!eintraege_laden(KONFIG_DATEI, &nicht_uebernommen, &gekuerzt)) {
        melden("kein Teilnehmerverzeichnis " + datei + ": jeder Sender heißt unbekannt");
        return;
    }
    uebersicht.verzeichnis_uebernehmen(verzeichnis_eintraege());
    uebersicht.datei_gelesen(KONFIG_DATEI);
    std::string text = "Teilnehmerverzeichnis " + datei + " gelesen: " + std::to_string(tn) +
                       (tn == 1 ? " Eintrag" : " Einträge");
    if (nicht_uebernommen)
        text += ", " + std::to_string(nicht_uebernommen) + " nicht übernommen (höchstens " +
                std::to_string(TEILNEHMER_MAX) + ")";
    if (gekuerzt)
        text += ", " + std::to_string(gekuerzt) + (gekuerzt == 1 ? " Name" : " Namen") + " auf 29 Zeichen gekürzt";
    melden(text);
}

// "letzte Minute: 57 Telegramme · low batt (1): Zimmer 103 (123460) · …": the
// participants of each state the model finds now, in its order, a few named.
std::string minutenzeile(uint64_t eigene, uint64_t gefolgte, bool folgt, const Standort& standort)
{
    std::vector<std::string> namen[ZUSTAENDE];
    for (size_t i = 0; i < standort.teilnehmerzahl(); ++i) {
        const Teilnehmerstand& z = standort.stand(i);
        for (const Zustand s : zustaende(z))
            namen[int(s)].push_back(zeigbar(z.name) + (z.sammel ? "" : " (" + std::to_string(z.adresse) + ")"));
    }
    std::string text = "letzte Minute: " + std::to_string(eigene) + (eigene == 1 ? " Telegramm" : " Telegramme");
    if (folgt)
        text += ", " + std::to_string(gefolgte) + " von gefolgten Empfängern";
    bool befund = false;
    for (const Zustandswort& w : ZUSTANDSWORTE) {
        const std::vector<std::string>& n = namen[int(w.zustand)];
        if (n.empty())
            continue;
        befund = true;
        text += std::string(" · ") + w.wort + " (" + std::to_string(n.size()) + "): ";
        for (size_t i = 0; i < n.size() && i < NAMEN_JE_BEFUND; ++i)
            text += (i ? ", " : "") + n[i];
        if (n.size() > NAMEN_JE_BEFUND)
            text += " und " + std::to_string(n.size() - NAMEN_JE_BEFUND) + " weitere";
    }
    if (!befund)
        text += " · niemand überfällig, schwach oder mit low batt oder Pilotton Ausfall";
    return text;
}

} // namespace

int ohne_fenster_laufen(const std::atomic<bool>& ende)
{
    // Two of them would read one receiver into two journals and publish each telegram twice.
    const Standortsperre sperre("ohne-fenster");
    if (sperre.belegt()) {
        std::fprintf(stderr, ZEV_PROGRAMM ": --ohne-fenster läuft für diesen Ordner schon; nicht zweimal gestartet\n");
        return 2;
    }
    const BrokerEinstellungen& e = broker_einstellungen();
    // What is published goes through the journal's outbox: without it a
    // site box would publish nothing and say nothing.
    if (e.an && journal_abgeschaltet()) {
        std::fprintf(stderr, ZEV_PROGRAMM ": --ohne-fenster mit Broker braucht das Journal: ZEV_NO_JOURNAL "
                             "ist gesetzt, es würde nichts veröffentlicht\n");
        return 2;
    }
    // The same overview as the window's, supervised at the same pace.
    Uebersicht uebersicht;
    uebersicht.empfaenger_benennen(e.empfaenger);
    verzeichnis_lesen(uebersicht);
    std::unique_ptr<Journal> journal =
        journal_starten(e.an ? ausgang_beilage(e.empfaenger) : Journal::Beilage{}, ausgang_ungesendet);
    // It writes the site's store as the window does (never both at once), and
    // takes up the walk it holds.
    const std::shared_ptr<Archiv> archiv = archiv_starten(journal.get(), &uebersicht);
    std::unique_ptr<Veroeffentlicher> broker;
    std::shared_ptr<Empfangsschlange> gefolgt;
    if (e.an) {
        std::string fehler;
        const std::optional<BrokerAdresse> adresse = broker_adresse(e, fehler);
        const Pfad daten = daten_ordner();
        if (!adresse || daten.empty()) {
            std::fprintf(stderr, ZEV_PROGRAMM ": %s\n", adresse ? "kein Datenordner" : fehler.c_str());
            return 2;
        }
        Veroeffentlicher::Nachricht nachricht;
        const std::vector<std::string> gefolgte = gefolgte_empfaenger(e);
        if (!gefolgte.empty()) {
            gefolgt = std::make_shared<Empfangsschlange>(e.standort, gefolgte);
            nachricht = [s = gefolgt](std::string_view thema, std::string_view nutzlast) { s->nachricht(thema, nutzlast); };
        }
        // The publisher says each change of its state on stderr itself.
        Journal* j = journal.get();
        broker = std::make_unique<Veroeffentlicher>(
            e, *adresse, daten / "journal", [j] { return j ? j->beilage_datei() : Pfad(); }, nullptr,
            std::move(nachricht));
    }
    // Each participant's row at the broker, as the window publishes it: all
    // of them now, then what the model changes.
    Teilnehmerabgleich abgleich;
    if (broker) {
        uebersicht.beobachten([&abgleich](const Aenderungen& a) { abgleich.notieren(a); });
        abgleich.alle(uebersicht.standort(), *broker);
    }
    const auto zeile = [&](const char* text) {
        if (journal)
            journal->eintragen(LogRecord{text, "", "", ""});
    };

    // What needs attention, one line each on stderr, as the window tells it on the desktop.
    Wache wache;
    uebersicht.beobachten([&wache](const Aenderungen& a) { wache.aufnehmen(a); });

    Empfaengerverbindung link;
    if (link.oeffnen()) {
        zeile(ZEILE_VERBUNDEN);
        melden("Empfänger verbunden");
    } else {
        melden("kein Empfänger gefunden; es wird alle 0,1 s nach ihm gesucht");
    }
    uint64_t eigene = 0, gefolgte = 0;
    Uhr::time_point naechste_folge = Uhr::now(), naechste_pruefung = Uhr::now(), naechster_abgleich = Uhr::now();
    // The line of the minute comes when the clock's minute changes, so that
    // it tells of one minute of the clock (the first: since the start).
    time_t minute = std::time(nullptr) / 60;
    while (!ende) {
        Lesung lesung;
        switch (link.schritt(lesung)) {
        case Empfaengerverbindung::Ereignis::GEFUNDEN:
            zeile(ZEILE_WIEDER_VERBUNDEN);
            melden("Empfänger verbunden");
            break;
        case Empfaengerverbindung::Ereignis::VERLOREN:
            zeile(ZEILE_GETRENNT);
            melden("Empfänger getrennt; es wird nach ihm gesucht");
            break;
        case Empfaengerverbindung::Ereignis::LESUNG: {
            std::optional<Telegramm> t = telegramm_dekodieren(lesung.text.c_str(), lesung.text.size() + 1, lesung.ankunft);
            if (!t || t->unterdrueckt())
                break;
            t->ms = lesung.ms;
            if (journal)
                journal->eintragen(*t);
            uebersicht.empfangen(*t);
            ++eigene;
            break;
        }
        case Empfaengerverbindung::Ereignis::NICHTS:
            break;
        }
        const Uhr::time_point jetzt = Uhr::now();
        if (gefolgt && jetzt >= naechste_folge) {
            gefolgte += gefolgte_uebernehmen(*gefolgt, uebersicht, journal.get());
            naechste_folge = jetzt + FOLGEN_ABSTAND;
        }
        if (broker && jetzt >= naechster_abgleich) {
            abgleich.weitergeben(uebersicht.standort(), *broker);
            naechster_abgleich = jetzt + ABGLEICH_ABSTAND;
        }
        if (jetzt >= naechste_pruefung) {
            const Zeit_ms ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count();
            uebersicht.pruefen(std::time_t(sekunde_von(ms)));
            konsole_melden(wache, uebersicht.standort(), link.offen(), ms, stderr);
            naechste_pruefung = jetzt + PRUEFEN_ABSTAND;
        }
        if (const time_t m = std::time(nullptr) / 60; m != minute) {
            melden(minutenzeile(eigene, gefolgte, gefolgt != nullptr, uebersicht.standort()));
            eigene = gefolgte = 0;
            minute = m;
        }
    }
    if (journal)
        journal->beenden();
    if (broker) {
        // The last changes go with what is left.
        abgleich.weitergeben(uebersicht.standort(), *broker);
        broker->beenden(BROKER_ENDE_WARTEN);
    }
    return 0;
}
