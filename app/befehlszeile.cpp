#include "app/befehlszeile.h"

#include <cstdio>
#include <cstdlib>

#include <wx/utils.h>

#include "app/version.h"
#include "broker/broker_einstellungen.h"
#include "common/programm.h"

namespace {

constexpr char OHNE_FENSTER[] = "--ohne-fenster";
constexpr char HILFE[] = "--help";
constexpr char VERSION[] = "--version";

constexpr char HILFE_TEXT[] =
    "Aufruf: " ZEV_PROGRAMM " [OPTION]...\n"
    "        " ZEV_PROGRAMM " --ohne-fenster [OPTION]...\n"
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
    "  --help               zeigt diese Hilfe\n"
    "  --version            zeigt die Version\n"
    "\n"
    "Werte stehen im nächsten Argument oder nach =, etwa --standort=Klinik-Nord.\n"
    "Das Passwort des Brokers kommt aus der Umgebungsvariablen ZEV_BROKER_PASSWORD.\n";

} // namespace

Befehlszeile befehlszeile_lesen(const std::vector<std::string>& argumente)
{
    Befehlszeile b;
    bool hilfe = false, version = false;
    std::vector<std::string> sonst;
    for (const std::string& a : argumente) {
        if (a == OHNE_FENSTER)
            b.art = Befehlszeile::Art::OHNE_FENSTER;
        else if (a == HILFE)
            hilfe = true;
        else if (a == VERSION)
            version = true;
        else
            sonst.push_back(a);
    }
    if (hilfe || version) {
        b.art = hilfe ? Befehlszeile::Art::HILFE : Befehlszeile::Art::VERSION;
        return b;
    }
    // The broker's options are checked on settings of their own: the window
    // puts them over its stored ones only once the toolkit can read those.
    BrokerEinstellungen probe;
    std::vector<std::string> rest;
    if (!befehlszeile_anwenden(sonst, nullptr, probe, rest, b.fehler)) {
        b.art = Befehlszeile::Art::FALSCH;
        return b;
    }
    for (const std::string& a : rest)
        if (a.size() > 1 && a[0] == '-') {
            b.art = Befehlszeile::Art::FALSCH;
            b.fehler = "unbekannte Option " + a + " (" ZEV_PROGRAMM " --help nennt alle)";
            return b;
        }
    b.broker = std::move(sonst);
    return b;
}

void befehlszeile_anwenden(const Befehlszeile& b, BrokerEinstellungen& e)
{
    std::vector<std::string> rest;
    std::string fehler;
    // Checked by befehlszeile_lesen: it cannot fail here.
    befehlszeile_anwenden(b.broker, std::getenv("ZEV_BROKER_PASSWORD"), e, rest, fehler);
    if (e.empfaenger.empty())
        e.empfaenger = wxGetHostName().ToStdString(wxConvUTF8);
}

int befehlszeile_beantworten(const Befehlszeile& b)
{
    switch (b.art) {
    case Befehlszeile::Art::HILFE:
        std::fputs(HILFE_TEXT, stdout);
        return 0;
    case Befehlszeile::Art::VERSION:
        std::fputs(ZEV_PROGRAMM " " ZEV_VERSION "\n", stdout);
        return 0;
    case Befehlszeile::Art::FALSCH:
        std::fprintf(stderr, ZEV_PROGRAMM ": %s\n", b.fehler.c_str());
        return 2;
    default:
        return -1;
    }
}

Befehlszeile& befehlszeile()
{
    static Befehlszeile b;
    return b;
}
