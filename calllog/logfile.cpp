#include "calllog/logfile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "calllog/log_rows.h"
#include "common/cp1252.h"
#include "common/ortszeit.h"
#include "common/textfile.h"

std::string log_record_text(const LogRecord& cells)
{
    std::string out;
    for (size_t c = 0; c < cells.size(); ++c) {
        out += c == 0 ? "\"" : "\",\"";
        // A quote is doubled, so text without quotes is written as before.
        const std::string& cell = cells[c];
        for (size_t i = 0;;) {
            const size_t quote = cell.find('"', i);
            out.append(cell, i, quote - i);
            if (quote == std::string::npos)
                break;
            out += "\"\"";
            i = quote + 1;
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

bool ascii(const std::string& s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

void LogUmfang::lesen(std::string_view s)
{
    // Counted in locals: the text's bytes could alias members.
    uint64_t enden = 0, hohe = 0;
    for (unsigned char c : s) {
        enden += c == '\r' || c == '\n';
        hohe += c >> 7;
    }
    bytes += s.size();
    zeilen += enden;
    hohe_bytes += hohe;
    // Whether the text is exactly what our writer produces: records of four
    // quoted cells with every quote inside doubled.
    for (size_t i = 0; i < s.size() && !fehler_; ++i) {
        const char c = s[i];
        switch (stand_) {
        case NACH_CR:
            feld_ = 0;
            stand_ = FELD_ANFANG;
            if (c == '\n')
                break;
            [[fallthrough]];
        case FELD_ANFANG:
            fehler_ = c != '"';
            stand_ = IM_FELD;
            break;
        case IM_FELD: {
            const void* q = std::memchr(s.data() + i, '"', s.size() - i);
            if (!q) {
                i = s.size();
                break;
            }
            i = size_t(static_cast<const char*>(q) - s.data());
            stand_ = QUOTE;
            break;
        }
        case QUOTE:
            if (c == '"') {
                stand_ = IM_FELD;
                break;
            }
            stand_ = NACH_FELD;
            [[fallthrough]];
        case NACH_FELD:
            if (feld_ < 3) {
                fehler_ = c != ',';
                ++feld_;
                stand_ = FELD_ANFANG;
            } else if (c == '\r') {
                stand_ = NACH_CR;
            } else if (c == '\n') {
                feld_ = 0;
                stand_ = FELD_ANFANG;
            } else {
                fehler_ = true;
            }
            break;
        }
    }
}

bool LogUmfang::wie_geschrieben() const
{
    if (fehler_)
        return false;
    switch (stand_) {
    case FELD_ANFANG: return feld_ == 0;
    case NACH_CR: return true;
    case QUOTE:
    case NACH_FELD: return feld_ == 3;
    default: return false;
    }
}

LogLeser::LogLeser(bool nachsichtig, std::function<void(LogRecord&)> record)
    : nachsichtig_(nachsichtig), record_(std::move(record))
{
}

void LogLeser::lesen(std::string_view stueck)
{
    puffer_.append(stueck);
    parsen(false);
}

void LogLeser::ende()
{
    parsen(true);
    if (pending_)
        fertig();
}

void LogLeser::abbrechen()
{
    parsen(true);
    for (std::string& f : felder_)
        f.clear();
    feld_ = 0;
    quoted_ = false;
    pending_ = false;
}

void LogLeser::fertig()
{
    for (std::string& f : felder_)
        if (!ascii(f))
            f = utf8_lenient(f);
    record_(felder_);
    for (std::string& f : felder_)
        f.clear();
    feld_ = 0;
    pending_ = false;
}

void LogLeser::parsen(bool letztes)
{
    // Our own files are read by the usual rules. Files of the earlier format
    // escaped nothing, so any other file is read leniently: a quote inside a
    // quoted cell closes it only when a comma or a record end follows; before
    // those, a doubled quote is a quote of the cell and then the closing one.
    const char* const t = puffer_.data();
    const size_t n = puffer_.size();
    // What a quote means depends on the two bytes after it: unless the text
    // ends here, those wait for the next piece.
    const size_t grenze = letztes ? n : n - std::min<size_t>(n, 2);
    const auto trenner = [&](size_t i) { return i >= n || t[i] == ',' || record_ende(t[i]); };
    size_t i = 0;
    for (; i < grenze; ++i) {
        const char c = t[i];
        const bool quote_folgt = i + 1 < n && t[i + 1] == '"';
        std::string& feld = felder_[feld_];
        if (!quoted_) {
            if (record_ende(c)) {
                if (c == '\r' && i + 1 < n && t[i + 1] == '\n')
                    ++i;
                fertig();
                continue;
            }
            pending_ = true;
            if (c == '"')
                quoted_ = true;
            // Past the third comma everything belongs to the last cell, commas too.
            else if (c == ',' && feld_ < 3)
                ++feld_;
            else
                feld += c;
        } else if (c != '"') {
            // Up to the next quote everything is the cell's, in either mode.
            const void* q = std::memchr(t + i, '"', grenze - i);
            const size_t bis = q ? size_t(static_cast<const char*>(q) - t) : grenze;
            feld.append(t + i, bis - i);
            i = bis - 1;
        } else if (nachsichtig_ && quote_folgt && trenner(i + 2)) {
            feld += c;
        } else if (quote_folgt) {
            feld += t[++i];
        } else if (!nachsichtig_ || trenner(i + 1)) {
            quoted_ = false;
        } else {
            feld += c;
        }
    }
    puffer_.erase(0, i);
}

void log_parsen(const std::string& text, const std::function<void(LogRecord&&)>& record)
{
    LogUmfang umfang;
    umfang.lesen(text);
    LogLeser leser(!umfang.wie_geschrieben(), [&](LogRecord& r) { record(std::move(r)); });
    leser.lesen(text);
    leser.ende();
}

bool log_passt(const LogUmfang& umfang, uint64_t verfuegbar)
{
    // A loaded row costs a row of the table besides its cells (and three
    // more bytes when a cell is long), reckoned generously as twice that;
    // every line end may start one. A byte from 0x80 up that is no part of
    // UTF-8 becomes up to three.
    constexpr uint64_t ZEILE_KOSTEN = 2 * LogRows::row_bytes();
    return umfang.bytes + 2 * umfang.hohe_bytes + umfang.zeilen * ZEILE_KOSTEN <= verfuegbar / 4 * 3;
}

LogPruefung log_pruefen(const Pfad& path, uint64_t verfuegbar, LogUmfang& umfang)
{
    umfang = LogUmfang();
    // A file that says at once it is too large is not read at all.
    std::error_code ec;
    const uintmax_t groesse = std::filesystem::file_size(path, ec);
    if (!ec && groesse > verfuegbar / 4 * 3)
        return LogPruefung::zu_gross;
    if (!text_stueckweise_lesen(path, [&](std::string_view s) {
            umfang.lesen(s);
            return true;
        }))
        return LogPruefung::nicht_lesbar;
    return log_passt(umfang, verfuegbar) ? LogPruefung::ok : LogPruefung::zu_gross;
}

LogGelesen log_lesen(const Pfad& path, const LogUmfang& umfang, const std::function<void(LogRecord&)>& record)
{
    // Only the text the first pass saw: a file that grows meanwhile (a
    // journal) is read as it was checked.
    LogLeser leser(!umfang.wie_geschrieben(), record);
    uint64_t rest = umfang.bytes;
    const bool ok = rest == 0 || text_stueckweise_lesen(path, [&](std::string_view s) {
        s = s.substr(0, size_t(std::min<uint64_t>(rest, s.size())));
        rest -= s.size();
        leser.lesen(s);
        return rest > 0;
    });
    // Cut short (or unreadable half-way): the last record may be torn.
    if (ok && rest == 0) {
        leser.ende();
        return LogGelesen::ganz;
    }
    leser.abbrechen();
    return ok ? LogGelesen::veraendert : LogGelesen::nicht_lesbar;
}

bool log_laden(const Pfad& path, const std::function<void(LogRecord&&)>& record)
{
    LogUmfang umfang;
    return log_pruefen(path, UINT64_MAX, umfang) == LogPruefung::ok
           && log_lesen(path, umfang, [&](LogRecord& r) { record(std::move(r)); }) == LogGelesen::ganz;
}

std::string log_default_name(const std::tm& local)
{
    return "ZEV_log_" + datum_text(local, '_');
}
