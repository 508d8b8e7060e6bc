/*
 * Checks the lookup of a name by four address bytes and a status, first with fixed cases and then
 * against a plain scan over random tables. The lookup works on an index of the global table, so
 * code that changes records calls teilnehmer_geaendert before it asks again. The last test covers
 * what happens between a change and that call.
 */
#include "directory/teilnehmer.h"

#include <cstdio>
#include <random>

#include "tests/directory/table_fixture.h"

namespace {

using Lookup = TableTest;

// Status 2 skips "eins" (1 & 2 = 0) and finds "drei" (3 & 2 = 2), while status 3 matches both and
// the earlier record wins. Bit 7 never counts: 0x81 acts like 1, and 128 finds nothing even under
// mask 0xFF.
TEST_F(Lookup, FirstRecordWhoseMaskSharesBits0To6)
{
    hinzufuegen({"eins", 1, 2, 3, 4, 1});
    hinzufuegen({"drei", 1, 2, 3, 4, 3});
    hinzufuegen({"bit7", 9, 9, 9, 9, 0x80});
    hinzufuegen({"null", 9, 9, 9, 9, 0});
    hinzufuegen({"alle", 5, 6, 7, 8, 0xFF});

    struct Fall {
        uint8_t a0, a1, a2, a3, status;
        const char* name;  // nullptr: no name
    } const faelle[] = {
        {1, 2, 3, 4, 2, "drei"},
        {1, 2, 3, 4, 1, "eins"},
        {1, 2, 3, 4, 3, "eins"},
        {1, 2, 3, 4, 0x81, "eins"},
        {1, 2, 3, 4, 4, nullptr},
        {1, 2, 3, 4, 0, nullptr},
        {1, 2, 3, 4, 128, nullptr},
        {9, 9, 9, 9, 0xFF, nullptr},
        {5, 6, 7, 8, 128, nullptr},
        {5, 6, 7, 8, 0x40, "alle"},
        {4, 3, 2, 1, 1, nullptr},
        {1, 2, 3, 5, 1, nullptr},
        {0, 2, 3, 4, 1, nullptr},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(::testing::Message() << int(f.a0) << ' ' << int(f.a1) << ' ' << int(f.a2)
                                          << ' ' << int(f.a3) << " status " << int(f.status));
        const char* name = teilnehmer_suchen(f.a0, f.a1, f.a2, f.a3, f.status);
        if (f.name)
            EXPECT_STREQ(name, f.name);
        else
            EXPECT_EQ(name, nullptr);
    }
}

// The lookup as a plain scan of the table, which the index must match.
const char* gesucht(uint8_t a0, uint8_t a1, uint8_t a2, uint8_t a3, uint8_t status)
{
    for (uint32_t i = 0; i < tn; ++i) {
        const Teilnehmer& t = teilnehmer[i];
        if (t.adr0 == a0 && t.adr1 == a1 && t.adr2 == a2 && t.adr3 == a3 && (t.mask & status & 0x7F))
            return t.name;
    }
    return nullptr;
}

TEST_F(Lookup, IndexFindsWhatAScanFinds)
{
    // Few addresses, so records share them; masks of one bit, several, none
    // and bit 7; full tables too. Every address byte matters.
    std::mt19937 zufall(28);
    // Draws 0 to n - 1, so wuerfel(255) never gives 255; the result is a byte, which limits n to
    // 256.
    const auto wuerfel = [&zufall](int n) { return uint8_t(std::uniform_int_distribution<int>(0, n - 1)(zufall)); };
    for (int runde = 0; runde < 200; ++runde) {
        SetUp();
        // Every tenth round fills the table. Those rounds are odd, so at most 4 addresses share
        // all its records.
        const uint32_t anzahl = runde % 10 == 9 ? TEILNEHMER_MAX : wuerfel(60);
        const int adressen = 1 + wuerfel(runde % 2 ? 4 : 40);
        const auto adresse = [&](uint8_t (&a)[4]) {
            const int n = wuerfel(uint8_t(adressen));
            // Two bits of n per byte, spread to 0, 85, 170 or 255: n = 39 gives 255, 85, 170, 0.
            for (int k = 0; k < 4; ++k)
                a[k] = uint8_t((n >> 2 * k & 3) * 85);
        };
        for (uint32_t i = 0; i < anzahl; ++i) {
            uint8_t a[4];
            adresse(a);
            const uint8_t masken[] = {0, 1, 0x40, 0x80, 0x7F, 0xFF, uint8_t(1 << wuerfel(8)), wuerfel(255)};
            Teilnehmer& t = teilnehmer[tn++];
            std::snprintf(t.name, sizeof t.name, "N%u", i);
            t.adr0 = a[0];
            t.adr1 = a[1];
            t.adr2 = a[2];
            t.adr3 = a[3];
            t.mask = masken[wuerfel(8)];
        }
        teilnehmer_geaendert();
        for (int frage = 0; frage < 200; ++frage) {
            uint8_t a[4];
            adresse(a);
            // The four byte values differ from each other in at least 4 bits, so one flipped bit
            // gives an address no record has.
            if (frage % 8 == 7)
                a[wuerfel(4)] ^= uint8_t(1 << wuerfel(8));
            const uint8_t status = frage % 4 ? wuerfel(255) : uint8_t(1 << wuerfel(8));
            SCOPED_TRACE(::testing::Message() << "round " << runde << ", " << int(a[0]) << ' ' << int(a[1]) << ' '
                                              << int(a[2]) << ' ' << int(a[3]) << " status " << int(status));
            const char* erwartet = gesucht(a[0], a[1], a[2], a[3], status);
            const char* name = teilnehmer_suchen(a[0], a[1], a[2], a[3], status);
            // Compares pointers, not text: the lookup must return the name inside the very record
            // the scan found.
            ASSERT_EQ(name, erwartet) << (name ? name : "(none)") << " instead of " << (erwartet ? erwartet : "(none)");
        }
    }
}

TEST_F(Lookup, ATableEmptiedOrGrownIsSeenAfterItIsAnnounced)
{
    hinzufuegen({"alt", 1, 2, 3, 4, 1});
    EXPECT_STREQ(teilnehmer_suchen(1, 2, 3, 4, 1), "alt");
    // Emptied without a word: what lies past tn is never handed out.
    tn = 0;
    EXPECT_EQ(teilnehmer_suchen(1, 2, 3, 4, 1), nullptr);
    // Overwrites record 0, where "alt" still stood, and announces it; status 1 must then miss, as
    // the new mask is 2.
    hinzufuegen({"neu", 1, 2, 3, 4, 2});
    EXPECT_EQ(teilnehmer_suchen(1, 2, 3, 4, 1), nullptr);
    EXPECT_STREQ(teilnehmer_suchen(1, 2, 3, 4, 2), "neu");
}

} // namespace
