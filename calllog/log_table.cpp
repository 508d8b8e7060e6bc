/*
 * Feeds a wxGrid from the row store: cell text and row colour are worked out from rows_ when the
 * grid asks. Edits, clearing and appends lower changed_from_ to the first row touched, which
 * take_first_changed hands out and resets. Rows put into the store directly must be followed by
 * rows_appended, or the grid does not learn of them.
 */
#include "calllog/log_table.h"

#include "calllog/log_renderer.h"

#include <algorithm>
#include <utility>

namespace {

class LogAttrProvider : public wxGridCellAttrProvider {
public:
    const wxGridRowHeaderRenderer& GetRowHeaderRenderer(int) override { return zeilenkopf_; }
    const wxGridColumnHeaderRenderer& GetColumnHeaderRenderer(int) override { return spaltenkopf_; }

private:
    LogRowLabelRenderer zeilenkopf_;
    LogColLabelRenderer spaltenkopf_;
};

} // namespace

LogTable::LogTable() : red_(new wxGridCellAttr)
{
    red_->SetTextColour(*wxRED);
    // The base class takes ownership of the provider and deletes it.
    SetAttrProvider(new LogAttrProvider);
}

LogTable::~LogTable()
{
    red_->DecRef();
}

int LogTable::GetNumberRows()
{
    return int(rows_.size());
}

int LogTable::GetNumberCols()
{
    return LogRows::COLS;
}

wxString LogTable::GetValue(int row, int col)
{
    // The returned view may point into platz, so platz has to outlive the conversion.
    std::string platz;
    const std::string_view text = rows_.cell_view(size_t(row), col, platz);
    return wxString::FromUTF8(text.data(), text.size());
}

void LogTable::SetValue(int row, int col, const wxString& value)
{
    const wxScopedCharBuffer utf8 = value.utf8_str();
    rows_.set_cell(size_t(row), col, std::string(utf8.data(), utf8.length()));
    changed_from_ = std::min(changed_from_, size_t(row));
}

bool LogTable::IsEmptyCell(int row, int col)
{
    return rows_.cell_empty(size_t(row), col);
}

void LogTable::Clear()
{
    rows_.clear_texts();
    changed_from_ = 0;
}

bool LogTable::AppendRows(size_t numRows)
{
    rows_.append(numRows);
    rows_appended(numRows);
    return true;
}

void LogTable::rows_appended(size_t n)
{
    // The new rows are already counted here: 13 rows after adding 3 give 10 as the first changed
    // one.
    changed_from_ = std::min(changed_from_, rows_.size() - n);
    if (GetView() && n) {
        wxGridTableMessage msg(this, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, int(n));
        GetView()->ProcessTableMessage(msg);
    }
}

size_t LogTable::take_first_changed()
{
    return std::exchange(changed_from_, SIZE_MAX);
}

wxString LogTable::GetColLabelValue(int col)
{
    return labels_[col];
}

void LogTable::SetColLabelValue(int col, const wxString& label)
{
    labels_[col] = label;
}

wxGridCellAttr* LogTable::GetAttr(int row, int, wxGridCellAttr::wxAttrKind)
{
    if (row < 0 || size_t(row) >= rows_.size() || !rows_.red(size_t(row)))
        return nullptr;
    // The caller releases what it gets, so each hand-out of the shared attribute needs its own
    // reference.
    red_->IncRef();
    return red_;
}
