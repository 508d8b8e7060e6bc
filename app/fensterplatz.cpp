/*
 * Places a second window and stores its rectangle once the user has changed it. The constructor
 * passes the stored place, the screens and the main window to fenster_platz(), and gesetzt_ keeps
 * the result as the reference that merken() compares with. The show handler holds a pointer to
 * this object, so the object must stay at its address as long as the window can send show events.
 */
#include "app/fensterplatz.h"

#include <wx/display.h>
#include <wx/log.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "app/einstellungen.h"
#include "common/fenster_geometrie.h"

namespace {

Rechteck rechteck(const wxRect& r)
{
    return {r.x, r.y, r.width, r.height};
}

} // namespace

Fensterplatz::Fensterplatz(wxTopLevelWindow* fenster, const wxString& name, const wxSize& groesse, int versatz,
                           const std::vector<wxRect>& meiden)
    : fenster_(fenster), name_(name)
{
    std::optional<Rechteck> gespeichert;
    {
        wxLogNull still;
        const std::unique_ptr<wxConfigBase> e = einstellungen();
        Rechteck r;
        // All four values and a positive size, or nothing counts as stored.
        if (e->Read(name_ + "/X", &r.x) && e->Read(name_ + "/Y", &r.y) && e->Read(name_ + "/Breite", &r.breite) &&
            e->Read(name_ + "/Hoehe", &r.hoehe) && r.breite > 0 && r.hoehe > 0)
            gespeichert = r;
    }
    std::vector<Rechteck> schirme;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i)
        schirme.push_back(rechteck(wxDisplay(i).GetClientArea()));
    std::vector<Rechteck> frei_halten;
    for (const wxRect& m : meiden)
        frei_halten.push_back(rechteck(m));
    const wxWindow* haupt = fenster->GetParent();
    Rechteck r = fenster_platz(haupt ? rechteck(haupt->GetRect()) : Rechteck{}, schirme, groesse.x, groesse.y,
                               gespeichert, frei_halten);
    if (versatz) {
        const int i = wxDisplay::GetFromPoint(wxPoint(r.x, r.y));
        const wxRect schirm = wxDisplay(i == wxNOT_FOUND ? 0u : unsigned(i)).GetClientArea();
        // On a screen from 0 to 1919, a window 600 wide at 1300 with versatz 40 goes to min(1340,
        // 1320) = 1320. One wider than the screen starts at its left edge, as max() is applied
        // last.
        r.x = std::max(schirm.GetLeft(), std::min(r.x + versatz, schirm.GetRight() + 1 - r.breite));
        r.y = std::max(schirm.GetTop(), std::min(r.y + versatz, schirm.GetBottom() + 1 - r.hoehe));
    }
    fenster->SetSize(r.x, r.y, r.breite, r.hoehe);
    // Read back, as the window system may not grant exactly what was asked.
    gesetzt_ = fenster->GetRect();
    // Showing may still move or size it (its least size, the frame the
    // system draws around it): that is no place the user chose.
    fenster->Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown()) {
            angekommen();
            fenster_->CallAfter([this] { angekommen(); });
        }
    });
}

void Fensterplatz::angekommen()
{
    if (!fenster_->IsIconized() && !fenster_->IsMaximized())
        gesetzt_ = fenster_->GetRect();
}

void Fensterplatz::merken()
{
    const wxRect r = fenster_->GetRect();
    if (r == gesetzt_ || fenster_->IsIconized() || fenster_->IsMaximized())
        return;
    // A second call without another move then writes nothing.
    gesetzt_ = r;
    wxLogNull still;
    const std::unique_ptr<wxConfigBase> e = einstellungen();
    e->Write(name_ + "/X", r.x);
    e->Write(name_ + "/Y", r.y);
    e->Write(name_ + "/Breite", r.width);
    e->Write(name_ + "/Hoehe", r.height);
}
