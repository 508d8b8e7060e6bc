#pragma once
// How the log table is drawn: as the toolkit's own renderers draw it, but
// without measuring text on every repaint (a live log repaints all visible
// cells and labels many times a second) and without laying out more of a
// cell's text than it can show.
#include <wx/grid.h>
#include <wx/generic/gridctrl.h>
#include <wx/pen.h>

#include <string>
#include <string_view>

#include "calllog/log_rows.h"
#include "calllog/rahmen.h"
#include "calllog/texte.h"

// Draws a log cell from the rows: the first line of its text, at most
// SICHTBARE_ZEICHEN characters. The toolkit's renderer measures the whole text
// on every repaint, which a multi-megabyte cell turns into minutes. The log's
// cells are all left and top aligned.
class LogCellRenderer : public wxGridCellStringRenderer {
public:
    // More than the window, which cannot be resized, shows of one line.
    static constexpr size_t SICHTBARE_ZEICHEN = 500;

    explicit LogCellRenderer(const LogRows& rows) : rows_(rows) {}

    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override;
    wxSize GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col) override;
    wxGridCellRenderer* Clone() const override { return new LogCellRenderer(rows_); }

private:
    // The shown part of a cell's text, UTF-8; `platz` may hold it.
    std::string_view sichtbar(int row, int col, std::string& platz) const;

    const LogRows& rows_;
    Texte texte_;
};

// Draws a row label as the toolkit does, measuring each label text once,
// clipping only a text that may not fit and copying a border drawn once.
class LogRowLabelRenderer : public wxGridRowHeaderRendererDefault {
public:
    void DrawLabel(const wxGrid& grid, wxDC& dc, const wxString& value, const wxRect& rect, int horizAlign,
                   int vertAlign, int textOrientation) const override;
    void DrawBorder(const wxGrid& grid, wxDC& dc, wxRect& rect) const override;

private:
    mutable Texte texte_;
    mutable wxPen schatten_, licht_;
    mutable Rahmen rahmen_;
};

// Draws a column label's text as the row labels' are drawn; its border stays the toolkit's.
class LogColLabelRenderer : public wxGridColumnHeaderRendererDefault {
public:
    void DrawLabel(const wxGrid& grid, wxDC& dc, const wxString& value, const wxRect& rect, int horizAlign,
                   int vertAlign, int textOrientation) const override;

private:
    mutable Texte texte_;
};
