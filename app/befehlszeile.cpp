/*
 * Turns the arguments into a Befehlszeile and acts on it. Reading happens in two passes: the first
 * picks out the program's own options, the second tries the rest on throwaway broker settings, so
 * that errors show before any window exists. The entry keeps the result in befehlszeile(),
 * befehlszeile_beantworten decides whether the program runs at all, and befehlszeile_anwenden
 * later repeats the broker options on the real settings.
 */
#include "app/befehlszeile.h"

#include <cstdio>
#include <cstdlib>

#include <wx/utils.h>

#include "app/pruefbericht_befehl.h"
#include "app/version.h"
#include "broker/broker_einstellungen.h"
#include "common/programm.h"

namespace {

constexpr char OHNE_FENSTER[] = "--ohne-fenster";
constexpr char HILFE[] = "--help";
constexpr char VERSION[] = "--version";
constexpr char PRUEFBERICHT[] = "--pruefbericht";

// A printf format with exactly two %s, filled by befehlszeile_beantworten with the two texts below
// or with nothing. A literal percent sign in here would have to be written %%.
constexpr char HILFE_TEXT[] =
    "Aufruf: " ZEV_PROGRAMM " [OPTION]...\n"
    "        " ZEV_PROGRAMM " --ohne-fenster [OPTION]...\n"
    "%s"
    "Schreibt die Telegramme des Empfängers einer Funkrufanlage in ein Log (Fenster),\n"
    "ein Journal und, mit einem Broker, an einen MQTT-Broker. Das Teilnehmerverzeichnis\n"
    "konfig.vlk wird aus dem Ordner gelesen, in dem das Programm startet.\n"
    "\n"
    "  --ohne-fenster       ohne Fenster und Bildschirm, für eine Standortbox oder einen Dienst\n"
    "  --broker URL         veröffentlicht beim Broker mqtts://Rechner[:Port] (mqtt:// nur\n"
    "                       zu diesem Rechner); leer: nicht veröffentlichen\n"
    "  --standort NAME      der Standort, zev/NAME/...\n"
    "  --empfaenger NAME    der Name dieses Empfängers (sonst der Name des Rechners)\n"
    "  --broker-ca DATEI    prüft das Zertifikat des Brokers gegen die CA-Zertifikate in DATEI\n"
    "  --broker-user NAME   meldet sich beim Broker als NAME an\n"
    "  --folgen NAMEN       folgt diesen Empfängern des Standorts (durch Kommas getrennt)\n"
    "  --homeassistant      meldet Empfänger und Teilnehmer Home Assistant (MQTT-Discovery)\n"
    "%s"
    "  --help               zeigt diese Hilfe\n"
    "  --version            zeigt die Version\n"
    "\n"
    "Werte stehen im nächsten Argument oder nach =, etwa --standort=Klinik-Nord.\n"
    "Das Passwort des Brokers kommt aus der Umgebungsvariablen ZEV_BROKER_PASSWORD.\n";

constexpr char PRUEFBERICHT_AUFRUF[] = "        " ZEV_PROGRAMM " --pruefbericht DATEI.pdf\n";
constexpr char PRUEFBERICHT_HILFE[] =
    "  --pruefbericht DATEI schreibt den Prüfbericht der laufenden Prüfung des Standorts\n"
    "                       (im Ordner des Standorts) als PDF nach DATEI und endet\n";

} // namespace

Befehlszeile befehlszeile_lesen(const std::vector<std::string>& argumente)
{
    Befehlszeile b;
    bool hilfe = false, version = false;
    std::vector<std::string> sonst;
    bool bericht = false, bericht_ohne_datei = false;
    for (size_t i = 0; i < argumente.size(); ++i) {
        const std::string& a = argumente[i];
        const std::string mit_wert = std::string(PRUEFBERICHT) + "=";
        // Where no record can be made, the option falls through to `sonst` and is refused as
        // unknown, in line with the help, which then leaves it out.
        if (pruefbericht_moeglich() && a == PRUEFBERICHT) {
            bericht = true;
            // The next argument is taken as the file name whatever it looks like, and ++i keeps
            // the loop from reading it again as an option.
            if (i + 1 < argumente.size())
                b.pruefbericht = argumente[++i];
            else
                bericht_ohne_datei = true;
        } else if (pruefbericht_moeglich() && a.compare(0, mit_wert.size(), mit_wert) == 0) {
            // For "--pruefbericht=a.pdf" the prefix is 15 characters long and "a.pdf" is left.
            // Nothing after the = gives an empty name, which is refused below.
            bericht = true;
            b.pruefbericht = a.substr(mit_wert.size());
        } else if (a == OHNE_FENSTER)
            b.art = Befehlszeile::Art::OHNE_FENSTER;
        else if (a == HILFE)
            hilfe = true;
        else if (a == VERSION)
            version = true;
        else
            sonst.push_back(a);
    }
    // Answered before anything is checked, so help is there even beside a wrong option. With both
    // given, help wins over the version.
    if (hilfe || version) {
        b.art = hilfe ? Befehlszeile::Art::HILFE : Befehlszeile::Art::VERSION;
        return b;
    }
    // The broker's options are checked on settings of their own: the window
    // puts them over its stored ones only once the toolkit can read those.
    BrokerEinstellungen probe;
    std::vector<std::string> rest;
    // Only the check counts here: no password is passed, and `probe` is thrown away. What the
    // broker's options do not cover comes back in `rest`.
    if (!befehlszeile_anwenden(sonst, nullptr, probe, rest, b.fehler)) {
        b.art = Befehlszeile::Art::FALSCH;
        return b;
    }
    // A lone "-" is not taken for an option and is passed over like other plain arguments.
    for (const std::string& a : rest)
        if (a.size() > 1 && a[0] == '-') {
            b.art = Befehlszeile::Art::FALSCH;
            b.fehler = "unbekannte Option " + a + " (" ZEV_PROGRAMM " --help nennt alle)";
            return b;
        }
    if (bericht && (bericht_ohne_datei || b.pruefbericht.empty())) {
        b.art = Befehlszeile::Art::FALSCH;
        b.fehler = std::string(PRUEFBERICHT) + " braucht den Namen der PDF-Datei";
        return b;
    }
    // Set last, so the record wins over --ohne-fenster when both are given.
    if (bericht)
        b.art = Befehlszeile::Art::PRUEFBERICHT;
    // Moved only now because the check above still needed it. Plain arguments go along and end up
    // in `rest` again when the options are applied.
    b.broker = std::move(sonst);
    return b;
}

void befehlszeile_anwenden(const Befehlszeile& b, BrokerEinstellungen& e)
{
    std::vector<std::string> rest;
    std::string fehler;
    // Checked by befehlszeile_lesen: it cannot fail here.
    befehlszeile_anwenden(b.broker, std::getenv("ZEV_BROKER_PASSWORD"), e, rest, fehler);
    // Only when neither the stored settings nor the options named the receiver; hence this comes
    // after the options.
    if (e.empfaenger.empty())
        e.empfaenger = wxGetHostName().ToStdString(wxConvUTF8);
}

int befehlszeile_beantworten(const Befehlszeile& b)
{
    switch (b.art) {
    case Befehlszeile::Art::HILFE:
        std::printf(HILFE_TEXT, pruefbericht_moeglich() ? PRUEFBERICHT_AUFRUF : "",
                    pruefbericht_moeglich() ? PRUEFBERICHT_HILFE : "");
        return 0;
    case Befehlszeile::Art::VERSION:
        std::fputs(ZEV_PROGRAMM " " ZEV_VERSION "\n", stdout);
        return 0;
    case Befehlszeile::Art::FALSCH:
        std::fprintf(stderr, ZEV_PROGRAMM ": %s\n", b.fehler.c_str());
        // Status 2 sets a refused command line apart from the 0 of help and version.
        return 2;
    // Window, site box and record all land here: they are work for the caller, not answers.
    default:
        return -1;
    }
}

Befehlszeile& befehlszeile()
{
    static Befehlszeile b;
    return b;
}
