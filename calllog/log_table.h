#pragma once
// The grid's view of the log rows: text and colour come from a compact store,
// so a log of millions of telegram rows costs 16 bytes a row.
#include <wx/grid.h>

#include "calllog/log_rows.h"

class LogTable : public wxGridTableBase {
public:
    LogTable();
    ~LogTable() override;

    LogRows& rows() { return rows_; }
    const LogRows& rows() const { return rows_; }
    // Tells the grid about rows that were added to rows() directly.
    void rows_appended(size_t n);
    // The first row whose text or colour changed, or that was added, since
    // the last call (SIZE_MAX: none).
    size_t take_first_changed();

    int GetNumberRows() override;
    int GetNumberCols() override;
    wxString GetValue(int row, int col) override;
    void SetValue(int row, int col, const wxString& value) override;
    bool IsEmptyCell(int row, int col) override;
    void Clear() override;
    bool AppendRows(size_t numRows = 1) override;
    wxString GetColLabelValue(int col) override;
    void SetColLabelValue(int col, const wxString& label) override;
    bool CanHaveAttributes() override { return true; }
    wxGridCellAttr* GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind) override;

private:
    LogRows rows_;
    wxString labels_[LogRows::COLS];
    wxGridCellAttr* red_;
    size_t changed_from_ = SIZE_MAX;
};
