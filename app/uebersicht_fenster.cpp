#include "app/uebersicht_fenster.h"

#include <wx/display.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "app/dialog_pfad.h"
#include "app/frame.h"
#include "overview/uebersicht.h"
#include "overview/uebersicht_csv.h"

namespace {

// A change after a quiet spell shows within a tenth of a second. In a stream
// the list follows twice a second: an update repaints the rows in sight that
// changed, in a stream sorted by time most of them.
constexpr int FOLGEN_MS = 100;
constexpr std::chrono::milliseconds FOLGEN_ABSTAND{500};

struct Spaltenform {
    int breite;
    wxListColumnFormat ausrichtung;
};
// Numbers right-aligned, so their digits line up.
const Spaltenform SPALTEN[Uebersicht::SPALTEN] = {
    {200, wxLIST_FORMAT_LEFT},  {90, wxLIST_FORMAT_RIGHT},  {95, wxLIST_FORMAT_RIGHT},
    {140, wxLIST_FORMAT_LEFT},  {140, wxLIST_FORMAT_LEFT},  {70, wxLIST_FORMAT_RIGHT},
    {80, wxLIST_FORMAT_RIGHT},  {80, wxLIST_FORMAT_RIGHT},  {170, wxLIST_FORMAT_LEFT},
};

} // namespace

UebersichtListe::UebersichtListe(wxWindow* parent, const Uebersicht& modell)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL),
      modell_(modell)
{
    for (int s = 0; s < Uebersicht::SPALTEN; ++s)
        AppendColumn(Uebersicht::ueberschrift(s), SPALTEN[s].ausrichtung, FromDIP(SPALTEN[s].breite));
    // Red as the log's flagged rows; rows not heard recede.
    rot_.SetTextColour(*wxRED);
    grau_.SetTextColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
}

wxString UebersichtListe::OnGetItemText(long item, long column) const
{
    return wxString::FromUTF8(modell_.text(size_t(item), int(column)));
}

wxItemAttr* UebersichtListe::OnGetItemAttr(long item) const
{
    if (modell_.markiert(size_t(item)))
        return &rot_;
    return modell_.gehoert(size_t(item)) ? nullptr : &grau_;
}

UebersichtFenster::UebersichtFenster(wxWindow* parent, Uebersicht& modell)
    : wxFrame(parent, wxID_ANY, wxString::FromUTF8("Teilnehmer\xC3\xBC" "bersicht")), modell_(modell)
{
    wxPanel* panel = new wxPanel(this);
    WxZusammenfassung = new wxStaticText(panel, wxID_ANY, "");
    WxListe = new UebersichtListe(panel, modell_);
    WxZuruecksetzen = new wxButton(panel, wxID_ANY, wxString::FromUTF8("Zur\xC3\xBC" "cksetzen"));
    WxSpeichern = new wxButton(panel, wxID_ANY, "Speichern...");

    wxBoxSizer* knoepfe = new wxBoxSizer(wxHORIZONTAL);
    knoepfe->Add(WxZuruecksetzen);
    knoepfe->AddSpacer(FromDIP(8));
    knoepfe->Add(WxSpeichern);
    wxBoxSizer* spalte = new wxBoxSizer(wxVERTICAL);
    spalte->Add(WxZusammenfassung, wxSizerFlags().Expand().Border(wxALL, FromDIP(6)));
    spalte->Add(WxListe, wxSizerFlags(1).Expand());
    spalte->Add(knoepfe, wxSizerFlags().Border(wxALL, FromDIP(6)));
    panel->SetSizer(spalte);

    WxSaveDialog = new wxFileDialog(this, "Speichern unter...", "", "", "*.csv", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);

    // Ctrl+S saves while this window has the focus, as the button does.
    wxAcceleratorEntry kuerzel(wxACCEL_CTRL, 'S', WxSpeichern->GetId());
    SetAcceleratorTable(wxAcceleratorTable(1, &kuerzel));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { speichern(); }, WxSpeichern->GetId());
    WxSpeichern->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { speichern(); });
    WxZuruecksetzen->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        modell_.zuruecksetzen();
        folgen();
    });
    WxListe->Bind(wxEVT_LIST_COL_CLICK, &UebersichtFenster::OnSpalte, this);
    Bind(wxEVT_CLOSE_WINDOW, &UebersichtFenster::OnClose, this);
    WxTimerFolgen.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (std::chrono::steady_clock::now() - letzte_folge_ >= FOLGEN_ABSTAND)
            folgen();
    });

    // Beside the main window where the screen has room, else as far right as it does.
    SetSize(FromDIP(wxSize(1090, 640)));
    const wxRect schirm = wxDisplay(parent).GetClientArea();
    const wxRect haupt = parent->GetRect();
    const int x = std::max(schirm.GetLeft(), std::min(haupt.GetRight() + 1, schirm.GetRight() + 1 - GetSize().x));
    Move(x, std::max(schirm.GetTop(), haupt.GetTop()));
}

UebersichtFenster::~UebersichtFenster()
{
    // A file dialog is no child window on every platform.
    delete WxSaveDialog;
}

void UebersichtFenster::zeigen()
{
    folgen();
    Show();
    Raise();
    WxTimerFolgen.Start(FOLGEN_MS);
}

void UebersichtFenster::folgen()
{
    if (modell_.stand() == gezeigt_)
        return;
    gezeigt_ = modell_.stand();
    letzte_folge_ = std::chrono::steady_clock::now();
    modell_.ordnen();
    const long n = long(modell_.zeilen());
    if (WxListe->GetItemCount() != n) {
        WxListe->SetItemCount(n);
        if (n > 0)
            WxListe->RefreshItems(0, n - 1);
    } else {
        // Only the rows in sight that show something else; the header stays.
        const long oben = WxListe->GetTopItem();
        const long ende = std::min(n, oben + WxListe->GetCountPerPage() + 1);
        for (long z = oben; z < ende; ++z) {
            if (!modell_.zeile_geaendert(size_t(z)))
                continue;
            long bis = z;
            while (bis + 1 < ende && modell_.zeile_geaendert(size_t(bis + 1)))
                ++bis;
            WxListe->RefreshItems(z, bis);
            z = bis;
        }
    }
    const wxString text = wxString::FromUTF8(modell_.zusammenfassung());
    if (WxZusammenfassung->GetLabel() != text)
        WxZusammenfassung->SetLabel(text);
}

void UebersichtFenster::OnSpalte(wxListEvent& event)
{
    modell_.sortieren_nach(event.GetColumn());
    WxListe->ShowSortIndicator(modell_.sortierspalte(), modell_.aufsteigend());
    folgen();
}

void UebersichtFenster::OnClose(wxCloseEvent& event)
{
    if (!event.CanVeto()) {
        Destroy();
        return;
    }
    // Its counts live on with the main window: closing only hides it.
    event.Veto();
    WxTimerFolgen.Stop();
    Hide();
}

void UebersichtFenster::speichern()
{
    const std::time_t jetzt = std::time(nullptr);
    WxSaveDialog->SetFilename(uebersicht_dateiname(*std::localtime(&jetzt)));
    if (WxSaveDialog->ShowModal() != wxID_OK)
        return;
    const Pfad pfad = dialog_pfad(WxSaveDialog);
    auto* frame = wxDynamicCast(GetParent(), ZEV_DataLoggerFrm);
    if (pfad.empty() || (frame && !frame->speichern_erlaubt(pfad)))
        return;
    // What the list shows once it has caught up, in its order.
    folgen();
    const std::string bytes = uebersicht_csv(modell_);
    const bool ok = datei_ersetzen(pfad, [&bytes](std::FILE* f) {
        return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    });
    if (!ok)
        ZEV_DataLoggerFrm::schreibfehler_melden(this);
}
