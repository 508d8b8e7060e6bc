/*
 * Builds the three inspection dialogs and turns the first one's fields back into data. Text comes
 * in as UTF-8, is held by the controls as wxString while the dialog lives, and goes out as UTF-8
 * again when the caller asks for it. The dialogs save nothing themselves: the caller has to read
 * daten(), urteil() or bemerkung() before the dialog is destroyed. The list of inspections only
 * shows what it was given.
 */
#include "app/pruefung_dialog.h"

#include <wx/sizer.h>
#include <wx/stattext.h>


namespace {

// The kinds offered; any other text is taken as it is.
const wchar_t* const ARTEN[] = {L"Inbetriebnahme", L"wiederkehrende Prüfung", L"Instandsetzung"};

} // namespace

PruefungDialog::PruefungDialog(wxWindow* parent, const Pruefdaten& a)
    : wxDialog(parent, wxID_ANY, L"Neue Prüfung")
{
    wxFlexGridSizer* raster = new wxFlexGridSizer(2, FromDIP(wxSize(8, 4)));
    raster->AddGrowableCol(1);
    // Adds two cells, the label and its field, so each call fills one row of the two-column grid.
    // The order of the calls is the order on screen and of the Tab key.
    const auto feld = [&](const wxString& beschriftung, const std::string& wert) {
        raster->Add(new wxStaticText(this, wxID_ANY, beschriftung), wxSizerFlags().CenterVertical());
        wxTextCtrl* t = new wxTextCtrl(this, wxID_ANY, wxString::FromUTF8(wert), wxDefaultPosition,
                                       FromDIP(wxSize(320, -1)));
        raster->Add(t, wxSizerFlags(1).Expand());
        return t;
    };
    WxObjektName = feld("Objekt", a.objekt_name);
    WxObjektAdresse = feld("Adresse", a.objekt_adresse);
    WxAuftraggeber = feld("Auftraggeber", a.auftraggeber);
    WxPrueferName = feld(L"Prüfer", a.pruefer_name);
    WxPrueferFirma = feld("Firma", a.pruefer_firma);
    WxPrueferQualifikation = feld("Qualifikation", a.pruefer_qualifikation);
    raster->Add(new wxStaticText(this, wxID_ANY, L"Art der Prüfung"), wxSizerFlags().CenterVertical());
    wxArrayString arten;
    for (const wchar_t* art : ARTEN)
        arten.Add(art);
    // Not read-only, so a stored kind that is missing from ARTEN is still shown and can be kept.
    WxArt = new wxComboBox(this, wxID_ANY, wxString::FromUTF8(a.art), wxDefaultPosition, wxDefaultSize, arten);
    raster->Add(WxArt, wxSizerFlags(1).Expand());
    WxGrundlage = feld(L"Prüfgrundlage", a.grundlage);
    WxNaechste = feld(L"Nächste Prüfung", datum_deutsch(a.naechste));
    // Fills the label column, so that the date's pattern lands under its field and not under the
    // label.
    raster->AddSpacer(0);
    raster->Add(new wxStaticText(this, wxID_ANY, "TT.MM.JJJJ"));
    wxBoxSizer* spalte = new wxBoxSizer(wxVERTICAL);
    spalte->Add(raster, wxSizerFlags(1).Expand().Border(wxALL, FromDIP(10)));
    spalte->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), wxSizerFlags().Expand().Border(wxALL, FromDIP(8)));
    SetSizerAndFit(spalte);
    WxObjektName->SetFocus();
}

// Starts from an empty record: whatever the offer held beyond the fields shown here is not carried
// over.
Pruefdaten PruefungDialog::daten() const
{
    Pruefdaten d;
    // wxTextEntry is the base that text fields and the combo box share, so one helper reads both.
    // Blanks at either end are dropped, and a field of blanks gives "".
    const auto text = [](const wxTextEntry* t) { return t->GetValue().Strip(wxString::both).utf8_string(); };
    d.objekt_name = text(WxObjektName);
    d.objekt_adresse = text(WxObjektAdresse);
    d.auftraggeber = text(WxAuftraggeber);
    d.pruefer_name = text(WxPrueferName);
    d.pruefer_firma = text(WxPrueferFirma);
    d.pruefer_qualifikation = text(WxPrueferQualifikation);
    d.art = text(WxArt);
    d.grundlage = text(WxGrundlage);
    d.naechste = datum_iso(text(WxNaechste));
    return d;
}

HandurteilDialog::HandurteilDialog(wxWindow* parent, const wxString& name, Urteil urteil, const std::string& bemerkung)
    : wxDialog(parent, wxID_ANY, "Urteil setzen")
{
    wxFlexGridSizer* raster = new wxFlexGridSizer(2, FromDIP(wxSize(8, 4)));
    raster->AddGrowableCol(1);
    raster->Add(new wxStaticText(this, wxID_ANY, "Teilnehmer"), wxSizerFlags().CenterVertical());
    raster->Add(new wxStaticText(this, wxID_ANY, name), wxSizerFlags().CenterVertical());
    raster->Add(new wxStaticText(this, wxID_ANY, "Urteil"), wxSizerFlags().CenterVertical());
    wxArrayString urteile;
    for (Urteil u : {Urteil::BESTANDEN, Urteil::MANGEL, Urteil::NICHT_GEPRUEFT})
        urteile.Add(wxString::FromUTF8(urteil_wort(u)));
    WxUrteil = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, urteile);
    // The verdict's number serves as the index, and urteil() casts the index back. The list above
    // must therefore follow the enum's values from 0 without a gap; another order would store a
    // different verdict than the one picked.
    WxUrteil->SetSelection(int(urteil));
    raster->Add(WxUrteil);
    raster->Add(new wxStaticText(this, wxID_ANY, "Bemerkung"), wxSizerFlags().CenterVertical());
    WxBemerkung = new wxTextCtrl(this, wxID_ANY, wxString::FromUTF8(bemerkung), wxDefaultPosition,
                                 FromDIP(wxSize(320, -1)));
    raster->Add(WxBemerkung, wxSizerFlags(1).Expand());
    wxBoxSizer* spalte = new wxBoxSizer(wxVERTICAL);
    spalte->Add(raster, wxSizerFlags(1).Expand().Border(wxALL, FromDIP(10)));
    spalte->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), wxSizerFlags().Expand().Border(wxALL, FromDIP(8)));
    SetSizerAndFit(spalte);
    WxBemerkung->SetFocus();
}

PruefungenDialog::PruefungenDialog(wxWindow* parent, const std::vector<Pruefungseintrag>& liste, int64_t laufend,
                                   const std::string& urteil_laufend)
    : wxDialog(parent, wxID_ANY, L"Prüfungen", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    WxListe = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, FromDIP(wxSize(640, 300)),
                             wxLC_REPORT | wxLC_SINGLE_SEL);
    // Counts the columns: the two dates get 90, the other three 150, together 630 of the list's
    // 640.
    int s = 0;
    for (const wchar_t* kopf : {L"Beginn", L"Ende", L"Art", L"Prüfer", L"Urteil"})
        WxListe->AppendColumn(kopf, wxLIST_FORMAT_LEFT, FromDIP(s++ < 2 ? 90 : 150));
    long zeile = 0;
    // Walks the list backwards, so it has to come oldest first: entries 1, 2, 3 fill the rows 0,
    // 1, 2 as 3, 2, 1.
    for (auto p = liste.rbegin(); p != liste.rend(); ++p, ++zeile) {
        // An inspection with an end is not running, even if its id is `laufend`: it shows its
        // stored end and verdict. For the running one the verdict so far stands in place of the
        // stored one.
        const bool laeuft = p->id == laufend && !p->daten.ende_ms;
        WxListe->InsertItem(zeile, wxString::FromUTF8(tag_deutsch(p->daten.beginn_ms)));
        WxListe->SetItem(zeile, 1, laeuft ? wxString(L"läuft") : wxString::FromUTF8(tag_deutsch(p->daten.ende_ms)));
        WxListe->SetItem(zeile, 2, wxString::FromUTF8(p->daten.art));
        WxListe->SetItem(zeile, 3, wxString::FromUTF8(p->daten.pruefer_name));
        WxListe->SetItem(zeile, 4, wxString::FromUTF8(laeuft ? urteil_laufend : p->urteil));
    }
    wxBoxSizer* spalte = new wxBoxSizer(wxVERTICAL);
    spalte->Add(WxListe, wxSizerFlags(1).Expand().Border(wxALL, FromDIP(8)));
    spalte->Add(CreateStdDialogButtonSizer(wxOK), wxSizerFlags().Expand().Border(wxALL, FromDIP(8)));
    // The fitted size also becomes the smallest one, so the resize border can only enlarge the
    // list.
    SetSizerAndFit(spalte);
}
