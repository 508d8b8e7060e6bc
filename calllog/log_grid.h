#pragma once
// The log's grid. A display update that appends rows draws those rows
// rather than repainting every window of the grid.
#include <wx/grid.h>

#include <vector>

class LogGrid : public wxGrid {
public:
    using wxGrid::wxGrid;

    // Holds back repaints while rows are appended, until zeigen().
    void sammeln();
    // Draws the rows appended or changed since sammeln() and scrolls `zeile`
    // (if not negative) into view. Anything else that changed meanwhile (the
    // selection, the cursor, the focus, a column's width) repaints it all.
    void zeigen(int zeile);

private:
    // What a repaint of the visible rows depends on besides their texts.
    std::vector<int> stand() const;
    // Redraws rows from `ab` on, cells and labels.
    void zeilen_zeichnen(int ab);

    std::vector<int> vorher_;
    int zeilen_vorher_ = 0;
};
