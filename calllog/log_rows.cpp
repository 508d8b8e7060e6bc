#include "calllog/log_rows.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// A text row keeps the lengths of its first three cells in the bits a
// telegram's name number, status and call type use, ten bits each; a cell of
// LANG bytes or more puts all three in front of the cells instead.
constexpr uint32_t LANG = 0x3FF;

// Cell lengths in front of a text row's cells, each in 7-bit groups, low
// first; the fourth cell runs to the end.
void laenge_schreiben(std::string& out, size_t n)
{
    // A length of 0 still writes one byte, as the reader takes at least one per cell. 1500 becomes
    // 0xDC 0x0B: its low seven bits, 0x5C, with the top bit set because more follows, then 11.
    do {
        out += char((n & 0x7F) | (n > 0x7F ? 0x80 : 0));
        n >>= 7;
    } while (n);
}

size_t laenge_lesen(const char*& p)
{
    size_t n = 0;
    for (int shift = 0;; shift += 7) {
        const unsigned char b = static_cast<unsigned char>(*p++);
        n |= size_t(b & 0x7F) << shift;
        if (!(b & 0x80))
            return n;
    }
}

} // namespace

void LogRows::append(size_t n)
{
    size_ += n;
    while (chunks_.size() * CHUNK < size_) {
        Row* chunk = static_cast<Row*>(block_holen(CHUNK * sizeof(Row)));
        // Runs Row's member initialisers, so a new row starts as a blank text row.
        std::uninitialized_default_construct_n(chunk, CHUNK);
        chunks_.emplace_back(chunk);
    }
}

uint32_t LogRows::short_lengths(const Row& r)
{
    return uint32_t(r.flags & NAME) | uint32_t(r.status) << 14 | uint32_t(r.modus) << 22;
}

void LogRows::set_short_lengths(Row& r, uint32_t laengen)
{
    r.flags = uint16_t((r.flags & ~NAME) | (laengen & NAME));
    r.status = uint8_t(laengen >> 14);
    r.modus = uint8_t(laengen >> 22);
}

std::string_view LogRows::text_cell(const Row& r, int col) const
{
    if (r.length == 0)
        return {};
    const Block& block = pool_[size_t(r.value) >> 32];
    const char* p = block.data.get() + (size_t(r.value) & 0xFFFFFFFF);
    const char* const ende = p + r.length;
    size_t laengen[COLS - 1];
    const uint32_t kurz = short_lengths(r);
    for (size_t c = 0; c < COLS - 1; ++c)
        laengen[c] = (kurz & LANG) == LANG ? laenge_lesen(p) : kurz >> (10 * c) & LANG;
    for (int c = 0; c < col; ++c)
        p += laengen[c];
    return std::string_view(p, col == COLS - 1 ? size_t(ende - p) : laengen[col]);
}

std::string_view LogRows::cell_view(size_t row, int col, std::string& platz) const
{
    assert(row < size_ && col >= 0 && col < COLS);
    const Row& r = row_at(row);
    if (r.flags & TEXT)
        return text_cell(r, col);
    return zelle_text(telegram_of(r), col, platz);
}

std::string LogRows::cell(size_t row, int col) const
{
    std::string platz;
    return std::string(cell_view(row, col, platz));
}

bool LogRows::cell_empty(size_t row, int col) const
{
    // A telegram row has text in every cell.
    const Row& r = row_at(row);
    return (r.flags & TEXT) && text_cell(r, col).empty();
}

LogRows::Cells LogRows::cells(size_t row) const
{
    const Row& r = row_at(row);
    if (!(r.flags & TEXT))
        return zellen_texte(telegram_of(r));
    Cells z;
    for (int c = 0; c < COLS; ++c)
        z[size_t(c)] = std::string(text_cell(r, c));
    return z;
}

void LogRows::set_cell(size_t row, int col, const std::string& utf8)
{
    Cells z = cells(row);
    z[size_t(col)] = utf8;
    set_cells(row, z);
}

void LogRows::set_cells(size_t row, const Cells& utf8)
{
    assert(row < size_);
    Row& r = row_at(row);
    r.flags = uint16_t(TEXT | (r.flags & RED));
    r.value = 0;
    r.length = 0;
    r.status = r.modus = 0;
    uint32_t kurz = 0;
    bool lang = false;
    size_t text = 0;
    for (int c = 0; c < COLS; ++c) {
        const size_t n = utf8[size_t(c)].size();
        if (c < COLS - 1) {
            kurz |= uint32_t(std::min<size_t>(n, LANG)) << (10 * c);
            lang = lang || n >= LANG;
        }
        text += n;
    }
    if (text == 0)
        return;
    std::string kopf;
    if (lang) {
        kurz = LANG;
        for (int c = 0; c < COLS - 1; ++c)
            laenge_schreiben(kopf, utf8[size_t(c)].size());
    }
    set_short_lengths(r, kurz);
    const size_t laenge = kopf.size() + text;
    assert(laenge <= std::numeric_limits<uint32_t>::max());
    if (pool_.empty() || pool_.back().size - pool_.back().used < laenge) {
        // Only the newest block is not yet full.
        Block block;
        block.size = (laenge + GROSSER_BLOCK - 1) / GROSSER_BLOCK * GROSSER_BLOCK;
        block.data.reset(static_cast<char*>(block_holen(block.size)));
        pool_.push_back(std::move(block));
    }
    Block& block = pool_.back();
    char* p = block.data.get() + block.used;
    r.value = int64_t((pool_.size() - 1) << 32 | block.used);
    r.length = uint32_t(laenge);
    std::memcpy(p, kopf.data(), kopf.size());
    p += kopf.size();
    for (const std::string& zelle : utf8) {
        std::memcpy(p, zelle.data(), zelle.size());
        p += zelle.size();
    }
    block.used += laenge;
}

void LogRows::set_telegram(size_t row, const Telegramm& t)
{
    Row& r = row_at(row);
    r.value = int64_t(uint64_t(t.zeit) << 8 | t.rssi);
    r.length = t.adresse;
    r.status = t.status;
    r.modus = t.modus;
    r.flags = uint16_t((t.name & NAME) | (r.flags & RED) | (t.rot() ? RED : 0));
}

void LogRows::clear_texts()
{
    for (size_t i = 0; i < size_; ++i) {
        Row& r = row_at(i);
        r.flags = uint16_t(TEXT | (r.flags & RED));
        r.value = 0;
        r.length = 0;
        r.status = r.modus = 0;
    }
    // Handed back at once, not kept as slack.
    std::vector<Block>().swap(pool_);
    ++clearings_;
}

// The cut falls where the first character too many starts, so it splits none: "aäb" with a limit
// of 2 gives three bytes, the a and both of the ä.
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
