/*
 * Writes the overview into a workbook with libxlsxwriter and puts it in place of the target only
 * once it is complete. uebersicht_xlsx_speichern() reserves a temporary name, mappe_schreiben()
 * builds both sheets there, and kopieren() carries the bytes into the replacement file. Cells take
 * their type from Zellwert and their colour from the row's Hervorhebung, which together select one
 * of the prepared formats. Failures travel up as false through each step, and the temporary file
 * is removed either way.
 */
#include "overview/uebersicht_xlsx.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <system_error>

#include "common/c_pfad.h"
#include "overview/farben.h"
#include "overview/uebersicht.h"

namespace {

// The colour index is the numeric value of Uebersicht::Hervorhebung, so ZEILENFARBEN needs an
// entry for each of its values, in the same order.
constexpr int FARBANZAHL = sizeof ZEILENFARBEN / sizeof ZEILENFARBEN[0];
const char ZEITFORMAT[] = "dd.mm.yyyy hh:mm:ss";

// Characters, not bytes: what a column must be wide for.
size_t zeichen(const std::string& utf8)
{
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped: "Empfänger" has 10 bytes
    // but counts as 9.
    return size_t(std::count_if(utf8.begin(), utf8.end(), [](char c) { return (uint8_t(c) & 0xC0) != 0x80; }));
}

// Characters of the text a number shows.
size_t stellen(int64_t zahl)
{
    return std::to_string(zahl).size();
}

lxw_datetime datum(const Zeitpunkt& z)
{
    return lxw_datetime{z.jahr, z.monat, z.tag, z.stunde, z.minute, double(z.sekunde)};
}

// One format for each colour of a row and each kind of cell.
struct Formate {
    // The formats belong to the workbook and are freed with it, so this object is of no use after
    // workbook_close(). Separate ones are needed because a format changed later would alter every
    // cell that uses it.
    explicit Formate(lxw_workbook* mappe)
    {
        for (int f = 0; f < FARBANZAHL; ++f) {
            text[f] = workbook_add_format(mappe);
            zeit[f] = workbook_add_format(mappe);
            format_set_num_format(zeit[f], ZEITFORMAT);
            // Index 0 is Hervorhebung::KEINE and keeps the default font colour.
            if (f) {
                format_set_font_color(text[f], ZEILENFARBEN[f]);
                format_set_font_color(zeit[f], ZEILENFARBEN[f]);
            }
        }
        fett = workbook_add_format(mappe);
        format_set_bold(fett);
    }
    lxw_format *text[FARBANZAHL], *zeit[FARBANZAHL], *fett;
};

bool schreiben(lxw_worksheet* blatt, lxw_row_t zeile, lxw_col_t spalte, const Zellwert& w, const Formate& f, int farbe)
{
    // The empty cell is written with a format all the same, since the library ignores a blank cell
    // that has none.
    if (w.leer)
        return worksheet_write_blank(blatt, zeile, spalte, f.text[farbe]) == LXW_NO_ERROR;
    switch (w.art) {
    case Zellart::ZEIT: {
        // A date cell is stored as a plain number; without the format from zeit[] the spreadsheet
        // would show that number.
        lxw_datetime d = datum(zeitpunkt(w.zeit));
        return worksheet_write_datetime(blatt, zeile, spalte, &d, f.zeit[farbe]) == LXW_NO_ERROR;
    }
    case Zellart::ZAHL:
        return worksheet_write_number(blatt, zeile, spalte, double(w.zahl), f.text[farbe]) == LXW_NO_ERROR;
    // The library refuses a string longer than a cell may hold, and the false answer then fails
    // the whole export.
    default: return worksheet_write_string(blatt, zeile, spalte, w.text.c_str(), f.text[farbe]) == LXW_NO_ERROR;
    }
}

// The characters a column must be wide for.
size_t breite_von(const Zellwert& w)
{
    if (w.leer)
        return 0;
    // 19 is the length of ZEITFORMAT's result: 10 for the date, a space, 8 for the time.
    return w.art == Zellart::ZEIT ? 19 : w.art == Zellart::ZAHL ? stellen(w.zahl) : zeichen(w.text);
}

bool teilnehmer_blatt(lxw_workbook* mappe, const Formate& f, const Uebersicht& u)
{
    lxw_worksheet* blatt = workbook_add_worksheet(mappe, "Teilnehmer");
    if (!blatt)
        return false;
    bool ok = true;
    const int spalten = u.ausgabe_spalten();
    // ausgabe_spalten() answers at most JE_EMPFAENGER, so the array suffices; the columns per
    // receiver are not exported.
    size_t breite[Uebersicht::JE_EMPFAENGER];
    for (int s = 0; s < spalten; ++s) {
        const std::string kopf = u.spaltenname(s);
        ok &= worksheet_write_string(blatt, 0, lxw_col_t(s), kopf.c_str(), f.fett) == LXW_NO_ERROR;
        // Room for the filter's button beside the header.
        breite[s] = zeichen(kopf) + 3;
    }
    // Stops after the first row with a failed cell, as the workbook is discarded then anyway.
    for (size_t z = 0; z < u.zeilen() && ok; ++z) {
        const int farbe = int(u.hervorhebung(z));
        for (int s = 0; s < spalten; ++s) {
            const Zellwert w = u.wert(z, s);
            ok &= schreiben(blatt, lxw_row_t(z + 1), lxw_col_t(s), w, f, farbe);
            breite[s] = std::max(breite[s], breite_von(w));
        }
    }
    // One character of margin, with a cap for long texts: a longest entry of 19 gives width 20,
    // one of 80 gives 61.
    for (int s = 0; s < spalten; ++s)
        worksheet_set_column(blatt, lxw_col_t(s), lxw_col_t(s), double(std::min<size_t>(breite[s], 60) + 1), nullptr);
    worksheet_freeze_panes(blatt, 1, 0);
    // The range includes its last row. The header is row 0, so the last of n participants is row
    // n.
    worksheet_autofilter(blatt, 0, 0, lxw_row_t(u.zeilen()), lxw_col_t(spalten - 1));
    return ok;
}

bool info_blatt(lxw_workbook* mappe, const Formate& f, const Uebersicht& u, const Exportangaben& a)
{
    lxw_worksheet* blatt = workbook_add_worksheet(mappe, "Info");
    if (!blatt)
        return false;
    std::string dateien;
    for (const std::string& d : u.dateien())
        dateien += (dateien.empty() ? "" : ", ") + d;
    const Standort& standort = u.standort();
    // Before the first telegram both times are passed as 0, which als_zeit() treats as empty.
    const bool gehoert = standort.telegramme() > 0;
    const struct Angabe {
        const char* name;
        Zellwert wert;
    } angaben[] = {
        {"Von", Zellwert::als_zeit(gehoert ? standort.erstes_ms() : 0)},
        {"Bis", Zellwert::als_zeit(gehoert ? standort.letztes_ms() : 0)},
        {"Verzeichnis", Zellwert::als_text(dateien)},
        {"Programm", Zellwert::als_text(a.programm)},
        {"Zusammenfassung", Zellwert::als_text(u.zusammenfassung())},
        {"Schwaches Signal unter", Zellwert::als_zahl(u.signal_schwelle())},
    };
    bool ok = true;
    lxw_row_t zeile = 0;
    for (const Angabe& angabe : angaben) {
        ok &= worksheet_write_string(blatt, zeile, 0, angabe.name, f.fett) == LXW_NO_ERROR;
        // The label above and the value share a row, so the counter moves on only here.
        ok &= schreiben(blatt, zeile++, 1, angabe.wert, f, 0);
    }
    // Written apart from the table because a.erstellt is already a broken-down time, which a
    // Zellwert cannot hold.
    ok &= worksheet_write_string(blatt, zeile, 0, "Erstellt", f.fett) == LXW_NO_ERROR;
    lxw_datetime erstellt = datum(a.erstellt);
    ok &= worksheet_write_datetime(blatt, zeile, 1, &erstellt, f.zeit[0]) == LXW_NO_ERROR;
    worksheet_set_column(blatt, 0, 0, 18, nullptr);
    worksheet_set_column(blatt, 1, 1, 90, nullptr);
    return ok;
}

// The library prints numbers (dates among them) with the C library, whose
// decimal point follows LC_NUMERIC: a comma would break the workbook.
class PunktAlsDezimalzeichen {
public:
    // The name is copied before the second call, which may overwrite the string setlocale()
    // returned. The setting applies to the whole process, so other threads see it too while this
    // object lives.
    PunktAlsDezimalzeichen() : vorher_(std::setlocale(LC_NUMERIC, nullptr)) { std::setlocale(LC_NUMERIC, "C"); }
    ~PunktAlsDezimalzeichen() { std::setlocale(LC_NUMERIC, vorher_.c_str()); }

private:
    const std::string vorher_;
};

// `datei` and `tmpordner` as fopen() takes them.
bool mappe_schreiben(const Uebersicht& u, const Exportangaben& a, const std::string& datei, std::string tmpordner)
{
    // Has to outlive workbook_close(), which prints the numbers into the file; as a local it is
    // destroyed only after the return value is computed.
    const PunktAlsDezimalzeichen punkt;
    lxw_workbook_options optionen = {};
    // The parameter is a copy, so the buffer stays valid until the workbook is closed.
    optionen.tmpdir = tmpordner.data();
    lxw_workbook* mappe = workbook_new_opt(datei.c_str(), &optionen);
    if (!mappe)
        return false;
    const Formate f(mappe);
    // The second sheet is skipped when the first one failed. Below, workbook_close() stands left
    // of && so that it runs even when ok is false.
    const bool ok = teilnehmer_blatt(mappe, f, u) && info_blatt(mappe, f, u, a);
    // Closing writes the file and frees the workbook, also after a failure.
    return workbook_close(mappe) == LXW_NO_ERROR && ok;
}

bool kopieren(const Pfad& von, std::FILE* nach)
{
    std::FILE* ein = datei_lesen_oeffnen(von);
    if (!ein)
        return false;
    char puffer[1 << 16];
    bool ok = true;
    // Ends on a short write or when nothing more is read. fread() gives 0 at the end and on an
    // error alike, so ferror() decides afterwards. nach stays open for the caller.
    for (size_t n; ok && (n = std::fread(puffer, 1, sizeof puffer, ein)) > 0;)
        ok = std::fwrite(puffer, 1, n, nach) == n;
    ok = ok && !std::ferror(ein);
    std::fclose(ein);
    return ok;
}

} // namespace

bool uebersicht_xlsx_speichern(const Uebersicht& u, const Exportangaben& angaben, const Pfad& ziel)
{
    // The library writes only to a name, and only one fopen() takes: the
    // workbook goes to the system's temporary folder first, then through the
    // project's safe replace to `ziel`.
    std::error_code fehler;
    // The overload with an error code reports a missing folder without throwing.
    const Pfad ordner = std::filesystem::temp_directory_path(fehler);
    const std::string c_ordner = fehler ? std::string() : c_pfad(ordner);
    if (c_ordner.empty())
        return false;
    std::random_device zufall;
    std::string name;
    // The empty file created here reserves the name until the library writes over it. After 100
    // failed attempts, for instance in a folder without write permission, the export gives up.
    for (int versuch = 0; versuch < 100 && name.empty(); ++versuch) {
        const std::string kandidat = "zev_teilnehmer_" + std::to_string(zufall()) + ".xlsx";
        if (std::FILE* f = datei_neu_oeffnen(ordner / kandidat)) {
            std::fclose(f);
            name = kandidat;
        }
    }
    if (name.empty())
        return false;
    const Pfad temp = ordner / name;
    // ziel is touched only after the workbook was closed without an error.
    const bool ok = mappe_schreiben(u, angaben, c_ordner + "/" + name, c_ordner) &&
                    datei_ersetzen(ziel, [&temp](std::FILE* f) { return kopieren(temp, f); });
    // Runs after success and failure alike; an error in removing the file does not change the
    // answer.
    std::filesystem::remove(temp, fehler);
    return ok;
}
