/*
 * Builds the inspection report as one HTML string, from top to bottom. bericht_html() fixes the
 * row order once, writes the head with the style, the inspection's data and the verdict, then one
 * list per state and finally the table of all participants. The small helpers each return a
 * finished piece of markup, and text from the model passes through html_text() on its way in. The
 * overview supplies rows, states and colours; the inspection result supplies verdicts and remarks,
 * matched to the rows by name and address.
 */
#include "overview/bericht_html.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "overview/farben.h"
#include "overview/uebersicht.h"
#include "overview/uebersicht_zellen.h"
#include "pruefung/pruefung.h"
#include "standort/worte.h"

namespace {

// A4 with the header of a table on every page and no row cut in two; the
// colours of flagged rows printed as well.
const char STIL[] = R"(
body { font-family: "DejaVu Sans", Arial, sans-serif; font-size: 10pt; color: #000; margin: 1.5em; }
h1 { font-size: 16pt; margin: 0 0 0.2em 0; }
h2 { font-size: 12pt; margin: 1.2em 0 0.4em 0; break-after: avoid; }
p.angaben { margin: 0 0 0.8em 0; color: #333; }
p.zusammenfassung { font-weight: bold; margin: 0.8em 0; }
table { border-collapse: collapse; width: 100%; font-size: 9pt; }
th, td { border-bottom: 1px solid #bbb; padding: 2px 5px; text-align: left; vertical-align: middle; white-space: nowrap; }
th { background: #eee; }
td.zahl, th.zahl { text-align: right; }
td.hinweise { white-space: normal; }
p.keine { color: #555; margin: 0.2em 0; }
svg { display: block; }
@page { size: A4; margin: 15mm 12mm; }
@media print {
  body { margin: 0; }
  thead { display: table-header-group; }
  tr { break-inside: avoid; page-break-inside: avoid; }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
}
)";

// The rows' colours, as the window and the workbook show them.
std::string zeilenstil()
{
    // The class names must match those zeilenklasse() writes, or the rows lose their colour. Rows
    // without a highlight have no class and keep the body's text colour.
    const std::pair<const char*, Uebersicht::Hervorhebung> klassen[] = {
        {"markiert", Uebersicht::Hervorhebung::FLAG},
        {"auffaellig", Uebersicht::Hervorhebung::AUFFAELLIG},
        {"still", Uebersicht::Hervorhebung::NICHT_GEHOERT},
    };
    std::string s;
    for (const auto& [klasse, h] : klassen)
        s += std::string("tr.") + klasse + " td { color: " + farbe_css(zeilenfarbe(h)) + "; }\n";
    return s;
}

// The report's text of a time: "16.12.2026 00:56:02", empty for none.
std::string zeit_text(const Zellwert& w)
{
    // An empty cell carries no usable time, so it must not reach the date formatting.
    return w.leer ? std::string() : zeitpunkt_deutsch(zeitpunkt(w.zeit));
}

// Last value as a dark mark, lowest to highest as a band, on the scale 0 to 255.
std::string signal_balken(int letzter, int min, int max)
{
    // Whole-number scaling of 0 to 255 onto 0 to 100 units: 128 gives 12800 / 255 = 50, and 255
    // gives exactly 100.
    const auto x = [](int wert) { return std::to_string(wert * 100 / 255); };
    std::string s = "<svg width=\"104\" height=\"12\" viewBox=\"0 0 104 12\" role=\"img\"><title>";
    s += std::to_string(letzter) + " (" + std::to_string(min) + "\xE2\x80\x93" + std::to_string(max) + ")</title>";
    // The track is 102 wide so that the mark, 2 wide and starting at 100 for the value 255, still
    // ends on it.
    s += "<rect x=\"0\" y=\"3\" width=\"102\" height=\"6\" fill=\"#e4e4e4\"/>";
    // At least 1 wide, so the band stays visible when lowest and highest are equal. With 100 and
    // 200 it starts at 39 and is 39 wide.
    s += "<rect x=\"" + x(min) + "\" y=\"3\" width=\"" + std::to_string(std::max(1, (max - min) * 100 / 255)) +
         "\" height=\"6\" fill=\"#9ab\"/>";
    // Drawn last because SVG paints in document order; earlier, the band would cover the mark.
    s += "<rect x=\"" + x(letzter) + "\" y=\"0\" width=\"2\" height=\"12\" fill=\"#124\"/></svg>";
    return s;
}

// Escapes the text itself, so callers pass it raw; text escaped beforehand would show its
// character references.
std::string zelle(const std::string& text, bool zahl = false)
{
    return std::string(zahl ? "<td class=\"zahl\">" : "<td>") + html_text(text) + "</td>";
}

// A cell of the overview's column `spalte` at row `z`, as the report writes it.
std::string zelle(const Uebersicht& u, size_t z, int spalte)
{
    const Zellwert w = u.wert(z, spalte);
    switch (w.art) {
    // An empty number becomes an empty cell instead of a 0 that would read as a measured value.
    case Zellart::ZAHL: return zelle(w.leer ? std::string() : std::to_string(w.zahl), true);
    case Zellart::ZEIT: return zelle(zeit_text(w));
    default: return zelle(w.text);
    }
}

// Each heading comes with a flag for right alignment, which should agree with the cells below it.
// The names are written without escaping, so only fixed texts belong here.
std::string kopf(const std::vector<std::pair<const char*, bool>>& spalten)
{
    std::string s = "<thead><tr>";
    for (const auto& [name, zahl] : spalten)
        s += std::string(zahl ? "<th class=\"zahl\">" : "<th>") + name + "</th>";
    return s + "</tr></thead>";
}

// The leading blank lets the result follow "<tr" directly; a row without highlight adds nothing.
std::string zeilenklasse(const Uebersicht& u, size_t z)
{
    switch (u.hervorhebung(z)) {
    case Uebersicht::Hervorhebung::FLAG: return " class=\"markiert\"";
    case Uebersicht::Hervorhebung::AUFFAELLIG: return " class=\"auffaellig\"";
    case Uebersicht::Hervorhebung::NICHT_GEHOERT: return " class=\"still\"";
    default: return "";
    }
}

// The rows in directory order, whatever the screen's last sort: the order
// the participants got their places in.
std::vector<size_t> verzeichnisreihe(const Uebersicht& u)
{
    // Holds row numbers of the overview, not places in the directory: the values are passed on to
    // u.wert() and the other row queries, so only their order changes here.
    std::vector<size_t> reihe(u.zeilen());
    for (size_t z = 0; z < reihe.size(); ++z)
        reihe[z] = z;
    std::stable_sort(reihe.begin(), reihe.end(),
                     [&u](size_t a, size_t b) { return u.teilnehmerstand(a).nr < u.teilnehmerstand(b).nr; });
    return reihe;
}

// One list of what needs action: the rows for which `gehoert_dazu` holds.
template <class Bedingung>
std::string liste(const Uebersicht& u, const std::vector<size_t>& reihe, const std::string& titel,
                  Bedingung gehoert_dazu)
{
    // The rows are collected before the heading is written, because the heading already states
    // their number.
    std::string zeilen;
    size_t n = 0;
    for (size_t z : reihe) {
        if (!gehoert_dazu(z))
            continue;
        ++n;
        zeilen += "<tr" + zeilenklasse(u, z) + ">" + zelle(u, z, Uebersicht::NAME) +
                  zelle(u, z, Uebersicht::ADRESSE) + zelle(u, z, Uebersicht::ZULETZT) + "</tr>\n";
    }
    std::string s = "<h2>" + html_text(titel) + " (" + std::to_string(n) + ")</h2>\n";
    // An empty list still gets its heading with (0) and the word "keine", so the reader sees that
    // the state was looked at.
    if (!n)
        return s + "<p class=\"keine\">keine</p>\n";
    return s + "<table>" + kopf({{"Name", false}, {"Adresse", true}, {"Zuletzt", false}}) + "<tbody>\n" + zeilen +
           "</tbody></table>\n";
}

} // namespace

std::string html_text(const std::string& text)
{
    // One pass over the input, so the & of an inserted reference is not escaped again. Going byte
    // by byte is fine for UTF-8, as the bytes of its multi-byte characters are all 0x80 or above
    // and never equal one of the five signs.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string bericht_html(const Uebersicht& u, const Exportangaben& angaben, const Pruefergebnis& e)
{
    const std::vector<size_t> reihe = verzeichnisreihe(u);
    std::string ort;
    for (const std::string& d : u.dateien())
        ort += (ort.empty() ? "" : ", ") + d;
    const Standort& standort = u.standort();
    // The first and last times are asked for only when there are telegrams to take them from.
    const std::string zeitraum = standort.telegramme()
                                     ? zeitpunkt_deutsch(zeitpunkt(standort.erstes_ms())) + " bis " +
                                           zeitpunkt_deutsch(zeitpunkt(standort.letztes_ms()))
                                     : std::string("keine Telegramme");

    // The literal is split after \xBC because a hex escape takes in every hex digit that follows,
    // and the f of "fbericht" is one. The same holds for the other split literals below. The title
    // is escaped here once and then used twice as it is.
    const std::string titel = html_text("Pr\xC3\xBC" "fbericht" + (ort.empty() ? "" : " " + ort));
    std::string s = "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n";
    s += "<title>" + titel + "</title>\n<style>" + STIL + zeilenstil() + "</style>\n</head>\n<body>\n";
    s += "<h1>" + titel + "</h1>\n";
    // The threshold the weak participants were judged by.
    const std::string schwelle = std::to_string(u.signal_schwelle());
    // A threshold of 0 means that weak signals were not judged; the list of weak participants is
    // left out below for the same reason.
    const std::string schwach = u.signal_schwelle() ? "unter " + schwelle + " auf der Skala 0\xE2\x80\x93" "255"
                                                    : "nicht gepr\xC3\xBC" "ft";
    // The inspection's data, as far as they were entered.
    const Pruefdaten& d = e.daten;
    std::string pruefung;
    // Adds a line only for a value that was entered. The value is escaped here, so the collected
    // text goes into the paragraph below without a further html_text().
    const auto angabe = [&pruefung](const char* was, const std::string& wert) {
        if (!wert.empty())
            pruefung += std::string(was) + ": " + html_text(wert) + "<br>";
    };
    // The comma appears only when both the name and the address of the object are present.
    angabe("Objekt", d.objekt_name + (d.objekt_name.empty() || d.objekt_adresse.empty() ? "" : ", ") + d.objekt_adresse);
    angabe("Auftraggeber", d.auftraggeber);
    std::string pruefer = d.pruefer_name;
    // Joins whichever parts are filled, so a missing name leaves no comma at the front.
    for (const std::string* mehr : {&d.pruefer_firma, &d.pruefer_qualifikation})
        if (!mehr->empty())
            pruefer += (pruefer.empty() ? "" : ", ") + *mehr;
    angabe("Pr\xC3\xBC" "fer", pruefer);
    angabe("Art der Pr\xC3\xBC" "fung", d.art);
    angabe("Pr\xC3\xBC" "fgrundlage", d.grundlage);
    angabe("N\xC3\xA4" "chste Pr\xC3\xBC" "fung", datum_deutsch(d.naechste));
    s += "<p class=\"angaben\">" + pruefung + "Zeitraum: " + html_text(zeitraum) + "<br>Schwaches Signal: " + html_text(schwach) +
         "<br>Erstellt: " + html_text(zeitpunkt_deutsch(angaben.erstellt)) + " mit " + html_text(angaben.programm) +
         "</p>\n";
    s += "<p class=\"zusammenfassung\">Ergebnis: " + html_text(gesamturteil_wort(e.gesamt)) + " (" +
         std::to_string(e.bestanden) + " bestanden, " + std::to_string(e.maengel) + " Mangel, " +
         std::to_string(e.nicht_geprueft) + " nicht gepr\xC3\xBC" "ft)<br>" + html_text(u.zusammenfassung()) + "</p>\n";

    // The lists by the participants' states, headed by the states' words.
    const auto gross = [](const char* wort) {
        std::string t = wort;
        // The cast keeps a byte above 0x7F from reaching toupper() as a negative value, which is
        // undefined.
        t[0] = char(std::toupper(uint8_t(t[0])));
        return t;
    };
    // Several states can hold for one participant at once, so the same row may appear in more than
    // one of the lists.
    const auto hat = [&u](size_t z, Zustand zustand) {
        const std::vector<Zustand> gilt = zustaende(u.teilnehmerstand(z));
        return std::find(gilt.begin(), gilt.end(), zustand) != gilt.end();
    };
    s += liste(u, reihe, gross(WORT_NICHT_GEHOERT), [&u](size_t z) { return !u.gehoert(z); });
    for (const Zustandswort& w : ZUSTANDSWORTE) {
        // Without a threshold an empty list would look like a check that found nothing.
        if (w.zustand == Zustand::SCHWACH && !u.signal_schwelle())
            continue;
        const std::string titel =
            w.zustand == Zustand::SCHWACH ? gross(w.wort) + " unter " + schwelle : gross(w.wort);
        s += liste(u, reihe, titel, [&hat, &w](size_t z) { return hat(z, w.zustand); });
    }

    s += "<h2>Alle Teilnehmer (" + std::to_string(u.zeilen()) + ")</h2>\n<table>";
    // Twelve headings for the twelve cells written per row below: seven from the overview, the
    // signal drawing under the blank heading, state, hints, verdict and remark. A column added
    // here needs its cell in both branches of the verdict.
    s += kopf({{"Name", false},
               {"Adresse", true},
               {"Telegramme", true},
               {"Zuletzt", false},
               {"Signal", true},
               {"min", true},
               {"max", true},
               {"", false},
               {"Zustand", false},
               {"Hinweise", false},
               {"Urteil", false},
               {"Bemerkung", false}});
    s += "<tbody>\n";
    // The map points into e.teilnehmer, which stays unchanged while the report is built. If two
    // entries share name and address, the later one replaces the earlier.
    std::map<std::pair<std::string, uint32_t>, const Pruefzeile*> urteile;
    for (const Pruefzeile& p : e.teilnehmer)
        urteile[{p.name, p.adresse}] = &p;
    for (size_t z : reihe) {
        s += "<tr" + zeilenklasse(u, z) + ">";
        for (int spalte : {Uebersicht::NAME, Uebersicht::ADRESSE, Uebersicht::TELEGRAMME, Uebersicht::ZULETZT,
                           Uebersicht::SIGNAL, Uebersicht::SIGNAL_MIN, Uebersicht::SIGNAL_MAX})
            s += zelle(u, z, spalte);
        s += "<td>";
        const Teilnehmerstand& t = u.teilnehmerstand(z);
        // A participant that was not heard has no signal to draw; its cell is still written, so
        // the columns after it stay in line.
        if (t.gehoert())
            s += signal_balken(t.signal, t.signal_min, t.signal_max);
        s += "</td>" + zelle(u, z, Uebersicht::ZUSTAND) + "<td class=\"hinweise\">" +
             html_text(u.wert(z, Uebersicht::HINWEISE).text) + "</td>";
        // Only records of the directory are looked up, so an unknown sender cannot pick up a
        // verdict through an equal name and address.
        const auto p = t.verzeichnis ? urteile.find({t.name, t.adresse}) : urteile.end();
        if (p == urteile.end()) {
            s += zelle("nicht im Verzeichnis") + "<td></td>";
        } else {
            const Pruefzeile& r = *p->second;
            std::string urteil = urteil_wort(r.urteil);
            // Reasons follow the verdict only for a defect, and the note on a verdict set by hand
            // comes after them.
            if (r.urteil == Urteil::MANGEL && !r.gruende.empty())
                urteil += ": " + gruende_text(r.gruende);
            if (r.von_hand)
                urteil += " (von Hand)";
            s += "<td class=\"hinweise\">" + html_text(urteil) + "</td><td class=\"hinweise\">" +
                 html_text(r.bemerkung) + "</td>";
        }
        s += "</tr>\n";
    }
    s += "</tbody></table>\n</body>\n</html>\n";
    return s;
}
