#pragma once
// The log table's rows. A telegram row keeps what it is made of (16 bytes:
// time, signal strength, name number, address, status, call type, colour) and its four texts
// are rendered when asked for; a row of text (a connection row, a row loaded
// from a file) keeps its cells, one after the other, in a pool of large blocks
// (16 bytes and its text; the row holds the cell lengths unless one is long).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "calllog/telegram.h"
#include "common/speicher.h"

class LogRows {
public:
    static constexpr int COLS = 4;
    // What a row costs besides its text.
    static constexpr size_t row_bytes() { return sizeof(Row); }
    using Cells = std::array<std::string, COLS>;

    size_t size() const { return size_; }
    void append(size_t n = 1);
    std::string cell(size_t row, int col) const;
    // The cell's text; a row of text is looked at in place, a telegram row's
    // text is rendered into `platz`. Valid until the row or `platz` changes.
    std::string_view cell_view(size_t row, int col, std::string& platz) const;
    bool cell_empty(size_t row, int col) const;
    // All four cells.
    Cells cells(size_t row) const;
    void set_cell(size_t row, int col, const std::string& utf8);
    void set_cells(size_t row, const Cells& utf8);
    // Makes the row this telegram's, red when it is flagged.
    void set_telegram(size_t row, const Telegramm& t);
    bool red(size_t row) const { return row_at(row).flags & RED; }
    void set_red(size_t row) { row_at(row).flags |= RED; }
    // Blanks every cell; rows and their colours stay.
    void clear_texts();
    // How often the table was blanked: what was read of it before is gone.
    uint64_t clearings() const { return clearings_; }

    // Calls f(row, telegram) for each telegram row in [von, bis) from this
    // address, in order: one pass over the rows, no text made. Rows of text
    // (loaded from a file, connection rows, blanked ones) carry no telegram.
    template <class F>
    void telegrams_from(uint32_t adresse, size_t von, size_t bis, F&& f) const
    {
        for (size_t i = von; i < std::min(bis, size_);) {
            const Row* chunk = chunks_[i / CHUNK].get();
            const size_t ende = std::min(std::min(bis, size_), (i / CHUNK + 1) * CHUNK);
            for (size_t k = i % CHUNK; i < ende; ++i, ++k)
                if (chunk[k].length == adresse && !(chunk[k].flags & TEXT))
                    f(i, telegram_of(chunk[k]));
        }
    }

    // Calls f(row, telegram, red) for each row in [von, bis), in order, with
    // no text made; the telegram is null for a row of text.
    template <class F>
    void for_each_row(size_t von, size_t bis, F&& f) const
    {
        for (size_t i = von; i < std::min(bis, size_);) {
            const Row* chunk = chunks_[i / CHUNK].get();
            const size_t ende = std::min(std::min(bis, size_), (i / CHUNK + 1) * CHUNK);
            for (size_t k = i % CHUNK; i < ende; ++i, ++k) {
                const Row& r = chunk[k];
                if (r.flags & TEXT) {
                    f(i, static_cast<const Telegramm*>(nullptr), bool(r.flags & RED));
                } else {
                    const Telegramm t = telegram_of(r);
                    f(i, &t, bool(r.flags & RED));
                }
            }
        }
    }

private:
    static constexpr uint16_t TEXT = 0x8000, RED = 0x4000, NAME = 0x3FFF;

    struct Row {
        // A telegram's time shifted left by 8, its signal strength below;
        // where a text row's text starts in the pool. The address takes all
        // 32 bits, a time needs far fewer than 56.
        int64_t value = 0;
        uint32_t length = 0;   // a telegram's address; the length of a text row's text
        uint16_t flags = TEXT; // TEXT, RED and a telegram's name number
        uint8_t status = 0;
        uint8_t modus = 0;
    };
    static_assert(sizeof(Row) == 16, "a row must stay small");

    static uint32_t short_lengths(const Row& r);
    static void set_short_lengths(Row& r, uint32_t laengen);
    // A text row's cell, in place.
    std::string_view text_cell(const Row& r, int col) const;
    static Telegramm telegram_of(const Row& r)
    {
        Telegramm t;
        t.zeit = time_t(r.value >> 8);
        t.rssi = uint8_t(r.value & 0xFF);
        t.adresse = r.length;
        t.status = r.status;
        t.modus = r.modus;
        t.name = uint16_t(r.flags & NAME);
        return t;
    }

    // Rows lie in chunks that never move: the table grows without copying
    // what it holds, so an append never stalls nor doubles the memory.
    static constexpr size_t CHUNK = GROSSER_BLOCK / sizeof(Row);
    Row& row_at(size_t i) { return chunks_[i / CHUNK].get()[i % CHUNK]; }
    const Row& row_at(size_t i) const { return chunks_[i / CHUNK].get()[i % CHUNK]; }
    std::vector<std::unique_ptr<Row, BlockFreigabe>> chunks_;
    size_t size_ = 0;
    // Blocks of text that never move nor grow; a row's text lies in one block.
    struct Block {
        std::unique_ptr<char, BlockFreigabe> data;
        size_t size = 0, used = 0;
    };
    std::vector<Block> pool_;
    uint64_t clearings_ = 0;
};

// What a cell shows of its text: up to the first line break, at most
// `zeichen` characters (UTF-8 code points).
std::string_view sichtbarer_anfang(std::string_view text, size_t zeichen);
