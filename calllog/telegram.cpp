#include "calllog/telegram.h"

#include <cstdio>
#include <cstring>

#include "common/ortszeit.h"
#include "directory/teilnehmer.h"

uint8_t ruf_rssi = 0, ruf_modus = 0, ruf_adr0 = 0, ruf_adr1 = 0, ruf_adr2 = 0, ruf_adr3 = 0,
        ruf_status = 0;

namespace {

// The receiver writes "RX;" and seven three-digit fields ending at position 29.
constexpr size_t TELEGRAMM_LAENGE = 30;

// Any character counts by its code, so odd text still gives a value modulo 256.
uint8_t feld(const char* p)
{
    const auto c = [p](int i) { return static_cast<unsigned char>(p[i]) - 48; };
    return static_cast<uint8_t>(100 * c(0) + 10 * c(1) + c(2));
}

} // namespace

std::optional<Telegramm> telegramm_dekodieren(const char* buf, size_t len, time_t ankunft)
{
    const void* ende = std::memchr(buf, 0, len);
    const size_t laenge = ende ? static_cast<size_t>(static_cast<const char*>(ende) - buf) : len;
    if (laenge < TELEGRAMM_LAENGE || std::memcmp(buf, "RX;", 3) != 0)
        return std::nullopt;
    Telegramm t;
    t.zeit = ankunft;
    t.rssi = feld(buf + 3);
    t.modus = feld(buf + 7);
    const uint8_t adr0 = feld(buf + 11), adr1 = feld(buf + 15), adr2 = feld(buf + 19), adr3 = feld(buf + 23);
    t.adresse = adresse_wert(adr0, adr1, adr2, adr3);
    t.status = feld(buf + 27);
    t.name = name_nummer(teilnehmer_suchen(adr0, adr1, adr2, adr3, t.status));
    return t;
}

void letztes_telegramm_merken(const Telegramm& t)
{
    ruf_rssi = t.rssi;
    ruf_modus = t.modus;
    ruf_adr0 = t.adr(0);
    ruf_adr1 = t.adr(1);
    ruf_adr2 = t.adr(2);
    ruf_adr3 = t.adr(3);
    ruf_status = t.status;
}

std::string zeitstempel_text(const std::tm& local)
{
    char uhrzeit[16];
    std::snprintf(uhrzeit, sizeof uhrzeit, " %02u:%02u:%02u", unsigned(uint8_t(local.tm_hour)),
                  unsigned(uint8_t(local.tm_min)), unsigned(uint8_t(local.tm_sec)));
    return datum_text(local, '/') + uhrzeit;
}

std::string zeitstempel_text(time_t zeit)
{
    // A save renders millions of rows: the local time is worked out once a
    // minute per thread (clocks change only on whole minutes), and within
    // the minute only the seconds of its text change.
    thread_local bool gemacht = false;
    thread_local time_t minute;
    thread_local std::string text;
    if (!gemacht || zeit < minute || zeit - minute >= 60) {
        const std::tm local = ortszeit(zeit);
        text = zeitstempel_text(local);
        minute = zeit - local.tm_sec;
        gemacht = true;
    } else {
        const int sekunde = int(zeit - minute);
        text[text.size() - 2] = char('0' + sekunde / 10);
        text[text.size() - 1] = char('0' + sekunde % 10);
    }
    return text;
}

std::string adresse_text(uint32_t adresse, uint8_t status)
{
    // "%8lu%1u" by hand: a save renders millions, and printf costs more than the rest of a row.
    char ziffern[10];
    int n = 0;
    do {
        ziffern[n++] = char('0' + adresse % 10);
        adresse /= 10;
    } while (adresse);
    std::string text(size_t(n < 8 ? 8 - n : 0), ' ');
    while (n)
        text += ziffern[--n];
    return text += std::to_string(unsigned(status));
}

std::string rufart_text(uint8_t modus, uint8_t status)
{
    std::string text = status == 0 ? "POR " : "";
    switch (modus) {
    case 1: text += "Taster REQ"; break;
    case 4: text += "ACK"; break;
    case 6: text += "Repeater REQ"; break;
    case 65: text += "Zentrale T ACK"; break;
    case 97: text += "Repeater T ACK"; break;
    case TASTER_LEBENDMELDUNG: text += "Taster Lebendmeldung"; break;
    case ACK_LEBENDMELDUNG:
        text += "ACK Lebendmeldung";
        // The period needs the exact status value; flag bits beside it drop it.
        switch (status) {
        case 2: text += " 10 Min"; break;
        case 4: text += " 20 Min"; break;
        case 8: text += " 30 Min"; break;
        case 12: text += " 40 Min"; break;
        default: break;
        }
        break;
    case 176: text += "Fernloeschung"; break;
    case 240: text += "Repeater Zeit setzen"; break;
    case 244: text += "Repeater Zeit ACK"; break;
    case 250: text += "Pager Zeit REQ"; break;
    default: text += "unbekannt"; break;
    }
    if (status & STATUS_LOW_BATT)
        text += " low batt";
    if (status & STATUS_K)
        text += " K";
    if (status & STATUS_PILOTTON)
        text += " Pilotton Ausfall";
    return text;
}

std::string_view zelle_text(const Telegramm& t, int spalte, std::string& platz)
{
    switch (spalte) {
    case 0: return platz = zeitstempel_text(t.zeit);
    case 1: return name_text(t.name);
    case 2: return platz = adresse_text(t.adresse, t.status);
    default: return platz = rufart_text(t.modus, t.status);
    }
}

std::array<std::string, 4> zellen_texte(const Telegramm& t)
{
    std::array<std::string, 4> zellen;
    for (int spalte = 0; spalte < 4; ++spalte) {
        std::string& zelle = zellen[size_t(spalte)];
        const std::string_view text = zelle_text(t, spalte, zelle);
        if (text.data() != zelle.data())
            zelle = text;
    }
    return zellen;
}
