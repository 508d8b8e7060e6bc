#include "app/standortsperre.h"

#include <cstdint>
#include <system_error>

Pfad standort_ordner()
{
    std::error_code fehler;
    Pfad ordner = std::filesystem::current_path(fehler);
    return std::filesystem::weakly_canonical(ordner, fehler);
}

// The folder's name as the system spells it, shortened to a fixed width that
// any file or socket name takes.
std::string standort_kennung(const Pfad& ordner)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (const auto c : ordner.native()) {
        h ^= uint64_t(c);
        h *= 0x100000001b3ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

Standortsperre::Standortsperre(const std::string& art)
{
    const Pfad daten = daten_ordner();
    if (daten.empty())
        return;
    std::error_code fehler;
    const Pfad ordner = standort_ordner();
    const Pfad sperren = daten / "standorte";
    std::filesystem::create_directories(sperren, fehler);
    const Pfad name = sperren / (art + "-" + standort_kennung(ordner));
    kanal_ = Pfad(name).concat(".ipc");
    datei_.reset(sperrdatei_oeffnen(Pfad(name).concat(".lock")));
    // A lock that cannot be made keeps no one from starting.
    if (datei_ && !datei_sperren(datei_.get())) {
        belegt_ = true;
        datei_.reset();
    }
}
