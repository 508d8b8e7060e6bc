#include "app/uebersicht_fenster.h"

#include "overview/uebersicht.h"

#include <wx/control.h>
#include <wx/dcclient.h>
#include <wx/graphics.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <algorithm>
#include <string>
#include <vector>

#include <cairo.h>

// The toolkit's list (generic on GTK) lays each text out twice for every
// paint, to measure and to draw it: nearly all of what an overview update
// cost, as the rows in sight move by one when sorted by time. Its rows are
// drawn here the same way, with the same geometry, colours and clipping, but
// from layouts kept while the texts are in sight.
void UebersichtListe::selbst_zeichnen()
{
    wxWindow* zeilen = GetTargetWindow();
    if (zeilen && zeilen != this)
        zeilen->Bind(wxEVT_PAINT, &UebersichtListe::OnZeichnen, this);
}

void UebersichtListe::OnZeichnen(wxPaintEvent&)
{
    wxWindow* fenster = GetTargetWindow();
    wxPaintDC dc(fenster);
    const long n = GetItemCount();
    wxRect erste;
    if (n == 0 || !GetItemRect(0, erste) || erste.height <= 0)
        return;
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    cairo_t* cr = gc ? static_cast<cairo_t*>(gc->GetNativeContext()) : nullptr;
    PrepareDC(dc);
    dc.SetFont(GetFont());

    const int hoehe = erste.height;
    struct Spalte {
        int nr, breite;
        wxListColumnFormat ausrichtung;
    };
    std::vector<Spalte> spalten;
    int breite = 0;
    for (int ordnung = 0; ordnung < GetColumnCount(); ++ordnung) {
        const int nr = GetColumnIndexFromOrder(ordnung);
        wxListItem kopf;
        kopf.SetMask(wxLIST_MASK_FORMAT | wxLIST_MASK_WIDTH);
        GetColumn(nr, kopf);
        spalten.push_back({nr, GetColumnWidth(nr), kopf.GetAlign()});
        breite += spalten.back().breite;
    }

    // The rows the paint covers.
    const wxRect box = fenster->GetUpdateRegion().GetBox();
    int x0, y0;
    CalcUnscrolledPosition(box.x, box.y, &x0, &y0);
    const long von = std::max(0L, long(y0 / hoehe));
    const long bis = std::min(n - 1, long((y0 + box.height - 1) / hoehe));

    const bool fokus = HasFocus();
    const bool auswahl = GetSelectedItemCount() > 0;
    const long aktuell = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    const auto zeilen_rechteck = [&](long zeile) { return wxRect(0, int(zeile) * hoehe, breite, hoehe); };
    std::string text;
    // Most rows in sight look alike: the DC's colour and font change only with the look.
    bool erste_zeile = true, war_markiert = false;
    const wxItemAttr* war_attr = nullptr;
    for (long zeile = von; zeile <= bis; ++zeile) {
        const wxRect rechteck = zeilen_rechteck(zeile);
        const bool markiert = auswahl && GetItemState(zeile, wxLIST_STATE_SELECTED);
        const wxItemAttr* attr = OnGetItemAttr(zeile);
        if (erste_zeile || markiert != war_markiert || attr != war_attr) {
            dc.SetTextForeground(markiert ? wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXHIGHLIGHTTEXT)
                                 : attr && attr->HasTextColour() ? attr->GetTextColour()
                                                                 : GetForegroundColour());
            dc.SetFont(attr && attr->HasFont() ? attr->GetFont() : GetFont());
            erste_zeile = false;
            war_markiert = markiert;
            war_attr = attr;
        }
        if (markiert) {
            wxRendererNative::Get().DrawItemSelectionRect(
                fenster, dc, rechteck,
                wxCONTROL_SELECTED | (fokus ? int(wxCONTROL_FOCUSED) : 0) | (zeile == aktuell ? int(wxCONTROL_CURRENT) : 0));
        } else if (attr && attr->HasBackgroundColour()) {
            dc.SetBrush(attr->GetBackgroundColour());
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.DrawRectangle(rechteck);
        }
        const int mitte = rechteck.y + rechteck.height / 2;
        int x = rechteck.x;
        for (const Spalte& s : spalten) {
            // A margin of two pixels before the text and eight behind it.
            const int links = x + 2, platz = s.breite - 8;
            x += s.breite;
            // The model's UTF-8 as it is, without a round trip through wxString.
            text = modell_.text(size_t(zeile), s.nr);
            if (text.empty())
                continue;
            std::replace(text.begin(), text.end(), '\n', ' ');
            const wxSize groesse = texte_.messen(dc, text);
            const int y = mitte - (groesse.y + 1) / 2;
            // Clipped to the cell's text area as the toolkit clips it.
            const int oben = std::max(rechteck.y, y), unten = std::min(rechteck.GetBottom() + 1, y + groesse.y);
            if (groesse.x > platz) {
                wxDCClipper clip(dc, wxRect(links, oben, platz, unten - oben));
                dc.DrawText(wxControl::Ellipsize(wxString::FromUTF8(text), dc, wxELLIPSIZE_END, platz,
                                                 wxELLIPSIZE_FLAGS_NONE),
                            links, y);
                continue;
            }
            const int xt = s.ausrichtung == wxLIST_FORMAT_RIGHT    ? links + platz - groesse.x
                           : s.ausrichtung == wxLIST_FORMAT_CENTER ? links + (platz - groesse.x) / 2
                                                                   : links;
            if (cr) {
                cairo_save(cr);
                cairo_rectangle(cr, links, oben, platz, unten - oben);
                cairo_clip(cr);
            }
            texte_.zeichnen(dc, text, xt, y);
            if (cr)
                cairo_restore(cr);
        }
    }
    // The theme's dashed frame costs as much as a row's texts: only where it shows.
    if (aktuell >= von && aktuell <= bis)
        wxRendererNative::Get().DrawFocusRect(fenster, dc, zeilen_rechteck(aktuell),
                                              GetItemState(aktuell, wxLIST_STATE_SELECTED) ? int(wxCONTROL_SELECTED) : 0);
}
