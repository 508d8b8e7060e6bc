#pragma once
// Texts that are drawn again and again: a log row's cells and label are drawn
// at every update while the row scrolls through the window. Where laying a
// text out costs most of drawing it (GTK), each text is laid out once and kept
// while it is drawn lately.
#include <wx/dc.h>

#include <memory>
#include <string_view>

class Texte {
public:
    Texte();
    ~Texte();

    // The size of a UTF-8 text in the DC's current font, as GetTextExtent gives it.
    wxSize messen(wxDC& dc, std::string_view text);
    // Draws it at (x, y) in the DC's font and text colour, as DrawText does
    // with a transparent background.
    void zeichnen(wxDC& dc, std::string_view text, int x, int y);

private:
    struct Daten;
    std::unique_ptr<Daten> d_;
};
