#include "calllog/log_grid.h"

#include <algorithm>

#include "calllog/log_table.h"

void LogGrid::sammeln()
{
    vorraete_binden();
    if (GetBatchCount() == 0) {
        vorher_ = stand();
        zeilen_vorher_ = GetNumberRows();
    }
    BeginBatch();
}

void LogGrid::zeigen(int zeile)
{
    LogTable* table = static_cast<LogTable*>(GetTable());
    const size_t geaendert = table->take_first_changed();
    // Nested in another batch, or the window changed otherwise: as the toolkit does it.
    if (GetBatchCount() != 1 || stand() != vorher_) {
        for (Fenster& f : fenster_)
            f.erlaubt = false;
        EndBatch();
        if (zeile >= 0)
            MakeCellVisible(zeile, 0);
        return;
    }
    // EndBatch() would repaint every window of the grid.
    m_batchCount = 0;
    CalcDimensions();
    if (zeile >= 0)
        MakeCellVisible(zeile, 0);
    const int ab = int(std::min(geaendert, size_t(zeilen_vorher_)));
    for (Fenster& f : fenster_) {
        f.ab = f.erlaubt ? std::min(f.ab, ab) : ab;
        f.erlaubt = true;
        f.zeilen = GetNumberRows();
    }
    zeilen_zeichnen(ab);
}

void LogGrid::vorraete_binden()
{
    if (gebunden_)
        return;
    gebunden_ = true;
    const auto oben = [this] {
        int y = 0;
        CalcUnscrolledPosition(0, 0, nullptr, &y);
        return y;
    };
    // Cells and row labels: the rows from `ab` on and what scrolled in.
    const auto zeilen = [this](Fenster& f, wxWindow* fenster, int verschoben, wxRegion& neu) {
        std::vector<int> jetzt = stand();
        const bool erlaubt = f.erlaubt && !f.gescrollt && jetzt == f.gemalt && f.zeilen == GetNumberRows();
        // What the toolkit drew when the user scrolled may differ from a
        // whole repaint (a row label after a page up): the next update
        // repaints all, as it did.
        f.gescrollt = verschoben != 0 && !f.erlaubt;
        f.erlaubt = false;
        f.gemalt = std::move(jetzt);
        if (!erlaubt)
            return false;
        const wxSize groesse = fenster->GetClientSize();
        // The toolkit starts the column lines at the window's top with an
        // antialiased end: the top pixel row as a whole repaint draws it.
        if (verschoben != 0)
            neu.Union(0, 0, groesse.x, 1);
        if (verschoben > 0)
            neu.Union(0, groesse.y - verschoben, groesse.x, verschoben);
        else if (verschoben < 0)
            neu.Union(0, 0, groesse.x, -verschoben);
        // A row the window's edge cut at the last paint (a connection row
        // appended without scrolling) is drawn whole once it moves into
        // view: drawn cut, its label's text and first pixel come out a shade
        // darker than a whole repaint draws them.
        if (verschoben != 0) {
            int y = 0;
            CalcUnscrolledPosition(0, 0, nullptr, &y);
            const int kante = verschoben > 0 ? y - verschoben + groesse.y : y - verschoben;
            const int r = YToRow(verschoben > 0 ? kante - 1 : kante);
            if (r != wxNOT_FOUND && GetRowTop(r) < kante && GetRowBottom(r) > kante) {
                CalcScrolledPosition(0, GetRowTop(r), nullptr, &y);
                neu.Union(0, y, groesse.x, GetRowHeight(r));
            }
        }
        if (f.ab < GetNumberRows()) {
            int y = 0;
            CalcScrolledPosition(0, GetRowTop(f.ab), nullptr, &y);
            y = std::max(y, 0);
            if (y < groesse.y)
                neu.Union(0, y, groesse.x, groesse.y - y);
        }
        return true;
    };
    fenster_[0].vorrat.binden(GetGridWindow(), oben, [this, zeilen](int verschoben, wxRegion& neu) {
        return zeilen(fenster_[0], GetGridWindow(), verschoben, neu);
    });
    fenster_[1].vorrat.binden(GetGridRowLabelWindow(), oben, [this, zeilen](int verschoben, wxRegion& neu) {
        return zeilen(fenster_[1], GetGridRowLabelWindow(), verschoben, neu);
    });
    // The column labels and the corner do not change with the rows.
    const auto fest = [this](Fenster& f) {
        std::vector<int> jetzt = stand();
        const bool erlaubt = f.erlaubt && jetzt == f.gemalt;
        f.erlaubt = false;
        f.gemalt = std::move(jetzt);
        return erlaubt;
    };
    fenster_[2].vorrat.binden(GetGridColLabelWindow(), [] { return 0; },
                              [this, fest](int, wxRegion&) { return fest(fenster_[2]); });
    fenster_[3].vorrat.binden(GetGridCornerLabelWindow(), [] { return 0; },
                              [this, fest](int, wxRegion&) { return fest(fenster_[3]); });
}

void LogGrid::zeilen_zeichnen(int ab)
{
    if (ab >= GetNumberRows() || !IsShownOnScreen())
        return;
    int oben = 0;
    CalcScrolledPosition(0, GetRowTop(ab), nullptr, &oben);
    const int unten = GetRowBottom(GetNumberRows() - 1);
    int y = 0;
    CalcScrolledPosition(0, unten, nullptr, &y);
    for (wxWindow* fenster : {GetGridWindow(), GetGridRowLabelWindow()})
        fenster->RefreshRect(wxRect(0, oben, fenster->GetClientSize().x, y - oben), false);
}

std::vector<int> LogGrid::stand() const
{
    std::vector<int> s{GetGridCursorRow(), GetGridCursorCol(), GetRowLabelSize(), GetColLabelSize(),
                       IsEnabled(), wxWindow::FindFocus() == GetGridWindow(), GetGridWindow()->GetClientSize().x,
                       GetGridWindow()->GetClientSize().y, GetDefaultRowSize(),
                       schrift(GetDefaultCellFont(), schriften_[0]).hoehe, schriften_[0].nummer,
                       schrift(GetLabelFont(), schriften_[1]).hoehe, schriften_[1].nummer};
    int x = 0;
    GetViewStart(&x, nullptr);
    s.push_back(x);
    for (int c = 0; c < GetNumberCols(); ++c)
        s.push_back(GetColSize(c));
    for (const wxGridBlockCoords& block : GetSelectedBlocks()) {
        s.push_back(block.GetTopRow());
        s.push_back(block.GetLeftCol());
        s.push_back(block.GetBottomRow());
        s.push_back(block.GetRightCol());
    }
    return s;
}

const LogGrid::Schrift& LogGrid::schrift(const wxFont& font, Schrift& kenne) const
{
    const double skala = GetDPIScaleFactor();
    if (!kenne.font.IsOk() || kenne.font.GetRefData() != font.GetRefData() || kenne.skala != skala) {
        kenne.font = font;
        kenne.skala = skala;
        kenne.hoehe = font.GetPixelSize().y;
        ++kenne.nummer;
    }
    return kenne;
}
