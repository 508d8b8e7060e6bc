/*
 * Sets an inspection result as an A4 PDF in memory with libHaru and writes it to a file.
 * pruefbericht_pdf() creates the document and hands one Schreiber through the section functions,
 * whose order is the order on paper. They share its current page and its position y_, which moves
 * down as they print. The headers come last, since they name the total number of pages. libHaru's
 * errors gather in one flag that is checked at the end, and an empty string stands for failure.
 */
#include "pruefbericht/pruefbericht.h"

#include <hpdf.h>

#include <cstdio>
#include <ctime>
#include <vector>

#include "common/cp1252.h"
#include "common/ortszeit.h"

namespace {

// A4 in points, and the margins.
constexpr float BREITE = 595.28f, HOEHE = 841.89f;
// PDF counts y upwards from the bottom edge, so OBEN is larger than UNTEN and printing lowers y.
// The text is RECHTS - LINKS = 505.28 points wide; header and footer lie outside OBEN and UNTEN.
constexpr float LINKS = 45, RECHTS = BREITE - 45, OBEN = HOEHE - 70, UNTEN = 50;
constexpr float SCHRIFT = 8.5f, ZEILE = 11;
// Tables are set a little smaller: ten columns fit the width.
constexpr float TABELLE = 7.5f;

// The page's text is Windows-1252, as the fonts' WinAnsiEncoding takes it;
// characters it lacks become '?'.
std::string w(const std::string& utf8)
{
    // The strict conversion is preferred, then that of the leniently read text, and a single "?"
    // stands for the whole text if both fail. Apply it once and to UTF-8 only: the literals with
    // \x escapes here are Windows-1252 already.
    return utf8_to_cp1252(utf8).value_or(utf8_to_cp1252(utf8_lenient(utf8)).value_or("?"));
}

std::string zwei(int n)
{
    char b[16];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
}

// "05.03.2024 14:07" in local time, "" for none.
std::string zeit_text(int64_t ms, bool sekunden = false)
{
    // 0 and negative times count as "no time", so the table cell stays empty instead of showing
    // 1970.
    if (ms <= 0)
        return "";
    const std::tm t = ortszeit(static_cast<time_t>(ms / 1000));
    std::string s = zwei(t.tm_mday) + "." + zwei(t.tm_mon + 1) + "." + std::to_string(t.tm_year + 1900) + " " +
                    zwei(t.tm_hour) + ":" + zwei(t.tm_min);
    return sekunden ? s + ":" + zwei(t.tm_sec) : s;
}

// "JJJJ-MM-TT" as "TT.MM.JJJJ"; anything else as it stands.
std::string datum_deutsch(const std::string& iso)
{
    // Only the length and the two dashes are checked, not the digits: "2026-12-16" becomes
    // "16.12.2026", and an empty text stays empty.
    if (iso.size() == 10 && iso[4] == '-' && iso[7] == '-')
        return iso.substr(8, 2) + "." + iso.substr(5, 2) + "." + iso.substr(0, 4);
    return iso;
}

// A file's name without its folder: the record names no local path.
std::string nur_name(const std::string& pfad)
{
    // Both kinds of separator count, whichever comes last. A path without one is returned whole.
    const size_t p = pfad.find_last_of("/\\");
    return p == std::string::npos ? pfad : pfad.substr(p + 1);
}

// Widths are in points and include the gap to the next column: tabelle() gives the text 4 points
// less.
struct Spalte {
    const char* titel;  // Windows-1252
    float breite;
    bool rechts = false;
};

// Prints from top to bottom. y_ is the baseline of the next line; text() and linie() draw where
// they are told and leave it alone, while the block methods move it. Texts must be Windows-1252.
// The document is only borrowed and has to outlive this object.
class Schreiber {
public:
    explicit Schreiber(HPDF_Doc pdf, std::string kopf) : pdf_(pdf), kopf_(std::move(kopf))
    {
        normal_ = HPDF_GetFont(pdf_, "Helvetica", "WinAnsiEncoding");
        fett_ = HPDF_GetFont(pdf_, "Helvetica-Bold", "WinAnsiEncoding");
        // There is a page from the start, so the drawing methods have a target and seiten_.front()
        // exists.
        neue_seite();
    }

    void neue_seite()
    {
        seite_ = HPDF_AddPage(pdf_);
        HPDF_Page_SetWidth(seite_, BREITE);
        HPDF_Page_SetHeight(seite_, HOEHE);
        // Remembered for kopf_und_fuss(), which goes back over the pages when their number is
        // known.
        seiten_.push_back(seite_);
        y_ = OBEN;
    }

    // Room for `hoehe` points on this page, else a new one.
    bool platz(float hoehe)
    {
        // At y_ = 70 a line of 11 still fits (59), at y_ = 60 it does not (49 is below 50). A
        // block should not exceed OBEN - UNTEN, about 721 points, as a new page offers no more.
        // The result tells tabelle() to repeat its header.
        if (y_ - hoehe >= UNTEN)
            return false;
        neue_seite();
        return true;
    }

    void text(float x, float y, const std::string& t, bool fett = false, float groesse = SCHRIFT)
    {
        // libHaru accepts text output only between BeginText and EndText, and path drawing as in
        // linie() only outside them.
        HPDF_Page_BeginText(seite_);
        HPDF_Page_SetFontAndSize(seite_, fett ? fett_ : normal_, groesse);
        HPDF_Page_TextOut(seite_, x, y, t.c_str());
        HPDF_Page_EndText(seite_);
    }

    float breite_von(const std::string& t, bool fett = false, float groesse = SCHRIFT)
    {
        // The width is measured in the page's current font, so that has to be set first. text()
        // sets its own font each time and does not depend on what is left here.
        HPDF_Page_SetFontAndSize(seite_, fett ? fett_ : normal_, groesse);
        return HPDF_Page_TextWidth(seite_, t.c_str());
    }

    // `t` broken into lines no wider than `breite` (at spaces where it can, else anywhere).
    std::vector<std::string> umbrechen(const std::string& t, float breite, bool fett = false, float groesse = SCHRIFT)
    {
        std::vector<std::string> zeilen;
        HPDF_Font f = fett ? fett_ : normal_;
        size_t i = 0;
        while (i < t.size()) {
            const std::string rest = t.substr(i);
            HPDF_REAL echt = 0;
            // Asks how many bytes fit when breaking between words. The text has one byte per
            // character, so the count can be used as an index directly.
            HPDF_UINT n = HPDF_Font_MeasureText(f, reinterpret_cast<const HPDF_BYTE*>(rest.c_str()),
                                                static_cast<HPDF_UINT>(rest.size()), breite, groesse, 0, 0, HPDF_TRUE,
                                                &echt);
            // The first word alone is wider than the line: break inside it.
            if (n == 0)
                n = HPDF_Font_MeasureText(f, reinterpret_cast<const HPDF_BYTE*>(rest.c_str()),
                                          static_cast<HPDF_UINT>(rest.size()), breite, groesse, 0, 0, HPDF_FALSE,
                                          &echt);
            // Not even one character fits. Taking one anyway keeps the loop moving forward.
            if (n == 0)
                n = 1;
            std::string z = rest.substr(0, n);
            // Spaces at the break belong to neither line: they are cut here and skipped below, so
            // the next line starts flush and right-aligned text ends at its last letter.
            while (!z.empty() && z.back() == ' ')
                z.pop_back();
            zeilen.push_back(z);
            i += n;
            while (i < t.size() && t[i] == ' ')
                ++i;
        }
        // An empty text still makes one line. tabelle() counts on it for the row height, feld()
        // for moving past its label.
        if (zeilen.empty())
            zeilen.emplace_back();
        return zeilen;
    }

    void ueberschrift(const std::string& t)
    {
        // Asks for 45 points though the heading uses only 27, so at least one line of a paragraph
        // still fits under it.
        platz(3 * ZEILE + 12);
        y_ -= 10;
        text(LINKS, y_, t, true, 12);
        y_ -= ZEILE + 6;
    }

    void absatz(const std::string& t, bool fett = false)
    {
        for (const std::string& z : umbrechen(t, RECHTS - LINKS, fett)) {
            // Checked line by line, so a long paragraph may run on to the next page.
            platz(ZEILE);
            text(LINKS, y_, z, fett);
            y_ -= ZEILE;
        }
    }

    // Label and value, the value wrapped beside it.
    void feld(const std::string& name, const std::string& wert, bool fett = false)
    {
        constexpr float EINZUG = 125;
        const std::vector<std::string> z = umbrechen(wert.empty() ? "-" : wert, RECHTS - LINKS - EINZUG, fett);
        // The field moves to a new page as a whole, so the label stays beside the first line of
        // its value.
        platz(ZEILE * z.size());
        text(LINKS, y_, name, true);
        for (const std::string& s : z) {
            text(LINKS + EINZUG, y_, s, fett);
            y_ -= ZEILE;
        }
        y_ -= 2;
    }

    // A table whose header repeats on every page it runs over.
    void tabelle(const std::vector<Spalte>& spalten, const std::vector<std::vector<std::string>>& zeilen)
    {
        // Draws on whatever page is current, so it can be called again after a page change. It
        // leaves y_ at the baseline of the first row.
        auto kopfzeile = [&] {
            float x = LINKS;
            for (const Spalte& s : spalten) {
                text(x + 1, y_, s.titel, true, TABELLE);
                x += s.breite;
            }
            y_ -= 3;
            linie(y_);
            y_ -= ZEILE;
        };
        // The header takes 14 of these 33 points, which leaves room for a row of one line below
        // it.
        platz(3 * ZEILE);
        kopfzeile();
        for (const std::vector<std::string>& zeile : zeilen) {
            std::vector<std::vector<std::string>> zellen;
            size_t hoch = 1;
            for (size_t i = 0; i < spalten.size(); ++i) {
                // All cells are wrapped before any is drawn, because the tallest sets the row's
                // height. A row with fewer cells than columns is filled up with empty ones.
                zellen.push_back(umbrechen(i < zeile.size() ? zeile[i] : "", spalten[i].breite - 4, false, TABELLE));
                hoch = std::max(hoch, zellen.back().size());
            }
            // A row is never split on purpose: if it does not fit, it starts the next page, under
            // a repeated header.
            if (platz(ZEILE * hoch + 3))
                kopfzeile();
            float x = LINKS;
            for (size_t i = 0; i < spalten.size(); ++i) {
                for (size_t k = 0; k < zellen[i].size(); ++k) {
                    const std::string& t = zellen[i][k];
                    // A right-aligned text of 20 points in a column of 55 starts at 55 - 4 - 20 =
                    // 31 and ends 4 points before the next column.
                    const float dx = spalten[i].rechts ? spalten[i].breite - 4 - breite_von(t, false, TABELLE) : 1;
                    text(x + dx, y_ - ZEILE * k, t, false, TABELLE);
                }
                x += spalten[i].breite;
            }
            // From the first line's baseline to 3 points below the last one: 2 * 11 + 3 = 25 for a
            // row of three lines.
            y_ -= ZEILE * (hoch - 1) + 3;
            HPDF_Page_SetGrayStroke(seite_, 0.8f);
            linie(y_);
            // The stroke colour stays set on the page; without this, later lines such as the
            // header rule would come out grey too.
            HPDF_Page_SetGrayStroke(seite_, 0);
            y_ -= ZEILE;
        }
        y_ -= 4;
    }

    void linie(float y, float von = LINKS, float bis = RECHTS)
    {
        HPDF_Page_SetLineWidth(seite_, 0.5f);
        HPDF_Page_MoveTo(seite_, von, y);
        HPDF_Page_LineTo(seite_, bis, y);
        HPDF_Page_Stroke(seite_);
    }

    void abstand(float p) { y_ -= p; }
    float y() const { return y_; }

    // The header and "Seite n von m" on every page, once their number is known.
    void kopf_und_fuss()
    {
        const std::string von = " von " + std::to_string(seiten_.size());
        // A long site name is cut short of the page number.
        seite_ = seiten_.front();
        std::string kopf = kopf_;
        // 90 points stay free for the page number. One byte is one character here, so dropping
        // bytes cannot tear a character apart.
        while (kopf.size() > 1 && breite_von(kopf, true, 10) > RECHTS - LINKS - 90)
            kopf.pop_back();
        // Only a shortened header gets the ellipsis, which is 0x85 in Windows-1252.
        if (kopf.size() < kopf_.size())
            kopf += "\x85";
        for (size_t i = 0; i < seiten_.size(); ++i) {
            // text() and linie() draw on seite_, so it is pointed at each page in turn.
            seite_ = seiten_[i];
            text(LINKS, HOEHE - 40, kopf, true, 10);
            const std::string n = "Seite " + std::to_string(i + 1) + von;
            text(RECHTS - breite_von(n, false, 9), HOEHE - 40, n, false, 9);
            HPDF_Page_SetGrayStroke(seite_, 0);
            linie(HOEHE - 46);
            text(LINKS, 30, "Pr\xFC" "fbericht der Funkrufanlage", false, 7);
            text(RECHTS - breite_von(n, false, 7), 30, n, false, 7);
        }
    }

private:
    HPDF_Doc pdf_;
    std::string kopf_;
    HPDF_Font normal_ = nullptr, fett_ = nullptr;
    HPDF_Page seite_ = nullptr;
    std::vector<HPDF_Page> seiten_;
    float y_ = OBEN;
};

std::string zeilenname(const Pruefzeile& z)
{
    // A collective row stands for several senders, so it gets a fixed name here and no address in
    // adresse_text().
    return z.sammel ? "weitere unbekannte Sender" : w(z.name);
}

std::string adresse_text(const Pruefzeile& z)
{
    return z.sammel ? "" : std::to_string(z.adresse);
}

std::string signal_text(int s)
{
    // Negative means no signal is known; 0 is a valid strength and is printed.
    return s < 0 ? "" : std::to_string(s);
}

std::string urteil_text(const Pruefzeile& z)
{
    return w(urteil_wort(z.urteil)) + (z.von_hand ? " (von Hand)" : "");
}

void seite_eins(Schreiber& s, const Pruefergebnis& e)
{
    const Pruefdaten& d = e.daten;
    // The literal is split after \xFC because a hex escape takes in every hex digit that follows,
    // and the "f" would be one.
    s.text(LINKS, s.y(), "Pr\xFC" "fbericht der Funkrufanlage", true, 16);
    s.abstand(28);
    s.feld("Objekt", w(d.objekt_name) + (d.objekt_adresse.empty() ? "" : ", " + w(d.objekt_adresse)));
    s.feld("Auftraggeber", w(d.auftraggeber));
    std::string pruefer = w(d.pruefer_name);
    if (!d.pruefer_firma.empty())
        pruefer += ", " + w(d.pruefer_firma);
    if (!d.pruefer_qualifikation.empty())
        pruefer += " (" + w(d.pruefer_qualifikation) + ")";
    s.feld("Pr\xFC" "fer", pruefer);
    s.feld("Art der Pr\xFC" "fung", w(d.art));
    s.feld("Pr\xFC" "fgrundlage", w(d.grundlage));
    // A missing start or end (0) falls back to the first or last time in the result. "heute"
    // appears only when that last time is 0 as well, whereas the note on a running inspection
    // depends on ende_ms alone.
    const int64_t beginn = d.beginn_ms ? d.beginn_ms : e.erstes_ms;
    const int64_t ende = d.ende_ms ? d.ende_ms : e.letztes_ms;
    s.feld("Zeitraum", zeit_text(beginn) + " bis " + (ende ? zeit_text(ende) : std::string("heute")) +
                           (d.ende_ms ? "" : " (Pr\xFC" "fung l\xE4uft)"));
    std::string empfaenger;
    // Place 0 is our own receiver, the others are followed ones: "A (eigener Empf\xE4nger); B
    // (gefolgt)".
    for (size_t i = 0; i < e.empfaenger.size(); ++i)
        empfaenger += (i ? "; " : "") + w(e.empfaenger[i]) + (i ? " (gefolgt)" : " (eigener Empf\xE4nger)");
    s.feld("Empf\xE4nger", empfaenger);
    std::string dateien;
    for (const std::string& f : e.dateien)
        dateien += (dateien.empty() ? "" : ", ") + w(nur_name(f));
    s.feld("Verzeichnis", dateien);
    s.feld("Signalschwelle", std::to_string(e.signal_schwelle) +
                                 " (Signal 0 bis 255, h\xF6her ist st\xE4rker; darunter gilt es als schwach)");
    s.abstand(6);
    s.feld("Gesamturteil", w(gesamturteil_wort(e.gesamt)), true);
    // The counts are taken from the result as they stand, not recounted from the rows.
    s.feld("Teilnehmer", std::to_string(e.teilnehmer.size()) + " im Verzeichnis: " + std::to_string(e.bestanden) +
                             " bestanden, " + std::to_string(e.maengel) + " mit Mangel, " +
                             std::to_string(e.nicht_geprueft) + " nicht gepr\xFC" "ft; " +
                             std::to_string(e.unbekannte.size()) + " nicht im Verzeichnis");
    s.feld("N\xE4" "chste Pr\xFC" "fung", datum_deutsch(d.naechste));
}

void maengel(Schreiber& s, const Pruefergebnis& e)
{
    s.ueberschrift("M\xE4ngel");
    std::vector<std::vector<std::string>> zeilen;
    for (const Pruefzeile& z : e.teilnehmer)
        if (z.urteil == Urteil::MANGEL) {
            // Reasons come first, then the remark; the "; " is set only between two texts that are
            // both there.
            std::string was = w(gruende_text(z.gruende));
            if (!z.bemerkung.empty())
                was += (was.empty() ? "" : "; ") + w(z.bemerkung);
            if (z.von_hand)
                was += " (von Hand)";
            zeilen.push_back({zeilenname(z), adresse_text(z), w(art_wort(z.art)), was});
        }
    if (zeilen.empty()) {
        s.absatz("Keine M\xE4ngel.");
        return;
    }
    // The last column takes what the fixed ones leave: 150 + 55 + 60 = 265. Whoever changes a
    // width must change this sum too, or the table no longer ends at the right margin.
    s.tabelle({{"Name", 150}, {"Adresse", 55, true}, {"Art", 60}, {"Was zu tun ist (Grund)", RECHTS - LINKS - 265}},
              zeilen);
}

void arbeiten(Schreiber& s, const Pruefergebnis& e)
{
    s.ueberschrift("Durchgef\xFChrte Arbeiten");
    if (e.arbeiten.empty()) {
        s.absatz("Keine.");
        return;
    }
    std::vector<std::vector<std::string>> zeilen;
    for (const Arbeit& a : e.arbeiten)
        zeilen.push_back({zeit_text(a.zeit_ms), w(a.name), std::to_string(a.adresse), w(a.text)});
    // Again the rest of the width, after 80 + 150 + 55 = 285.
    s.tabelle({{"Zeit", 80}, {"Name", 150}, {"Adresse", 55, true}, {"Arbeit", RECHTS - LINKS - 285}}, zeilen);
}

void teilnehmer(Schreiber& s, const Pruefergebnis& e)
{
    s.ueberschrift("Teilnehmer");
    s.absatz("In der Reihenfolge des Verzeichnisses. Pr\xFC" "fruf: der letzte Ruf des Teilnehmers (eine "
             "Lebendmeldung ist kein Pr\xFC" "fruf); Signal am besten Empf\xE4nger, 0 bis 255.");
    s.abstand(4);
    std::vector<std::vector<std::string>> zeilen;
    size_t nr = 0;
    for (const Pruefzeile& z : e.teilnehmer) {
        std::string bemerkung = w(z.bemerkung);
        // A defect's reasons go before the remark, as in the table of defects; for other verdicts
        // the remark stands alone.
        if (z.urteil == Urteil::MANGEL && !z.gruende.empty())
            bemerkung = w(gruende_text(z.gruende)) + (bemerkung.empty() ? "" : "; " + bemerkung);
        // The cells are matched to the columns by position, so their order must follow the column
        // list below.
        zeilen.push_back({std::to_string(++nr), zeilenname(z), adresse_text(z), w(art_wort(z.art)),
                          zeit_text(z.pruefruf_ms), w(z.bester_empfaenger), signal_text(z.signal), w(batterie_wort(z.batterie)),
                          urteil_text(z), bemerkung});
    }
    // The nine fixed widths add up to 428, which leaves about 77 points for the remark.
    s.tabelle({{"Nr.", 18, true},
               {"Name", 92},
               {"Adresse", 36, true},
               {"Art", 38},
               {"Pr\xFC" "fruf", 64},
               {"Empf\xE4nger", 62},
               {"Signal", 26, true},
               {"Batterie", 40},
               {"Urteil", 52},
               {"Bemerkung", RECHTS - LINKS - 428}},
              zeilen);
}

void unbekannte(Schreiber& s, const Pruefergebnis& e)
{
    s.ueberschrift("Nicht im Verzeichnis");
    if (e.unbekannte.empty()) {
        s.absatz("Keine Sender au\xDF" "erhalb des Verzeichnisses geh\xF6rt.");
        return;
    }
    s.absatz("Sender, die w\xE4hrend der Pr\xFC" "fung geh\xF6rt wurden, aber nicht im Verzeichnis stehen.");
    s.abstand(4);
    std::vector<std::vector<std::string>> zeilen;
    // The signal is the best receiver's, named in the cell before it.
    for (const Pruefzeile& z : e.unbekannte)
        zeilen.push_back({zeilenname(z), adresse_text(z), std::to_string(z.telegramme), zeit_text(z.zuletzt_ms),
                          w(z.bester_empfaenger), signal_text(z.signal)});
    s.tabelle({{"Name", 150},
               {"Adresse", 55, true},
               {"Telegramme", 55, true},
               {"Zuletzt", 80},
               {"Empf\xE4nger", 90},
               {"Signal", RECHTS - LINKS - 430, true}},
              zeilen);
}

void unterschriften(Schreiber& s)
{
    s.ueberschrift("Unterschriften");
    s.platz(80);
    const float mitte = (LINKS + RECHTS) / 2;
    // The first line to write on; the rest of the block is placed relative to it, without moving
    // the cursor.
    const float y = s.y() - 40;
    // Two columns with a gap of 20 points around the middle. Comparing x with LINKS exactly works
    // because it is a copy of that same constant.
    for (float x : {LINKS, mitte + 10}) {
        const float bis = x == LINKS ? mitte - 10 : RECHTS;
        s.linie(y, x, bis);
        s.text(x, y - ZEILE, "Ort, Datum");
        s.linie(y - 45, x, bis);
    }
    s.text(LINKS, y + 48, "Pr\xFC" "fer", true);
    s.text(mitte + 10, y + 48, "Auftraggeber", true);
    s.text(LINKS, y - 45 - ZEILE, "Unterschrift Pr\xFC" "fer");
    s.text(mitte + 10, y - 45 - ZEILE, "Unterschrift Auftraggeber");
    // Makes up for the fixed positions above: the lowest text lies 40 + 45 + 11 = 96 points below
    // the cursor.
    s.abstand(110);
}

// libHaru calls this on an error, with the pointer given to HPDF_New(). It only notes the error
// and returns, so the calls that follow still run and need no check of their own.
void fehler_merken(HPDF_STATUS, HPDF_STATUS, void* fehler)
{
    *static_cast<bool*>(fehler) = true;
}

} // namespace

std::string pruefbericht_pdf(const Pruefergebnis& e)
{
    bool fehler = false;
    HPDF_Doc pdf = HPDF_New(fehler_merken, &fehler);
    if (!pdf)
        return {};
    HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
    HPDF_SetInfoAttr(pdf, HPDF_INFO_CREATOR, "ZEV DataLogger");
    // Serves as the document's title and as the header on the pages.
    const std::string titel = "Pr\xFC" "fbericht " + w(e.daten.objekt_name);
    HPDF_SetInfoAttr(pdf, HPDF_INFO_TITLE, titel.c_str());
    {
        Schreiber s(pdf, titel);
        seite_eins(s, e);
        maengel(s, e);
        arbeiten(s, e);
        teilnehmer(s, e);
        unbekannte(s, e);
        unterschriften(s);
        // Must stay last: a page added afterwards would have no header and would make the total
        // wrong.
        s.kopf_und_fuss();
    }
    std::string bytes;
    // After an error nothing is saved. If saving fails, bytes is still empty, which callers see as
    // the same failure.
    if (!fehler && HPDF_SaveToStream(pdf) == HPDF_OK) {
        bytes.resize(HPDF_GetStreamSize(pdf));
        // Puts the reading position at the start of the saved stream.
        HPDF_ResetStream(pdf);
        size_t gelesen = 0;
        while (gelesen < bytes.size()) {
            // Goes in as the room left in the buffer and comes back as the number of bytes read,
            // so the stream may arrive in pieces.
            HPDF_UINT32 n = static_cast<HPDF_UINT32>(bytes.size() - gelesen);
            HPDF_ReadFromStream(pdf, reinterpret_cast<HPDF_BYTE*>(&bytes[gelesen]), &n);
            // Without this a stream shorter than announced would keep the loop running forever.
            if (n == 0)
                break;
            gelesen += n;
        }
        // The end of the stream is reported as an error; only short reads count.
        fehler = gelesen != bytes.size();
    }
    // Reached on success and failure alike; by then the bytes have been copied out of the
    // document.
    HPDF_Free(pdf);
    return fehler ? std::string() : bytes;
}

bool pruefbericht_schreiben(const Pruefergebnis& e, const Pfad& ziel)
{
    // The report is complete in memory before the target is touched, so a failed one does not
    // replace an existing file.
    const std::string bytes = pruefbericht_pdf(e);
    if (bytes.empty())
        return false;
    // The callback reports a short write as false.
    return datei_ersetzen(ziel, [&](std::FILE* f) {
        return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    });
}
