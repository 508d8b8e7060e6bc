/*
 * Follows a receiver report from raw text to what the log shows. telegramm_dekodieren turns the
 * buffer into a Telegramm, or into no value if the text is no complete telegram, and the cell
 * texts, the red colour and the suppression are then derived from that value alone or with the
 * directory of senders. That directory, teilnehmer with its count tn, is global, so tests that
 * look up names use a fixture that empties it first. The helpers at the top build reports and
 * flatten the fields for comparison, and those further down build local times and whole rows.
 */
#include "calllog/telegram.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <ctime>
#include <optional>
#include <vector>

#include "common/ortszeit.h"
#include "directory/teilnehmer.h"
#include "receiver/device.h"

namespace {

using Felder = std::array<uint8_t, 7>;

// Lists the fields in the order in which they stand in the report, so one comparison covers them
// all.
Felder felder(const Telegramm& t)
{
    return {t.rssi, t.modus, t.adr(0), t.adr(1), t.adr(2), t.adr(3), t.status};
}

// A report as the program holds it: a zeroed buffer of PUFFER_LAENGE bytes with the text
// and its zero byte at the start.
struct Report {
    // The zero byte behind the text comes from this initialiser, so a text must be shorter than
    // PUFFER_LAENGE.
    char buf[PUFFER_LAENGE] = {};
    explicit Report(const std::string& text) { std::memcpy(buf, text.data(), text.size()); }
    // Passes the size of the whole buffer, not of the text, so the decoder has to find the end by
    // the zero byte.
    std::optional<Telegramm> dekodieren(time_t ankunft = 0) { return telegramm_dekodieren(buf, sizeof buf, ankunft); }
};

class TelegrammTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Entries left by an earlier test would otherwise still give names to addresses used in
        // the next one.
        std::memset(teilnehmer, 0, sizeof teilnehmer);
        tn = 0;
        // Direct writes to the table are followed by this call, here and in eintragen. Keep the
        // pair together when adding another.
        teilnehmer_geaendert();
    }
    // Appends one sender at index tn. The address bytes come lowest first, and mask is matched
    // against the status of a telegram, so several senders can share an address.
    void eintragen(const char* name, uint8_t a0, uint8_t a1, uint8_t a2, uint8_t a3, uint8_t mask)
    {
        Teilnehmer& t = teilnehmer[tn++];
        std::strcpy(t.name, name);
        t.adr0 = a0;
        t.adr1 = a1;
        t.adr2 = a2;
        t.adr3 = a3;
        t.mask = mask;
        teilnehmer_geaendert();
    }
};

TEST_F(TelegrammTest, FieldsComeFromTheirPositions)
{
    // Separators are not looked at, nor anything after position 29.
    Report r("RX;001x002;003:004 005;006;007;rest of the text");
    // The groups start at positions 3, 7, 11 and so on up to 27, so the last digit of the status
    // is at 29.
    const auto t = r.dekodieren(1709647629);
    ASSERT_TRUE(t);
    EXPECT_EQ(felder(*t), (Felder{1, 2, 3, 4, 5, 6, 7}));
    // adr0 is the lowest byte, so the bytes 3, 4, 5, 6 read backwards in the hexadecimal value.
    EXPECT_EQ(t->adresse, 0x06050403u);
    EXPECT_EQ(t->zeit, 1709647629);
}

TEST_F(TelegrammTest, GroupsWrapModulo256AndCountAnyCharacterByItsCode)
{
    // Each character counts as its code minus 48, weighted 100, 10 and 1, and the sum is kept
    // modulo 256. For "A00" that is 17 * 100 = 1700, less 6 * 256 = 1536, which leaves 164.
    const struct {
        const char* gruppe;
        uint8_t wert;
    } faelle[] = {
        {"000", 0},   {"255", 255}, {"256", 0},  {"300", 44}, {"999", 231},
        {"A00", 164}, // 100 * 17
        {" 00", 192}, // 100 * -16 wraps up from below zero
        {"\xFF" "00", 220}, // a high byte counts as 255, not as a negative char
        {":::", 86},  // 1000 + 100 + 10
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.gruppe);
        std::string text = "RX;";
        for (int i = 0; i < 7; ++i)
            text += std::string(f.gruppe) + ";";
        Report r(text);
        const auto t = r.dekodieren();
        ASSERT_TRUE(t);
        const Felder erwartet = {f.wert, f.wert, f.wert, f.wert, f.wert, f.wert, f.wert};
        EXPECT_EQ(felder(*t), erwartet);
    }
}

TEST(Telegramm, ReportsThatAreNoTelegramGiveNoValue)
{
    // Behind the three characters of the prefix this makes 30 characters, the shortest text that
    // decodes.
    const std::string felder_text = "001;002;003;004;005;006;007";
    const std::string faelle[] = {
        "RX:" + felder_text, "rx;" + felder_text, "XR;" + felder_text,
        " RX;" + felder_text, "TX;" + felder_text,
        "verbunden",
        "",
        // one character short of the status field
        "RX;001;002;003;004;005;006;00",
    };
    for (const auto& text : faelle) {
        SCOPED_TRACE(text);
        Report r(text);
        EXPECT_FALSE(r.dekodieren());
    }
}

TEST(Telegramm, ShortTextIsNotCompletedFromAnEarlierLongerReport)
{
    Report r("RX;001;002;003;004;005;006;007");
    ASSERT_TRUE(r.dekodieren());
    // A shorter report copied over it leaves the old tail behind its zero byte.
    const char kurz[] = "RX;009;009;009;009;009;009;";
    // sizeof counts the closing zero, which lands on position 27, the first digit of the status.
    // The old "07" stays behind it and would complete the field if the decoder read on.
    std::memcpy(r.buf, kurz, sizeof kurz);
    EXPECT_FALSE(r.dekodieren());
}

TEST(Telegramm, TextEndsAtLenWhenNoZeroByteComesFirst)
{
    const std::string text = "RX;001;002;003;004;005;006;007";
    // The whole telegram is in memory, but only 29 bytes of it belong to the report.
    EXPECT_FALSE(telegramm_dekodieren(text.c_str(), 29, 0));
    // With 30 bytes the last status digit at index 29 is just inside.
    const auto t = telegramm_dekodieren(text.c_str(), 30, 0);
    ASSERT_TRUE(t);
    EXPECT_EQ(felder(*t), (Felder{1, 2, 3, 4, 5, 6, 7}));
}

TEST(Telegramm, FullReportWithoutZeroByteIsReadOnlyUpToLen)
{
    // Exactly REPORT_LAENGE bytes on the heap, so a sanitizer build catches any read past them.
    std::vector<char> report(REPORT_LAENGE, '9');
    // The separators are nines too and there is no zero byte, so only the length can end the text.
    // Each group reads 999, which is 231 after taking off 3 * 256.
    std::memcpy(report.data(), "RX;", 3);
    const auto t = telegramm_dekodieren(report.data(), report.size(), 0);
    ASSERT_TRUE(t);
    EXPECT_EQ(felder(*t), (Felder{231, 231, 231, 231, 231, 231, 231}));
}

TEST(Telegramm, TheLastTelegramIsRecordedFromItsValue)
{
    // The Report is gone after this statement. The decoded value holds its own fields and does not
    // need the buffer.
    const auto t = Report("RX;001;002;003;004;005;006;007").dekodieren();
    ASSERT_TRUE(t);
    letztes_telegramm_merken(*t);
    EXPECT_EQ((Felder{ruf_rssi, ruf_modus, ruf_adr0, ruf_adr1, ruf_adr2, ruf_adr3, ruf_status}),
              (Felder{1, 2, 3, 4, 5, 6, 7}));
}

TEST(Zeile, OnlyStatus16IsSuppressed)
{
    Telegramm t;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int status = 0; status < 256; ++status) {
        t.status = static_cast<uint8_t>(status);
        // The whole value is compared, not the bit: 17 contains 16 as well but is not suppressed.
        EXPECT_EQ(t.unterdrueckt(), status == 16) << status;
    }
}

TEST(Zeile, CallTypeOfEveryCode)
{
    const struct {
        uint8_t code;
        const char* text;
    } faelle[] = {
        {1, "Taster REQ"},
        {4, "ACK"},
        {6, "Repeater REQ"},
        {65, "Zentrale T ACK"},
        {97, "Repeater T ACK"},
        {160, "Taster Lebendmeldung"},
        {161, "ACK Lebendmeldung"},
        {176, "Fernloeschung"},
        {240, "Repeater Zeit setzen"},
        {244, "Repeater Zeit ACK"},
        {250, "Pager Zeit REQ"},
        {0, "unbekannt"},
        {2, "unbekannt"},
        {162, "unbekannt"},
        {255, "unbekannt"},
    };
    // Status 1 adds neither the "POR" in front nor a flag behind, so the bare text of the code
    // remains.
    for (const auto& f : faelle)
        EXPECT_EQ(rufart_text(f.code, 1), f.text) << int(f.code);
}

TEST(Zeile, CallTypeWithStatusTexts)
{
    const struct {
        // The flags are bits: 128 is "low batt", 64 is "K" and 16 is "Pilotton Ausfall", so 208 =
        // 128 + 64 + 16 shows all three. The period is an exact match, so 130 = 128 + 2 gets its
        // flag but no "10 Min".
        uint8_t code, status;
        const char* text;
        // Bits 128 and 16 colour the row, bit 64 alone does not.
        bool rot;
    } faelle[] = {
        // Period texts need code 161 and the exact status value.
        {161, 2, "ACK Lebendmeldung 10 Min", false},
        {161, 4, "ACK Lebendmeldung 20 Min", false},
        {161, 8, "ACK Lebendmeldung 30 Min", false},
        {161, 12, "ACK Lebendmeldung 40 Min", false},
        {161, 3, "ACK Lebendmeldung", false},
        {161, 130, "ACK Lebendmeldung low batt", true},
        {161, 66, "ACK Lebendmeldung K", false},
        {161, 18, "ACK Lebendmeldung Pilotton Ausfall", true},
        {1, 2, "Taster REQ", false},
        {160, 12, "Taster Lebendmeldung", false},
        // Status 0 is a power-on report.
        {1, 0, "POR Taster REQ", false},
        {161, 0, "POR ACK Lebendmeldung", false},
        {99, 0, "POR unbekannt", false},
        // Flags are appended for every code, in a fixed order.
        {99, 192, "unbekannt low batt K", true},
        {4, 208, "ACK low batt K Pilotton Ausfall", true},
        {6, 17, "Repeater REQ Pilotton Ausfall", true},
        {1, 128, "Taster REQ low batt", true},
        {1, 64, "Taster REQ K", false},
        {250, 80, "Pager Zeit REQ K Pilotton Ausfall", true},
        {3, 255, "unbekannt low batt K Pilotton Ausfall", true},
        {1, 0x2F, "Taster REQ", false},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(std::to_string(f.code) + "/" + std::to_string(f.status));
        EXPECT_EQ(rufart_text(f.code, f.status), f.text);
        Telegramm t;
        t.modus = f.code;
        t.status = f.status;
        EXPECT_EQ(t.rot(), f.rot);
    }
}

TEST(Zeile, AddressAndStatus)
{
    // The address is right-aligned to eight characters and the status follows without padding. 64
    // + 226 * 256 + 1 * 65536 is 123456, so status 1 gives two blanks and 1234561. A longer
    // address widens the cell instead of being cut.
    const struct {
        uint8_t a0, a1, a2, a3, status;
        const char* text;
    } faelle[] = {
        {0, 0, 0, 0, 0, "       00"},
        {64, 226, 1, 0, 1, "  1234561"},            // 123456
        {78, 97, 188, 0, 7, "123456787"},           // 12345678 fills the width
        {0, 0, 0, 1, 16, "1677721616"},             // most significant byte
        {1, 0, 0, 0, 255, "       1255"},           // least significant byte
        {255, 255, 255, 255, 255, "4294967295255"},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(adresse_text(adresse_wert(f.a0, f.a1, f.a2, f.a3), f.status), f.text);
}

std::tm zeit(int jahr, int monat, int tag, int stunde, int minute, int sekunde)
{
    // std::tm counts years from 1900 and months from 0. The fields not set here stay zero,
    // including the one for summer time.
    std::tm t{};
    t.tm_year = jahr - 1900;
    t.tm_mon = monat - 1;
    t.tm_mday = tag;
    t.tm_hour = stunde;
    t.tm_min = minute;
    t.tm_sec = sekunde;
    return t;
}

TEST(Zeile, TimeStampOfACalendarTimeIsItsLocalTime)
{
    // Forwards across minutes and hours, backwards, and far jumps.
    std::vector<time_t> zeiten;
    for (time_t t = 1709647500; t < 1709647800; t += 7)
        zeiten.push_back(t);
    // The order is part of the test. 1709647620 and 1709647619 step back over a minute boundary,
    // and 1711846799 and 1711846800 lie on either side of the change to Central European summer
    // time in 2024.
    for (time_t t : {time_t(1709647799), time_t(1709647620), time_t(1709647619), time_t(0), time_t(946684799),
                     time_t(1711846799), time_t(1711846800), time_t(4102444800)})
        zeiten.push_back(t);
    for (time_t t : zeiten)
        EXPECT_EQ(zeitstempel_text(t), zeitstempel_text(ortszeit(t))) << t;
}

// The calendar time of a local time.
time_t um(int jahr, int monat, int tag, int stunde, int minute, int sekunde)
{
    std::tm t = zeit(jahr, monat, tag, stunde, minute, sekunde);
    // -1 lets mktime work out whether summer time applies. With the 0 left by zeit, a summer date
    // could come out an hour off.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// The cells the program renders for a report read at `ankunft`.
std::array<std::string, 4> zellen(const char* text, time_t ankunft)
{
    const auto t = Report(text).dekodieren(ankunft);
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failed decode is
    // reported here and four empty cells are returned.
    EXPECT_TRUE(t) << text;
    return t ? zellen_texte(*t) : std::array<std::string, 4>{};
}

TEST_F(TelegrammTest, RowOfATelegram)
{
    Report r("RX;050;161;064;226;001;000;002");
    // The arrival time is built from local time, so the expected time stamp holds in whatever time
    // zone the test runs.
    const auto t = r.dekodieren(um(2024, 3, 5, 14, 7, 9));
    ASSERT_TRUE(t);
    EXPECT_EQ(zellen_texte(*t), (std::array<std::string, 4>{"2024/03/05 14:07:09", "unbekannt", "  1234562",
                                                              "ACK Lebendmeldung 10 Min"}));
    EXPECT_FALSE(t->rot());
    // Each cell alone is the same text.
    for (int spalte = 0; spalte < 4; ++spalte) {
        // A fresh string for each column, so no text of the column before can be mistaken for this
        // one's.
        std::string platz;
        EXPECT_EQ(zelle_text(*t, spalte, platz), zellen_texte(*t)[size_t(spalte)]) << spalte;
    }
}

TEST_F(TelegrammTest, RowOfAnAllZeroTelegram)
{
    // Status 0 puts "POR" in front even though code 0 has no text of its own.
    EXPECT_EQ(zellen("RX;000;000;000;000;000;000;000", um(2024, 3, 5, 14, 7, 9)),
              (std::array<std::string, 4>{"2024/03/05 14:07:09", "unbekannt", "       00", "POR unbekannt"}));
    EXPECT_FALSE(Telegramm().rot());
}

TEST_F(TelegrammTest, RowIsRedForLowBatteryOrPilotTone)
{
    // The statuses are 16 + 1, 128 + 1 and 64 + 1, one flag each.
    const struct {
        const char* text;
        bool rot;
    } faelle[] = {
        {"RX;050;001;001;000;000;000;017", true},
        {"RX;050;001;001;000;000;000;129", true},
        {"RX;050;001;001;000;000;000;065", false},
    };
    for (const auto& f : faelle) {
        const auto t = Report(f.text).dekodieren();
        ASSERT_TRUE(t);
        EXPECT_EQ(t->rot(), f.rot) << f.text;
    }
}

TEST_F(TelegrammTest, NameOfTheSenderAsUtf8)
{
    // Address 123456 in the telegram's byte order, adr0 first.
    eintragen("Flur", 1, 226, 64, 0, 0x7F);
    // This sender and the next share address 123456 and differ only in their mask. Status 2 and
    // 130 = 128 + 2 meet mask 2, status 4 meets mask 4, and status 1 meets neither and gives
    // "unbekannt". "Flur" has the same address bytes reversed, so a mixed-up byte order would find
    // the wrong name.
    eintragen("M\xFCller", 64, 226, 1, 0, 0x02);
    eintragen("Nachtdienst", 64, 226, 1, 0, 0x04);
    const struct {
        const char* text;
        const char* name;
    } faelle[] = {
        {"RX;050;001;064;226;001;000;002", "M\xC3\xBCller"},
        {"RX;050;001;064;226;001;000;130", "M\xC3\xBCller"},
        {"RX;050;001;064;226;001;000;004", "Nachtdienst"},
        {"RX;050;001;064;226;001;000;001", "unbekannt"},
        {"RX;050;001;064;226;002;000;002", "unbekannt"},
        {"RX;050;001;001;226;064;000;003", "Flur"},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(zellen(f.text, 0)[1], f.name) << f.text;
}

} // namespace
