#pragma once
// The log's grid. A display update that appends rows draws those rows and
// moves what the screen already shows, rather than repainting the window.
#include <wx/grid.h>

#include <vector>

class LogGrid : public wxGrid {
public:
    LogGrid(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);

    // Holds back repaints while rows are appended, until zeigen().
    void sammeln();
    // Draws the rows appended or changed since sammeln() and scrolls `zeile`
    // (if not negative) into view. Anything else that changed meanwhile (the
    // selection, the cursor, the focus, a column's width) repaints it all.
    void zeigen(int zeile);

    void ScrollWindow(int dx, int dy, const wxRect* rect) override;

private:
    // What a repaint of the visible rows depends on besides their texts.
    std::vector<int> stand() const;
    // Redraws rows from `ab` on, cells and labels.
    void zeilen_zeichnen(int ab);

    std::vector<int> vorher_;
    int zeilen_vorher_ = 0;
};

// From now on learns when another window covers part of `fenster`'s
// top-level window; call it before that is first shown.
void verdeckung_verfolgen(wxWindow& fenster);
// Moves the pixels `fenster` shows by dy where the screen holds them. False
// when it cannot (then the window must be drawn anew), e.g. while another
// window covers part of it.
bool pixel_schieben(wxWindow& fenster, int dy);
