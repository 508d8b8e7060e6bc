#include "calllog/logfile.h"

#include <cstdint>
#include <cstdio>

#include "common/cp1252.h"
#include "common/textfile.h"

std::string log_record_text(const LogRecord& cells)
{
    std::string out;
    for (size_t i = 0; i < cells.size(); ++i) {
        out += i == 0 ? "\"" : "\",\"";
        for (char c : cells[i]) {
            // A quote is doubled, so text without quotes is written as before.
            if (c == '"')
                out += '"';
            out += c;
        }
    }
    out += "\"\r";
    return out;
}

bool log_speichern(const Pfad& path, size_t count,
                   const std::function<LogRecord(size_t)>& get)
{
    // Records go out in pieces of about 64 KiB, never the whole log at once.
    size_t row = 0;
    return text_schreiben_stueckweise(path, [&](std::string& stueck) {
        while (row < count && stueck.size() < 65536)
            stueck += log_record_text(get(row++));
        return row < count;
    });
}

namespace {

bool record_ende(char c)
{
    return c == '\r' || c == '\n';
}

// Whether the text is exactly what our writer produces: records of four
// quoted cells with every quote inside doubled.
bool wie_geschrieben(const std::string& text)
{
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        for (int field = 0; field < 4; ++field) {
            if (i >= n || text[i] != '"')
                return false;
            for (++i;; ++i) {
                if (i >= n)
                    return false;
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"')
                        ++i;
                    else
                        break;
                }
            }
            ++i;
            if (field < 3 && (i >= n || text[i++] != ','))
                return false;
        }
        if (i < n && !record_ende(text[i]))
            return false;
        i += i + 1 < n && text[i] == '\r' && text[i + 1] == '\n' ? 2 : 1;
    }
    return true;
}

} // namespace

void log_parsen(const std::string& text, const std::function<void(LogRecord&&)>& record)
{
    // Our own files are read by the usual rules. Files of the earlier format
    // escaped nothing, so any other file is read leniently: a quote inside a
    // quoted cell closes it only when a comma or a record end follows; before
    // those, a doubled quote is a quote of the cell and then the closing one.
    const bool nachsichtig = !wie_geschrieben(text);
    const size_t n = text.size();
    const auto trenner = [&](size_t i) { return i >= n || text[i] == ',' || record_ende(text[i]); };

    LogRecord fields;
    size_t field = 0;
    bool quoted = false;
    // Anything since the last record end, so a trailing end adds no empty record.
    bool pending = false;
    const auto finish = [&] {
        for (std::string& f : fields)
            f = utf8_lenient(f);
        record(std::move(fields));
        fields = LogRecord();
        field = 0;
        pending = false;
    };

    for (size_t i = 0; i < n; ++i) {
        const char c = text[i];
        const bool quote_folgt = i + 1 < n && text[i + 1] == '"';
        if (!quoted) {
            if (record_ende(c)) {
                if (c == '\r' && i + 1 < n && text[i + 1] == '\n')
                    ++i;
                finish();
                continue;
            }
            pending = true;
            if (c == '"')
                quoted = true;
            // Past the third comma everything belongs to the last cell, commas too.
            else if (c == ',' && field < 3)
                ++field;
            else
                fields[field] += c;
        } else if (c != '"' || (nachsichtig && quote_folgt && trenner(i + 2))) {
            fields[field] += c;
        } else if (quote_folgt) {
            fields[field] += text[++i];
        } else if (!nachsichtig || trenner(i + 1)) {
            quoted = false;
        } else {
            fields[field] += c;
        }
    }
    if (pending)
        finish();
}

bool log_passt(const std::string& text, uint64_t verfuegbar)
{
    // A loaded row costs 16 bytes and three of cell lengths besides its cells,
    // up to 40 more while the row array moves into a larger one; every line
    // end may start one.
    constexpr uint64_t ZEILE_KOSTEN = 64;
    uint64_t zeilen = 1;
    for (char c : text)
        zeilen += c == '\r' || c == '\n';
    return text.size() + zeilen * ZEILE_KOSTEN <= verfuegbar / 4 * 3;
}

bool log_laden(const Pfad& path, const std::function<void(LogRecord&&)>& record)
{
    std::string text;
    if (!text_lesen(path, text))
        return false;
    log_parsen(text, record);
    return true;
}

std::string log_default_name(const std::tm& local)
{
    char name[32];
    std::snprintf(name, sizeof name, "ZEV_log_20%02i_%02i_%02i",
                  int(uint8_t(local.tm_year - 100)), int(uint8_t(local.tm_mon + 1)),
                  int(uint8_t(local.tm_mday)));
    return name;
}
