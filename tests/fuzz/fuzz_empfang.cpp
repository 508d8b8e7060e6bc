// A followed receiver's message under any bytes: never a crash, and what is
// taken keeps the bounds the overview relies on.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "broker/empfang.h"
#include "common/cp1252.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    static const std::vector<std::string> gefolgt = {"Haus B"};
    const std::optional<Gefolgt> g = gefolgt_lesen("zev/Klinik/Haus B/telegramm", bytes, "Klinik", gefolgt);
    if (g) {
        if (size > GEFOLGT_MAX_BYTES || g->name.size() > size || g->t.ms > 999)
            std::abort();
        for (const char c : g->name)
            if (static_cast<unsigned char>(c) < 0x20)
                std::abort();
    }
    time_t zeit;
    unsigned ms;
    if (iso_zeit_lesen(bytes, zeit, ms) && (ms > 999 || zeit < -14 * 3600))
        std::abort();
    const std::optional<std::string> cp1252 = utf8_to_cp1252(std::string(bytes));
    if (cp1252 && cp1252->size() > size)
        std::abort();
    return 0;
}
