#include "calllog/log_rows.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <limits>

void LogRows::append(size_t n)
{
    // Grow by half instead of doubling: at a million rows the slack of a
    // doubled array would cost as much as the texts themselves.
    if (rows_.size() + n > rows_.capacity())
        rows_.reserve(std::max(rows_.size() + n, rows_.capacity() + rows_.capacity() / 2));
    rows_.resize(rows_.size() + n);
}

std::string_view LogRows::cell_view(size_t row, int col) const
{
    assert(row < rows_.size() && col >= 0 && col < COLS);
    const Row& r = rows_[row];
    const size_t begin = col == 0 ? 0 : r.end[col - 1];
    const size_t end = col == COLS - 1 ? r.text.size() : r.end[col];
    return std::string_view(r.text).substr(begin, end - begin);
}

void LogRows::set_cell(size_t row, int col, const std::string& utf8)
{
    assert(row < rows_.size() && col >= 0 && col < COLS);
    Row& r = rows_[row];
    const size_t begin = col == 0 ? 0 : r.end[col - 1];
    const size_t end = col == COLS - 1 ? r.text.size() : r.end[col];
    const size_t size = r.text.size() - (end - begin) + utf8.size();
    assert(size <= std::numeric_limits<uint32_t>::max());

    // Built at its exact size: a string grown in place keeps up to twice
    // the memory it needs.
    std::string text;
    text.reserve(size);
    text.append(r.text, 0, begin).append(utf8).append(r.text, end, std::string::npos);
    r.text.swap(text);
    for (int c = col; c < COLS - 1; ++c)
        r.end[c] = static_cast<uint32_t>(r.end[c] - (end - begin) + utf8.size());
}

void LogRows::clear_texts()
{
    for (Row& r : rows_) {
        // Swapping with an empty string hands the old buffer back.
        std::string().swap(r.text);
        std::fill(std::begin(r.end), std::end(r.end), 0u);
    }
}

std::string_view sichtbarer_anfang(std::string_view text, size_t zeichen)
{
    size_t i = 0, n = 0;
    for (; i < text.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b == '\r' || b == '\n')
            break;
        // Every byte but a continuation byte (10xxxxxx) starts a character.
        if ((b & 0xC0) != 0x80 && n++ == zeichen)
            break;
    }
    return text.substr(0, i);
}
