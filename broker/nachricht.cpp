#include "broker/nachricht.h"

#include <cstdio>
#include <cstdlib>

#include "common/cp1252.h"
#include "common/ortszeit.h"

namespace {

void zahl(std::string& out, const char* feld, uint64_t wert)
{
    out += ",\"";
    out += feld;
    out += "\":";
    out += std::to_string(wert);
}

void wahr(std::string& out, const char* feld, bool wert)
{
    out += ",\"";
    out += feld;
    out += wert ? "\":true" : "\":false";
}

void text(std::string& out, const char* feld, std::string_view wert)
{
    out += ",\"";
    out += feld;
    out += "\":";
    out += json_text(wert);
}

} // namespace

std::string json_text(std::string_view roh)
{
    const std::string utf8 = utf8_lenient(std::string(roh));
    std::string out = "\"";
    out.reserve(utf8.size() + 2);
    for (const char c : utf8) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20 || b == 0x7F) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", unsigned(b));
            out += esc;
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

std::string iso_zeit(time_t zeit, unsigned ms)
{
    // The local date, time and offset of the last second asked, kept per
    // thread: working them out from the zone's rules costs several thousand
    // instructions, and a busy site's telegrams come many to a second. A zone
    // set anew through TZ is seen.
    struct Sekunde {
        bool gueltig = false;
        time_t zeit = 0;
        bool hat_tz = false;
        std::string tz, vorn, hinten;
    };
    thread_local Sekunde s;
    const char* tz = std::getenv("TZ");
    if (!s.gueltig || s.zeit != zeit || s.hat_tz != (tz != nullptr) || (tz && s.tz != tz)) {
        const std::tm l = ortszeit(zeit);
        const int64_t versatz = ortsversatz(zeit) / 60;
        const int64_t betrag = versatz < 0 ? -versatz : versatz;
        char text[48];
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.", l.tm_year + 1900, l.tm_mon + 1, l.tm_mday,
                      l.tm_hour, l.tm_min, l.tm_sec);
        s.vorn = text;
        std::snprintf(text, sizeof text, "%c%02d:%02d", versatz < 0 ? '-' : '+', int(betrag / 60), int(betrag % 60));
        s.hinten = text;
        s.gueltig = true;
        s.zeit = zeit;
        s.hat_tz = tz != nullptr;
        s.tz = tz ? tz : "";
    }
    const unsigned m = ms % 1000;
    std::string out;
    out.reserve(s.vorn.size() + 3 + s.hinten.size());
    out += s.vorn;
    out += char('0' + m / 100);
    out += char('0' + m / 10 % 10);
    out += char('0' + m % 10);
    out += s.hinten;
    return out;
}

std::string telegramm_json(const Telegramm& t, uint64_t nr, const std::string& lauf, const std::string& empfaenger)
{
    std::string platz;
    std::string out = "{\"zeit\":\"" + iso_zeit(t.zeit, t.ms) + "\"";
    zahl(out, "nr", nr);
    text(out, "lauf", lauf);
    text(out, "empfaenger", empfaenger);
    text(out, "name", zelle_text(t, 1, platz));
    zahl(out, "adresse", t.adresse);
    zahl(out, "status", t.status);
    zahl(out, "rufart", t.modus);
    text(out, "rufart_text", zelle_text(t, 3, platz));
    zahl(out, "signal", t.rssi);
    wahr(out, "low_batt", t.low_batt());
    wahr(out, "pilotton_ausfall", t.pilotton_ausfall());
    wahr(out, "k", t.status & STATUS_K);
    wahr(out, "por", t.status == 0);
    wahr(out, "lebendmeldung", t.lebendmeldung());
    out += '}';
    return out;
}

std::string ereignis_json(const std::string& ereignis, time_t zeit, unsigned ms, const std::string& lauf)
{
    std::string out = "{\"zeit\":\"" + iso_zeit(zeit, ms) + "\"";
    text(out, "lauf", lauf);
    text(out, "ereignis", ereignis);
    out += '}';
    return out;
}

std::string teilnehmer_json(const TeilnehmerZeile& z)
{
    std::string out = "{\"name\":" + json_text(z.name);
    zahl(out, "adresse", z.adresse);
    zahl(out, "telegramme", z.telegramme);
    text(out, "zuletzt", z.zuletzt);
    text(out, "lebendmeldung", z.lebendmeldung);
    for (const auto& [feld, wert] : {std::pair{"signal", z.signal}, {"signal_min", z.signal_min},
                                     {"signal_max", z.signal_max}}) {
        out += ",\"";
        out += feld;
        out += "\":";
        out += wert < 0 ? "null" : std::to_string(wert);
    }
    text(out, "zustand", z.zustand);
    out += '}';
    return out;
}

std::string thema_teil(std::string_view name)
{
    std::string out = utf8_lenient(std::string(name));
    for (char& c : out)
        if (c == '/' || c == '+' || c == '#' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    return out.empty() ? "_" : out;
}
