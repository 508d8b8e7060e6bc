// What the watch tells, step by step with the clock given: the model fed as
// the window feeds it (its observer), the messages read as the site box's lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "notify/benachrichtigung.h"
#include "notify/wache.h"
#include "standort/standort.h"
#include "tests/overview/telegramm_fall.h"

namespace {

// Runs the watch through scripted steps whose clock comes from time strings, so minutes pass
// without waiting. Telegrams and checks go into Standort, whose observer hands the changes to
// Wache::aufnehmen; the step table reports the receiver connection straight to Wache::verbindung.
// Wache::melden then returns what is due, and konsolenzeile turns it into lines to compare. The
// observer holds a reference to the Wache, so the Wache must outlive the changes made to the
// Standort. The last test checks title and text of a Benachrichtigung alone.
constexpr uint8_t TL = TASTER_LEBENDMELDUNG;
// Against OK, LOW adds bit 0x80 and PILOT adds bit 0x10; the 0x91 used further down sets both at
// once.
constexpr uint8_t LOW = 0x81, PILOT = 0x11, OK = 0x01;

// Takes the time out of an otherwise empty telegram, so a step's clock and a telegram's time go
// through the same conversion.
Zeit_ms um(const char* zeit)
{
    return zeit_ms(telegramm(zeit, "", 0, 0, 0, 0));
}

// Keeps the order of the messages, so a comparison checks their sequence and number too; an empty
// vector means that nothing was told.
std::vector<std::string> zeilen(const std::vector<Benachrichtigung>& b)
{
    std::vector<std::string> z;
    for (const Benachrichtigung& m : b)
        z.push_back(konsolenzeile(m));
    return z;
}

const char* const P = "zev-datalogger: ";

} // namespace

TEST(Wache, TellsEachStateOnceUntilItClearsAndGroupsWhatBeginsTogether)
{
    enum Art { TELEGRAMM, PRUEFEN, MELDEN, VERBUNDEN, GETRENNT, ZURUECKSETZEN, UMBENENNEN };
    // A step fills only what its kind uses: TELEGRAMM the telegram's fields, UMBENENNEN name and
    // address, the others no more than the time, plus zeilen for MELDEN. A MELDEN without zeilen
    // therefore demands silence.
    struct Schritt {
        Art art;
        const char* zeit;
        const char* name = "";
        uint32_t adresse = 0;
        uint8_t status = 0, modus = 1;
        std::vector<std::string> zeilen = {};  // MELDEN: what it tells
    };
    struct Fall {
        const char* fall;
        std::vector<Schritt> schritte;
    };
    // Alive messages five minutes apart learn a period of 300 s: overdue 450 s after the last one.
    const auto lebend = [](const char* name, uint32_t adresse, const char* t1, const char* t2) {
        return std::vector<Schritt>{{TELEGRAMM, t1, name, adresse, OK, TL}, {TELEGRAMM, t2, name, adresse, OK, TL}};
    };
    // Fed in the order 3, 1, 2 while the expected message lists 1, 2, 3, so the list must not
    // follow arrival.
    std::vector<Schritt> drei_ueberfaellig;
    for (const auto& [n, a] : {std::pair{"Zimmer 3", 3u}, {"Zimmer 1", 1u}, {"Zimmer 2", 2u}})
        for (const Schritt& s : lebend(n, a, "2026/12/15 10:00:00", "2026/12/15 10:05:00"))
            drei_ueberfaellig.push_back(s);
    // Last alive at 10:05:00 plus 450 s is 10:12:30, which still passes; 10:12:31 is overdue. The
    // pilot-tone telegram of Zimmer 2 at that second is no alive message and does not clear it.
    // Zimmer 1 reports again after a gap of 16 minutes, at 10:21:00, yet is overdue at 10:28:31:
    // the gap does not stretch the learnt 300 s. The literals are split after \xBC because the hex
    // escape would otherwise swallow the b that follows as another digit.
    drei_ueberfaellig.insert(drei_ueberfaellig.end(),
                             {{MELDEN, "2026/12/15 10:05:00"},
                              {PRUEFEN, "2026/12/15 10:12:30"},
                              {MELDEN, "2026/12/15 10:12:30"},
                              {PRUEFEN, "2026/12/15 10:12:31"},
                              {TELEGRAMM, "2026/12/15 10:12:31", "Zimmer 2", 2, PILOT, 1},
                              {TELEGRAMM, "2026/12/15 10:12:31", "unbekannt", 77, LOW, 1},
                              {MELDEN, "2026/12/15 10:12:31",
                               "", 0, 0, 0,
                               {std::string(P) + "3 Teilnehmer Lebendmeldung \xC3\xBC" "berf\xC3\xA4llig: "
                                                 "Zimmer 1 (1), Zimmer 2 (2), Zimmer 3 (3)",
                                std::string(P) + "Pilotton Ausfall: Zimmer 2 (2)",
                                std::string(P) + "low batt: unbekannt (77)"}},
                              // Overdue until an alive message, told once meanwhile.
                              {PRUEFEN, "2026/12/15 10:20:00"},
                              {MELDEN, "2026/12/15 10:20:00"},
                              {TELEGRAMM, "2026/12/15 10:21:00", "Zimmer 1", 1, OK, TL},
                              {MELDEN, "2026/12/15 10:21:00"},
                              {PRUEFEN, "2026/12/15 10:28:31"},
                              {MELDEN, "2026/12/15 10:28:31", "", 0, 0, 0,
                               {std::string(P) + "Lebendmeldung \xC3\xBC" "berf\xC3\xA4llig: Zimmer 1 (1)"}}});
    // In the receiver case the ten seconds run from the first loss: lost at 10:02:00 and again at
    // 10:02:05, it is silent at 10:02:09 and told at 10:02:10. A return cancels the count, so the
    // loss from 10:07:00 to 10:07:09 is not told at 10:07:20 either. The text says 10 s even when
    // 30 s have passed, as at 10:00:30. In the reset case the telegrams come back in the other
    // order, yet the line reads the same.
    const Fall faelle[] = {
        {"a low battery: once, until it clears, and again when it comes back",
         {{TELEGRAMM, "2026/12/15 10:00:00", "Zimmer 1", 1, LOW},
          {MELDEN, "2026/12/15 10:00:00", "", 0, 0, 0, {std::string(P) + "low batt: Zimmer 1 (1)"}},
          {TELEGRAMM, "2026/12/15 10:01:00", "Zimmer 1", 1, LOW},
          {MELDEN, "2026/12/15 10:01:00"},
          {TELEGRAMM, "2026/12/15 10:02:00", "Zimmer 1", 1, OK},
          {MELDEN, "2026/12/15 10:02:00"},
          {TELEGRAMM, "2026/12/15 10:03:00", "Zimmer 1", 1, LOW},
          {MELDEN, "2026/12/15 10:03:00", "", 0, 0, 0, {std::string(P) + "low batt: Zimmer 1 (1)"}}}},
        {"three overdue at one check are one message; other kinds at the same moment each one of their own",
         drei_ueberfaellig},
        {"a state that began and cleared between two calls is not told",
         {{MELDEN, "2026/12/15 10:00:00"},
          {TELEGRAMM, "2026/12/15 10:00:00", "Zimmer 1", 1, PILOT},
          {TELEGRAMM, "2026/12/15 10:00:00", "Zimmer 1", 1, OK},
          {MELDEN, "2026/12/15 10:00:01"}}},
        {"a low battery and a pilot-tone failure of one participant at once: two messages",
         {{TELEGRAMM, "2026/12/15 10:00:00", "Zimmer 2", 2, 0x91},
          {MELDEN, "2026/12/15 10:00:00", "", 0, 0, 0,
           {std::string(P) + "Pilotton Ausfall: Zimmer 2 (2)", std::string(P) + "low batt: Zimmer 2 (2)"}}}},
        {"after a reset the same state is news again",
         {{TELEGRAMM, "2026/12/15 10:00:00", "Zimmer 1", 1, LOW},
          {TELEGRAMM, "2026/12/15 10:00:00", "unbekannt", 9, LOW},
          {MELDEN, "2026/12/15 10:00:00", "", 0, 0, 0,
           {std::string(P) + "2 Teilnehmer low batt: Zimmer 1 (1), unbekannt (9)"}},
          {ZURUECKSETZEN, "2026/12/15 10:01:00"},
          {MELDEN, "2026/12/15 10:01:00"},
          {TELEGRAMM, "2026/12/15 10:02:00", "unbekannt", 9, LOW},
          {TELEGRAMM, "2026/12/15 10:02:00", "Zimmer 1", 1, LOW},
          {MELDEN, "2026/12/15 10:02:00", "", 0, 0, 0,
           {std::string(P) + "2 Teilnehmer low batt: Zimmer 1 (1), unbekannt (9)"}}}},
        {"a renamed participant keeps what was told under its old name",
         {{TELEGRAMM, "2026/12/15 10:00:00", "Zimmer 1", 1, LOW},
          {MELDEN, "2026/12/15 10:00:00", "", 0, 0, 0, {std::string(P) + "low batt: Zimmer 1 (1)"}},
          {UMBENENNEN, "2026/12/15 10:01:00", "Zimmer 1a", 1},
          {MELDEN, "2026/12/15 10:01:00"},
          {TELEGRAMM, "2026/12/15 10:02:00", "Zimmer 1a", 1, OK},
          {MELDEN, "2026/12/15 10:02:00"},
          {TELEGRAMM, "2026/12/15 10:03:00", "Zimmer 1a", 1, LOW},
          {MELDEN, "2026/12/15 10:03:00", "", 0, 0, 0, {std::string(P) + "low batt: Zimmer 1a (1)"}}}},
        {"the receiver: told once after 10 s without it, also at the start; back within 10 s is none",
         {{MELDEN, "2026/12/15 09:59:00"},
          {GETRENNT, "2026/12/15 10:00:00"},
          {MELDEN, "2026/12/15 10:00:09"},
          {GETRENNT, "2026/12/15 10:00:10"},
          {MELDEN, "2026/12/15 10:00:30", "", 0, 0, 0,
           {std::string(P) + "Empf\xC3\xA4nger getrennt: seit 10 s keine Verbindung"}},
          {VERBUNDEN, "2026/12/15 10:01:00"},
          {GETRENNT, "2026/12/15 10:02:00"},
          {GETRENNT, "2026/12/15 10:02:05"},
          {MELDEN, "2026/12/15 10:02:09"},
          {MELDEN, "2026/12/15 10:02:10", "", 0, 0, 0,
           {std::string(P) + "Empf\xC3\xA4nger getrennt: seit 10 s keine Verbindung"}},
          {MELDEN, "2026/12/15 10:05:00"},
          {VERBUNDEN, "2026/12/15 10:06:00"},
          {GETRENNT, "2026/12/15 10:07:00"},
          {VERBUNDEN, "2026/12/15 10:07:09"},
          {MELDEN, "2026/12/15 10:07:20"},
          {GETRENNT, "2026/12/15 10:08:00"},
          {MELDEN, "2026/12/15 10:08:10", "", 0, 0, 0,
           {std::string(P) + "Empf\xC3\xA4nger getrennt: seit 10 s keine Verbindung"}}}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.fall);
        Standort s;
        s.verzeichnis_uebernehmen({{"Zimmer 1", 1}, {"Zimmer 2", 2}, {"Zimmer 3", 3}});
        Wache w;
        s.beobachten([&w](const Aenderungen& a) { w.aufnehmen(a); });
        for (const Schritt& st : f.schritte) {
            SCOPED_TRACE(std::string(st.zeit) + " " + st.name);
            const Zeit_ms t = um(st.zeit);
            switch (st.art) {
            case TELEGRAMM: s.empfangen(telegramm(st.zeit, st.name, st.adresse, st.status, st.modus, 90)); break;
            // Silence brings no telegram, so the model is given the clock here to notice who is
            // overdue.
            case PRUEFEN: s.pruefen(t); break;
            case MELDEN: EXPECT_EQ(zeilen(w.melden(s, t)), st.zeilen); break;
            case VERBUNDEN: w.verbindung(true, t); break;
            case GETRENNT: w.verbindung(false, t); break;
            case ZURUECKSETZEN: s.zuruecksetzen(); break;
            case UMBENENNEN:
                // The first list is the whole new directory, the second the change from old to new
                // name. The address stays the same, and the low battery told for Zimmer 1 must
                // count as told for Zimmer 1a.
                s.verzeichnis_setzen({{st.name, st.adresse}, {"Zimmer 2", 2}, {"Zimmer 3", 3}},
                                     {{"Zimmer 1", st.name, st.adresse}});
                break;
            }
        }
    }
}

// The telegram arrives before the Wache exists and an observer is attached, so aufnehmen never
// sees that change; melden has to find the low battery in the Standort it is given. The second
// melden, ten seconds after the loss at 10:00:02, brings only the receiver: the low battery is not
// repeated.
TEST(Wache, WhatHoldsWhenItStartsIsToldAndOurReceiversNameIsSaid)
{
    Standort s;
    s.verzeichnis_uebernehmen({{"Zimmer 1", 1}, {"Zimmer 2", 2}});
    s.empfaenger_benennen("Haus A");
    s.empfangen(telegramm("2026/12/15 10:00:00", "Zimmer 2", 2, LOW, 1, 90));
    Wache w;
    s.beobachten([&w](const Aenderungen& a) { w.aufnehmen(a); });
    EXPECT_EQ(zeilen(w.melden(s, um("2026/12/15 10:00:01"))),
              (std::vector<std::string>{std::string(P) + "low batt: Zimmer 2 (2)"}));
    w.verbindung(true, um("2026/12/15 10:00:01"));
    w.verbindung(false, um("2026/12/15 10:00:02"));
    EXPECT_EQ(zeilen(w.melden(s, um("2026/12/15 10:00:12"))),
              (std::vector<std::string>{std::string(P) + "Empf\xC3\xA4nger Haus A getrennt: seit 10 s keine Verbindung"}));
}

// The first call already passes false for the connection, which starts the ten seconds, and writes
// the two states of 0x91 as separate lines. The second, exactly 10 s later, adds only the
// receiver's line.
TEST(Wache, TheSiteBoxWritesOneLineAMessage)
{
    Standort s;
    s.verzeichnis_uebernehmen({{"Zimmer 1", 1}});
    Wache w;
    s.beobachten([&w](const Aenderungen& a) { w.aufnehmen(a); });
    s.empfangen(telegramm("2026/12/15 10:00:00", "Zimmer 1", 1, 0x91, 1, 90));
    std::FILE* aus = std::tmpfile();
    ASSERT_NE(aus, nullptr);
    konsole_melden(w, s, false, um("2026/12/15 10:00:00"), aus);
    konsole_melden(w, s, false, um("2026/12/15 10:00:10"), aus);
    // A stream needs repositioning between writing and reading; this also goes back to the first
    // line.
    std::rewind(aus);
    std::string text(4096, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), aus));
    std::fclose(aus);
    EXPECT_EQ(text, std::string(P) + "Pilotton Ausfall: Zimmer 1 (1)\n" + P + "low batt: Zimmer 1 (1)\n" + P +
                        "Empf\xC3\xA4nger getrennt: seit 10 s keine Verbindung\n");
}

TEST(Benachrichtigung, TextIsOneLineAndBoundedWhateverTheNames)
{
    const auto namen = [](size_t n, const std::string& wie) {
        std::vector<std::string> v;
        for (size_t i = 1; i <= n; ++i)
            v.push_back(wie + " " + std::to_string(i) + " (" + std::to_string(i) + ")");
        return v;
    };
    const std::string lang(100, 'x');
    struct Fall {
        std::vector<std::string> teilnehmer;
        std::string titel, text;
    };
    // Each control character becomes one space: \r\t gives two, while the two bytes C2 85 are one
    // character and give one. A name keeps at most 60 bytes: after 59 x the two-byte ü would end
    // at byte 61, so it is dropped whole, with all that follows. Of 66 names, 15 take 220 bytes
    // and the tail 15 more, 235 together; a sixteenth would make 251. The tail counts the rest, 66
    // - 15 = 51. A single participant gets a title without a number.
    const Fall faelle[] = {
        {{"Zi. 1 (1)"}, "Lebendmeldung \xC3\xBC" "berf\xC3\xA4llig", "Zi. 1 (1)"},
        // Control characters of a directory file or a followed receiver never break the line.
        {{"A\nB\r\tC\x7F" "D\xC2\x85" "E (5)"}, "Lebendmeldung \xC3\xBC" "berf\xC3\xA4llig", "A B  C D E (5)"},
        // A long name is cut after a whole character (here a two-byte "ü").
        {{std::string(59, 'x') + "\xC3\xBC" "y (1)"}, "Lebendmeldung \xC3\xBC" "berf\xC3\xA4llig",
         std::string(59, 'x') + "\xE2\x80\xA6"},
        {namen(10, "Zimmer"), "10 Teilnehmer Lebendmeldung \xC3\xBC" "berf\xC3\xA4llig",
         "Zimmer 1 (1), Zimmer 2 (2), Zimmer 3 (3), Zimmer 4 (4), Zimmer 5 (5), Zimmer 6 (6), Zimmer 7 (7), "
         "Zimmer 8 (8), Zimmer 9 (9), Zimmer 10 (10)"},
        {namen(66, "Zimmer"), "66 Teilnehmer Lebendmeldung \xC3\xBC" "berf\xC3\xA4llig",
         "Zimmer 1 (1), Zimmer 2 (2), Zimmer 3 (3), Zimmer 4 (4), Zimmer 5 (5), Zimmer 6 (6), Zimmer 7 (7), "
         "Zimmer 8 (8), Zimmer 9 (9), Zimmer 10 (10), Zimmer 11 (11), Zimmer 12 (12), Zimmer 13 (13), "
         "Zimmer 14 (14), Zimmer 15 (15) und 51 weitere"},
        {{lang, lang, lang, lang, lang}, "5 Teilnehmer Lebendmeldung \xC3\xBC" "berf\xC3\xA4llig",
         std::string(60, 'x') + "\xE2\x80\xA6, " + std::string(60, 'x') + "\xE2\x80\xA6, " + std::string(60, 'x') +
             "\xE2\x80\xA6 und 2 weitere"},
    };
    for (const Fall& f : faelle) {
        Benachrichtigung b;
        b.anlass = Anlass::UEBERFAELLIG;
        b.teilnehmer = f.teilnehmer;
        EXPECT_EQ(b.titel(), f.titel);
        EXPECT_EQ(b.text(), f.text);
        // Counts bytes, not characters: an ellipsis takes three. The tail with the number left out
        // has to fit within the bound as well.
        EXPECT_LE(b.text().size(), BENACHRICHTIGUNG_TEXT_MAX);
        EXPECT_EQ(konsolenzeile(b).find('\n'), std::string::npos);
    }
}
