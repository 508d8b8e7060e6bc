/*
 * Checks the path a telegram takes from a followed receiver's broker message into this program.
 * gefolgt_lesen turns a topic and a JSON payload into a Gefolgt or into nothing; Empfangsschlange
 * takes the same input, hands out the telegrams in batches and counts refusals, repeats, gaps and
 * times ahead of the clock separately. The messages come from nachricht() and mit_nr(), which edit
 * one valid text, so a refusal can be laid to the edit. The queue gets the current time as an
 * argument, so the results do not depend on the real clock. Choosing the receivers to follow and
 * parsing ISO times have tests of their own.
 */
#include "broker/empfang.h"

#include <gtest/gtest.h>

#include "broker/nachricht.h"

namespace {

// Names the site and a receiver in GEFOLGT, so a test that uses this topic can be refused only for
// its payload.
const std::string THEMA = "zev/Klinik/Haus B/telegramm";
const std::vector<std::string> GEFOLGT = {"Haus B", "Haus C"};

// As the program publishes it, with one field changed or dropped.
std::string nachricht(const std::string& ersetzt_von = "", const std::string& ersetzt_durch = "")
{
    std::string n = "{\"zeit\":\"2026-12-16T00:56:02.125+01:00\",\"nr\":7,\"lauf\":\"a1\","
                    "\"name\":\"Zimmer 101\",\"adresse\":123456,\"status\":1,\"rufart\":20,"
                    "\"rufart_text\":\"Taster REQ\",\"signal\":97,\"low_batt\":false,"
                    "\"pilotton_ausfall\":false,\"k\":false,\"por\":false,\"lebendmeldung\":false}";
    if (!ersetzt_von.empty()) {
        // Only the first match is changed, so a pattern must be long enough to hit the intended
        // field: "\"signal\":97" rather than a bare number.
        const size_t p = n.find(ersetzt_von);
        // Catches a pattern that no longer fits the text. The check does not stop the function,
        // but replace() then throws std::out_of_range, so an unchanged message cannot pass for an
        // edited one.
        EXPECT_NE(p, std::string::npos) << ersetzt_von;
        n.replace(p, ersetzt_von.size(), ersetzt_durch);
    }
    return n;
}

TEST(GefolgtLesen, TakesWhatTheProgramPublishes)
{
    Telegramm t;
    t.zeit = 1797378962;
    t.ms = 125;
    // The largest 32-bit address, and below it the largest one-byte call type and signal. The
    // refusals of 4294967296, 256 and 1000 further down test the other side of these limits.
    t.adresse = 0xFFFFFFFF;
    t.status = 0x90;
    t.modus = 255;
    t.rssi = 255;
    // A name the directory does not hold reads "unbekannt"; a real one comes back in Windows-1252.
    const std::optional<Gefolgt> g = gefolgt_lesen(THEMA, telegramm_json(t, 3, "lauf", "Haus B"), "Klinik", GEFOLGT);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->empfaenger, "Haus B");
    // The writer puts local time and its offset into the text; reading it back must give the same
    // instant whatever zone the test runs in.
    EXPECT_EQ(g->t.zeit, t.zeit);
    EXPECT_EQ(g->t.ms, 125);
    EXPECT_EQ(g->t.adresse, t.adresse);
    EXPECT_EQ(g->t.status, t.status);
    EXPECT_EQ(g->t.modus, t.modus);
    EXPECT_EQ(g->t.rssi, t.rssi);
    // The telegram keeps the marker for an unknown name, and the text from the message travels
    // beside it in Gefolgt::name.
    EXPECT_EQ(g->t.name, NAME_UNBEKANNT);
    EXPECT_EQ(g->name, "unbekannt");
}

TEST(GefolgtLesen, NamesBecomeWindows1252)
{
    const struct {
        std::string json, cp1252;
    } faelle[] = {
        {"M\xc3\xbcller \xe2\x82\xac", "M\xfcller \x80"},
        {"M\\u00fcller", "M\xfcller"},
        // Characters Windows-1252 lacks, escaped or not, a surrogate pair among them.
        {"\xe6\x97\xa5 \\ud83d\\ude00 \xf0\x9f\x98\x80", "? ? ?"},
        {"a\\/b\\\"c\\\\", "a/b\"c\\"},
    };
    for (const auto& f : faelle) {
        const std::optional<Gefolgt> g =
            gefolgt_lesen(THEMA, nachricht("\"Zimmer 101\"", "\"" + f.json + "\""), "Klinik", GEFOLGT);
        ASSERT_TRUE(g) << f.json;
        EXPECT_EQ(g->name, f.cp1252) << f.json;
    }
}

// The base message is accepted unedited in OnlyTheTopicsOfReceiversFollowed, so a case with a
// single edit shows that this edit alone is enough for a refusal. Limits are tested at the first
// value beyond them: 256 for a byte, 4294967296 for the address, 2^53 for the number and 65 bytes
// for the run. Signal 9e1 would be a whole number in range, yet it is refused, because these
// fields take plain digits only.
TEST(GefolgtLesen, RejectsHostilePayloads)
{
    const struct {
        const char* fall;
        // A std::string and not a char pointer, since the raw NUL case has to keep the bytes after
        // its NUL; that is also why its replacement is built with an explicit length of 7.
        std::string nutzlast;
    } faelle[] = {
        {"oversized", nachricht("\"a1\"", "\"" + std::string(GEFOLGT_MAX_BYTES, 'x') + "\"")},
        {"empty", ""},
        {"truncated", nachricht().substr(0, 100)},
        {"no closing brace", nachricht().substr(0, nachricht().size() - 1)},
        {"trailing bytes", nachricht() + "x"},
        {"two objects", nachricht() + nachricht()},
        {"array", "[" + nachricht() + "]"},
        {"nested object", nachricht("\"nr\":7", "\"nr\":{\"a\":{\"b\":[1,2,{}]}}")},
        {"nested array", nachricht("\"lauf\":\"a1\"", "\"lauf\":[\"a1\"]")},
        {"duplicate key", nachricht("\"signal\":97", "\"signal\":97,\"signal\":12")},
        {"missing address", nachricht("\"adresse\":123456,", "")},
        {"missing time", nachricht("\"zeit\":\"2026-12-16T00:56:02.125+01:00\",", "")},
        {"missing name", nachricht("\"name\":\"Zimmer 101\",", "")},
        {"address as text", nachricht("123456", "\"123456\"")},
        {"signal as bool", nachricht("\"signal\":97", "\"signal\":true")},
        {"status null", nachricht("\"status\":1", "\"status\":null")},
        {"name as number", nachricht("\"Zimmer 101\"", "101")},
        {"time as number", nachricht("\"2026-12-16T00:56:02.125+01:00\"", "1797378962")},
        {"signal above 255", nachricht("\"signal\":97", "\"signal\":256")},
        {"call type above 255", nachricht("\"rufart\":20", "\"rufart\":1000")},
        {"address above 32 bits", nachricht("123456", "4294967296")},
        {"huge number", nachricht("123456", std::string(400, '9'))},
        {"huge exponent", nachricht("123456", "1e999999999")},
        {"negative", nachricht("\"status\":1", "\"status\":-1")},
        {"fraction", nachricht("\"signal\":97", "\"signal\":97.5")},
        {"exponent", nachricht("\"signal\":97", "\"signal\":9e1")},
        {"leading zero", nachricht("\"signal\":97", "\"signal\":097")},
        {"bad number elsewhere", nachricht("\"nr\":7", "\"nr\":07")},
        {"invalid UTF-8 in name", nachricht("Zimmer", "Zimm\xfcr")},
        {"overlong UTF-8", nachricht("Zimmer", "\xc0\xafZimmer")},
        {"overlong NUL", nachricht("Zimmer", "\xc0\x80Zimmer")},
        {"UTF-8 surrogate", nachricht("Zimmer", "\xed\xa0\x80Zimmer")},
        {"invalid UTF-8 in a key", nachricht("\"lauf\"", "\"l\xff\"")},
        {"escaped NUL in name", nachricht("Zimmer", "Zim\\u0000mer")},
        {"raw NUL", nachricht("Zimmer", std::string("Zim\0mer", 7))},
        {"raw control character", nachricht("Zimmer", "Zim\nmer")},
        {"lone surrogate", nachricht("Zimmer", "\\ud800Zimmer")},
        {"bad escape", nachricht("Zimmer", "Zim\\xmer")},
        {"short unicode escape", nachricht("Zimmer", "Zim\\u12")},
        {"time without offset", nachricht("+01:00", "")},
        {"time of a day that is none", nachricht("2026-12-16", "2026-02-30")},
        {"time at hour 24", nachricht("T00:56", "T24:56")},
        {"time before 1970", nachricht("2026-12-16", "1969-12-31")},
        {"bare word", nachricht("false,\"k\"", "nope,\"k\"")},
        {"single quotes", "{'zeit':1}"},
        // The run and its number are the telegram's key.
        {"missing number", nachricht("\"nr\":7,", "")},
        {"missing run", nachricht("\"lauf\":\"a1\",", "")},
        {"number as text", nachricht("\"nr\":7", "\"nr\":\"7\"")},
        {"number beyond 2^53", nachricht("\"nr\":7", "\"nr\":9007199254740992")},
        {"run as number", nachricht("\"a1\"", "1")},
        {"empty run", nachricht("\"a1\"", "\"\"")},
        {"run of 65 bytes", nachricht("\"a1\"", "\"" + std::string(65, 'a') + "\"")},
        // A key twice, also when an escape spells it, also one we do not know.
        {"duplicate key by escape", nachricht("\"signal\":97", "\"signal\":97,\"\\u0073ignal\":12")},
        {"duplicate unknown key", nachricht("\"k\":false", "\"k\":false,\"x\":1,\"x\":2")},
        {"nested unknown value", nachricht("\"k\":false", "\"k\":false,\"x\":{}")},
        {"more unknown keys than a sender has", [] {
             // Builds x0 to x16, all different and holding plain numbers, so that neither the rule
             // on duplicates nor the one on nesting applies. With the 14 keys of the base message
             // that makes 31.
             std::string viele;
             for (int i = 0; i < 17; ++i)
                 viele += ",\"x" + std::to_string(i) + "\":1";
             return nachricht("\"k\":false", "\"k\":false" + viele);
         }()},
    };
    // Topic, site and list are valid for all cases, which leaves the payload as the only ground
    // for refusal.
    for (const auto& f : faelle)
        EXPECT_FALSE(gefolgt_lesen(THEMA, f.nutzlast, "Klinik", GEFOLGT)) << f.fall;
}

TEST(GefolgtLesen, FieldsItDoesNotKnowArePassedOver)
{
    // A newer sender's message: more fields, in another order, one with an escape.
    const std::string n = "{\"empfaenger\":\"Haus B\",\"lauf\":\"2026_12_16_055359_2\",\"nr\":9007199254740991,"
                          "\"zeit\":\"2026-12-16T00:56:02.125+01:00\",\"name\":\"Zimmer 101\",\"adresse\":5,"
                          "\"status\":1,\"rufart\":20,\"signal\":97,\"neu\\u00df\":[],\"frei\":null}";
    EXPECT_FALSE(gefolgt_lesen(THEMA, n, "Klinik", GEFOLGT)) << "an array stays refused";
    // With the array replaced by -1.5e3 the same message is taken. An unknown field may thus hold
    // a negative number with fraction and exponent, forms that are refused in the fields the
    // reader uses.
    const std::optional<Gefolgt> g =
        gefolgt_lesen(THEMA, std::string(n).replace(n.find("[]"), 2, "-1.5e3"), "Klinik", GEFOLGT);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->lauf, "2026_12_16_055359_2");
    // 2^53 - 1, the largest number accepted; one more is refused in RejectsHostilePayloads.
    EXPECT_EQ(g->nr, 9007199254740991u);
    EXPECT_EQ(g->t.adresse, 5u);
    EXPECT_EQ(g->name, "Zimmer 101");
}

TEST(GefolgtLesen, OnlyTheTopicsOfReceiversFollowed)
{
    // The topic must have exactly the levels zev, site, receiver and telegramm, with our site and
    // a receiver from the list. An extra level, an empty receiver or another last level is enough
    // to be passed over.
    const struct {
        const char* thema;
        bool genommen;
    } faelle[] = {
        {"zev/Klinik/Haus B/telegramm", true},
        {"zev/Klinik/Haus C/telegramm", true},
        {"zev/Klinik/Haus D/telegramm", false},
        {"zev/Andere/Haus B/telegramm", false},
        {"zev/Klinik/Haus B/status", false},
        {"zev/Klinik/Haus B/x/telegramm", false},
        {"zev/Klinik//telegramm", false},
        {"zev/Klinik/teilnehmer/123456", false},
        {"", false},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(bool(gefolgt_lesen(f.thema, nachricht(), "Klinik", GEFOLGT)), f.genommen) << f.thema;
}

TEST(GefolgteEmpfaenger, NamedOnesOnceNeverOurOwn)
{
    BrokerEinstellungen e;
    e.standort = "Klinik";
    e.empfaenger = "Haus A";
    // Read from left to right: spaces around a name are trimmed, the blank entry and the one after
    // the last comma vanish, "Haus A" is our own, and the second "Haus B" is a repeat. In "a/b#"
    // the characters with a meaning in topics become underscores. The order of first mention is
    // kept.
    e.folgen = " Haus B, ,Haus A,Haus C ,Haus B,a/b#,";
    EXPECT_EQ(gefolgte_empfaenger(e), (std::vector<std::string>{"Haus B", "Haus C", "a_b_"}));
    EXPECT_EQ(gefolgte_themen(e), (std::vector<std::string>{"zev/Klinik/Haus B/telegramm",
                                                            "zev/Klinik/Haus C/telegramm",
                                                            "zev/Klinik/a_b_/telegramm"}));
    e.folgen = "";
    EXPECT_TRUE(gefolgte_themen(e).empty());
}

TEST(IsoZeitLesen, OffsetsAndMilliseconds)
{
    // The offset is subtracted to reach UTC: 00:56:02 at +01:00 is 23:56:02 the day before, and
    // 18:26:02 at -05:30 is the same instant. Hence one expected value for three texts.
    const struct {
        const char* text;
        time_t zeit;
        unsigned ms;
    } faelle[] = {
        {"2026-12-16T00:56:02.125+01:00", 1797378962, 125},
        {"2026-12-15T23:56:02.000+00:00", 1797378962, 0},
        {"2026-12-15T18:26:02.999-05:30", 1797378962, 999},
        {"2024-02-29T00:00:00.000+00:00", 1709164800, 0},
        {"1970-01-01T00:00:00.000+00:00", 0, 0},
    };
    for (const auto& f : faelle) {
        time_t zeit = 0;
        unsigned ms = 0;
        // The returned bool has to tell success, because the 1970 case rightly yields 0 for both
        // outputs.
        ASSERT_TRUE(iso_zeit_lesen(f.text, zeit, ms)) << f.text;
        EXPECT_EQ(zeit, f.zeit) << f.text;
        EXPECT_EQ(ms, f.ms) << f.text;
    }
}

// Telegram `nr` of run `lauf`, stamped `zeit` (the reader's clock is JETZT_MS).
std::string mit_nr(uint64_t nr, const std::string& lauf = "a1", const std::string& zeit = "2026-12-16T00:56:02.125+01:00")
{
    // Number and run are replaced as one piece, which relies on their standing side by side in the
    // base message.
    std::string n = nachricht("\"nr\":7,\"lauf\":\"a1\"", "\"nr\":" + std::to_string(nr) + ",\"lauf\":\"" + lauf + "\"");
    // 29 is the length of the base timestamp. If that timestamp is changed in nachricht(), it must
    // be changed here and in the default argument too, or find() fails and replace() throws.
    return n.replace(n.find("2026-12-16T00:56:02.125+01:00"), 29, zeit);
}
// The same instant as the base message's time, so a message with the default time is exactly 0 ms
// ahead.
const int64_t JETZT_MS = int64_t(1797378962) * 1000 + 125;  // 2026-12-16T00:56:02.125+01:00

TEST(Empfangsschlange, CountsWhatItDropsAndIsBounded)
{
    Empfangsschlange s("Klinik", GEFOLGT);
    s.nachricht(THEMA, mit_nr(1), JETZT_MS);
    s.nachricht(THEMA, "{", JETZT_MS);
    s.nachricht("zev/Klinik/Haus D/telegramm", mit_nr(2), JETZT_MS);
    // One for the broken payload and one for the receiver that is not followed.
    EXPECT_EQ(s.abgewiesen(), 2u);
    EXPECT_EQ(s.abholen().size(), 1u);
    // Fetching empties the queue, so a second call at once has nothing to give.
    EXPECT_TRUE(s.abholen().empty());
    // A window that does not take them: the newest beyond the bound are dropped and counted.
    for (size_t i = 0; i < Empfangsschlange::MAX + 5; ++i)
        s.nachricht(THEMA, mit_nr(2 + i), JETZT_MS);
    EXPECT_EQ(s.abholen().size(), Empfangsschlange::MAX);
    // The 2 from before plus the 5 beyond the bound: fetching does not reset the counter.
    EXPECT_EQ(s.abgewiesen(), 7u);
}

TEST(Empfangsschlange, EachTelegramOnceAndTheGapsCounted)
{
    struct Nachricht {
        const char* thema;
        const char* lauf;
        uint64_t nr;
    };
    const char* const B = "zev/Klinik/Haus B/telegramm";
    const char* const C = "zev/Klinik/Haus C/telegramm";
    const struct {
        const char* fall;
        std::vector<Nachricht> folge;
        std::vector<uint64_t> genommen;  // the numbers taken, in order
        // Totals once the whole sequence is in. fehlend can fall again: after 1 and 6 it stands at
        // 4 (2 to 5), and the late 3, 2, 5 and 4 bring it back to 0, while the second 3 counts as
        // doppelt.
        uint64_t doppelt, fehlend;
    } faelle[] = {
        {"in order", {{B, "a", 1}, {B, "a", 2}, {B, "a", 3}}, {1, 2, 3}, 0, 0},
        // What was not acknowledged goes again after a reconnection; a
        // retained one comes again at each new subscription.
        {"sent again", {{B, "a", 1}, {B, "a", 2}, {B, "a", 1}, {B, "a", 2}, {B, "a", 3}, {B, "a", 3}}, {1, 2, 3}, 3, 0},
        {"a run first heard in its middle", {{B, "a", 500}, {B, "a", 501}}, {500, 501}, 0, 0},
        {"dropped by the broker", {{B, "a", 1}, {B, "a", 5}, {B, "a", 6}}, {1, 5, 6}, 0, 3},
        {"late ones fill the gap, once each",
         {{B, "a", 1}, {B, "a", 6}, {B, "a", 3}, {B, "a", 2}, {B, "a", 3}, {B, "a", 5}, {B, "a", 4}},
         {1, 6, 3, 2, 5, 4}, 1, 0},
        {"one older than the run's first is taken as seen", {{B, "a", 10}, {B, "a", 9}}, {10}, 1, 0},
        {"a new run counts anew", {{B, "a", 1}, {B, "a", 2}, {B, "b", 1}, {B, "b", 3}, {B, "a", 3}}, {1, 2, 1, 3, 3}, 0, 1},
        {"two receivers with the same run and numbers", {{B, "a", 1}, {C, "a", 1}, {C, "a", 2}, {B, "a", 2}},
         {1, 1, 2, 2}, 0, 0},
    };
    for (const auto& f : faelle) {
        // A fresh queue for each case, since the cases reuse the same runs and numbers and would
        // otherwise count as repeats of one another.
        Empfangsschlange s("Klinik", GEFOLGT);
        for (const Nachricht& n : f.folge)
            s.nachricht(n.thema, mit_nr(n.nr, n.lauf), JETZT_MS);
        std::vector<uint64_t> genommen;
        for (const Gefolgt& g : s.abholen())
            genommen.push_back(g.nr);
        // Compares the order too: late telegrams are handed out as they arrived and are not sorted
        // by number.
        EXPECT_EQ(genommen, f.genommen) << f.fall;
        EXPECT_EQ(s.doppelt(), f.doppelt) << f.fall;
        EXPECT_EQ(s.fehlend(), f.fehlend) << f.fall;
        EXPECT_EQ(s.abgewiesen(), 0u) << f.fall;
    }
}

TEST(Empfangsschlange, ManyGapsAndRunsStayBounded)
{
    Empfangsschlange s("Klinik", GEFOLGT);
    // Every other number lost: more gaps than a run keeps.
    const uint64_t n = 2 * Empfangsschlange::LUECKEN_MAX + 20;
    for (uint64_t nr = 1; nr <= n; nr += 2)
        s.nachricht(THEMA, mit_nr(nr), JETZT_MS);
    EXPECT_EQ(s.fehlend(), n / 2 - 1);
    // The latest gaps still take their late one; the forgotten oldest do not, and stay missing.
    s.nachricht(THEMA, mit_nr(n - 2), JETZT_MS);
    s.nachricht(THEMA, mit_nr(2), JETZT_MS);
    // Only n - 2 filled its gap. The gap at 2 was among the oldest and forgotten, so that telegram
    // counts as a repeat and the number missing stays as it was.
    EXPECT_EQ(s.fehlend(), n / 2 - 2);
    EXPECT_EQ(s.doppelt(), 1u);
    // More runs than are kept: the one used least lately is forgotten.
    for (size_t l = 0; l < Empfangsschlange::LAEUFE_MAX; ++l)
        s.nachricht(THEMA, mit_nr(1, "l" + std::to_string(l)), JETZT_MS);
    // Number 1 of this run was taken at the start, so it would count as a repeat if the run were
    // still remembered.
    s.nachricht(THEMA, mit_nr(1), JETZT_MS);
    EXPECT_EQ(s.doppelt(), 1u) << "run a1 was forgotten and is heard anew";
    // The counter-check: a run used more recently is still known, and its number 1 is a repeat.
    s.nachricht(THEMA, mit_nr(1, "l7"), JETZT_MS);
    EXPECT_EQ(s.doppelt(), 2u);
}

TEST(Empfangsschlange, TelegramsFromTheFutureAreRefusedAndCounted)
{
    // The limit is 60000 ms ahead, itself included: 00:57:02.125 is taken and one millisecond more
    // is refused. The comparison is between instants, so 23:57:02.126 at +00:00 fares the same.
    const struct {
        const char* zeit;
        bool genommen;
    } faelle[] = {
        {"2026-12-16T00:57:02.125+01:00", true},   // a minute ahead
        {"2026-12-16T00:57:02.126+01:00", false},  // beyond
        {"2026-12-15T23:57:02.126+00:00", false},  // the same in another offset
        {"2099-12-31T23:59:59.000+01:00", false},
        {"2026-12-16T00:56:02.125+01:00", true},
        {"2026-01-01T00:00:00.000+01:00", true},   // the past is another matter: late after an outage
    };
    for (const auto& f : faelle) {
        // All cases send number 1 of run a1; in a shared queue the later ones would be dropped as
        // repeats.
        Empfangsschlange s("Klinik", GEFOLGT);
        s.nachricht(THEMA, mit_nr(1, "a1", f.zeit), JETZT_MS);
        EXPECT_EQ(s.abholen().size(), f.genommen ? 1u : 0u) << f.zeit;
        EXPECT_EQ(s.zukunft(), f.genommen ? 0u : 1u) << f.zeit;
        // A time too far ahead has its own counter and does not add to abgewiesen().
        EXPECT_EQ(s.abgewiesen(), 0u) << f.zeit;
    }
}

} // namespace
