#pragma once
// A row label's border: the toolkit's five lines. Every label of one size has
// the same border, and stroking antialiased lines costs more than copying
// their pixels: where it can (GTK), the border is drawn once and copied.
#include <wx/dc.h>
#include <wx/pen.h>

#include <memory>

// The toolkit's lines around `rect`, the outer one on the left when `aussen`.
inline void rahmen_linien(wxDC& dc, const wxRect& rect, bool aussen, const wxPen& schatten, const wxPen& licht)
{
    dc.SetPen(schatten);
    dc.DrawLine(rect.GetRight(), rect.GetTop(), rect.GetRight(), rect.GetBottom());
    dc.DrawLine(rect.GetLeft(), rect.GetBottom(), rect.GetRight() + 1, rect.GetBottom());
    const int ofs = aussen ? 1 : 0;
    if (aussen)
        dc.DrawLine(rect.GetLeft(), rect.GetTop(), rect.GetLeft(), rect.GetBottom());
    dc.SetPen(licht);
    dc.DrawLine(rect.GetLeft() + ofs, rect.GetTop(), rect.GetLeft() + ofs, rect.GetBottom());
    dc.DrawLine(rect.GetLeft() + ofs, rect.GetTop(), rect.GetRight(), rect.GetTop());
}

class Rahmen {
public:
    Rahmen();
    ~Rahmen();

    // Draws rahmen_linien on a background of `grund` (what lies under a
    // label: its window's background) with the same pixels.
    void zeichnen(wxDC& dc, const wxRect& rect, bool aussen, const wxColour& grund, const wxPen& schatten,
                  const wxPen& licht);

private:
    struct Daten;
    std::unique_ptr<Daten> d_;
};
