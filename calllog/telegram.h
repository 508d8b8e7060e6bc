#pragma once
// Receiver telegrams ("RX;rrr;mmm;aaa;aaa;aaa;aaa;sss"): the one value a
// report decodes to, and the texts of its log row.
#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "calllog/namen.h"

// Status bits with a meaning of their own.
constexpr uint8_t STATUS_LOW_BATT = 0x80, STATUS_K = 0x40, STATUS_PILOTTON = 0x10;
// Call types of the alive messages.
constexpr uint8_t TASTER_LEBENDMELDUNG = 160, ACK_LEBENDMELDUNG = 161;

// One telegram as it arrived, its sender named. The table row, the journal,
// the overview and every other view take this value and nothing else.
struct Telegramm {
    time_t zeit = 0;        // when the reader took it from the receiver
    uint32_t adresse = 0;   // the four address fields, the first the lowest byte
    uint8_t rssi = 0;
    uint8_t modus = 0;      // call type
    uint8_t status = 0;
    uint16_t name = NAME_UNBEKANNT;
    uint16_t ms = 0;        // milliseconds of `zeit`

    uint8_t adr(int i) const { return uint8_t(adresse >> (8 * i)); }
    bool low_batt() const { return status & STATUS_LOW_BATT; }
    bool pilotton_ausfall() const { return status & STATUS_PILOTTON; }
    bool lebendmeldung() const { return modus == TASTER_LEBENDMELDUNG || modus == ACK_LEBENDMELDUNG; }
    // Its row is red.
    bool rot() const { return low_batt() || pilotton_ausfall(); }
    // Status 16 writes no row.
    bool unterdrueckt() const { return status == 16; }
};

// Decodes the zero-terminated text in buf (at most len bytes are looked at),
// read at `ankunft`, and names its sender from the participant table. A text
// that does not start with "RX;" or ends before all seven fields is no telegram.
std::optional<Telegramm> telegramm_dekodieren(const char* buf, size_t len, time_t ankunft);

// The record of the last telegram, set from its value.
extern uint8_t ruf_rssi, ruf_modus, ruf_adr0, ruf_adr1, ruf_adr2, ruf_adr3, ruf_status;
void letztes_telegramm_merken(const Telegramm& t);

// The text of a telegram row's cell (0 time stamp, 1 name, 2 address,
// 3 call type) as UTF-8; `platz` holds it unless it lies elsewhere already.
std::string_view zelle_text(const Telegramm& t, int spalte, std::string& platz);
// All four.
std::array<std::string, 4> zellen_texte(const Telegramm& t);

std::string zeitstempel_text(const std::tm& local);
// The same for a calendar time in local time; quick for many rows of one second.
std::string zeitstempel_text(time_t zeit);
std::string adresse_text(uint32_t adresse, uint8_t status);
std::string rufart_text(uint8_t modus, uint8_t status);
