#include "calllog/rahmen.h"

// GDI draws plain lines, as cheap as a copy: nothing to keep.
struct Rahmen::Daten {};

Rahmen::Rahmen() = default;

Rahmen::~Rahmen() = default;

void Rahmen::zeichnen(wxDC& dc, const wxRect& rect, bool aussen, const wxColour&, const wxPen& schatten,
                      const wxPen& licht)
{
    rahmen_linien(dc, rect, aussen, schatten, licht);
}
