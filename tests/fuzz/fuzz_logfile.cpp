// Any bytes as a log file parse without fault into valid UTF-8 cells, and
// writing those records and parsing the result again gives the same cells.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "calllog/logfile.h"
#include "common/cp1252.h"
#include "common/textfile.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    // Raw bytes too, as if handed over without the text-mode rules.
    parsen(text);

    textmodus_lesen(text);
    const std::vector<LogRecord> erst = parsen(text);
    for (const LogRecord& r : erst)
        for (const std::string& zelle : r)
            pruefen(utf8_lenient(zelle) == zelle);

    std::string datei;
    for (const LogRecord& r : erst)
        textmodus_schreiben(log_record_text(r), datei);
    textmodus_lesen(datei);
    pruefen(parsen(datei) == erst);
    return 0;
}
