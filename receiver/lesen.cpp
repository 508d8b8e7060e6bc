/*
 * Finds, opens and polls the receiver through hidapi and turns each report into a Lesung with text
 * and arrival time. Leser does one non-blocking read and sleeps when nothing came, so a loop
 * around it needs no pause of its own. Empfaengerverbindung adds the handle's ownership: a null
 * handle is its state "absent", which schritt() leaves by a successful attempt and enters again
 * after a failed read.
 */
#include "receiver/lesen.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "receiver/link.h"

bool empfaenger_suchen(hid_device_info*& liste, hid_device*& geraet)
{
    // The old list is freed before its pointer is overwritten, or it would leak.
    hid_free_enumeration(liste);
    liste = hid_enumerate(EMPFAENGER_VID, EMPFAENGER_PID);
    if (!liste)
        return false;
    geraet = hid_open(EMPFAENGER_VID, EMPFAENGER_PID, nullptr);
    if (!geraet)
        return false;
    hid_set_nonblocking(geraet, 1);
    return true;
}

void geraet_schliessen(hid_device*& geraet)
{
    if (geraet)
        hid_close(geraet);
    // The null marks the link as closed and makes a second call harmless.
    geraet = nullptr;
}

int Leser::lesen(hid_device* geraet, unsigned char* puffer, Lesung& lesung)
{
    const int n = hid_read(geraet, puffer, REPORT_LAENGE);
    if (n == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(schnell_ > 0 ? 5 : 50));
        if (schnell_ > 0)
            --schnell_;
        return 0;
    }
    if (n < 0)
        return n;
    // The time is split into whole seconds and the milliseconds beyond them: 12:00:05.347 gives
    // 347.
    const auto jetzt = std::chrono::system_clock::now();
    lesung.ankunft = std::chrono::system_clock::to_time_t(jetzt);
    lesung.ms = uint16_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                             jetzt - std::chrono::system_clock::from_time_t(lesung.ankunft))
                             .count());
    // Only the bytes this read returned count, up to a zero byte among them:
    // a short report must not pick up what a longer one left behind.
    const void* null = std::memchr(puffer, 0, size_t(n));
    const size_t laenge = null ? size_t(static_cast<const unsigned char*>(null) - puffer) : size_t(n);
    lesung.text.assign(reinterpret_cast<const char*>(puffer), laenge);
    schnell_ = 10;
    return n;
}

Empfaengerverbindung::~Empfaengerverbindung()
{
    geraet_schliessen(geraet_);
    hid_free_enumeration(liste_);
}

bool Empfaengerverbindung::oeffnen()
{
    return empfaenger_suchen(liste_, geraet_);
}

Empfaengerverbindung::Ereignis Empfaengerverbindung::schritt(Lesung& lesung)
{
    if (!geraet_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(RECONNECT_MS));
        return oeffnen() ? Ereignis::GEFUNDEN : Ereignis::NICHTS;
    }
    unsigned char puffer[PUFFER_LAENGE];
    const int n = leser_.lesen(geraet_, puffer, lesung);
    if (n < 0) {
        // Closed at once, so that the next step looks for the receiver again.
        geraet_schliessen(geraet_);
        return Ereignis::VERLOREN;
    }
    return n > 0 ? Ereignis::LESUNG : Ereignis::NICHTS;
}
