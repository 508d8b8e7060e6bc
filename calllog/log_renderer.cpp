#include "calllog/log_renderer.h"

#include <wx/dc.h>
#include <wx/settings.h>

namespace {

// Sets the DC's font unless it already has this one. Fonts are compared as the
// same object: comparing two copies of one font costs more than setting it.
void font_setzen(wxDC& dc, const wxFont& font)
{
    if (dc.GetFont().GetRefData() != font.GetRefData())
        dc.SetFont(font);
}

// Sets what the toolkit's SetTextColoursAndFont sets, the text's font and
// colour only where they differ from the DC's: a DC makes a new font for
// either, which cost a fifth of a cell, and the cells share them.
void text_farben(const wxGrid& grid, const wxGridCellAttr& attr, wxDC& dc, bool isSelected)
{
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    wxColour hinten, vorn;
    if (!grid.IsThisEnabled()) {
        hinten = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
        vorn = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    } else if (isSelected) {
        hinten = grid.HasFocus() ? grid.GetSelectionBackground() : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
        vorn = grid.GetSelectionForeground();
    } else {
        hinten = attr.GetBackgroundColour();
        vorn = attr.GetTextColour();
    }
    dc.SetTextBackground(hinten);
    if (dc.GetTextForeground() != vorn)
        dc.SetTextForeground(vorn);
    font_setzen(dc, attr.GetFont());
}

} // namespace

std::string_view LogCellRenderer::sichtbar(int row, int col, std::string& platz) const
{
    return sichtbarer_anfang(rows_.cell_view(size_t(row), col, platz), SICHTBARE_ZEICHEN);
}

wxSize LogCellRenderer::GetBestSize(wxGrid&, wxGridCellAttr& attr, wxDC& dc, int row, int col)
{
    std::string platz;
    const std::string_view text = sichtbar(row, col, platz);
    return DoGetBestSize(attr, dc, wxString::FromUTF8(text.data(), text.size()));
}

void LogCellRenderer::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rectCell, int row,
                           int col, bool isSelected)
{
    // The background only.
    wxGridCellRenderer::Draw(grid, attr, dc, rectCell, row, col, isSelected);
    std::string platz;
    const std::string_view text = sichtbar(row, col, platz);
    if (text.empty())
        return;
    // Where the toolkit puts left and top aligned text: one pixel in. Only a
    // text that may not fit is clipped; clipping costs a third of the drawing.
    // The box of a text may reach one pixel further down than the cell's
    // inside: onto the grid line, which is drawn after the cells.
    const auto zeichnen = [&](const wxRect& rect) {
        const wxSize groesse = texte_.messen(dc, text);
        if (groesse.x + 3 <= rect.width && groesse.y <= rect.height) {
            texte_.zeichnen(dc, text, rect.x + 1, rect.y + 1);
            return;
        }
        wxDCClipper clip(dc, rect);
        texte_.zeichnen(dc, text, rect.x + 1, rect.y + 1);
    };
    wxRect rect = rectCell;
    rect.Inflate(-1);

    // As with the toolkit's renderer, a text too wide for its cell runs on
    // into the empty cells to its right, and one pixel further.
    const int cols = grid.GetNumberCols();
    if (attr.CanOverflow() && (col + 1 == cols || rows_.cell_empty(size_t(row), col + 1))) {
        font_setzen(dc, attr.GetFont());
        const int breite = texte_.messen(dc, text).x;
        if (breite > rectCell.width) {
            wxRect weit = rect;
            int letzte = col;
            while (letzte + 1 < cols && weit.width < breite && rows_.cell_empty(size_t(row), letzte + 1))
                weit.width += grid.GetColSize(++letzte);
            wxRect clip = weit;
            clip.x += rectCell.width;
            for (int c = col + 1; c <= letzte; ++c) {
                // The neighbour's background first, then this text over it.
                grid.DrawCell(dc, wxGridCellCoords(row, c));
                clip.width = grid.GetColSize(c) - 1;
                wxDCClipper clipper(dc, clip);
                text_farben(grid, attr, dc, grid.IsInSelection(row, c));
                zeichnen(weit);
                clip.x += grid.GetColSize(c) - 1;
            }
            rect.width++;
        }
    }
    text_farben(grid, attr, dc, isSelected);
    zeichnen(rect);
}

namespace {

// Draws a label's text as the toolkit does for either kind of label, from a
// kept layout, and clips it only if it may not fit. False for what stays the
// toolkit's: a disabled grid's shadowed labels, vertical ones and several lines.
bool beschriftung_zeichnen(const wxGrid& grid, wxDC& dc, Texte& texte, const wxString& value, const wxRect& rect,
                           int horizAlign, int vertAlign, int textOrientation)
{
    if (!grid.IsEnabled() || textOrientation != wxHORIZONTAL || value.find('\n') != wxString::npos)
        return false;
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // Each makes the DC a new font: only when it changes.
    font_setzen(dc, grid.GetLabelFont());
    if (dc.GetTextForeground() != grid.GetLabelTextColour())
        dc.SetTextForeground(grid.GetLabelTextColour());
    const std::string text = value.utf8_string();
    const wxSize groesse = texte.messen(dc, text);
    // The toolkit's places, with its one pixel of margin.
    const int x = horizAlign == wxALIGN_CENTRE  ? rect.x + (rect.width - groesse.x) / 2
                  : horizAlign == wxALIGN_RIGHT ? rect.x + rect.width - groesse.x - 1
                                                : rect.x + 1;
    const int y = vertAlign == wxALIGN_CENTRE   ? rect.y + (rect.height - groesse.y) / 2
                  : vertAlign == wxALIGN_BOTTOM ? rect.y + rect.height - groesse.y - 1
                                                : rect.y + 1;
    if (x >= rect.x && y >= rect.y && x + groesse.x <= rect.GetRight() + 1 && y + groesse.y <= rect.GetBottom() + 1) {
        texte.zeichnen(dc, text, x, y);
        return true;
    }
    wxDCClipper clip(dc, rect);
    texte.zeichnen(dc, text, x, y);
    return true;
}

} // namespace

void LogRowLabelRenderer::DrawLabel(const wxGrid& grid, wxDC& dc, const wxString& value, const wxRect& rect,
                                    int horizAlign, int vertAlign, int textOrientation) const
{
    if (!beschriftung_zeichnen(grid, dc, texte_, value, rect, horizAlign, vertAlign, textOrientation))
        wxGridRowHeaderRendererDefault::DrawLabel(grid, dc, value, rect, horizAlign, vertAlign, textOrientation);
}

void LogColLabelRenderer::DrawLabel(const wxGrid& grid, wxDC& dc, const wxString& value, const wxRect& rect,
                                    int horizAlign, int vertAlign, int textOrientation) const
{
    // The column labels are painted again whenever an update scrolls.
    if (!beschriftung_zeichnen(grid, dc, texte_, value, rect, horizAlign, vertAlign, textOrientation))
        wxGridColumnHeaderRendererDefault::DrawLabel(grid, dc, value, rect, horizAlign, vertAlign, textOrientation);
}

void LogRowLabelRenderer::DrawBorder(const wxGrid& grid, wxDC& dc, wxRect& rect) const
{
    // The toolkit's lines, in the system's colours looked up once: the
    // lookup costs more than the lines.
    if (!schatten_.IsOk()) {
        schatten_ = wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_3DSHADOW));
        licht_ = wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT));
    }
    // The outer border only where the grid has none, as the toolkit does.
    const bool aussen = grid.GetBorder() == wxBORDER_NONE;
    rahmen_.zeichnen(dc, rect, aussen, grid.GetGridRowLabelWindow()->GetBackgroundColour(), schatten_, licht_);
    rect.Deflate(aussen ? 2 : 1);
}
