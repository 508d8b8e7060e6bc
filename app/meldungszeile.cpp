/*
 * Wraps a text to the window's width and draws the resulting lines, asking the parent for a new
 * layout when their number changes. SetLabel and a size event with a new width run umbrechen,
 * which refills zeilen_ and notes the width in breite_. DoGetBestSize turns the line count into a
 * height, and OnPaint draws the stored lines without measuring. So the wrapping has to come before
 * InvalidateBestSize and Layout.
 */
#include "app/meldungszeile.h"

#include <wx/dcclient.h>
#include <wx/stattext.h>
#include <wx/tokenzr.h>

#include <algorithm>

Meldungszeile::Meldungszeile(wxWindow* parent) : wxWindow(parent, wxID_ANY)
{
    InheritAttributes();
    // The toolkit took the window's focus flag while it was being made,
    // before AcceptsFocus() was this class's.
    SetCanFocus(false);
    // With this style nothing erases the background beforehand, so OnPaint has to clear the whole
    // area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &Meldungszeile::OnPaint, this);
    // Another theme: its look is asked again.
    Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
        event.Skip();
        aussehen_bekannt_ = false;
    });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        // The lines depend on the width alone. The size event that a changed height brings ends
        // here.
        if (GetClientSize().x == breite_)
            return;
        const size_t vorher = zeilen_.size();
        umbrechen();
        Refresh();
        // Grown or shrunk by a line: the window below gives or takes the room.
        if (zeilen_.size() != vorher)
            CallAfter([this] {
                // The toolkit caches the best size; without this Layout would work with the old
                // height.
                InvalidateBestSize();
                GetParent()->Layout();
            });
    });
}

wxVisualAttributes Meldungszeile::GetDefaultAttributes() const
{
    if (!aussehen_bekannt_) {
        aussehen_ = wxStaticText::GetClassDefaultAttributes();
        aussehen_bekannt_ = true;
    }
    return aussehen_;
}

void Meldungszeile::SetLabel(const wxString& text)
{
    if (text == text_)
        return;
    text_ = text;
    const size_t vorher = zeilen_.size();
    umbrechen();
    Refresh();
    if (zeilen_.size() != vorher) {
        InvalidateBestSize();
        GetParent()->Layout();
    }
}

// An empty text has no lines but still takes the height of one.
wxSize Meldungszeile::DoGetBestSize() const
{
    // Any width: the height follows from it.
    return wxSize(FromDIP(40), GetCharHeight() * int(std::max<size_t>(1, zeilen_.size())));
}

// Fills each line as far as it goes: "A · B · C" gives the parts "A ·", "B ·" and "C"; where only
// two fit, the lines are "A · B ·" and "C".
void Meldungszeile::umbrechen()
{
    breite_ = GetClientSize().x;
    zeilen_.clear();
    const int breite = std::max(1, breite_);
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    wxString zeile;
    // On the line, when it fits there.
    const auto anhaengen = [&](const wxString& stueck, const wxString& trenner) {
        const wxString neu = zeile.empty() ? stueck : zeile + trenner + stueck;
        if (dc.GetTextExtent(neu).x > breite)
            return false;
        zeile = neu;
        return true;
    };
    const auto umbruch = [&] {
        if (!zeile.empty())
            zeilen_.push_back(zeile);
        zeile.clear();
    };
    // The 0 turns off wxSplit's escape character, so the backslashes of a path stay.
    const wxArrayString teile = wxSplit(text_, L'\u00B7', 0);
    for (size_t i = 0; i < teile.size(); ++i) {
        // The separator stays at the end of the part before it.
        wxString teil = teile[i];
        teil.Trim(false).Trim(true);
        if (i + 1 < teile.size())
            teil += L" \u00B7";
        if (anhaengen(teil, " "))
            continue;
        umbruch();
        if (anhaengen(teil, " "))
            continue;
        for (const wxString& wort : wxSplit(teil, ' ', 0)) {
            if (anhaengen(wort, " "))
                continue;
            umbruch();
            if (anhaengen(wort, " "))
                continue;
            for (const wxUniChar c : wort)
                if (!anhaengen(wxString(c), "")) {
                    umbruch();
                    // Taken unmeasured, so a character wider than the line still gets one and none
                    // is lost.
                    zeile = wxString(c);
                }
        }
    }
    umbruch();
}

void Meldungszeile::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetBackground(GetParent()->GetBackgroundColour());
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    const int h = GetCharHeight();
    for (size_t i = 0; i < zeilen_.size(); ++i)
        dc.DrawText(zeilen_[i], 0, int(i) * h);
}
