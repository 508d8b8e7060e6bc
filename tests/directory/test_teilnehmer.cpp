#include "directory/teilnehmer.h"

#include "tests/directory/table_fixture.h"

namespace {

using Lookup = TableTest;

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

} // namespace
