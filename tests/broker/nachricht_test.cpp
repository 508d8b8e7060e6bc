#include "broker/nachricht.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(JsonText, EscapesAndAlwaysValidUtf8)
{
    const struct {
        std::string roh, json;
    } faelle[] = {
        {"Zimmer 101", "\"Zimmer 101\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"zwei\nZeilen\t\r\x01\x7f", "\"zwei\\u000aZeilen\\u0009\\u000d\\u0001\\u007f\""},
        // Valid UTF-8 stays; a Windows-1252 byte becomes its character.
        {"M\xc3\xbcller", "\"M\xc3\xbcller\""},
        {"M\xfcller \x80", "\"M\xc3\xbcller \xe2\x82\xac\""},
        // A sequence cut short is no UTF-8: its bytes are Windows-1252.
        {"\xe2\x82", "\"\xc3\xa2\xe2\x80\x9a\""},
        {"", "\"\""},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(json_text(f.roh), f.json) << f.roh;
}

class IsoZeit : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* alt = std::getenv("TZ");
        alt_ = alt ? alt : "";
        hatte_ = alt != nullptr;
    }
    void TearDown() override
    {
        if (hatte_)
            setenv("TZ", alt_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    static void zone(const char* tz)
    {
        setenv("TZ", tz, 1);
        tzset();
    }
    std::string alt_;
    bool hatte_ = false;
};

TEST_F(IsoZeit, LocalTimeWithMillisecondsAndOffset)
{
    // 2026-12-15 23:56:02 UTC and 2026-07-01 12:00:00 UTC.
    const time_t winter = 1797378962, sommer = 1782907200;
    const struct {
        const char* tz;
        time_t t;
        unsigned ms;
        const char* text;
    } faelle[] = {
        {"UTC0", winter, 0, "2026-12-15T23:56:02.000+00:00"},
        {"Europe/Berlin", winter, 7, "2026-12-16T00:56:02.007+01:00"},
        {"Europe/Berlin", sommer, 999, "2026-07-01T14:00:00.999+02:00"},
        {"America/St_Johns", winter, 125, "2026-12-15T20:26:02.125-03:30"},
    };
    for (const auto& f : faelle) {
        zone(f.tz);
        EXPECT_EQ(iso_zeit(f.t, f.ms), f.text) << f.tz;
    }
}

TEST_F(IsoZeit, TelegramMessageHasEveryField)
{
    zone("UTC0");
    Telegramm t;
    t.zeit = 1797378962;
    t.ms = 42;
    t.adresse = 123456;
    t.rssi = 200;
    t.modus = TASTER_LEBENDMELDUNG;
    t.status = STATUS_LOW_BATT | STATUS_K | 1;
    EXPECT_EQ(telegramm_json(t, 17, "2026_12_15_235600-0a1b2c3d", "Haus A"),
              "{\"zeit\":\"2026-12-15T23:56:02.042+00:00\",\"nr\":17,\"lauf\":\"2026_12_15_235600-0a1b2c3d\","
              "\"empfaenger\":\"Haus A\",\"name\":\"unbekannt\",\"adresse\":123456,\"status\":193,\"rufart\":160,"
              "\"rufart_text\":\"Taster Lebendmeldung low batt K\",\"signal\":200,\"low_batt\":true,"
              "\"pilotton_ausfall\":false,\"k\":true,\"por\":false,\"lebendmeldung\":true}");
    EXPECT_EQ(ereignis_json("Verbindung getrennt", 1797378962, 5, "x"),
              "{\"zeit\":\"2026-12-15T23:56:02.005+00:00\",\"lauf\":\"x\",\"ereignis\":\"Verbindung getrennt\"}");
}

TEST(TeilnehmerJson, NotHeardHasNullSignals)
{
    TeilnehmerZeile z;
    z.name = "Zi. \"7\"";
    z.adresse = 9;
    z.zustand = "nicht gehört";
    EXPECT_EQ(teilnehmer_json(z), "{\"name\":\"Zi. \\\"7\\\"\",\"adresse\":9,\"telegramme\":0,\"zuletzt\":\"\","
                                  "\"lebendmeldung\":\"\",\"signal\":null,\"signal_min\":null,"
                                  "\"signal_max\":null,\"zustand\":\"nicht gehört\"}");
}

TEST(ThemaTeil, NamesBringNoLevelsOrWildcards)
{
    EXPECT_EQ(thema_teil("Haus 1"), "Haus 1");
    EXPECT_EQ(thema_teil("a/b+c#d"), "a_b_c_d");
    EXPECT_EQ(thema_teil(""), "_");
    EXPECT_EQ(thema_teil("K\xfc"), "K\xc3\xbc");
}

} // namespace
