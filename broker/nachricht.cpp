#include "broker/nachricht.h"

#include <cstdio>
#include <cstdlib>

#include "common/cp1252.h"
#include "common/ortszeit.h"
#include "standort/worte.h"

namespace {

// ,"feld":
void feld(std::string& out, std::string_view name)
{
    out += ",\"";
    out += name;
    out += "\":";
}

void zahl(std::string& out, std::string_view name, uint64_t wert)
{
    feld(out, name);
    out += std::to_string(wert);
}

void wahr(std::string& out, std::string_view name, bool wert)
{
    feld(out, name);
    out += wert ? "true" : "false";
}

// `wert` with at least `n` digits, then `danach` unless it is '\0'.
void ziffern(std::string& out, unsigned wert, int n, char danach)
{
    char b[12];
    int i = sizeof b;
    do {
        b[--i] = char('0' + wert % 10);
        wert /= 10;
    } while (wert || i > int(sizeof b) - n);
    out.append(b + i, sizeof b - size_t(i));
    if (danach)
        out += danach;
}

void text(std::string& out, std::string_view name, std::string_view wert)
{
    feld(out, name);
    out += json_text(wert);
}

} // namespace

std::string json_text(std::string_view roh)
{
    const std::string utf8 = utf8_lenient(std::string(roh));
    std::string out = "\"";
    out.reserve(utf8.size() + 2);
    for (const char c : utf8) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and be escaped as
        // control characters.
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
        // Written digit by digit: a participant's row asks for seconds long
        // past (its first telegram, its alive message), and formatting them
        // through printf cost more than the rest of the row.
        s.vorn.clear();
        ziffern(s.vorn, unsigned(l.tm_year + 1900), 4, '-');
        ziffern(s.vorn, unsigned(l.tm_mon + 1), 2, '-');
        ziffern(s.vorn, unsigned(l.tm_mday), 2, 'T');
        ziffern(s.vorn, unsigned(l.tm_hour), 2, ':');
        ziffern(s.vorn, unsigned(l.tm_min), 2, ':');
        ziffern(s.vorn, unsigned(l.tm_sec), 2, '.');
        s.hinten.assign(1, versatz < 0 ? '-' : '+');
        ziffern(s.hinten, unsigned(betrag / 60), 2, ':');
        ziffern(s.hinten, unsigned(betrag % 60), 2, '\0');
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
    using namespace protokoll;
    const auto& f = TELEGRAMM_FELDER;
    std::string platz;
    std::string out = "{\"";
    out += f[T_ZEIT];
    out += "\":\"" + iso_zeit(t.zeit, t.ms) + "\"";
    zahl(out, f[T_NR], nr);
    text(out, f[T_LAUF], lauf);
    text(out, f[T_EMPFAENGER], empfaenger);
    text(out, f[T_NAME], zelle_text(t, 1, platz));
    zahl(out, f[T_ADRESSE], t.adresse);
    zahl(out, f[T_STATUS], t.status);
    zahl(out, f[T_RUFART], t.modus);
    text(out, f[T_RUFART_TEXT], zelle_text(t, 3, platz));
    zahl(out, f[T_SIGNAL], t.rssi);
    wahr(out, f[T_LOW_BATT], t.low_batt());
    wahr(out, f[T_PILOTTON_AUSFALL], t.pilotton_ausfall());
    wahr(out, f[T_K], t.status & STATUS_K);
    wahr(out, f[T_POR], t.status == 0);
    wahr(out, f[T_LEBENDMELDUNG], t.lebendmeldung());
    out += '}';
    return out;
}

std::string ereignis_json(const std::string& ereignis, time_t zeit, unsigned ms, const std::string& lauf)
{
    using namespace protokoll;
    std::string out = "{\"";
    out += EREIGNIS_FELDER[E_ZEIT];
    out += "\":\"" + iso_zeit(zeit, ms) + "\"";
    text(out, EREIGNIS_FELDER[E_LAUF], lauf);
    text(out, EREIGNIS_FELDER[E_EREIGNIS], ereignis);
    out += '}';
    return out;
}

std::string teilnehmer_json(const TeilnehmerWerte& w, const std::string& empfaenger)
{
    using namespace protokoll;
    const auto& f = TEILNEHMER_FELDER;
    std::string out;
    // A row is about 450 bytes: grown once, not piece by piece.
    out.reserve(640);
    out += "{\"";
    out += f[P_EMPFAENGER];
    out += "\":" + json_text(empfaenger);
    zahl(out, f[P_ADRESSE], w.adresse);
    text(out, f[P_NAME], w.name);
    wahr(out, f[P_GEHOERT], w.gehoert);
    feld(out, f[P_ZUSTAND]);
    out += '[';
    const auto code = [&out](std::string_view c) {
        if (out.back() != '[')
            out += ',';
        out += '"';
        out += c;
        out += '"';
    };
    if (!w.gehoert) {
        code(CODE_NICHT_GEHOERT);
    } else {
        for (const Zustandswort& z : ZUSTANDSWORTE) {
            const bool an = z.zustand == Zustand::LOW_BATT       ? w.low_batt
                            : z.zustand == Zustand::PILOTTON     ? w.pilotton_ausfall
                            : z.zustand == Zustand::UEBERFAELLIG ? w.ueberfaellig
                                                                 : w.schwach;
            if (an)
                code(z.code);
        }
        if (out.back() == '[')
            code(CODE_OK);
    }
    out += ']';
    text(out, f[P_ZUSTAND_TEXT], w.zustand_text);
    wahr(out, f[P_LOW_BATT], w.low_batt);
    wahr(out, f[P_PILOTTON_AUSFALL], w.pilotton_ausfall);
    wahr(out, f[P_UEBERFAELLIG], w.ueberfaellig);
    wahr(out, f[P_SCHWACH], w.schwach);
    zahl(out, f[P_TELEGRAMME], w.telegramme);
    zahl(out, f[P_LOW_BATT_ANZAHL], w.low_batt_anzahl);
    zahl(out, f[P_PILOTTON_ANZAHL], w.pilotton_anzahl);
    const auto zeit = [&](TeilnehmerFeld i, int64_t ms) {
        feld(out, f[i]);
        if (ms <= 0)
            out += "null";
        else
            out += '"' + iso_zeit(time_t(ms / 1000), unsigned(ms % 1000)) + '"';
    };
    const auto signal = [&](TeilnehmerFeld i, int wert) {
        feld(out, f[i]);
        out += wert < 0 ? "null" : std::to_string(wert);
    };
    zeit(P_ERSTES, w.erstes_ms);
    zeit(P_ZULETZT, w.zuletzt_ms);
    zeit(P_LEBENDMELDUNG, w.lebendmeldung_ms);
    feld(out, f[P_PERIODE_S]);
    out += w.periode_s > 0 ? std::to_string(w.periode_s) : "null";
    signal(P_SIGNAL, w.signal);
    signal(P_SIGNAL_MIN, w.signal_min);
    signal(P_SIGNAL_MAX, w.signal_max);
    zeit(P_ZULETZT_STANDORT, w.standort_zuletzt_ms);
    signal(P_SIGNAL_BESTES, w.signal_bestes);
    out += '}';
    return out;
}
