#pragma once
// The log table's rows: four UTF-8 cells and a red flag each, stored compactly
// so that a long session does not cost the memory of a full grid table.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class LogRows {
public:
    static constexpr int COLS = 4;

    size_t size() const { return rows_.size(); }
    void append(size_t n = 1);
    std::string cell(size_t row, int col) const { return std::string(cell_view(row, col)); }
    // The cell's text without a copy; valid until the row changes.
    std::string_view cell_view(size_t row, int col) const;
    void set_cell(size_t row, int col, const std::string& utf8);
    bool red(size_t row) const { return rows_[row].red; }
    void set_red(size_t row) { rows_[row].red = true; }
    // Blanks every cell; rows and their colours stay.
    void clear_texts();

private:
    struct Row {
        std::string text;     // the four cells, one after the other
        uint32_t end[3] = {}; // where cells 0, 1 and 2 end in text
        bool red = false;
    };
    std::vector<Row> rows_;
};

// What a cell shows of its text: up to the first line break, at most
// `zeichen` characters (UTF-8 code points).
std::string_view sichtbarer_anfang(std::string_view text, size_t zeichen);
