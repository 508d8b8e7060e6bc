#include "calllog/log_grid.h"

#include <algorithm>

#include "calllog/log_table.h"

void LogGrid::sammeln()
{
    if (GetBatchCount() == 0) {
        vorher_ = stand();
        zeilen_vorher_ = GetNumberRows();
    }
    BeginBatch();
}

void LogGrid::zeigen(int zeile)
{
    LogTable* table = static_cast<LogTable*>(GetTable());
    const size_t geaendert = table->geaenderte_zeilen_nehmen();
    // Nested in another batch, or the window changed otherwise: as the toolkit does it.
    if (GetBatchCount() != 1 || stand() != vorher_) {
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
    zeilen_zeichnen(int(std::min(geaendert, size_t(zeilen_vorher_))));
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
                       GetGridWindow()->GetClientSize().y};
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
