#pragma once
// The log's grid. A display update that appends rows draws those rows
// rather than repainting every window of the grid.
#include <wx/grid.h>

#include <array>
#include <vector>

#include "calllog/vorrat.h"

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

    // Keeps the pixels of the cells, the row labels and the column labels.
    void vorraete_binden();

    // A font's height in pixels, and a number that changes with the font
    // (another font of the same height draws other pixels). wxFont::
    // GetPixelSize makes a screen DC and measures a text at every call (about
    // 90 000 instructions), so it is asked again only for another font or
    // scale. The kept font holds its data, whose address then stands for it:
    // changing a font shared so gives it new data.
    struct Schrift {
        wxFont font;
        double skala = 0;
        int hoehe = 0;
        int nummer = 0;
    };
    const Schrift& schrift(const wxFont& font, Schrift& kenne) const;
    mutable std::array<Schrift, 2> schriften_;

    std::vector<int> vorher_;
    int zeilen_vorher_ = 0;

    // Per window: what an update since its last paint allows it to keep
    // (the rows before `ab`, all rows of `zeilen` moved), whether the user
    // scrolled it, and its state at its last paint.
    struct Fenster {
        Vorrat vorrat;
        bool erlaubt = false;
        bool gescrollt = false;
        int ab = 0;
        int zeilen = 0;
        std::vector<int> gemalt;
    };
    std::array<Fenster, 4> fenster_;
    bool gebunden_ = false;
};
