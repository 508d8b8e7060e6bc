// Report handling under any bytes: decoding, and the texts and colour of
// the row as the table, the save and the journal render it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "calllog/log_rows.h"
#include "calllog/telegram.h"
#include "directory/teilnehmer.h"
#include "receiver/device.h"

namespace {

bool gueltiges_utf8(const std::string& s)
{
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char b = s[i];
        size_t len;
        uint32_t cp, min;
        if (b < 0x80) { ++i; continue; }
        if (b >= 0xC2 && b <= 0xDF) { len = 2; cp = b & 0x1F; min = 0x80; }
        else if (b >= 0xE0 && b <= 0xEF) { len = 3; cp = b & 0x0F; min = 0x800; }
        else if (b >= 0xF0 && b <= 0xF4) { len = 4; cp = b & 0x07; min = 0x10000; }
        else return false;
        if (i + len > s.size())
            return false;
        for (size_t k = 1; k < len; ++k) {
            const unsigned char f = s[i + k];
            if ((f & 0xC0) != 0x80)
                return false;
            cp = cp << 6 | (f & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

void pruefe(bool bedingung)
{
    if (!bedingung)
        std::abort();
}

void zeile_pruefen(const char* buf, size_t len)
{
    const std::optional<Telegramm> t = telegramm_dekodieren(buf, len, 1704067200);
    if (!t)
        return;
    // A fresh row each time; a fresh store (2 MiB) only now and then.
    static LogRows rows;
    if (rows.size() == 100000)
        rows = LogRows();
    rows.append(1);
    const size_t r = rows.size() - 1;
    rows.set_telegram(r, *t);
    pruefe(rows.red(r) == t->rot());
    const LogRows::Cells zellen = rows.cells(r);
    pruefe(zellen == zellen_texte(*t));
    for (int spalte = 0; spalte < LogRows::COLS; ++spalte) {
        const std::string& zelle = zellen[size_t(spalte)];
        std::string platz;
        pruefe(rows.cell_view(r, spalte, platz) == zelle);
        pruefe(!zelle.empty() && gueltiges_utf8(zelle));
    }
}

// Names made of every byte from 0x80 up, so the lookup hands the row
// Windows-1252 text that must come out as UTF-8, including the unassigned bytes.
void teilnehmer_anlegen()
{
    for (unsigned i = 0; i < 5; ++i) {
        Teilnehmer& t = teilnehmer[tn++];
        for (unsigned k = 0; k < 29; ++k)
            t.name[k] = static_cast<char>(0x80 + (i * 29 + k) % 128);
        t.name[29] = 0;
        // Addresses a fuzzer reaches easily: all bytes equal.
        t.adr0 = t.adr1 = t.adr2 = t.adr3 = static_cast<uint8_t>(i);
        t.mask = 0x7F;
    }
    teilnehmer_geaendert();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    teilnehmer_anlegen();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The receiver delivers at most REPORT_LAENGE bytes into the program's zeroed buffer.
    // Heap storage of exactly that size lets the sanitizer see any read beyond it.
    const size_t report = size < size_t(REPORT_LAENGE) ? size : size_t(REPORT_LAENGE);
    std::unique_ptr<char[]> puffer(new char[PUFFER_LAENGE]());
    std::memcpy(puffer.get(), data, report);
    zeile_pruefen(puffer.get(), PUFFER_LAENGE);

    // The raw input has no zero byte at its end: the decoder must stop at len.
    zeile_pruefen(reinterpret_cast<const char*>(data), size);
    return 0;
}
