#pragma once
// One program of a kind per site. A site is the working folder: its
// konfig.vlk, its receiver and its journal belong to one program at a time.
#include <cstdio>
#include <memory>
#include <string>

#include "common/datei.h"

// The site: the working folder, as the system spells it without links.
Pfad standort_ordner();
// A key of fixed width for the site's folder, for file and socket names.
std::string standort_kennung(const Pfad& ordner);

class Standortsperre {
public:
    // Takes the lock of this kind of program ("fenster", "ohne-fenster") for
    // the working folder, in the user's data folder. A lock dies with its
    // process, so a crashed run never blocks the next start.
    explicit Standortsperre(const std::string& art);

    // Whether another running program holds it.
    bool belegt() const { return belegt_; }
    // A name for the site's local channel beside the lock (the holder's), empty
    // without a data folder.
    const Pfad& kanal() const { return kanal_; }

private:
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> datei_{nullptr, std::fclose};
    bool belegt_ = false;
    Pfad kanal_;
};
