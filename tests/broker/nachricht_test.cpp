/*
 * Pins down, character for character, the text that is published to the broker: JSON strings, ISO
 * times, the telegram, event and participant messages, and the topics. Whole strings are compared,
 * so a changed key, order or null shows up as a failure. Times are written in the local zone, and
 * the tests that contain them therefore run in the IsoZeit fixture, which sets TZ for the process
 * and puts the former value back. Such a test has to call zone() before it formats anything.
 */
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

// Saves and restores TZ around a test, because the environment belongs to the whole process and
// later tests would inherit the zone.
class IsoZeit : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* alt = std::getenv("TZ");
        // Copied, since the pointer from getenv may no longer be valid once setenv has run.
        alt_ = alt ? alt : "";
        hatte_ = alt != nullptr;
    }
    void TearDown() override
    {
        if (hatte_)
            setenv("TZ", alt_.c_str(), 1);
        else
            unsetenv("TZ");
        // The C library keeps its own zone data; tzset makes it take up the restored variable.
        tzset();
    }
    static void zone(const char* tz)
    {
        setenv("TZ", tz, 1);
        tzset();
    }
    std::string alt_;
    // Tells an unset TZ from an empty one, which the C library treats differently.
    bool hatte_ = false;
};

TEST_F(IsoZeit, LocalTimeWithMillisecondsAndOffset)
{
    // 2026-12-15 23:56:02 UTC and 2026-07-01 12:00:00 UTC.
    const time_t winter = 1797378962, sommer = 1782907200;
    // Milliseconds are padded to three digits, so 7 becomes .007, and UTC is written +00:00 and
    // not Z. Berlin covers both winter and summer offset; St. John's covers a negative one with
    // half an hour: 23:56:02 less 3:30 is 20:26:02.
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
    // Goes out twice: whole as 193, which is 128 + 64 + 1, and split into low_batt and k. The bits
    // not set must appear as false and not be left out.
    t.status = STATUS_LOW_BATT | STATUS_K | 1;
    EXPECT_EQ(telegramm_json(t, 17, "2026_12_15_235600-0a1b2c3d", "Haus A"),
              "{\"zeit\":\"2026-12-15T23:56:02.042+00:00\",\"nr\":17,\"lauf\":\"2026_12_15_235600-0a1b2c3d\","
              "\"empfaenger\":\"Haus A\",\"name\":\"unbekannt\",\"adresse\":123456,\"status\":193,\"rufart\":160,"
              "\"rufart_text\":\"Taster Lebendmeldung low batt K\",\"signal\":200,\"low_batt\":true,"
              "\"pilotton_ausfall\":false,\"k\":true,\"por\":false,\"lebendmeldung\":true}");
    EXPECT_EQ(ereignis_json("Verbindung getrennt", 1797378962, 5, "x"),
              "{\"zeit\":\"2026-12-15T23:56:02.005+00:00\",\"lauf\":\"x\",\"ereignis\":\"Verbindung getrennt\"}");
}

// A row's state as codes beside its text, its times with the offset or null.
TEST_F(IsoZeit, ParticipantRowCodesTimesAndNulls)
{
    zone("Europe/Berlin");
    // Keeps its defaults apart from name, address and text: unset times, period and signals must
    // become null, while the counts are written as 0.
    TeilnehmerWerte nie;
    nie.name = "Zi. \"7\"";
    nie.adresse = 9;
    nie.zustand_text = "nicht geh\xc3\xb6rt";
    TeilnehmerWerte ok;
    ok.name = "Zimmer M\xc3\xbcller";
    ok.adresse = 1;
    ok.gehoert = true;
    ok.telegramme = 12;
    ok.erstes_ms = 1797378962007;
    ok.zuletzt_ms = 1797378999999;
    // The minimum of 0 is a real reading and must come out as 0, not as the null of a value never
    // set.
    ok.signal = 50, ok.signal_min = 0, ok.signal_max = 255;
    ok.zustand_text = "OK";
    // A followed receiver heard it after ours, and better.
    ok.standort_zuletzt_ms = 1797379000500;
    ok.signal_bestes = 80;
    // All four flags at once, to fix the order of the codes in "zustand"; "ok" stands there only
    // in the row without a flag.
    TeilnehmerWerte alles = ok;
    alles.low_batt = alles.pilotton_ausfall = alles.ueberfaellig = alles.schwach = true;
    alles.low_batt_anzahl = 3, alles.pilotton_anzahl = 1;
    alles.lebendmeldung_ms = 1797378000000;
    alles.periode_s = 900;
    // The literal is split after \xbc because a hex escape swallows all hex digits that follow,
    // and the "be" of the next word would be two of them.
    alles.zustand_text = "low batt, Pilotton Ausfall, Lebendmeldung \xc3\xbc" "berf\xc3\xa4llig, schwaches Signal";
    const struct {
        TeilnehmerWerte w;
        std::string json;
    } faelle[] = {
        {nie, "{\"empfaenger\":\"Haus A\",\"adresse\":9,\"name\":\"Zi. \\\"7\\\"\",\"gehoert\":false,"
              "\"zustand\":[\"nicht_gehoert\"],\"zustand_text\":\"nicht geh\xc3\xb6rt\",\"low_batt\":false,"
              "\"pilotton_ausfall\":false,\"ueberfaellig\":false,\"schwach\":false,\"telegramme\":0,"
              "\"low_batt_anzahl\":0,\"pilotton_anzahl\":0,\"erstes\":null,\"zuletzt\":null,\"lebendmeldung\":null,"
              "\"periode_s\":null,\"signal\":null,\"signal_min\":null,\"signal_max\":null,"
              "\"zuletzt_standort\":null,\"signal_bestes\":null}"},
        {ok, "{\"empfaenger\":\"Haus A\",\"adresse\":1,\"name\":\"Zimmer M\xc3\xbcller\",\"gehoert\":true,"
             "\"zustand\":[\"ok\"],\"zustand_text\":\"OK\",\"low_batt\":false,\"pilotton_ausfall\":false,"
             "\"ueberfaellig\":false,\"schwach\":false,\"telegramme\":12,\"low_batt_anzahl\":0,\"pilotton_anzahl\":0,"
             "\"erstes\":\"2026-12-16T00:56:02.007+01:00\",\"zuletzt\":\"2026-12-16T00:56:39.999+01:00\","
             "\"lebendmeldung\":null,\"periode_s\":null,\"signal\":50,\"signal_min\":0,\"signal_max\":255,"
             "\"zuletzt_standort\":\"2026-12-16T00:56:40.500+01:00\",\"signal_bestes\":80}"},
        {alles, "{\"empfaenger\":\"Haus A\",\"adresse\":1,\"name\":\"Zimmer M\xc3\xbcller\",\"gehoert\":true,"
                "\"zustand\":[\"low_batt\",\"pilotton_ausfall\",\"ueberfaellig\",\"schwach\"],"
                "\"zustand_text\":\"low batt, Pilotton Ausfall, Lebendmeldung \xc3\xbc" "berf\xc3\xa4llig, "
                "schwaches Signal\",\"low_batt\":true,\"pilotton_ausfall\":true,\"ueberfaellig\":true,"
                "\"schwach\":true,\"telegramme\":12,\"low_batt_anzahl\":3,\"pilotton_anzahl\":1,"
                "\"erstes\":\"2026-12-16T00:56:02.007+01:00\",\"zuletzt\":\"2026-12-16T00:56:39.999+01:00\","
                "\"lebendmeldung\":\"2026-12-16T00:40:00.000+01:00\",\"periode_s\":900,\"signal\":50,"
                "\"signal_min\":0,\"signal_max\":255,\"zuletzt_standort\":\"2026-12-16T00:56:40.500+01:00\","
                "\"signal_bestes\":80}"},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(teilnehmer_json(f.w, "Haus A"), f.json);
}

// In MQTT a slash separates levels, and plus and hash are wildcards, so a name that kept them
// would change the shape of the topic.
TEST(ThemaTeil, NamesBringNoLevelsOrWildcards)
{
    EXPECT_EQ(thema_teil("Haus 1"), "Haus 1");
    EXPECT_EQ(thema_teil("a/b+c#d"), "a_b_c_d");
    // An empty name still fills its level.
    EXPECT_EQ(thema_teil(""), "_");
    EXPECT_EQ(thema_teil("K\xfc"), "K\xc3\xbc");
    BrokerEinstellungen e;
    e.standort = "Haus 1";
    e.empfaenger = "a/b";
    EXPECT_EQ(thema(e, protokoll::STATUS), "zev/Haus 1/a_b/status");
    // The largest 32-bit address, written as an unsigned decimal number.
    EXPECT_EQ(teilnehmer_thema(e, 4294967295u), "zev/Haus 1/a_b/teilnehmer/4294967295");
}

} // namespace
