// Usage: bench_standort [TELEGRAMS] (default 1 000 000).
// What a restart costs the site model: a walk's stored telegrams fed again in
// their order, as the store does at start: a week at two a second. A site of
// 500 named participants, each with an alive message every tenth telegram,
// some with a low battery, a tenth of all heard by a followed receiver, and
// as many unknown senders again; each checked for overdue alive messages at
// its arrival, as a replay does. Prints the time; under callgrind,
// --toggle-collect=fuettern counts the feeding alone.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "standort/standort.h"

namespace {

constexpr unsigned long BENANNT = 500, SENDER = 2 * BENANNT;

struct Eingang {
    Telegramm t;
    bool gefolgt;
};

__attribute__((noinline)) void fuettern(Standort& s, const std::vector<Eingang>& eingang,
                                        const std::vector<std::string>& namen)
{
    for (const Eingang& e : eingang) {
        // Checked at each one's arrival, as a replay does.
        s.pruefen(zeit_ms(e.t));
        if (e.gefolgt)
            s.empfangen(e.t, e.t.adresse < BENANNT ? namen[e.t.adresse] : "unbekannt", "Haus B");
        else
            s.empfangen(e.t);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const size_t n = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    std::vector<uint16_t> nummern;
    std::vector<std::string> namen;
    std::vector<Verzeichniseintrag> verzeichnis;
    for (unsigned long a = 0; a < BENANNT; ++a) {
        char name[32];
        std::snprintf(name, sizeof name, "Teilnehmer %04lu", a);
        nummern.push_back(name_nummer(name));
        namen.push_back(name);
        verzeichnis.push_back({name, uint32_t(a)});
    }
    std::vector<Eingang> eingang(n);
    for (size_t i = 0; i < n; ++i) {
        Telegramm& t = eingang[i].t;
        const unsigned long a = i % SENDER;
        t.zeit = time_t(1765000000 + i / 2);
        t.ms = uint16_t(i % 2 * 500);
        t.adresse = uint32_t(a);
        t.rssi = uint8_t(i * 7);
        const bool lebend = i / SENDER % 10 == 0;
        t.modus = lebend ? TASTER_LEBENDMELDUNG : 1;
        t.status = i / SENDER % 37 == 5 ? 0x81 : 1;
        t.name = a < BENANNT ? nummern[a] : NAME_UNBEKANNT;
        eingang[i].gefolgt = i % 10 == 3;
    }
    Standort s;
    s.verzeichnis_uebernehmen(verzeichnis);
    const auto start = std::chrono::steady_clock::now();
    fuettern(s, eingang, namen);
    s.pruefen(zeit_ms(eingang.back().t) + 1000);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const Standortzahlen z = s.zahlen();
    std::printf("%zu telegrams fed in %.0f ms (%.0f ns each); %zu of %zu heard, %zu unknown senders, %zu low batt\n",
                n, ms, ms * 1e6 / double(n), z.gehoert, z.verzeichnis, z.unbekannte, z.low_batt);
    return 0;
}
