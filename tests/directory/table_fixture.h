/*
 * Puts the global subscriber table into a known state and reads it back as plain values. Before a
 * test, SetUp clears the records, their origins and the counters; hinzufuegen then appends a
 * record directly, past the checks of the edit functions, and tabelle copies the used part out.
 * Both writers finish with teilnehmer_geaendert, as direct writes to the table do here.
 */
#pragma once
// Every test starts from the empty table the program starts with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "directory/teilnehmer.h"
#include "directory/verzeichnis.h"

struct Eintrag {
    std::string name;
    uint8_t adr0, adr1, adr2, adr3, mask;

    bool operator==(const Eintrag& o) const
    {
        return name == o.name && adr0 == o.adr0 && adr1 == o.adr1 && adr2 == o.adr2
            && adr3 == o.adr3 && mask == o.mask;
    }
};

// The casts to int matter: a uint8_t would be streamed as a character.
inline void PrintTo(const Eintrag& e, std::ostream* os)
{
    *os << '"' << e.name << "\" " << int(e.adr0) << ' ' << int(e.adr1) << ' ' << int(e.adr2)
        << ' ' << int(e.adr3) << ' ' << int(e.mask);
}

class TableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memset(teilnehmer, 0, sizeof teilnehmer);
        tn = 0;
        for (Herkunft& h : teilnehmer_herkunft)
            h = Herkunft{};
        dataChange = 0;
        teilnehmer_geaendert();
    }

    static void hinzufuegen(const Eintrag& e)
    {
        Teilnehmer& t = teilnehmer[tn++];
        // No terminator is written: it is the zero already in the cleared record, so the place at
        // tn must be zero.
        std::memcpy(t.name, e.name.data(), std::min(e.name.size(), sizeof t.name - 1));
        t.adr0 = e.adr0;
        t.adr1 = e.adr1;
        t.adr2 = e.adr2;
        t.adr3 = e.adr3;
        t.mask = e.mask;
        teilnehmer_geaendert();
    }

    // The used records; also checks that every record from tn on is all zero.
    static std::vector<Eintrag> tabelle()
    {
        static const Teilnehmer leer{};
        for (uint32_t i = tn; i < TEILNEHMER_MAX; ++i)
            EXPECT_EQ(std::memcmp(&teilnehmer[i], &leer, sizeof leer), 0) << "record " << i;
        std::vector<Eintrag> v;
        for (uint32_t i = 0; i < tn; ++i) {
            const Teilnehmer& t = teilnehmer[i];
            EXPECT_EQ(t.name[sizeof t.name - 1], '\0') << "record " << i;
            // A failed EXPECT does not stop the test, so strnlen bounds the read.
            v.push_back({std::string(t.name, strnlen(t.name, sizeof t.name)), t.adr0, t.adr1,
                         t.adr2, t.adr3, t.mask});
        }
        return v;
    }
};
