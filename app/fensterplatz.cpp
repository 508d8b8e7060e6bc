/*
 * Places a secondary window on construction, from its stored rectangle, its parent and the
 * screens, and writes the rectangle back when merken() finds it changed.
 */
#include "app/fensterplatz.h"

#include <wx/display.h>
#include <wx/log.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "app/einstellungen.h"
#include "common/fenster_platz.h"

namespace {

Rechteck rechteck(const wxRect& r)
{
    return {r.x, r.y, r.width, r.height};
}

} // namespace

Fensterplatz::Fensterplatz(wxTopLevelWindow* fenster, const wxString& name, const wxSize& groesse, int versatz)
    : fenster_(fenster), name_(name)
{
    std::optional<Rechteck> gespeichert;
    {
        wxLogNull still;
        const std::unique_ptr<wxConfigBase> e = einstellungen();
        Rechteck r;
        // All four values must be present and the size positive; a partial entry counts as nothing
        // stored.
        if (e->Read(name_ + "/X", &r.x) && e->Read(name_ + "/Y", &r.y) && e->Read(name_ + "/Breite", &r.breite) &&
            e->Read(name_ + "/Hoehe", &r.hoehe) && r.breite > 0 && r.hoehe > 0)
            gespeichert = r;
    }
    std::vector<Rechteck> schirme;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i)
        schirme.push_back(rechteck(wxDisplay(i).GetClientArea()));
    const wxWindow* haupt = fenster->GetParent();
    Rechteck r = fenster_platz(haupt ? rechteck(haupt->GetRect()) : Rechteck{}, schirme, groesse.x, groesse.y,
                               gespeichert);
    if (versatz) {
        const int i = wxDisplay::GetFromPoint(wxPoint(r.x, r.y));
        const wxRect schirm = wxDisplay(i == wxNOT_FOUND ? 0u : unsigned(i)).GetClientArea();
        // Keeps the right edge on screen: with pixels 0 to 1919 and width 800, x 1100 plus 40
        // becomes 1120, not 1140. For a window wider than the screen the outer max wins, so its
        // left edge stays visible.
        r.x = std::max(schirm.GetLeft(), std::min(r.x + versatz, schirm.GetRight() + 1 - r.breite));
        r.y = std::max(schirm.GetTop(), std::min(r.y + versatz, schirm.GetBottom() + 1 - r.hoehe));
    }
    fenster->SetSize(r.x, r.y, r.breite, r.hoehe);
    // Read back from the window, so that merken() compares like with like.
    gesetzt_ = fenster->GetRect();
}

void Fensterplatz::merken()
{
    const wxRect r = fenster_->GetRect();
    // A minimized or maximized rectangle is not stored; the previous entry stays.
    if (r == gesetzt_ || fenster_->IsIconized() || fenster_->IsMaximized())
        return;
    gesetzt_ = r;
    wxLogNull still;
    const std::unique_ptr<wxConfigBase> e = einstellungen();
    e->Write(name_ + "/X", r.x);
    e->Write(name_ + "/Y", r.y);
    e->Write(name_ + "/Breite", r.width);
    e->Write(name_ + "/Hoehe", r.height);
}
