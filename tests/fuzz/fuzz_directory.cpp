// Any bytes as a directory file: the table's invariants hold, and what is
// written reads back as the same records.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "directory/directory_file.h"
#include "directory/teilnehmer.h"

namespace {

// The two files of this process, removed when the fuzzer exits. In memory
// where possible: the writer syncs every file to disk, which is slow.
struct Dateien {
    const std::string stamm = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp")
        + "/fuzz_directory_" + std::to_string(getpid());
    const std::string ein = stamm + ".vlk";
    const std::string aus = stamm + "_aus.vlk";
    ~Dateien()
    {
        std::remove(ein.c_str());
        std::remove(aus.c_str());
    }
} const dateien;

void pruefen(bool ok)
{
    if (!ok)
        std::abort();
}

void leeren()
{
    std::memset(teilnehmer, 0, sizeof teilnehmer);
    tn = 0;
}

void invarianten()
{
    pruefen(tn <= TEILNEHMER_MAX);
    static const Teilnehmer leer{};
    std::vector<uint64_t> werte;
    for (uint32_t i = 0; i < TEILNEHMER_MAX; ++i) {
        const Teilnehmer& t = teilnehmer[i];
        if (i >= tn) {
            pruefen(std::memcmp(&t, &leer, sizeof t) == 0);
            continue;
        }
        const size_t laenge = strnlen(t.name, sizeof t.name);
        pruefen(laenge >= 1 && laenge <= 29);
        werte.push_back(uint64_t(t.adr0) << 32 | uint64_t(t.adr1) << 24 | uint64_t(t.adr2) << 16
                        | uint64_t(t.adr3) << 8 | t.mask);
    }
    // Sorted, so a pair with the same five values stands side by side.
    std::sort(werte.begin(), werte.end());
    pruefen(std::adjacent_find(werte.begin(), werte.end()) == werte.end());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    leeren();
    // An odd first byte starts from a nearly full table, so the limit is reached.
    static const uint32_t kVoll = TEILNEHMER_MAX - 4;
    static const std::vector<Teilnehmer> voll = [] {
        std::vector<Teilnehmer> v(kVoll);
        for (uint32_t i = 0; i < kVoll; ++i) {
            std::snprintf(v[i].name, sizeof v[i].name, "v%u", unsigned(i));
            v[i].adr0 = uint8_t(i);
            v[i].adr1 = uint8_t(i >> 8);
            v[i].mask = 0x7F;
        }
        return v;
    }();
    const bool fast_voll = size > 0 && (data[0] & 1);
    if (fast_voll) {
        std::memcpy(teilnehmer, voll.data(), kVoll * sizeof(Teilnehmer));
        tn = kVoll;
    }
    const uint32_t vorher = tn;

    FILE* f = std::fopen(dateien.ein.c_str(), "wb");
    pruefen(f && std::fwrite(data, 1, size, f) == size && std::fclose(f) == 0);
    unsigned nicht_uebernommen = 0;
    pruefen(eintraege_laden(dateien.ein, &nicht_uebernommen));
    invarianten();
    // Records are only ever appended.
    pruefen(tn >= vorher);
    pruefen(!fast_voll || std::memcmp(teilnehmer, voll.data(), kVoll * sizeof(Teilnehmer)) == 0);
    pruefen(nicht_uebernommen == 0 || tn == TEILNEHMER_MAX);

    // Reading back a full table costs half a million compares under the sanitizers.
    if (fast_voll)
        return 0;
    static Teilnehmer kopie[TEILNEHMER_MAX];
    std::memcpy(kopie, teilnehmer, sizeof kopie);
    const uint32_t anzahl = tn;
    pruefen(eintraege_speichern(dateien.aus));
    leeren();
    pruefen(eintraege_laden(dateien.aus));
    pruefen(tn == anzahl && std::memcmp(kopie, teilnehmer, sizeof kopie) == 0);
    return 0;
}
