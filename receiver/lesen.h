#pragma once
// The receiver link as plain code, for the window's reader and the site box
// alike: finding and opening the receiver, one read at a time, the link lost,
// and, for a loop of its own, the pace of looking for it again.
#include <cstdint>
#include <ctime>
#include <string>

#include <hidapi.h>

// One report as it was read from the receiver: a reading (Lesung), not to be
// confused with the overview's inspection report (Bericht).
struct Lesung {
    std::string text;
    // When it was read: its row's time stamp, however long it waits to be taken.
    time_t ankunft = 0;
    uint16_t ms = 0;
};

// A connection attempt: frees `liste` and enumerates the receivers anew into
// it; when there is one, opens the first into `geraet` for reads that never
// wait. True when it is open.
bool empfaenger_suchen(hid_device_info*& liste, hid_device*& geraet);

// Closes the receiver, if open, and empties `geraet`.
void geraet_schliessen(hid_device*& geraet);

// Reads one receiver, one call at a time.
class Leser {
public:
    // One read into `puffer` (at least PUFFER_LAENGE bytes): the result of
    // hid_read. A report (more than 0) is put into `lesung`, its text up to a
    // zero byte among the bytes read; less than 0, the link is lost and the
    // handle is no longer read. After an empty read (0) it sleeps: 5 ms for
    // ten looks after a report (the receiver holds only 63 reports, 63 ms at
    // its full rate), else 50 ms.
    int lesen(hid_device* geraet, unsigned char* puffer, Lesung& lesung);

private:
    int schnell_ = 0;
};

// The whole link for a loop of its own (the site box): it opens the receiver,
// reads it, notices the loss and looks for it again every RECONNECT_MS.
class Empfaengerverbindung {
public:
    enum class Ereignis { NICHTS, GEFUNDEN, LESUNG, VERLOREN };

    Empfaengerverbindung() = default;
    ~Empfaengerverbindung();
    Empfaengerverbindung(const Empfaengerverbindung&) = delete;
    Empfaengerverbindung& operator=(const Empfaengerverbindung&) = delete;

    // The attempt at the start: true when the receiver is there.
    bool oeffnen();
    bool offen() const { return geraet_ != nullptr; }
    // One step, at most RECONNECT_MS long: while the receiver is absent, one
    // pause and one attempt (GEFUNDEN when it opened); while open, one read
    // (LESUNG with `lesung` filled, VERLOREN when the read failed, NICHTS).
    Ereignis schritt(Lesung& lesung);

private:
    hid_device_info* liste_ = nullptr;
    hid_device* geraet_ = nullptr;
    Leser leser_;
};
