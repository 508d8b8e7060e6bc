#pragma once
// A line of text that wraps at its width instead of being cut, growing as
// many lines high as it needs: the overview's summary with its states and
// messages. It breaks between the parts that " · " separates first, then
// between words, and a word wider than the line (a path) anywhere.
#include <wx/window.h>

#include <vector>

class Meldungszeile : public wxWindow {
public:
    explicit Meldungszeile(wxWindow* parent);

    void SetLabel(const wxString& text) override;
    wxString GetLabel() const override { return text_; }
    // The lines as shown at its width.
    const std::vector<wxString>& zeilen() const { return zeilen_; }

    // The static text's look, asked of the toolkit once: on GTK each asking
    // makes a label widget, and the window's font and colours are asked for
    // at every paint, measure and device context.
    wxVisualAttributes GetDefaultAttributes() const override;
    // A label, as the static text it stands for: the focus goes past it to
    // the window below (the overview's list, which keys then move in).
    bool AcceptsFocus() const override { return false; }

private:
    wxSize DoGetBestSize() const override;
    void umbrechen();
    void OnPaint(wxPaintEvent& event);

    wxString text_;
    std::vector<wxString> zeilen_;
    int breite_ = -1;  // the width the lines were made for
    mutable wxVisualAttributes aussehen_;
    mutable bool aussehen_bekannt_ = false;
};
