#include "common/cgroup_posix.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One hierarchy the memory is limited in: where it is mounted, and which files
// hold a cgroup's limit and its use.
struct Hierarchie {
    bool gefunden = false;
    std::string cgroup;       // the process's cgroup, from /proc/self/cgroup
    std::string mount_wurzel; // the cgroup the mount shows at its mount point
    std::string mount_punkt;
    bool gemountet = false;
    const char* grenze_datei;
    const char* nutzung_datei;
};

bool zahl_lesen(const Pfad& pfad, uint64_t& zahl)
{
    // "max" (no limit) or a missing file read as no number.
    std::ifstream f(pfad);
    std::string text;
    if (!(f >> text) || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    zahl = std::strtoull(text.c_str(), nullptr, 10);
    return true;
}

bool hat_wort(const std::string& liste, const std::string& wort)
{
    std::istringstream s(liste);
    for (std::string w; std::getline(s, w, ',');)
        if (w == wort)
            return true;
    return false;
}

// Limit minus use of the cgroup and every one above it, up to the mount point.
uint64_t frei_entlang(const Pfad& wurzel, const Hierarchie& h)
{
    uint64_t frei = UINT64_MAX;
    if (!h.gefunden || !h.gemountet || h.cgroup.compare(0, h.mount_wurzel.size(), h.mount_wurzel) != 0)
        return frei;
    std::string unter = h.cgroup.substr(h.mount_wurzel.size());
    if (unter == "/")
        unter.clear();
    const Pfad punkt = wurzel / Pfad(h.mount_punkt).relative_path();
    for (;;) {
        const Pfad ordner = punkt / Pfad(unter).relative_path();
        uint64_t grenze, nutzung;
        if (zahl_lesen(ordner / h.grenze_datei, grenze) && zahl_lesen(ordner / h.nutzung_datei, nutzung))
            frei = std::min(frei, grenze > nutzung ? grenze - nutzung : 0);
        if (unter.empty())
            break;
        const size_t schnitt = unter.find_last_of('/');
        unter.erase(schnitt == std::string::npos ? 0 : schnitt);
    }
    return frei;
}

} // namespace

uint64_t cgroup_speicher_frei(const Pfad& wurzel)
{
    Hierarchie v2, v1;
    v2.grenze_datei = "memory.max";
    v2.nutzung_datei = "memory.current";
    v1.grenze_datei = "memory.limit_in_bytes";
    v1.nutzung_datei = "memory.usage_in_bytes";

    // "ID:controllers:path": v2 is "0::path", a v1 hierarchy names its controllers.
    std::ifstream cgroups(wurzel / "proc/self/cgroup");
    for (std::string zeile; std::getline(cgroups, zeile);) {
        const size_t a = zeile.find(':'), b = a == std::string::npos ? a : zeile.find(':', a + 1);
        if (b == std::string::npos)
            continue;
        const std::string controller = zeile.substr(a + 1, b - a - 1);
        Hierarchie& h = controller.empty() ? v2 : v1;
        if ((controller.empty() || hat_wort(controller, "memory")) && !h.gefunden) {
            h.gefunden = true;
            h.cgroup = zeile.substr(b + 1);
        }
    }
    // "ID PARENT DEV ROOT MOUNTPOINT OPTIONS ... - TYPE SOURCE SUPEROPTIONS"
    std::ifstream mounts(wurzel / "proc/self/mountinfo");
    for (std::string zeile; std::getline(mounts, zeile);) {
        std::istringstream s(zeile);
        std::vector<std::string> felder;
        for (std::string f; s >> f;)
            felder.push_back(f);
        const auto trenner = std::find(felder.begin(), felder.end(), "-");
        if (felder.size() < 5 || felder.end() - trenner < 4)
            continue;
        const std::string& typ = trenner[1];
        Hierarchie* h = typ == "cgroup2"                                  ? &v2
                        : typ == "cgroup" && hat_wort(trenner[3], "memory") ? &v1
                                                                          : nullptr;
        if (h && !h->gemountet) {
            h->gemountet = true;
            // A cgroup namespace shows its own cgroup as the mount's root.
            h->mount_wurzel = felder[3] == "/" ? "" : felder[3];
            h->mount_punkt = felder[4];
        }
    }
    return std::min(frei_entlang(wurzel, v2), frei_entlang(wurzel, v1));
}
