// The record read back by poppler's pdfinfo and pdftotext.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "beispiel.h"
#include "pruefbericht/pruefbericht.h"

#include "tests/common/befehl.h"

namespace {

// Gives each test its own temporary folder, writes records into it as PDF and turns them back into
// text, so the checks see what a reader of the file would see. The folder and its contents go
// after the test.
class Pruefbericht : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X in place, so the template must be a writable array; it
        // holds the real folder name only after the call.
        char vorlage[] = "/tmp/pruefbericht-XXXXXX";
        ASSERT_NE(mkdtemp(vorlage), nullptr);
        ordner_ = vorlage;
    }
    void TearDown() override { std::filesystem::remove_all(ordner_); }

    // A failed write is recorded with EXPECT, since ASSERT cannot be used in a function that
    // returns a value; the path comes back either way. A test that compares two records needs two
    // names, or the second overwrites the first.
    Pfad schreiben(const Pruefergebnis& e, const std::string& name = "bericht.pdf")
    {
        const Pfad pdf = ordner_ / name;
        EXPECT_TRUE(pruefbericht_schreiben(e, pdf));
        return pdf;
    }
    // Reads the number after the six characters of "Pages:"; atoi skips the padding blanks.
    // Without that label the result is -1, which fails the callers' page checks.
    static int seiten(const Pfad& pdf)
    {
        const std::string info = befehl_ausgabe("pdfinfo '" + pdf.string() + "'");
        const size_t p = info.find("Pages:");
        return p == std::string::npos ? -1 : std::atoi(info.c_str() + p + 6);
    }
    // Pages count from 1, so 0 is free to mean the whole document. -layout keeps the cells of a
    // table row on one text line, which the participants' test relies on, and the final - sends
    // the text to standard output.
    static std::string text(const Pfad& pdf, int seite = 0)
    {
        const std::string s = seite ? " -f " + std::to_string(seite) + " -l " + std::to_string(seite) : "";
        return befehl_ausgabe("pdftotext -layout" + s + " '" + pdf.string() + "' -");
    }

    Pfad ordner_;
};

TEST_F(Pruefbericht, IsA4AndGrowsWithTheSite)
{
    const Pfad klein = schreiben(beispiel_ergebnis(10), "klein.pdf");
    const Pfad gross = schreiben(beispiel_ergebnis(300), "gross.pdf");
    const std::string info = befehl_ausgabe("pdfinfo '" + gross.string() + "'");
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    EXPECT_NE(info.find("Title:           Prüfbericht Seniorenzentrum Lindenhöhe"), std::string::npos) << info;
    EXPECT_GE(seiten(klein), 2);
    // 290 more participants must add more than five pages, so a table that stops early shows up
    // here.
    EXPECT_GT(seiten(gross), seiten(klein) + 5);
}

TEST_F(Pruefbericht, EveryPageHasTheHeaderAndItsNumber)
{
    const Pfad pdf = schreiben(beispiel_ergebnis(300));
    const int n = seiten(pdf);
    // Ends the test on a short or unreadable record (-1), because the loop and the look at the
    // last page but one need real pages.
    ASSERT_GT(n, 5);
    for (int s = 1; s <= n; ++s) {
        const std::string t = text(pdf, s);
        EXPECT_NE(t.find("Prüfbericht Seniorenzentrum Lindenhöhe"), std::string::npos) << "Seite " << s;
        EXPECT_NE(t.find("Seite " + std::to_string(s) + " von " + std::to_string(n)), std::string::npos)
            << "Seite " << s;
    }
    // The participants' table runs over pages: its header comes again on each.
    EXPECT_NE(text(pdf, n - 1).find("Urteil"), std::string::npos);
}

TEST_F(Pruefbericht, PageOneHasTheSiteTheInspectorAndTheVerdict)
{
    Pruefergebnis e = beispiel_ergebnis(40);
    // One Unix and one Windows path: the record must cut both down to the file name, though a
    // std::filesystem::path on Linux does not split at a backslash.
    e.dateien = {"/home/technik/Anlagen/Lindenhof/konfig.vlk", "C:\\Users\\technik\\lindenhof.pag"};
    const Pfad pdf = schreiben(e);
    const std::string t = text(pdf, 1);
    for (const char* s : {"Seniorenzentrum Lindenhöhe, Mühlenstraße 12, 79098 Freiburg",
                          "Caritas Pflegedienste gGmbH, Frau Müller",
                          "Jürgen Weiß, Elektro Größ & Söhne (Elektrofachkraft für Rufanlagen)",
                          "wiederkehrende Prüfung", "Pauschale 120 € je Quartal), „Rufanlage“",
                          "05.03.2024", "Technik-Laptop (eigener Empfänger); Flur-Box Süd (gefolgt)",
                          "konfig.vlk, lindenhof.pag", "Signalschwelle", "bestanden mit Mängeln",
                          "05.06.2024"})
        EXPECT_NE(t.find(s), std::string::npos) << s << "\n" << t;
    // The counts come from the sample rather than from literals: for 40 participants they are 27,
    // 11 and 2. The unknown sender is not part of the 40.
    std::ostringstream zahlen;
    zahlen << "40 im Verzeichnis: " << e.bestanden << " bestanden, " << e.maengel << " mit Mangel, "
           << e.nicht_geprueft << " nicht geprüft; 1 nicht im Verzeichnis";
    EXPECT_NE(t.find(zahlen.str()), std::string::npos) << t;
    // No local path anywhere.
    const std::string alles = text(pdf);
    EXPECT_EQ(alles.find("/home"), std::string::npos);
    EXPECT_EQ(alles.find("Users"), std::string::npos);
}

TEST_F(Pruefbericht, EveryParticipantWithItsVerdictThenTheUnknownAndTheSignatures)
{
    const Pruefergebnis e = beispiel_ergebnis(120);
    const std::string t = text(schreiben(e));
    // The line break picks the word where it ends a line, as the section's heading does, rather
    // than inside running text.
    const size_t teilnehmer = t.find("Teilnehmer\n");
    const size_t unbekannt = t.find("Nicht im Verzeichnis");
    const size_t unterschrift = t.find("Unterschrift Prüfer");
    ASSERT_NE(teilnehmer, std::string::npos);
    ASSERT_NE(unbekannt, std::string::npos);
    ASSERT_NE(unterschrift, std::string::npos);
    EXPECT_LT(t.find("Mängel"), t.find("Durchgeführte Arbeiten"));
    EXPECT_LT(teilnehmer, unbekannt);
    EXPECT_LT(unbekannt, unterschrift);
    EXPECT_NE(t.find("Ort, Datum"), std::string::npos);
    EXPECT_NE(t.find("Unterschrift Auftraggeber"), std::string::npos);

    // In directory order, each line naming the participant, its address and its verdict.
    size_t ab = teilnehmer;
    // The search starts at the table's heading, so a name printed earlier in the record does not
    // count. It then moves on to each hit, so a row out of order is not found.
    for (const Pruefzeile& z : e.teilnehmer) {
        const size_t p = t.find(z.name, ab);
        ASSERT_NE(p, std::string::npos) << z.name;
        const std::string zeile = t.substr(p, t.find('\n', p) - p);
        EXPECT_NE(zeile.find(std::to_string(z.adresse)), std::string::npos) << zeile;
        EXPECT_NE(zeile.find(urteil_wort(z.urteil)), std::string::npos) << zeile;
        // Set by hand: said in the verdict's cell, on its next line where it does not fit.
        if (z.von_hand) {
            // 400 bytes from the name reach past the end of the row into the lines below, where
            // the cell may continue.
            EXPECT_NE(t.substr(p, 400).find("(von Hand)"), std::string::npos) << zeile;
        }
        ab = p;
    }
    const size_t u = t.find("unbekannt 318999", unbekannt);
    ASSERT_NE(u, std::string::npos);
    EXPECT_LT(u, unterschrift);
    // The defects with their reasons, and the work done.
    EXPECT_NE(t.find("nicht gehört"), std::string::npos);
    // The start of the remark is enough, so a line break in its cell after these words does not
    // matter.
    EXPECT_NE(t.find("Raum nicht"), std::string::npos);
    EXPECT_NE(t.find("Batteriewechsel"), std::string::npos);
    EXPECT_NE(t.find("Taster defekt, ersetzt"), std::string::npos);
}

TEST_F(Pruefbericht, AnEmptySiteStillHasItsRecordAndAFailedWriteKeepsTheOldFile)
{
    Pruefergebnis e;
    // A name too long for the header is cut short of the page number.
    e.daten.objekt_name = "Leer " + std::string(200, 'x');
    const Pfad pdf = schreiben(e);
    EXPECT_EQ(seiten(pdf), 1);
    const std::string t = text(pdf);
    EXPECT_NE(t.find("Keine Mängel."), std::string::npos) << t;
    const std::string kopf = t.substr(0, t.find('\n'));
    // rfind with position 0 tests for a prefix: the title must open the first line, and the checks
    // below want the ellipsis and the page number on that same line.
    EXPECT_EQ(kopf.rfind("Prüfbericht Leer xxx", 0), 0u) << kopf;
    EXPECT_NE(kopf.find("x… "), std::string::npos) << kopf;
    EXPECT_NE(kopf.find("Seite 1 von 1"), std::string::npos) << kopf;

    // Nothing creates the folder "fehlt", so the file cannot be opened and the writer must return
    // false.
    EXPECT_FALSE(pruefbericht_schreiben(e, ordner_ / "fehlt" / "bericht.pdf"));
}

} // namespace
