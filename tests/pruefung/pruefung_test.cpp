// The inspection's verdicts: what each kind of participant needs, the
// reasons of a defect, the hand verdicts, the work done and the overall verdict.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pruefung/pruefung.h"
#include "tests/overview/telegramm_fall.h"

namespace {

using G = Mangelgrund;
// These must stay constexpr: 1 | LOW is an int, and the braces of a Sendung accept it for a
// uint8_t field only as a constant that fits.
constexpr uint8_t TL = TASTER_LEBENDMELDUNG, LOW = STATUS_LOW_BATT, PILOT = STATUS_PILOTTON;

// Takes the time from a telegram that is otherwise empty, so expected times go through the same
// conversion as those of the telegrams sent.
Zeit_ms um(const char* zeit)
{
    return zeit_ms(telegramm(zeit, "", 0, 0, 0, 0));
}

// One telegram of the participant under test; the loop below adds its name and address.
struct Sendung {
    const char* zeit;
    uint8_t status, modus, rssi;
};

} // namespace

TEST(Pruefung, VerdictByKindAndReason)
{
    // "P" sends these; "Zentrale" is heard in every case, so the inspection heard something.
    struct Fall {
        const char* was;
        std::vector<Sendung> sendungen;
        const char* pruefen_um;  // a check of the alive messages then, or nullptr
        Teilnehmerart art;
        Urteil urteil;
        // Listed in the order the result gives them, because the joined texts are compared, not
        // the sets.
        std::vector<Mangelgrund> gruende;
        Batterie batterie;
        // Where this is not 0, the last of the telegrams must itself be a call, as its time is the
        // expected pruefruf_ms.
        uint32_t pruefrufe;
    };
    // T2 is ten minutes after T1. The overdue case has alive messages at both, then a check at
    // 10:30, twenty minutes after the second; the call at T3 does not make up for the missing
    // message.
    const char* const T1 = "2026/12/15 10:00:00";
    const char* const T2 = "2026/12/15 10:10:00";
    const char* const T3 = "2026/12/15 10:11:00";
    // The call type decides the kind, and the kind decides what is needed: a button needs a call,
    // while the others pass once heard with a good signal and battery. In the battery case the
    // status 0 at T2 after the low battery at T1 marks the change; it is no call itself, so T1 and
    // T3 make two.
    const std::vector<Fall> faelle = {
        {"not heard", {}, nullptr, Teilnehmerart::UNBEKANNT, Urteil::MANGEL, {G::NICHT_GEHOERT}, Batterie::UNBEKANNT, 0},
        {"button: a call", {{T1, 1, 1, 120}}, nullptr, Teilnehmerart::TASTER, Urteil::BESTANDEN, {}, Batterie::OK, 1},
        {"button: alive messages only", {{T1, 1, TL, 120}, {T2, 1, TL, 120}}, nullptr, Teilnehmerart::TASTER,
         Urteil::MANGEL, {G::KEIN_PRUEFRUF}, Batterie::OK, 0},
        {"button: a power-on is no call", {{T1, 0, 1, 120}}, nullptr, Teilnehmerart::TASTER, Urteil::MANGEL,
         {G::KEIN_PRUEFRUF}, Batterie::OK, 0},
        {"button: weak", {{T1, 1, 1, 20}}, nullptr, Teilnehmerart::TASTER, Urteil::MANGEL, {G::SCHWACHES_SIGNAL},
         Batterie::OK, 1},
        {"button: low battery, no call", {{T1, 1 | LOW, TL, 120}}, nullptr, Teilnehmerart::TASTER, Urteil::MANGEL,
         {G::KEIN_PRUEFRUF, G::LOW_BATT}, Batterie::LOW, 0},
        {"button: battery changed", {{T1, 1 | LOW, 1, 120}, {T2, 0, 1, 120}, {T3, 1, 1, 120}}, nullptr,
         Teilnehmerart::TASTER, Urteil::BESTANDEN, {}, Batterie::GEWECHSELT, 2},
        {"button: pilot tone, weak", {{T1, 1 | PILOT, 1, 30}}, nullptr, Teilnehmerart::TASTER, Urteil::MANGEL,
         {G::SCHWACHES_SIGNAL, G::PILOTTON}, Batterie::OK, 1},
        {"button: alive message overdue", {{T1, 1, TL, 120}, {T2, 1, TL, 120}, {T3, 1, 1, 120}},
         "2026/12/15 10:30:00", Teilnehmerart::TASTER, Urteil::MANGEL, {G::UEBERFAELLIG}, Batterie::OK, 1},
        {"repeater heard", {{T1, 1, 6, 120}}, nullptr, Teilnehmerart::REPEATER, Urteil::BESTANDEN, {}, Batterie::OK, 0},
        {"repeater: its time answer", {{T1, 1, 244, 120}}, nullptr, Teilnehmerart::REPEATER, Urteil::BESTANDEN, {},
         Batterie::OK, 0},
        {"repeater weak, low battery", {{T1, 1 | LOW, 97, 10}}, nullptr, Teilnehmerart::REPEATER, Urteil::MANGEL,
         {G::SCHWACHES_SIGNAL, G::LOW_BATT}, Batterie::LOW, 0},
        {"central unit heard", {{T1, 1, 65, 120}}, nullptr, Teilnehmerart::ZENTRALE, Urteil::BESTANDEN, {},
         Batterie::OK, 0},
        {"pager heard", {{T1, 1, 250, 120}}, nullptr, Teilnehmerart::PAGER, Urteil::BESTANDEN, {}, Batterie::OK, 0},
        {"unknown call type: heard is enough", {{T1, 1, 99, 120}}, nullptr, Teilnehmerart::UNBEKANNT,
         Urteil::BESTANDEN, {}, Batterie::OK, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        Standort s;
        // P comes first in the directory, which makes it teilnehmer[0] below.
        s.verzeichnis_uebernehmen({{"P", 10}, {"Zentrale", 900}});
        // Without this telegram the "not heard" case would have nothing heard at all, and P would
        // be NICHT_GEPRUEFT instead of a defect.
        s.empfangen(telegramm(T1, "Zentrale", 900, 1, 65, 200));
        for (const Sendung& t : f.sendungen)
            s.empfangen(telegramm(t.zeit, "P", 10, t.status, t.modus, t.rssi));
        if (f.pruefen_um)
            s.pruefen(um(f.pruefen_um));
        const Pruefergebnis e = pruefergebnis(s, {}, {});
        // ASSERT, because the next line indexes the list.
        ASSERT_EQ(e.teilnehmer.size(), 2u);
        const Pruefzeile& p = e.teilnehmer[0];
        EXPECT_EQ(p.name, "P");
        EXPECT_EQ(p.art, f.art);
        // Compared as words, so a failure prints the verdict's name; the std::string makes it a
        // comparison of content, not of pointers.
        EXPECT_EQ(urteil_wort(p.urteil), std::string(urteil_wort(f.urteil)));
        EXPECT_EQ(gruende_text(p.gruende), gruende_text(f.gruende));
        EXPECT_EQ(p.batterie, f.batterie);
        EXPECT_EQ(p.pruefrufe, f.pruefrufe);
        EXPECT_FALSE(p.von_hand);
        // The time is that of the latest call, not the first: 10:11 in the battery case. It stays
        // 0 without a call, even if alive messages were heard.
        if (f.pruefrufe)
            EXPECT_EQ(p.pruefruf_ms, um(f.sendungen.back().zeit));
        else
            EXPECT_EQ(p.pruefruf_ms, 0);
    }
}

TEST(Pruefung, HandVerdictsWorkDoneUnknownSendersAndTheOverallVerdict)
{
    // Stays unheard for the first block and is used again in the last one, so nothing in between
    // may send to it.
    Standort leer;
    leer.verzeichnis_uebernehmen({{"A", 1}, {"B", 2}});
    {
        // Nothing heard yet: nothing tested, and nothing passed.
        const Pruefergebnis e = pruefergebnis(leer, {}, {});
        // With no telegram at all, silence says nothing about a participant: both are untested and
        // carry no reason. The inspection as a whole still does not pass.
        EXPECT_EQ(e.nicht_geprueft, 2u);
        EXPECT_EQ(e.teilnehmer[0].urteil, Urteil::NICHT_GEPRUEFT);
        EXPECT_TRUE(e.teilnehmer[0].gruende.empty());
        EXPECT_EQ(e.gesamt, Gesamturteil::NICHT_BESTANDEN);
    }

    // Directory order is the table's, whatever was heard first; unknown senders stand apart.
    Standort s;
    // The umlaut is written as its two UTF-8 bytes. A hex escape runs on over any hex digit, so
    // the letter after \xA4 must not be one; s is not.
    s.verzeichnis_uebernehmen({{"C\xC3\xA4sar", 3}, {"A", 1}, {"B", 2}});
    // A goes through a battery change: low at 10:00, power-on at 10:02, a good call at 10:05. The
    // change is dated by the power-on.
    s.empfangen(telegramm("2026/12/15 10:00:00", "A", 1, 1 | LOW, 1, 100));
    s.empfangen(telegramm("2026/12/15 10:01:00", "unbekannt", 77, 1, 1, 100));
    s.empfangen(telegramm("2026/12/15 10:02:00", "A", 1, 0, 1, 100));   // battery changed
    s.empfangen(telegramm("2026/12/15 10:03:00", "B", 2, 1, 1, 20));    // weak
    s.empfangen(telegramm("2026/12/15 10:04:00", "C\xC3\xA4sar", 3, 1, 1, 100));
    s.empfangen(telegramm("2026/12/15 10:05:00", "A", 1, 1, 1, 100));

    // Puts the lines into one string, so a single comparison covers order, verdict, hand mark and
    // remark.
    const auto namen = [](const std::vector<Pruefzeile>& zeilen) {
        std::string n;
        for (const Pruefzeile& p : zeilen)
            n += p.name + "/" + urteil_wort(p.urteil) + (p.von_hand ? "/von Hand " + p.bemerkung : "") + ";";
        return n;
    };
    // Characters 11 to 15 of the time stamp are the hour and minute, after ten of date and a
    // blank. The division turns milliseconds into the seconds time_t wants.
    const auto arbeiten = [](const Pruefergebnis& e) {
        std::string n;
        for (const Arbeit& a : e.arbeiten)
            n += zeitstempel_text(time_t(a.zeit_ms / 1000)).substr(11, 5) + " " + a.name + ": " + a.text + ";";
        return n;
    };
    {
        const Pruefergebnis e = pruefergebnis(s, {}, {});
        EXPECT_EQ(namen(e.teilnehmer), "C\xC3\xA4sar/bestanden;A/bestanden;B/Mangel;");
        ASSERT_EQ(e.unbekannte.size(), 1u);
        EXPECT_EQ(e.unbekannte[0].adresse, 77u);
        EXPECT_EQ(e.teilnehmer[1].batterie, Batterie::GEWECHSELT);
        EXPECT_EQ(e.teilnehmer[1].batteriewechsel_ms, um("2026/12/15 10:02:00"));
        EXPECT_EQ(e.teilnehmer[1].signal, 100);
        EXPECT_EQ(e.teilnehmer[1].bester_empfaenger, s.empfaenger()[0]);
        EXPECT_EQ(arbeiten(e), "10:02 A: Batteriewechsel;");
        // B's weak signal is a defect, but B was heard, so the inspection still passes.
        EXPECT_EQ(e.gesamt, Gesamturteil::BESTANDEN_MIT_MAENGELN);
        EXPECT_EQ(e.bestanden, 2u);
        EXPECT_EQ(e.maengel, 1u);
    }
    {
        // The newest hand verdict counts; the telegrams' reasons stay beside it.
        const std::vector<Handurteil> hand = {
            {"B", 2, Urteil::BESTANDEN, "Antenne nachgerichtet", um("2026/12/15 10:06:00")},
            {"C\xC3\xA4sar", 3, Urteil::MANGEL, "Taster defekt, ersetzt", um("2026/12/15 10:08:00")},
            {"C\xC3\xA4sar", 3, Urteil::BESTANDEN, "alt", um("2026/12/15 10:07:00")},
            {"niemand", 5, Urteil::MANGEL, "kein Teilnehmer", um("2026/12/15 10:07:00")},
        };
        // The 10:08 verdict stands before the 10:07 one in the list, so it must win by its time
        // and not by its place. The entry for "niemand" matches no participant and leaves neither
        // a line nor work.
        const Pruefergebnis e = pruefergebnis(s, {}, hand);
        EXPECT_EQ(namen(e.teilnehmer), "C\xC3\xA4sar/Mangel/von Hand Taster defekt, ersetzt;A/bestanden;"
                                       "B/bestanden/von Hand Antenne nachgerichtet;");
        EXPECT_EQ(gruende_text(e.teilnehmer[2].gruende), "schwaches Signal");
        // Battery changes from the telegrams and remarks from the hand verdicts are merged by
        // time. The remark "alt" went with the verdict that was replaced.
        EXPECT_EQ(arbeiten(e), "10:02 A: Batteriewechsel;10:06 B: Antenne nachgerichtet;"
                               "10:08 C\xC3\xA4sar: Taster defekt, ersetzt;");
        // A defect set by hand fails the inspection, unlike the weak signal that B had in the
        // block before.
        EXPECT_EQ(e.gesamt, Gesamturteil::NICHT_BESTANDEN);
    }
    {
        // A room not open: not tested, which leaves a defect but fails nothing.
        const Pruefergebnis e = pruefergebnis(
            s, {}, {{"B", 2, Urteil::BESTANDEN, "", 1}, {"C\xC3\xA4sar", 3, Urteil::NICHT_GEPRUEFT, "Raum nicht zug\xC3\xA4nglich", 2}});
        // B passes by hand here, so the untested room alone keeps the result from being a plain
        // BESTANDEN.
        EXPECT_EQ(e.nicht_geprueft, 1u);
        EXPECT_EQ(e.gesamt, Gesamturteil::BESTANDEN_MIT_MAENGELN);
        EXPECT_EQ(arbeiten(e).find("B:"), std::string::npos);  // no remark, no work
    }
    {
        const Pruefergebnis e = pruefergebnis(s, {}, {{"B", 2, Urteil::BESTANDEN, "", 1}});
        // B's weak signal no longer matters once its verdict is set by hand: the overall result
        // goes by the verdicts, not by the reasons beside them.
        EXPECT_EQ(e.gesamt, Gesamturteil::BESTANDEN);
    }
    {
        // One not heard fails the inspection.
        leer.empfangen(telegramm("2026/12/15 10:00:00", "A", 1, 1, 1, 100));
        // Now that A has been heard, B's silence counts: B turns from untested into a participant
        // not heard.
        EXPECT_EQ(pruefergebnis(leer, {}, {}).gesamt, Gesamturteil::NICHT_BESTANDEN);
    }
}

TEST(Pruefung, TheNextInspectionsDate)
{
    // The day is kept where the target month has it, else cut to that month's last: 30 November
    // would give 30 February, so 28 in 2027 and 29 in 2028. The times 23:59 and 00:00 would reveal
    // a shift of the day.
    struct Fall {
        const char* heute;
        const char* termin;
    } faelle[] = {
        {"2027/01/03 10:00:00", "2027-04-03"},
        {"2026/11/30 23:59:00", "2027-02-28"},  // February is shorter
        {"2027/11/30 00:00:00", "2028-02-29"},  // a leap year
        {"2027/10/31 12:00:00", "2028-01-31"},  // over the year's end
        {"2027/05/31 12:00:00", "2027-08-31"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.heute);
        EXPECT_EQ(termin_in_drei_monaten(um(f.heute)), f.termin);
        // Converting to the German form and back must give the same date.
        EXPECT_EQ(datum_iso(datum_deutsch(f.termin)), f.termin);
        // An unreadable date would come back empty, so the matching year also shows that datum_iso
        // accepts what tag_deutsch writes.
        EXPECT_EQ(datum_iso(tag_deutsch(um(f.heute))).substr(0, 4), std::string(f.heute).substr(0, 4));
    }
    EXPECT_EQ(datum_deutsch("2027-04-03"), "03.04.2027");
    // Day and month may be typed without a leading zero; the ISO form fills it in.
    EXPECT_EQ(datum_iso("3.4.2027"), "2027-04-03");
    // Input that is no real date gives an empty string instead of being moved to a nearby day: 29
    // February fails in 2027 but is valid in 2028 below. A trailing character is refused too.
    for (const char* kein : {"", "31.02.2027", "29.02.2027", "1.13.2027", "03.04.2027x", "heute"})
        EXPECT_EQ(datum_iso(kein), "") << kein;
    EXPECT_EQ(datum_iso("29.02.2028"), "2028-02-29");
}
