// Any bytes as a log file parse without fault into valid UTF-8 cells, and
// writing those records and parsing the result again gives the same cells.
// The same bytes, made into records of the earlier format (cells in quotes,
// nothing escaped), give one row per record with every cell as written.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "calllog/logfile.h"
#include "common/cp1252.h"
#include "common/textfile.h"
#include "tests/logfile/stueckweise.h"

namespace {

void pruefen(bool ok)
{
    if (!ok)
        std::abort();
}

std::vector<LogRecord> parsen(const std::string& text)
{
    std::vector<LogRecord> records;
    log_parsen(text, [&](LogRecord&& r) { records.push_back(std::move(r)); });
    return records;
}

// Cells of the earlier format from the bytes, split at TAB: no record ends,
// no quote next to another quote or before a comma, none opening a cell when
// the last cell with text ended in a quote, and no cell of a quote alone. That format
// could not tell those apart from its own separators, nor from cells our
// writer escaped.
std::vector<LogRecord> fruehere_saetze(const std::string& bytes)
{
    std::vector<LogRecord> saetze(1);
    size_t zelle = 0;
    bool vorige_endet_mit_quote = false;
    for (char c : bytes) {
        std::string& z = saetze.back()[zelle];
        if (c == '\t') {
            if (z == "\"")
                z.clear();
            if (!z.empty())
                vorige_endet_mit_quote = z.back() == '"';
            if (++zelle == 4) {
                saetze.emplace_back();
                zelle = 0;
            }
            continue;
        }
        const bool nach_quote = z.empty() ? vorige_endet_mit_quote : z.back() == '"';
        if (c == '\r' || c == '\n' || c == '\x1a' || ((c == '"' || c == ',') && nach_quote))
            continue;
        z += c;
    }
    if (saetze.back()[zelle] == "\"")
        saetze.back()[zelle].clear();
    return saetze;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    // Raw bytes too, as if handed over without the text-mode rules.
    parsen(text);

    textmodus_lesen(text);
    const std::vector<LogRecord> erst = parsen(text);
    // Wherever the pieces of a file end, the records are the same.
    pruefen(stueckweise_parsen(text, 1 + size % 7) == erst);
    for (const LogRecord& r : erst)
        for (const std::string& zelle : r)
            pruefen(utf8_lenient(zelle) == zelle);

    std::string datei;
    for (const LogRecord& r : erst)
        textmodus_schreiben(log_record_text(r), datei);
    textmodus_lesen(datei);
    pruefen(parsen(datei) == erst);

    std::string frueher;
    const std::vector<LogRecord> saetze = fruehere_saetze(std::string(reinterpret_cast<const char*>(data), size));
    for (const LogRecord& r : saetze)
        frueher += "\"" + r[0] + "\",\"" + r[1] + "\",\"" + r[2] + "\",\"" + r[3] + "\"\r";
    const std::vector<LogRecord> gelesen = parsen(frueher);
    pruefen(gelesen.size() == saetze.size());
    for (size_t i = 0; i < saetze.size(); ++i)
        for (size_t c = 0; c < 4; ++c)
            pruefen(gelesen[i][c] == utf8_lenient(saetze[i][c]));
    return 0;
}
