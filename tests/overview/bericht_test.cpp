// The inspection report as a browser prints it: headless Chromium renders it
// to PDF, poppler's pdftotext and pdfinfo read that back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/cp1252.h"
#include "overview/bericht_html.h"
#include "pruefung/pruefung.h"
#include "overview/uebersicht.h"
#include "tests/overview/befehl.h"
#include "tests/overview/telegramm_fall.h"

namespace {

namespace fs = std::filesystem;

// Whatever a directory file may hold must stay text.
const std::vector<std::string> kHeikel = {
    "<b>fett</b> & Co",
    "M\xC3\xBCller, Zi. 7",
    "Schrank 19\"",
    "=HYPERLINK(\"http://x\")",
    "</td></tr></table>",
    cp1252_to_utf8("\x80 \x84Zitat\x93 \x96 \xDF"),
};

// Fixture for a report long enough to need several printed pages: 96 participants, the 90 beds of
// 45 rooms plus the six names of kHeikel. The index i ties everything together. Name i has address
// 300000 + 17 * i, and i alone decides whether it is heard and with which status, so SetUp and
// zustand must keep the same rules in the same order.
class BerichtTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        ordner_ = fs::temp_directory_path() / ("zev_bericht_" + std::to_string(getpid()));
        fs::create_directories(ordner_);
        // A ward of 45 rooms with two beds each, and the names above.
        for (int zimmer = 101; zimmer <= 145; ++zimmer)
            for (int bett = 1; bett <= 2; ++bett)
                namen_.push_back("Zimmer " + std::to_string(zimmer) + " Bett " + std::to_string(bett));
        namen_.insert(namen_.end(), kHeikel.begin(), kHeikel.end());
        std::vector<Verzeichniseintrag> eintraege;
        // The addresses step by 17, so they are distinct, and the telegrams below reach the row of
        // name i by the same formula.
        for (size_t i = 0; i < namen_.size(); ++i)
            eintraege.push_back({namen_[i], uint32_t(300000 + 17 * i)});
        u.verzeichnis_uebernehmen(eintraege);
        u.datei_gelesen("Station 3 Nord.vlk");
        // Every seventh not heard; some with a low battery or a pilot-tone failure.
        for (size_t i = 0; i < namen_.size(); ++i) {
            // Left out before a status is chosen: i = 38 fits this rule and that of the low
            // battery (38 % 11 == 5) and counts as not heard.
            if (i % 7 == 3)
                continue;
            // Where both rules fit, as for i = 71 (71 % 11 == 5 and 71 % 13 == 6), the low battery
            // wins and the pilot tone bit stays clear.
            const uint8_t status = i % 11 == 5 ? 0x81 : i % 13 == 6 ? 0x11 : 0x01;
            // The signals lie between 60 and 239, above the weak-signal threshold of 40, so no
            // state text gets a weak signal added.
            for (int n = 0; n < 3; ++n)
                u.empfangen(telegramm("2026/12/16 09:" + std::to_string(10 + i % 50) + ":0" + std::to_string(n), namen_[i],
                             uint32_t(300000 + 17 * i), status, 1, uint8_t(60 + (i * 37 + n * 29) % 180)));
        }
        u.ordnen();
    }
    void TearDown() override { fs::remove_all(ordner_); }

    // The state text expected for name i. The conditions stand in SetUp's order, not heard before
    // low battery before pilot tone, because a few indices fit two of them.
    std::string zustand(size_t i) const
    {
        return i % 7 == 3 ? "nicht geh\xC3\xB6rt" : i % 11 == 5 ? "low batt" : i % 13 == 6 ? "Pilotton Ausfall" : "OK";
    }

    fs::path ordner_;
    std::vector<std::string> namen_;
    Uebersicht u;
};

TEST_F(BerichtTest, SelfContainedAndEscaped)
{
    const std::string html = bericht_html(u, {"ZEV DataLogger 1.3.1", {2026, 12, 16, 10, 0, 0}}, pruefergebnis(u.standort(), {}, {}));
    // Markup that would make a browser fetch or run something. A bare "http" is not in the list,
    // because one of the names holds it as text.
    for (const char* fremd : {"<script", "<link", "<img", "<iframe", "<object", "src=", "href=", "url(", "@import"})
        EXPECT_EQ(html.find(fremd), std::string::npos) << fremd;
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    // Left unescaped, this name would close the table in mid-row. The check also means that the
    // report's own markup may not contain this exact sequence.
    EXPECT_EQ(html.find("</td></tr></table>"), std::string::npos);
    EXPECT_NE(html.find("&lt;b&gt;fett&lt;/b&gt; &amp; Co"), std::string::npos);
    EXPECT_NE(html.find("=HYPERLINK(&quot;http://x&quot;)"), std::string::npos);
    // The escaping by itself, for the five characters that matter in text and in quoted
    // attributes. The ampersand of an entity it writes must not be escaped a second time.
    EXPECT_EQ(html_text("a<'\">&"), "a&lt;&#39;&quot;&gt;&amp;");
}

TEST(BerichtListen, OverdueAndWeakWithTheThresholdUsed)
{
    Uebersicht v;
    v.verzeichnis_uebernehmen({{"Still", 1}, {"Leise", 2}, {"Gut", 3}});
    v.empfangen(telegramm("2026/12/16 09:00:00", "Still", 1, 1, TASTER_LEBENDMELDUNG, 90));
    // This answer one second after the alive message of "Still" grants it a period of 10 minutes.
    // It is overdue after one and a half periods, so from 09:15 on, which is the time in the hint
    // checked below.
    v.empfangen(telegramm("2026/12/16 09:00:01", "unbekannt", 9, 2, ACK_LEBENDMELDUNG, 90));
    v.empfangen(telegramm("2026/12/16 09:00:02", "Leise", 2, 1, 1, 20));
    v.empfangen(telegramm("2026/12/16 09:00:03", "Gut", 3, 1, 1, 90));
    // The telegram is built for its time only and is never received; the check at 09:20 finds
    // "Still" five minutes past its limit.
    v.pruefen(telegramm("2026/12/16 09:20:00", "Still", 1, 1, 1, 1).zeit);
    v.ordnen();
    const std::string html = bericht_html(v, {"ZEV DataLogger 1.3.1", {2026, 12, 16, 10, 0, 0}}, pruefergebnis(v.standort(), {}, {}));
    EXPECT_NE(html.find("Schwaches Signal: unter 40 auf der Skala 0\xE2\x80\x93" "255"), std::string::npos);
    const size_t ueberfaellig = html.find("<h2>Lebendmeldung \xC3\xBC" "berf\xC3\xA4llig (1)</h2>");
    const size_t schwach = html.find("<h2>Schwaches Signal unter 40 (1)</h2>");
    const size_t alle = html.find("<h2>Alle Teilnehmer");
    // These must stop the test: substr with a start of npos would throw instead of reporting which
    // heading is missing.
    ASSERT_NE(ueberfaellig, std::string::npos);
    ASSERT_NE(schwach, std::string::npos);
    ASSERT_NE(alle, std::string::npos);
    // Each list names its participant, in the colour of the window.
    EXPECT_NE(html.substr(ueberfaellig, schwach - ueberfaellig).find("<tr class=\"auffaellig\"><td>Still</td>"),
              std::string::npos);
    EXPECT_NE(html.substr(schwach, alle - schwach).find("<tr class=\"auffaellig\"><td>Leise</td>"), std::string::npos);
    // The slice covers both lists, so the participant with nothing to report must be in neither of
    // them.
    EXPECT_EQ(html.substr(ueberfaellig, alle - ueberfaellig).find("Gut"), std::string::npos);
    EXPECT_NE(html.find("<th>Hinweise</th>"), std::string::npos);
    EXPECT_NE(html.find("<td class=\"hinweise\">\xC3\xBC" "berf\xC3\xA4llig 09:15</td>"), std::string::npos);

    // Switched off: said so, and no list of weak participants.
    v.set_signal_schwelle(0);
    v.ordnen();
    const std::string aus = bericht_html(v, {"ZEV DataLogger 1.3.1", {2026, 12, 16, 10, 0, 0}}, pruefergebnis(v.standort(), {}, {}));
    EXPECT_NE(aus.find("Schwaches Signal: nicht gepr\xC3\xBC" "ft"), std::string::npos);
    // The heading is searched without its number, so a list under whatever threshold would be
    // found.
    EXPECT_EQ(aus.find("<h2>Schwaches Signal"), std::string::npos);
}

TEST_F(BerichtTest, ChromiumPrintsEveryParticipantOnA4)
{
    const fs::path html = ordner_ / "bericht.html";
    const fs::path pdf = ordner_ / "bericht.pdf";
    // The stream is a temporary and closes at the end of this statement, so the whole page is on
    // disk before the browser opens it.
    std::ofstream(html, std::ios::binary) << bericht_html(u, {"ZEV DataLogger 1.3.1", {2026, 12, 16, 10, 0, 0}}, pruefergebnis(u.standort(), {}, {}));
    int status;
    // As root Chromium runs only without its sandbox; its profile stays in the scratch folder.
    befehl_ausgabe("timeout 120 chromium --headless --no-sandbox --disable-gpu --no-first-run "
                   "--user-data-dir='" + (ordner_ / "profil").string() + "' --no-pdf-header-footer "
                   "--print-to-pdf='" + pdf.string() + "' 'file://" + html.string() + "' 2>/dev/null",
                   &status);
    // The file decides, not the exit status of the browser, which is overwritten by the next
    // command.
    ASSERT_TRUE(fs::exists(pdf)) << "chromium (Debian's package) printed nothing";

    const std::string info = befehl_ausgabe("pdfinfo '" + pdf.string() + "'", &status);
    ASSERT_EQ(status, 0);
    const size_t pos = info.find("Pages:");
    ASSERT_NE(pos, std::string::npos);
    // Skips the six characters of "Pages:"; stoi passes over the blanks that follow.
    const int seiten = std::stoi(info.substr(pos + 6));
    // A4 portrait (595 x 842 points); 96 rows of the table and the lists before them.
    EXPECT_NE(info.find(" pts (A4)"), std::string::npos) << info;
    EXPECT_GE(seiten, 3) << info;
    EXPECT_LE(seiten, 6) << info;

    // Page by page: a row cut in two would lose its name or its state on one line.
    std::vector<std::string> zeilen;
    // True once a page with the table's heading has been read. It is set after the header check in
    // the loop, so the page on which the table starts is exempt and the later ones must repeat the
    // column headings.
    bool tabelle = false;
    for (int s = 1; s <= seiten; ++s) {
        // One page per call, and -layout keeps the cells of a table row on one line of text, which
        // the search for name and state relies on.
        const std::string text = befehl_ausgabe("pdftotext -layout -f " + std::to_string(s) + " -l " +
                                                    std::to_string(s) + " '" + pdf.string() + "' -",
                                                &status);
        ASSERT_EQ(status, 0);
        if (tabelle) {
            EXPECT_NE(text.find("Telegramme"), std::string::npos) << "the header on page " << s;
        }
        tabelle = tabelle || text.find("Alle Teilnehmer") != std::string::npos;
        std::istringstream zeilen_text(text);
        for (std::string z; std::getline(zeilen_text, z);)
            zeilen.push_back(z);
    }
    EXPECT_TRUE(tabelle);
    // Names are searched as plain text, since the PDF holds what the browser showed and not the
    // escaped source. Rooms have three digits and beds one, so no bed's name is part of another's.
    for (size_t i = 0; i < namen_.size(); ++i) {
        bool gefunden = false;
        for (const std::string& z : zeilen)
            gefunden = gefunden || (z.find(namen_[i]) != std::string::npos &&
                                    z.find(zustand(i)) != std::string::npos);
        EXPECT_TRUE(gefunden) << namen_[i] << ": " << zustand(i);
    }
    // The summary may wrap on the page.
    const auto eine_zeile = [](std::string text) {
        std::replace(text.begin(), text.end(), '\n', ' ');
        return text;
    };
    EXPECT_NE(eine_zeile(befehl_ausgabe("pdftotext '" + pdf.string() + "' -", &status)).find(u.zusammenfassung()),
              std::string::npos);

    // The README shows the first page as rendered here.
    befehl_ausgabe("pdftoppm -png -r 60 -f 1 -l 1 -singlefile '" + pdf.string() + "' " ZEV_BAU "/bericht_seite1", &status);
    EXPECT_EQ(status, 0);
}

} // namespace

// The report lists participants as the directory does, whatever the window shows, and adds the
// verdicts. "Bad" sent a call and passes, "Zimmer" sent just an alive message and so has a defect,
// and "Flur" is entered by hand as not tested. That gives the counts 1, 1 and 1; the unknown
// sender is in none of them.
TEST(BerichtListen, TheWorksheetKeepsDirectoryOrderAndShowsTheVerdicts)
{
    Uebersicht v;
    v.verzeichnis_uebernehmen({{"Bad", 1}, {"Zimmer", 2}, {"Flur", 3}});
    v.empfangen(telegramm("2026/12/16 09:00:00", "unbekannt", 9, 1, 1, 90));
    v.empfangen(telegramm("2026/12/16 09:00:01", "Zimmer", 2, 1, TASTER_LEBENDMELDUNG, 90));
    v.empfangen(telegramm("2026/12/16 09:00:02", "Bad", 1, 1, 1, 90));
    // The screen sorted by name, last to first.
    v.sortieren_nach(Uebersicht::NAME);
    v.sortieren_nach(Uebersicht::NAME);
    v.ordnen();
    // Makes sure the window's order really differs from the directory's, as the order checks below
    // would prove nothing otherwise.
    ASSERT_NE(v.teilnehmerstand(0).name, "Bad");
    Pruefdaten d;
    d.objekt_name = "Haus <Linde>";
    d.pruefer_name = "J\xC3\xBCrgen";
    d.pruefer_firma = "Funk & Ruf";
    d.naechste = "2027-03-16";
    const std::string html = bericht_html(v, {"ZEV DataLogger 1.3.1", {2026, 12, 16, 10, 0, 0}},
                                          pruefergebnis(v.standort(), d, {{"Flur", 3, Urteil::NICHT_GEPRUEFT,
                                                                           "Raum nicht zug\xC3\xA4nglich", 5}}));
    EXPECT_NE(html.find("Objekt: Haus &lt;Linde&gt;<br>Pr\xC3\xBC" "fer: J\xC3\xBCrgen, Funk &amp; Ruf<br>"
                        "N\xC3\xA4" "chste Pr\xC3\xBC" "fung: 16.03.2027<br>"),
              std::string::npos);
    EXPECT_NE(html.find("Ergebnis: nicht bestanden (1 bestanden, 1 Mangel, 1 nicht gepr\xC3\xBC" "ft)"),
              std::string::npos);
    const size_t alle = html.find("<h2>Alle Teilnehmer");
    ASSERT_NE(alle, std::string::npos);
    // Cut at the heading, so that a name in one of the lists before the table is not taken for its
    // row.
    const std::string tabelle = html.substr(alle);
    const size_t bad = tabelle.find("<td>Bad</td>"), zimmer = tabelle.find("<td>Zimmer</td>"),
                 flur = tabelle.find("<td>Flur</td>"), fremd = tabelle.find("<td>unbekannt</td>");
    // Checking the last position is enough: npos is the largest value, so a missing earlier name
    // makes one of the comparisons below fail.
    ASSERT_NE(fremd, std::string::npos);
    EXPECT_LT(bad, zimmer);
    EXPECT_LT(zimmer, flur);
    EXPECT_LT(flur, fremd) << "unknown senders after the directory";
    EXPECT_NE(tabelle.find("<td class=\"hinweise\">Mangel: kein Pr\xC3\xBC" "fruf</td>"), std::string::npos);
    // The remark entered by hand has a cell of its own right after the verdict.
    EXPECT_NE(tabelle.find("<td class=\"hinweise\">nicht gepr\xC3\xBC" "ft (von Hand)</td><td class=\"hinweise\">"
                           "Raum nicht zug\xC3\xA4nglich</td>"),
              std::string::npos);
    EXPECT_NE(tabelle.find("<td>nicht im Verzeichnis</td>"), std::string::npos);
}
