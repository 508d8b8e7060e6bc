#pragma once
// Decoding of receiver telegrams ("RX;rrr;mmm;aaa;aaa;aaa;aaa;sss") and the texts of their log rows.
#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "calllog/namen.h"

// Fields of the last telegram decoded.
extern uint8_t ruf_rssi, ruf_modus, ruf_adr0, ruf_adr1, ruf_adr2, ruf_adr3, ruf_status;

// Decodes the zero-terminated text in buf (at most len bytes are looked at)
// into the ruf_* fields. A text that does not start with "RX;" or ends
// before all seven fields is no telegram: false, fields unchanged.
bool telegramm_dekodieren(const char* buf, size_t len);

// The four cells of a call row, as UTF-8, and whether it is flagged red.
struct Rufzeile {
    std::string zeit, name, adresse, rufart;
    bool rot = false;
};

// Status 16 writes no row.
bool zeile_unterdrueckt(uint8_t status);

std::string zeitstempel_text(const std::tm& local);
// The same for a calendar time in local time; quick for many rows of one second.
std::string zeitstempel_text(time_t zeit);
std::string adresse_text(uint32_t adresse, uint8_t status);
std::string adresse_text(uint8_t adr0, uint8_t adr1, uint8_t adr2, uint8_t adr3, uint8_t status);
std::string rufart_text(uint8_t modus, uint8_t status);
bool rot_markiert(uint8_t status);

// One decoded telegram as it arrived, its sender named: the log table, the
// journal and any other view take it from here and render its texts themselves.
struct Telegramm {
    time_t zeit = 0;        // when the reader took it from the receiver
    uint32_t adresse = 0;   // ruf_adr3 .. ruf_adr0
    uint8_t rssi = 0;
    uint8_t modus = 0;      // call type
    uint8_t status = 0;
    uint16_t name = NAME_UNBEKANNT;

    bool rot() const { return rot_markiert(status); }
};

// The last telegram decoded (the ruf_* fields), read at `zeit`, its sender
// looked up in the participant table.
Telegramm letztes_telegramm(time_t zeit);

// Its four cells as UTF-8: time stamp, name, address, call type.
std::array<std::string, 4> zellen_texte(const Telegramm& t);

// The row of the last telegram: looks the sender up in the participant table.
Rufzeile ruf_zeile(const std::tm& local);
